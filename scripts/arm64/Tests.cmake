# The 64-bit ARM build's tests, which scripts/test-arm64.sh runs under qemu. qemu is slow, so they
# are what proves the port: the signal code's own tests (tests/dsp/), the voices' reads held to
# their scalar reference, the built-in sets' cache, the renderer's tests, and the built-in
# fingerprints. The rest of the unit tests are about the editor, the framework and the file
# system, which the port leaves as they are.
find_package(GTest REQUIRED)
set(TAVRIN_TEST_PLATFORM ${CMAKE_SOURCE_DIR}/tests/support/HomeSettingPosix.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SpecialFilesPosix.cpp)

# ctest asks each binary for its tests only when it runs them, so that building runs no qemu.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
include(GoogleTest)

include(tests/dsp/DspTests.cmake)

set(TAVRIN_ARM64_UNIT_TESTS
    engine/BuiltinLibraryTest.cpp
    engine/VoiceReferenceTest.cpp)
list(TRANSFORM TAVRIN_ARM64_UNIT_TESTS PREPEND ${CMAKE_SOURCE_DIR}/tests/)
add_executable(quorvelle_tests ${TAVRIN_ARM64_UNIT_TESTS})
tavrin_strict_warnings(${TAVRIN_ARM64_UNIT_TESTS})
# The references in the tests must round exactly like the product's code.
target_compile_options(quorvelle_tests PRIVATE -ffp-contract=off)
tavrin_use_layers(quorvelle_tests velunde_engine)
target_link_libraries(quorvelle_tests PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(quorvelle_tests PRIVATE TAVRIN_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
gtest_discover_tests(quorvelle_tests DISCOVERY_TIMEOUT 300)

# The built-in sets keep the sound users' projects were made with, on this machine too.
add_test(NAME BuiltinTexturesKeepTheirFingerprints
    COMMAND ${CMAKE_COMMAND} "-DTOOL=${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:builtin_hash>"
            -DFIXTURE=${CMAKE_SOURCE_DIR}/tests/fixtures/builtin-fingerprints.txt
            -P ${CMAKE_SOURCE_DIR}/tests/CompareWithFixture.cmake)
