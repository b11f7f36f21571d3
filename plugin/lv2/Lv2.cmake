# The LV2 plug-in: our own wrapper around the processor (control ports, state, presets, the
# editor as its X11 UI), in one binary with its UI, which reaches the processor through
# instance access. Its Turtle files are written at build time from the processor itself.
#
# In: TAVRIN_LV2_DEFINITIONS (the identity the sources and the description are built with),
# TAVRIN_PLUGIN_ROOT and TAVRIN_MESSAGE_WAKE.

set(TAVRIN_LV2_BUNDLE "${CMAKE_BINARY_DIR}/QuorvelleTavrin_artefacts/$<CONFIG>/LV2/${TAVRIN_PRODUCT_NAME}.lv2")
set(TAVRIN_LV2_BINARY "lib${TAVRIN_PRODUCT_NAME}.so")

# Debian's LV2 headers (lv2-dev), ahead of the older copy that JUCE's modules put on the path.
pkg_check_modules(TAVRIN_LV2 REQUIRED lv2)
set(lv2_headers ${CMAKE_BINARY_DIR}/layers/lv2-headers)
file(MAKE_DIRECTORY ${lv2_headers})
file(CREATE_LINK ${TAVRIN_LV2_INCLUDEDIR}/lv2 ${lv2_headers}/lv2 SYMBOLIC)

set(lv2_sources
    ${CMAKE_SOURCE_DIR}/plugin/lv2/HostValue.cpp
    ${CMAKE_SOURCE_DIR}/plugin/lv2/Lv2Entry.cpp
    ${CMAKE_SOURCE_DIR}/plugin/lv2/Lv2Instance.cpp
    ${CMAKE_SOURCE_DIR}/plugin/lv2/Lv2MessageLoop.cpp
    ${CMAKE_SOURCE_DIR}/plugin/lv2/Lv2Ui.cpp
    ${CMAKE_SOURCE_DIR}/plugin/PluginEntry.cpp
    ${TAVRIN_MESSAGE_WAKE})
set(lv2_description_sources
    ${CMAKE_SOURCE_DIR}/plugin/lv2/Lv2Description.cpp
    ${CMAKE_SOURCE_DIR}/plugin/lv2/WriteLv2Description.cpp)
tavrin_strict_warnings(${lv2_sources} ${lv2_description_sources})

add_executable(tavrin_lv2_description ${lv2_description_sources})
target_include_directories(tavrin_lv2_description BEFORE PRIVATE ${lv2_headers} ${TAVRIN_PLUGIN_ROOT})
target_compile_definitions(tavrin_lv2_description PRIVATE ${TAVRIN_LV2_DEFINITIONS})
target_link_libraries(tavrin_lv2_description PRIVATE velunde_engine)

add_library(QuorvelleTavrin_LV2 MODULE ${lv2_sources})
target_include_directories(QuorvelleTavrin_LV2 BEFORE PRIVATE ${lv2_headers} ${TAVRIN_PLUGIN_ROOT})
target_compile_definitions(QuorvelleTavrin_LV2 PRIVATE ${TAVRIN_LV2_DEFINITIONS})
target_link_libraries(QuorvelleTavrin_LV2 PRIVATE velunde_editor)
set_target_properties(QuorvelleTavrin_LV2 PROPERTIES
    OUTPUT_NAME "${TAVRIN_PRODUCT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${TAVRIN_LV2_BUNDLE}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(QuorvelleTavrin_LV2 PRIVATE -Wl,--no-undefined)
set(lv2_description_files manifest.ttl plugin.ttl ui.ttl presets.ttl)
list(TRANSFORM lv2_description_files PREPEND "${TAVRIN_LV2_BUNDLE}/")
add_custom_command(OUTPUT ${lv2_description_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TAVRIN_LV2_BUNDLE}"
    COMMAND tavrin_lv2_description "${TAVRIN_LV2_BUNDLE}" "${TAVRIN_LV2_BINARY}"
    DEPENDS tavrin_lv2_description
    COMMENT "Describing the LV2 bundle"
    VERBATIM)
add_custom_target(QuorvelleTavrin_LV2_Description DEPENDS ${lv2_description_files})
add_dependencies(QuorvelleTavrin_LV2 QuorvelleTavrin_LV2_Description)
