# The editor's embedded assets, all made at build time: TrueType fonts converted from
# installed packages (Debian fonts and the npm packages that scripts/setup.sh fetches
# into resources/fonts/node_modules) and pictures painted by tools/make_pictures.py.
# Whatever cannot be made is left out; the kit then falls back to JUCE's default font,
# the procedural knob body and no backdrop, and the build still succeeds.

set(TAVRIN_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
file(MAKE_DIRECTORY ${TAVRIN_ASSET_DIR})

# Debian's python3-* modules live with the system interpreter, which may not be first on PATH.
function(tavrin_find_python_with result)
    foreach(candidate /usr/bin/python3 python3)
        find_program(TAVRIN_PYTHON_${candidate} NAMES ${candidate} NO_CACHE)
        set(exe ${TAVRIN_PYTHON_${candidate}})
        if(exe)
            execute_process(COMMAND ${exe} -c "import ${ARGN}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
            if(NOT failed)
                set(${result} ${exe} PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${result} "" PARENT_SCOPE)
endfunction()

tavrin_find_python_with(TAVRIN_FONT_PYTHON "fontTools, brotli")
tavrin_find_python_with(TAVRIN_PICTURE_PYTHON "numpy, PIL")

set(TAVRIN_ASSET_FILES "")
set(TAVRIN_ASSETS_MISSING "")
set(TAVRIN_EMBEDDED_FONT_FILES "") # the fonts' own files, whose licences travel with the product

# name | source file | optional variable-axis settings and edits for make_font.py
set(TAVRIN_NPM_FONTS ${CMAKE_SOURCE_DIR}/resources/fonts/node_modules CACHE PATH
    "Where scripts/setup.sh installed the npm font packages")
set(npm ${TAVRIN_NPM_FONTS}/@fontsource)
set(npmvar ${TAVRIN_NPM_FONTS}/@fontsource-variable)
set(TAVRIN_FONTS
    "ArchivoRegular|${npm}/archivo/files/archivo-latin-400-normal.woff|-"
    "ArchivoMedium|${npm}/archivo/files/archivo-latin-500-normal.woff|-"
    "ArchivoItalic|${npm}/archivo/files/archivo-latin-400-italic.woff|-"
    "ArchivoExpandedSemiBold|${npmvar}/archivo/files/archivo-latin-wdth-normal.woff2|wdth=125,wght=600"
    "SoraLight|/usr/share/fonts/opentype/sora/Sora-Light.otf|-"
    "SoraRegular|/usr/share/fonts/opentype/sora/Sora-Regular.otf|-"
    "SoraMedium|${npm}/sora/files/sora-latin-500-normal.woff|-"
    "SoraSemiBold|/usr/share/fonts/opentype/sora/Sora-SemiBold.otf|-"
    # The mono faces draw numbers only: their zero loses its dot (see make_font.py).
    "JetBrainsMonoRegular|/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf|--plain-zero"
    "JetBrainsMonoMedium|/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf|--plain-zero")

foreach(entry IN LISTS TAVRIN_FONTS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 source)
    list(GET parts 2 axes)
    if(axes STREQUAL "-")
        set(axes "")
    endif()
    string(REPLACE "," ";" axes "${axes}")
    if(NOT TAVRIN_FONT_PYTHON OR NOT EXISTS ${source})
        list(APPEND TAVRIN_ASSETS_MISSING ${name})
        continue()
    endif()
    set(output ${TAVRIN_ASSET_DIR}/${name}.ttf)
    add_custom_command(OUTPUT ${output}
        COMMAND ${TAVRIN_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_font.py ${source} ${output} ${axes}
        DEPENDS ${source} ${CMAKE_SOURCE_DIR}/tools/make_font.py
        COMMENT "Converting font ${name}"
        VERBATIM)
    list(APPEND TAVRIN_ASSET_FILES ${output})
    list(APPEND TAVRIN_EMBEDDED_FONT_FILES ${source})
endforeach()

if(TAVRIN_PICTURE_PYTHON)
    set(pictures ${TAVRIN_ASSET_DIR}/backdrop.jpg ${TAVRIN_ASSET_DIR}/knobbody.png ${TAVRIN_ASSET_DIR}/knobbodysmall.png)
    add_custom_command(OUTPUT ${pictures}
        COMMAND ${TAVRIN_PICTURE_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_pictures.py ${TAVRIN_ASSET_DIR}
        DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_pictures.py
        COMMENT "Painting the backdrop and knob bodies"
        VERBATIM)
    list(APPEND TAVRIN_ASSET_FILES ${pictures})
else()
    list(APPEND TAVRIN_ASSETS_MISSING backdrop knobbody knobbodysmall)
endif()

if(TAVRIN_ASSETS_MISSING)
    message(STATUS "Assets left out (fallbacks used): ${TAVRIN_ASSETS_MISSING}")
endif()

# The binary-data target needs at least one file; this one also records what was left out.
set(manifest ${TAVRIN_ASSET_DIR}/assets.txt)
file(CONFIGURE OUTPUT ${manifest} CONTENT "missing: ${TAVRIN_ASSETS_MISSING}\n")
list(APPEND TAVRIN_ASSET_FILES ${manifest})

# Like juce_add_binary_data, but the files are build outputs, so the sources are
# regenerated whenever one of them changes.
set(TAVRIN_ASSET_CODE_DIR ${CMAKE_BINARY_DIR}/assets-code)
file(MAKE_DIRECTORY ${TAVRIN_ASSET_CODE_DIR})
set(asset_list ${TAVRIN_ASSET_CODE_DIR}/input_file_list)
list(JOIN TAVRIN_ASSET_FILES "\n" asset_lines)
file(CONFIGURE OUTPUT ${asset_list} CONTENT "${asset_lines}\n")
set(asset_sources "")
list(LENGTH TAVRIN_ASSET_FILES asset_count)
foreach(index RANGE 1 ${asset_count})
    list(APPEND asset_sources ${TAVRIN_ASSET_CODE_DIR}/BinaryData${index}.cpp)
endforeach()
add_custom_command(OUTPUT ${asset_sources} ${TAVRIN_ASSET_CODE_DIR}/QuorvelleAssets.h
    COMMAND juce::juceaide binarydata QuorvelleAssets QuorvelleAssets.h ${TAVRIN_ASSET_CODE_DIR} ${asset_list}
    DEPENDS ${TAVRIN_ASSET_FILES} ${asset_list}
    COMMENT "Embedding assets"
    VERBATIM)
add_library(QuorvelleAssets STATIC ${asset_sources} ${TAVRIN_ASSET_CODE_DIR}/QuorvelleAssets.h)
target_include_directories(QuorvelleAssets INTERFACE ${TAVRIN_ASSET_CODE_DIR})
target_compile_features(QuorvelleAssets PRIVATE cxx_std_17)
set_target_properties(QuorvelleAssets PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Tests hold the normal build to the embedded fonts; a build without them still passes
# its fallback tests.
if(TAVRIN_ASSETS_MISSING)
    set(TAVRIN_ALL_ASSETS_EMBEDDED 0)
else()
    set(TAVRIN_ALL_ASSETS_EMBEDDED 1)
endif()

# Leave the including scope as it was, apart from the TAVRIN_ results above.
unset(npm)
unset(npmvar)
unset(entry)
unset(parts)
unset(name)
unset(source)
unset(axes)
unset(output)
unset(pictures)
unset(manifest)
unset(asset_list)
unset(asset_lines)
unset(asset_sources)
unset(asset_count)
unset(index)
