# Host-level tests load the built bundle the way a DAW does. Hosting needs JUCE built with VST3
# hosting on, which the product must not carry, so the tests get JUCE of their own.
#
# In: TAVRIN_HOSTED_VST3 (what the host is given to load), TAVRIN_HOST_TESTS_LEFT_OUT (test
# files this system does not run), TAVRIN_HOST_PLATFORM (the display seam's source for it).

add_library(quorvelle_hosting STATIC)
target_link_libraries(quorvelle_hosting
    PRIVATE juce::juce_audio_utils juce::juce_audio_processors juce::juce_gui_extra
            $<TARGET_NAME_IF_EXISTS:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>
    PUBLIC juce::juce_recommended_config_flags PkgConfig::TAVRIN_CODECS)
target_compile_definitions(quorvelle_hosting PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STANDALONE_APPLICATION=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_include_directories(quorvelle_hosting INTERFACE $<TARGET_PROPERTY:quorvelle_hosting,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvelle_hosting INTERFACE $<TARGET_PROPERTY:quorvelle_hosting,COMPILE_DEFINITIONS>)

file(GLOB TAVRIN_HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
list(REMOVE_ITEM TAVRIN_HOST_TESTS ${TAVRIN_HOST_TESTS_LEFT_OUT})
tavrin_strict_warnings(${TAVRIN_HOST_TESTS} ${TAVRIN_HOST_PLATFORM})
add_executable(quorvelle_host_tests ${TAVRIN_HOST_TESTS} ${TAVRIN_HOST_PLATFORM}
    ${CMAKE_SOURCE_DIR}/tests/support/JuceEnvironment.cpp)
target_link_libraries(quorvelle_host_tests PRIVATE quorvelle_hosting GTest::gtest GTest::gtest_main)
add_dependencies(quorvelle_host_tests QuorvelleTavrin_VST3 QuorvelleTavrin_Standalone)
target_compile_definitions(quorvelle_host_tests PRIVATE
    TAVRIN_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    TAVRIN_VST3_BUNDLE="${TAVRIN_HOSTED_VST3}"
    TAVRIN_VST3_FOLDER="${TAVRIN_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/QuorvelleTavrin_artefacts/$<CONFIG>/VST3"
    TAVRIN_STANDALONE_APP="$<TARGET_FILE:QuorvelleTavrin_Standalone>"
    TAVRIN_TEST_FIXTURES="${TAVRIN_TEST_PATH_PREFIX}${CMAKE_SOURCE_DIR}/tests/fixtures")
