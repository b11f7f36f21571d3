# The signal code's own tests: a binary that links only dsp/ and GoogleTest, so they build and
# run anywhere in seconds. Their references must round exactly like the signal code.
file(GLOB TAVRIN_DSP_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/dsp/*.cpp)
add_executable(quorvelle_dsp_tests ${TAVRIN_DSP_TESTS})
tavrin_strict_warnings(${TAVRIN_DSP_TESTS})
target_compile_options(quorvelle_dsp_tests PRIVATE -ffp-contract=off)
tavrin_use_layers(quorvelle_dsp_tests velunde_dsp)
target_link_libraries(quorvelle_dsp_tests PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(quorvelle_dsp_tests DISCOVERY_TIMEOUT 300)
