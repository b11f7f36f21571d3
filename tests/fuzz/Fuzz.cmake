# libFuzzer targets, one per way data reaches the instrument or its render tool from outside, and
# the program that writes their first inputs and dictionaries. Built only in the clang sanitizer
# build (scripts/sanitize.sh), whose flags carry -fsanitize=fuzzer-no-link; each target links
# libFuzzer's own main.

file(GLOB TAVRIN_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*Fuzz.cpp)
set(TAVRIN_FUZZ_SUPPORT ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzSupport.cpp ${CMAKE_SOURCE_DIR}/tests/support/HomeSettingPosix.cpp)
set(TAVRIN_FUZZ_SEEDS ${CMAKE_SOURCE_DIR}/tests/fuzz/WriteSeeds.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/Dictionary.cpp)
tavrin_strict_warnings(${TAVRIN_FUZZ_TARGETS} ${TAVRIN_FUZZ_SUPPORT} ${TAVRIN_FUZZ_SEEDS})

# The instrument's per-sample loops go without the coverage hooks; the list says which and why.
foreach(layer velunde_dsp velunde_engine)
    target_compile_options(${layer} PRIVATE -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/uninstrumented.txt)
endforeach()

add_library(quorvelle_fuzz_support STATIC ${TAVRIN_FUZZ_SUPPORT})
tavrin_use_layers(quorvelle_fuzz_support velunde_engine)

foreach(source ${TAVRIN_FUZZ_TARGETS})
    # StateFuzz.cpp becomes fuzz_state, whose corpus folder is "state".
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "Fuzz$" "" name ${stem})
    string(TOLOWER ${name} name)
    add_executable(fuzz_${name} ${source})
    tavrin_use_layers(fuzz_${name})
    target_link_libraries(fuzz_${name} PRIVATE quorvelle_fuzz_support)
    if(name MATCHES "^render")
        # RenderArgsFuzz.cpp and its kin read what tavrin-render reads.
        target_link_libraries(fuzz_${name} PRIVATE tavrin_render_core)
    endif()
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endforeach()

add_executable(fuzz_seeds ${TAVRIN_FUZZ_SEEDS})
tavrin_use_layers(fuzz_seeds)
target_link_libraries(fuzz_seeds PRIVATE quorvelle_fuzz_support tavrin_render_core)
target_compile_definitions(fuzz_seeds PRIVATE TAVRIN_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
