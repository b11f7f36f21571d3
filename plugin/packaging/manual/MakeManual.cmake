# Makes the manual: fills the Markdown source with the product's identity, the controls'
# paragraphs (written by manual_sections) and the list of licences, checks that every picture it
# names was rendered, and has pandoc make one HTML page with the pictures inside it.
#
# In: SOURCE, CONTROLS, PICTURES (folder), LICENCES (list of files), OUTPUT, PANDOC, and the
# identity: PRODUCT, COMPANY, VERSION, DESCRIPTION.
cmake_minimum_required(VERSION 3.22)

file(READ "${SOURCE}" text)
file(READ "${CONTROLS}" controls)
set(licences "")
foreach(file IN LISTS LICENCES)
    get_filename_component(name "${file}" NAME)
    string(APPEND licences "- `Licences/${name}`\n")
endforeach()
foreach(pair "PRODUCT_NAME|${PRODUCT}" "COMPANY_NAME|${COMPANY}" "VERSION|${VERSION}"
             "DESCRIPTION|${DESCRIPTION}" "MANUAL_CONTROLS|${controls}" "MANUAL_LICENCES|${licences}")
    string(FIND "${pair}" "|" bar)
    string(SUBSTRING "${pair}" 0 ${bar} key)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${pair}" ${bar} -1 value)
    string(REPLACE "@TAVRIN_${key}@" "${value}" text "${text}")
endforeach()
if(text MATCHES "@TAVRIN_[A-Z_]+@")
    message(FATAL_ERROR "The manual's source names ${CMAKE_MATCH_0}, which nothing fills in")
endif()

string(REGEX MATCHALL "!\\[[^]]*\\]\\([^)]+\\)" pictures "${text}")
foreach(picture IN LISTS pictures)
    string(REGEX REPLACE ".*\\(([^)]+)\\)$" "\\1" file "${picture}")
    if(NOT EXISTS "${PICTURES}/${file}")
        message(FATAL_ERROR "The manual shows ${file}, which was not rendered into ${PICTURES}")
    endif()
endforeach()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(filled "${folder}/manual-filled.md")
file(WRITE "${filled}" "${text}")
execute_process(COMMAND "${PANDOC}" "${filled}" --from markdown --to html5 --standalone --self-contained --wrap=none
                        --toc --toc-depth=2 --resource-path "${PICTURES}"
                        --css "${CMAKE_CURRENT_LIST_DIR}/manual.css" --metadata pagetitle=${PRODUCT}
                        --output "${OUTPUT}"
                RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed OR errors)
    message(FATAL_ERROR "pandoc could not make the manual: ${errors}")
endif()
