# The LV2 plug-in as LV2 hosts see it: through lilv in a small host of ours, Debian's validator
# and lv2info, and jalv on JACK's dummy driver.
#
# In: TAVRIN_LV2_BUNDLE, TAVRIN_LV2_URI.

pkg_check_modules(TAVRIN_LILV REQUIRED IMPORTED_TARGET lilv-0)
set(lv2_test_sources ${CMAKE_SOURCE_DIR}/tests/lv2/Lv2PluginTest.cpp ${CMAKE_SOURCE_DIR}/tests/lv2/Lv2UiTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/mouse/Pointer.cpp)
tavrin_strict_warnings(${lv2_test_sources})
add_executable(quorvelle_lv2_tests ${lv2_test_sources})
target_include_directories(quorvelle_lv2_tests BEFORE PRIVATE ${CMAKE_BINARY_DIR}/layers/lv2-headers)
tavrin_use_layers(quorvelle_lv2_tests velunde_engine)
target_link_libraries(quorvelle_lv2_tests PRIVATE PkgConfig::TAVRIN_LILV PkgConfig::TAVRIN_X11 GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
add_dependencies(quorvelle_lv2_tests QuorvelleTavrin_LV2)
target_compile_definitions(quorvelle_lv2_tests PRIVATE
    TAVRIN_LV2_BUNDLE="${TAVRIN_LV2_BUNDLE}"
    TAVRIN_LV2_URI="${TAVRIN_LV2_URI}"
    TAVRIN_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
gtest_discover_tests(quorvelle_lv2_tests DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")

add_test(NAME Lv2BundleValidatesAndListsItsPortsAndPresets
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lv2/check-bundle.sh "${TAVRIN_LV2_BUNDLE}" ${TAVRIN_LV2_URI})
add_test(NAME Lv2InJalvTakesControlsAndPresets
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lv2/jalv.sh "${CMAKE_BINARY_DIR}/QuorvelleTavrin_artefacts/$<CONFIG>/LV2" ${TAVRIN_LV2_URI})
set_tests_properties(Lv2BundleValidatesAndListsItsPortsAndPresets Lv2InJalvTakesControlsAndPresets PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
