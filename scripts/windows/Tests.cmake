# The Windows build's unit tests (scripts/test-windows.sh runs them under Wine): every unit test
# but those about Linux itself, against GoogleTest built from Debian's source with the same
# compilers.
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The unit tests that only Linux runs, and why.
set(TAVRIN_LINUX_ONLY_TESTS
    # They count heap and lock calls by taking the place of glibc's allocator and pthread mutex
    # calls; the soak reads the heap through them.
    support/RealtimeCounters.cpp
    support/RealtimeCountersSanitized.cpp
    engine/RealtimeAllocationTest.cpp
    engine/SoakTest.cpp
    # It asks the X11 server whether a window manager runs before dialogs go on the display.
    framework/DialogsOnScreenTest.cpp
    # It builds a comma-decimal locale with glibc's localedef.
    framework/CommaLocaleTest.cpp
    # The temporary home is HOME there, and pipes and devices live in the file system;
    # tests/windows/ has Windows' own.
    support/HomeSettingPosix.cpp
    support/SpecialFilesPosix.cpp)
# Left out with them, as they are on Linux outside the unit tests: the host-level tests of the
# Linux bundle, the real-mouse suite on X11, the fuzz targets (clang's libFuzzer) and the probe
# builds of the layers.

# Single tests among the others that only Linux runs, and why; scripts/test-windows.sh leaves
# them out through the filter written below.
set(TAVRIN_LINUX_ONLY_CASES
    # A user's program on Windows may make no symbolic links (only administrators, or machines in
    # developer mode, may), and Wine makes none.
    Library.LinkedFoldersAreNotEntered
    # Its MP3 comes from Debian's lame, a Linux program.
    SourceFiles.Mp3EncodedByLame)
list(JOIN TAVRIN_LINUX_ONLY_CASES ":" filter)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/linux-only-tests.filter CONTENT "-${filter}\n")

file(GLOB_RECURSE TAVRIN_UNIT_TESTS CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/dsp/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/framework/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/kit/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp)
list(TRANSFORM TAVRIN_LINUX_ONLY_TESTS PREPEND ${CMAKE_SOURCE_DIR}/tests/)
list(REMOVE_ITEM TAVRIN_UNIT_TESTS ${TAVRIN_LINUX_ONLY_TESTS})
set(TAVRIN_TEST_PLATFORM ${CMAKE_SOURCE_DIR}/tests/windows/HomeSettingWindows.cpp
    ${CMAKE_SOURCE_DIR}/tests/windows/SpecialFilesWindows.cpp)

# Wine shows the Linux root as drive Z:, through which the tests reach the build machine's files.
set(TAVRIN_TEST_PATH_PREFIX "Z:")

# ctest runs each test through Wine, and asks for their names only when it runs them, so that
# building needs no Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/windows/wine.sh)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
include(GoogleTest)

add_executable(quorvelle_tests ${TAVRIN_UNIT_TESTS})
tavrin_strict_warnings(${TAVRIN_UNIT_TESTS})
# The references in the tests must round exactly like the signal code.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/dsp/BuiltinRendererTest.cpp APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)
tavrin_use_layers(quorvelle_tests velunde_editor)
target_link_libraries(quorvelle_tests PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(quorvelle_tests PRIVATE
    TAVRIN_TEST_FIXTURES="${TAVRIN_TEST_PATH_PREFIX}${CMAKE_SOURCE_DIR}/tests/fixtures"
    TAVRIN_ALL_ASSETS_EMBEDDED=${TAVRIN_ALL_ASSETS_EMBEDDED})
gtest_discover_tests(quorvelle_tests DISCOVERY_TIMEOUT 120)

# The host-level tests, loading the Windows VST3 through JUCE's VST3 hosting built for Windows.
# JUCE 7.0.5 hosts a Windows VST3 by the module inside its bundle, which is what its scan of a
# plug-in folder finds; given the bundle folder itself it finds nothing.
set(TAVRIN_HOSTED_VST3
    "${TAVRIN_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/QuorvelleTavrin_artefacts/$<CONFIG>/VST3/${TAVRIN_PRODUCT_NAME}.vst3/Contents/x86_64-win/${TAVRIN_PRODUCT_NAME}.vst3")
set(TAVRIN_HOST_TESTS_LEFT_OUT
    # They photograph X11 windows.
    ${CMAKE_SOURCE_DIR}/tests/host/EditorScreenshotHostTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/host/StandaloneScreenshotHostTest.cpp
    # It catches the plug-in's standard output by POSIX descriptor calls and sets the
    # environment through POSIX.
    ${CMAKE_SOURCE_DIR}/tests/host/SelfCheckAndProgramsHostTest.cpp)
set(TAVRIN_HOST_PLATFORM ${CMAKE_SOURCE_DIR}/tests/host/windows/HostDisplay.cpp)
include(tests/host/HostTests.cmake)
