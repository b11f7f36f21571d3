# The manual was made, holds its pictures inside (a page that travels alone), and has a paragraph
# for every parameter the renderer lists, with the help text the editor shows for it.
#
# In: MANUAL (the HTML page), SOURCE (its Markdown source), RENDER (tavrin-render), HELP
# (manual_sections' Markdown).
cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${MANUAL}")
    message(FATAL_ERROR "no manual: ${MANUAL}")
endif()
file(READ "${MANUAL}" page)

string(REGEX MATCHALL "<img src=\"data:image/png" images "${page}")
list(LENGTH images count)
file(READ "${SOURCE}" source)
string(REGEX MATCHALL "!\\[[^]]*\\]\\(" named "${source}")
list(LENGTH named expected)
if(NOT count EQUAL expected)
    message(FATAL_ERROR "the manual holds ${count} pictures of the ${expected} its source shows")
endif()
if(page MATCHES "<img [^>]*src=\"[^d][^\"]*")
    message(FATAL_ERROR "the manual reaches outside itself for a picture: ${CMAKE_MATCH_0}")
endif()

execute_process(COMMAND "${RENDER}" --list-parameters OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "tavrin-render --list-parameters failed")
endif()
string(REPLACE "\n" ";" rows "${listing}")
list(REMOVE_AT rows 0)
set(checked 0)
foreach(row IN LISTS rows)
    if(row MATCHES "^([a-z0-9]+) +([A-Z][A-Za-z ]*[a-z]) ")
        set(id ${CMAKE_MATCH_1})
        set(name "${CMAKE_MATCH_2}")
        if(NOT page MATCHES "Host parameter “${name}” \\(<code>${id}</code>\\)")
            message(FATAL_ERROR "the manual has no paragraph for the parameter ${id} (${name})")
        endif()
        math(EXPR checked "${checked} + 1")
    endif()
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "tavrin-render listed no parameters:\n${listing}")
endif()

# Every paragraph the editor's help texts gave is in the page as it was written.
file(STRINGS "${HELP}" paragraphs ENCODING UTF-8 REGEX "^\\*\\*")
foreach(paragraph IN LISTS paragraphs)
    if(paragraph MATCHES "^\\*\\*([^*]+)\\*\\* — ([^.(]+)")
        set(control "${CMAKE_MATCH_1}")
        # pandoc sets the page's apostrophes as typographers do.
        string(REPLACE "'" "’" text "${CMAKE_MATCH_2}")
        string(FIND "${page}" "<strong>${control}</strong> — ${text}" at)
        if(at LESS 0)
            message(FATAL_ERROR "the manual lost the paragraph of ${control}: ${text}")
        endif()
    endif()
endforeach()
message(STATUS "manual: ${count} pictures inside, ${checked} parameters with their paragraphs")
