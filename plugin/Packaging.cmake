# What travels with the plug-in beside its code, all made at build time: the product icon (from
# the brand mark, painted by tools/make_pictures.py), the VST3 bundle's Contents/Resources
# (moduleinfo.json and the editor's snapshots), the licence texts of the product and of the
# fonts it embeds, and on Windows each binary's version information and icon.

set(TAVRIN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/packaging)

# ---------------------------------------------------------------- icon
if(NOT TAVRIN_PICTURE_PYTHON)
    message(FATAL_ERROR "The product icon needs Python with numpy and PIL: run scripts/setup.sh")
endif()
set(TAVRIN_ICON_DIR ${CMAKE_BINARY_DIR}/icon)
set(TAVRIN_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TAVRIN_ICON_ICO ${TAVRIN_ICON_DIR}/tavrin.ico)
set(icon_outputs ${TAVRIN_ICON_ICO} ${TAVRIN_ICON_DIR}/installer-side.bmp)
foreach(size IN LISTS TAVRIN_ICON_SIZES)
    list(APPEND icon_outputs ${TAVRIN_ICON_DIR}/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
    COMMAND ${TAVRIN_PICTURE_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_pictures.py --icon ${TAVRIN_ICON_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_pictures.py
    COMMENT "Painting the product icon"
    VERBATIM)
add_custom_target(tavrin_icon ALL DEPENDS ${icon_outputs})

# ---------------------------------------------------------------- licences
# The product's own licence and, for each font file the editor embeds, the licence its package
# ships with it: LICENSE of an npm package, the copyright file of a Debian one.
set(TAVRIN_LICENCE_DIR ${CMAKE_BINARY_DIR}/Licences)
set(licence_sources "GPL-3.0|${CMAKE_SOURCE_DIR}/LICENSE")
foreach(font IN LISTS TAVRIN_EMBEDDED_FONT_FILES)
    if(font MATCHES "^${TAVRIN_NPM_FONTS}/(@[^/]+)/([^/]+)/")
        string(REPLACE "@" "" scope "${CMAKE_MATCH_1}")
        list(APPEND licence_sources "${scope}-${CMAKE_MATCH_2}|${TAVRIN_NPM_FONTS}/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}/LICENSE")
    else()
        execute_process(COMMAND dpkg-query -S ${font} OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
        if(failed)
            message(FATAL_ERROR "No package owns the embedded font ${font}, so its licence is unknown")
        endif()
        string(REGEX REPLACE ":.*" "" package "${owner}")
        list(APPEND licence_sources "${package}|/usr/share/doc/${package}/copyright")
    endif()
endforeach()
list(REMOVE_DUPLICATES licence_sources)
set(TAVRIN_LICENCE_FILES "")
foreach(entry IN LISTS licence_sources)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 source)
    set(output ${TAVRIN_LICENCE_DIR}/${name}.txt)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND TAVRIN_LICENCE_FILES ${output})
endforeach()
add_custom_target(tavrin_licences ALL DEPENDS ${TAVRIN_LICENCE_FILES})

# ---------------------------------------------------------------- moduleinfo.json
# The classes JUCE's VST3 factory registers, as a host would read them from it, so that a host
# that reads the file need not load the module to scan it. JUCE's class IDs join two fixed words
# to the manufacturer and plug-in codes.
string(HEX "${TAVRIN_MANUFACTURER_CODE}" manufacturer_hex)
string(HEX "${TAVRIN_PLUGIN_CODE}" plugin_hex)
string(TOUPPER "ABCDEF019182FAEB${manufacturer_hex}${plugin_hex}" TAVRIN_VST3_COMPONENT_CID)
string(TOUPPER "ABCDEF011234ABCD${manufacturer_hex}${plugin_hex}" TAVRIN_VST3_CONTROLLER_CID)
file(STRINGS ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/vsttypes.h
    sdk_line REGEX "^#define kVstVersionString")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" TAVRIN_VST3_SDK_VERSION "${sdk_line}")
set(TAVRIN_VST3_CATEGORY Instrument)
set(TAVRIN_VST3_CLASS_FLAGS 2) # kSimpleModeSupported, which JUCE sets for an instrument
set(TAVRIN_MODULE_INFO ${CMAKE_BINARY_DIR}/vst3-resources/moduleinfo.json)
configure_file(${TAVRIN_PACKAGING_DIR}/moduleinfo.json.in ${TAVRIN_MODULE_INFO} @ONLY)

# ---------------------------------------------------------------- the bundle's resources
get_target_property(TAVRIN_VST3_BUNDLE QuorvelleTavrin_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
set(resources "${TAVRIN_VST3_BUNDLE}/Contents/Resources")
set(snapshot_base "${TAVRIN_VST3_COMPONENT_CID}_snapshot")
add_custom_target(tavrin_vst3_resources ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${resources}/Snapshots"
    COMMAND ${CMAKE_COMMAND} -E copy ${TAVRIN_MODULE_INFO} "${resources}/moduleinfo.json"
    VERBATIM)
add_dependencies(tavrin_vst3_resources QuorvelleTavrin_VST3)

# The snapshots are the editor as the renderer draws it, run as the build machine runs the
# renderer (scripts/windows/Windows.cmake says how for the Windows build).
set(snapshot_dir ${CMAKE_BINARY_DIR}/vst3-resources/Snapshots)
set(snapshots ${snapshot_dir}/${snapshot_base}.png ${snapshot_dir}/${snapshot_base}_2.0x.png)
add_custom_command(OUTPUT ${snapshots}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${snapshot_dir}
    COMMAND ${TAVRIN_RUN_BUILT_PROGRAM} $<TARGET_FILE:tavrin-render>
            --snapshot ${TAVRIN_BUILT_PROGRAM_PATH_PREFIX}${snapshot_dir}/${snapshot_base}.png --scale 1
    COMMAND ${TAVRIN_RUN_BUILT_PROGRAM} $<TARGET_FILE:tavrin-render>
            --snapshot ${TAVRIN_BUILT_PROGRAM_PATH_PREFIX}${snapshot_dir}/${snapshot_base}_2.0x.png --scale 2
    DEPENDS tavrin-render
    COMMENT "Rendering the plug-in's snapshots"
    VERBATIM)
add_custom_target(tavrin_snapshots DEPENDS ${snapshots})
add_dependencies(tavrin_vst3_resources tavrin_snapshots)
add_custom_command(TARGET tavrin_vst3_resources POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${snapshots} "${resources}/Snapshots/"
    VERBATIM)

# ---------------------------------------------------------------- the manual
# One HTML page with its pictures inside, made by pandoc from plugin/packaging/manual/manual.md.
# Each control's paragraph comes from the editor itself (tools/manual_sections.cpp), and each
# picture is the editor as the renderer draws it in the state the paragraph beside it describes:
# still states only, since the ripple view's drops move with the clock and would make each build's
# pictures differ.
find_program(TAVRIN_PANDOC pandoc REQUIRED)
add_executable(manual_sections tools/manual_sections.cpp)
tavrin_use_layers(manual_sections velunde_editor)
tavrin_strict_warnings(tools/manual_sections.cpp)

set(manual_dir ${CMAKE_BINARY_DIR}/manual)
set(manual_pictures ${manual_dir}/pictures)
set(TAVRIN_MANUAL ${manual_dir}/${TAVRIN_PRODUCT_NAME}.html)
set(manual_picture_outputs "")
# picture | renderer arguments
foreach(entry
        "editor|"
        "filter|--set;ftype=BP;--set;cutoff=1200;--set;reso=60"
        "program|--program;Abyssal Chimes")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(SUBLIST parts 1 -1 arguments)
    set(output ${manual_pictures}/${name}.png)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${manual_pictures}
        COMMAND ${TAVRIN_RUN_BUILT_PROGRAM} $<TARGET_FILE:tavrin-render> ${arguments}
                --snapshot ${TAVRIN_BUILT_PROGRAM_PATH_PREFIX}${output}
        DEPENDS tavrin-render
        COMMENT "Rendering the manual's picture ${name}"
        VERBATIM)
    list(APPEND manual_picture_outputs ${output})
endforeach()
add_custom_command(OUTPUT ${manual_dir}/controls.md
    COMMAND ${CMAKE_COMMAND} -E make_directory ${manual_dir}
    COMMAND ${TAVRIN_RUN_BUILT_PROGRAM} $<TARGET_FILE:manual_sections> ${TAVRIN_BUILT_PROGRAM_PATH_PREFIX}${manual_dir}/controls.md
    DEPENDS manual_sections
    COMMENT "Writing the manual's paragraph of every control"
    VERBATIM)
set(manual_source ${TAVRIN_PACKAGING_DIR}/manual)
add_custom_command(OUTPUT "${TAVRIN_MANUAL}"
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${manual_source}/manual.md -DCONTROLS=${manual_dir}/controls.md
            -DPICTURES=${manual_pictures} "-DLICENCES=${TAVRIN_LICENCE_FILES}" "-DOUTPUT=${TAVRIN_MANUAL}"
            -DPANDOC=${TAVRIN_PANDOC} "-DPRODUCT=${TAVRIN_PRODUCT_NAME}" "-DCOMPANY=${TAVRIN_COMPANY_NAME}"
            -DVERSION=${TAVRIN_VERSION} "-DDESCRIPTION=${TAVRIN_DESCRIPTION}"
            -P ${manual_source}/MakeManual.cmake
    DEPENDS ${manual_source}/manual.md ${manual_source}/manual.css ${manual_source}/MakeManual.cmake
            ${manual_dir}/controls.md ${manual_picture_outputs}
    COMMENT "Making the manual"
    VERBATIM)
add_custom_target(tavrin_manual ALL DEPENDS "${TAVRIN_MANUAL}")
if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME ManualHasEveryParameterAndItsPictures
        COMMAND ${CMAKE_COMMAND} "-DMANUAL=${TAVRIN_MANUAL}" -DRENDER=$<TARGET_FILE:tavrin-render>
                -DHELP=${manual_dir}/controls.md -DSOURCE=${manual_source}/manual.md -P ${CMAKE_SOURCE_DIR}/tests/release/CheckManual.cmake)
