# Installs the build into a fresh prefix and fails unless the VST3 and LV2 bundles, the standalone
# application, the renderer and the desktop's files (DATA_LIST names them, under DATA_DIR) are in
# their places there, and nothing else was installed.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(vst3 "${PREFIX}/${VST3_DIR}/${PRODUCT}.vst3")
set(lv2 "${PREFIX}/${LV2_DIR}/${PRODUCT}.lv2")
# The VST3 bundle keeps its module in a folder named after the machine's architecture.
file(GLOB vst3_module "${vst3}/Contents/*-linux/${PRODUCT}.so")
if(NOT vst3_module)
    message(FATAL_ERROR "not installed: the module in ${vst3}")
endif()
set(expected
    "${lv2}/lib${PRODUCT}.so"
    "${lv2}/manifest.ttl"
    "${PREFIX}/${BIN_DIR}/${PRODUCT}"
    "${PREFIX}/${BIN_DIR}/tavrin-render")
file(STRINGS "${DATA_LIST}" data_files)
foreach(file IN LISTS data_files)
    list(APPEND expected "${PREFIX}/${DATA_DIR}/${file}")
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

foreach(program "${PRODUCT}" tavrin-render)
    execute_process(COMMAND test -x "${PREFIX}/${BIN_DIR}/${program}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "not executable: ${PREFIX}/${BIN_DIR}/${program}")
    endif()
endforeach()

file(GLOB_RECURSE installed LIST_DIRECTORIES false "${PREFIX}/*")
foreach(file IN LISTS installed)
    string(FIND "${file}" "${vst3}/" in_vst3)
    string(FIND "${file}" "${lv2}/" in_lv2)
    if(NOT in_vst3 EQUAL 0 AND NOT in_lv2 EQUAL 0 AND NOT file IN_LIST expected)
        message(FATAL_ERROR "installed where nothing belongs: ${file}")
    endif()
endforeach()
message(STATUS "installed into ${PREFIX}: ${VST3_DIR}, ${LV2_DIR}, ${BIN_DIR}")
file(REMOVE_RECURSE "${PREFIX}")