endif()

# ---------------------------------------------------------------- Linux desktop files
# What the packages add to the plug-ins and programs: the application's menu entry, its icons,
# its AppStream description, the renderer's man page, the manual, the licences and Debian's
# copyright and changelog. The release date is the commit's, so that every build of one commit
# writes the same bytes.
if(NOT WIN32)
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(commit_time)
            set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
        endif()
    endif()
    string(TIMESTAMP TAVRIN_RELEASE_DATE "%Y-%m-%d" UTC)
    string(TIMESTAMP TAVRIN_RELEASE_YEAR "%Y" UTC)
    string(TIMESTAMP TAVRIN_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
    # string(TIMESTAMP) names days and months in English, as Debian's changelog wants them.

    set(desktop_dir ${CMAKE_BINARY_DIR}/desktop)
    configure_file(${TAVRIN_PACKAGING_DIR}/app.desktop.in ${desktop_dir}/${TAVRIN_BUNDLE_ID}.desktop @ONLY)
    configure_file(${TAVRIN_PACKAGING_DIR}/metainfo.xml.in ${desktop_dir}/${TAVRIN_BUNDLE_ID}.metainfo.xml @ONLY)
    configure_file(${TAVRIN_PACKAGING_DIR}/copyright.in ${desktop_dir}/copyright @ONLY)
    configure_file(${TAVRIN_PACKAGING_DIR}/changelog.in ${desktop_dir}/changelog @ONLY)
    configure_file(${TAVRIN_PACKAGING_DIR}/tavrin-render.1.md.in ${desktop_dir}/tavrin-render.1.md.in @ONLY)

    set(TAVRIN_MAN_PAGE ${desktop_dir}/tavrin-render.1.gz)
    add_custom_command(OUTPUT ${TAVRIN_MAN_PAGE}
        COMMAND ${CMAKE_COMMAND} "-DRENDER=${TAVRIN_RUN_BUILT_PROGRAM};$<TARGET_FILE:tavrin-render>" -DSOURCE=${desktop_dir}/tavrin-render.1.md.in
                -DPANDOC=${TAVRIN_PANDOC} -DOUTPUT=${TAVRIN_MAN_PAGE} -P ${TAVRIN_PACKAGING_DIR}/MakeManPage.cmake
        DEPENDS tavrin-render ${desktop_dir}/tavrin-render.1.md.in ${TAVRIN_PACKAGING_DIR}/MakeManPage.cmake
        COMMENT "Making tavrin-render's man page"
        VERBATIM)
    add_custom_command(OUTPUT ${desktop_dir}/changelog.gz
        COMMAND gzip -9 -n -c ${desktop_dir}/changelog > ${desktop_dir}/changelog.gz
        DEPENDS ${desktop_dir}/changelog
        VERBATIM)
    add_custom_target(tavrin_desktop_files ALL DEPENDS ${TAVRIN_MAN_PAGE} ${desktop_dir}/changelog.gz)

    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${TAVRIN_PACKAGE_NAME})
    install(FILES ${desktop_dir}/${TAVRIN_BUNDLE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${desktop_dir}/${TAVRIN_BUNDLE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(size IN LISTS TAVRIN_ICON_SIZES)
        install(FILES ${TAVRIN_ICON_DIR}/icon-${size}.png RENAME ${TAVRIN_BUNDLE_ID}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES ${TAVRIN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES "${TAVRIN_MANUAL}" ${desktop_dir}/copyright ${desktop_dir}/changelog.gz DESTINATION ${doc_dir})
    install(FILES ${TAVRIN_LICENCE_FILES} DESTINATION ${doc_dir}/Licences)

    # What these rules install, for the install test to expect.
    set(data_files applications/${TAVRIN_BUNDLE_ID}.desktop metainfo/${TAVRIN_BUNDLE_ID}.metainfo.xml
        man/man1/tavrin-render.1.gz doc/${TAVRIN_PACKAGE_NAME}/${TAVRIN_PRODUCT_NAME}.html
        doc/${TAVRIN_PACKAGE_NAME}/copyright doc/${TAVRIN_PACKAGE_NAME}/changelog.gz)
    foreach(size IN LISTS TAVRIN_ICON_SIZES)
        list(APPEND data_files icons/hicolor/${size}x${size}/apps/${TAVRIN_BUNDLE_ID}.png)
    endforeach()
    foreach(file IN LISTS TAVRIN_LICENCE_FILES)
        get_filename_component(name ${file} NAME)
        list(APPEND data_files doc/${TAVRIN_PACKAGE_NAME}/Licences/${name})
    endforeach()
    list(JOIN data_files "\n" data_lines)
    file(CONFIGURE OUTPUT ${desktop_dir}/installed-data.txt CONTENT "${data_lines}\n")
    include(${TAVRIN_PACKAGING_DIR}/Linux.cmake)
endif()

# ---------------------------------------------------------------- Windows
if(WIN32)
    # Explorer shows the bundle folder with the product icon.
    set(TAVRIN_DESKTOP_INI ${CMAKE_BINARY_DIR}/vst3-resources/desktop.ini)
    file(CONFIGURE OUTPUT ${TAVRIN_DESKTOP_INI} CONTENT "[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n")
    add_dependencies(tavrin_vst3_resources tavrin_icon)
    add_custom_command(TARGET tavrin_vst3_resources POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${TAVRIN_ICON_ICO} "${TAVRIN_VST3_BUNDLE}/Plugin.ico"
        COMMAND ${CMAKE_COMMAND} -E copy ${TAVRIN_DESKTOP_INI} "${TAVRIN_VST3_BUNDLE}/desktop.ini"
        VERBATIM)

    # Version information, and for programs the icon, from the product's identity. JUCE gives the
    # standalone application a version resource of its own, which this one replaces.
    string(REPLACE "." "," version_commas "${TAVRIN_VERSION},0")
    function(tavrin_windows_resources target description file_name)
        set(TAVRIN_RC_VERSION_COMMAS ${version_commas})
        set(TAVRIN_RC_DESCRIPTION "${description}")
        set(TAVRIN_RC_FILE_NAME "${file_name}")
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set(TAVRIN_RC_FILE_TYPE VFT_APP)
            set(TAVRIN_RC_ICON "1 ICON \"${TAVRIN_ICON_ICO}\"")
            add_dependencies(${target} tavrin_icon)
        else()
            set(TAVRIN_RC_FILE_TYPE VFT_DLL)
            set(TAVRIN_RC_ICON "")
        endif()
        set(rc ${CMAKE_BINARY_DIR}/windows-resources/${target}.rc)
        configure_file(${TAVRIN_PACKAGING_DIR}/VersionInfo.rc.in ${rc} @ONLY)
        set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${TAVRIN_ICON_ICO})
        get_target_property(sources ${target} SOURCES)
        if(sources)
            list(FILTER sources EXCLUDE REGEX "/JuceLibraryCode/resources\\.rc$")
            set_property(TARGET ${target} PROPERTY SOURCES ${sources})
        endif()
        target_sources(${target} PRIVATE ${rc})
    endfunction()
    tavrin_windows_resources(QuorvelleTavrin_VST3 "${TAVRIN_PRODUCT_NAME} VST3 instrument" "${TAVRIN_PRODUCT_NAME}.vst3")
    tavrin_windows_resources(QuorvelleTavrin_Standalone "${TAVRIN_PRODUCT_NAME}" "${TAVRIN_PRODUCT_NAME}.exe")
    tavrin_windows_resources(tavrin-render "${TAVRIN_PRODUCT_NAME} offline renderer" "tavrin-render.exe")
endif()

# Everything above, for scripts that build only some targets and then install or package.
add_custom_target(tavrin_release_files)
add_dependencies(tavrin_release_files tavrin_icon tavrin_licences tavrin_vst3_resources tavrin_manual)
if(TARGET tavrin_desktop_files)
    add_dependencies(tavrin_release_files tavrin_desktop_files)
endif()

# The host-level tests read the bundle's resources.
if(TARGET quorvelle_host_tests)
    add_dependencies(quorvelle_host_tests tavrin_vst3_resources)
endif()
