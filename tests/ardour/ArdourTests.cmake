# Ardour from Debian as a real host, headless: its Lua session interpreter on the dummy audio
# backend loads the built plug-in into a new session, chooses every program through Ardour's
# preset interface, exports offline with a rising lane, saves and reopens (ardour_session_test.py).
# The values the programs must give come from the build under test (tavrin_program_table).
#
# In: TAVRIN_HOSTED_VST3, TAVRIN_LV2_BUNDLE, TAVRIN_LV2_URI. Under CI a missing Ardour fails the tests.

add_executable(tavrin_program_table ${CMAKE_CURRENT_LIST_DIR}/ProgramTable.cpp)
tavrin_strict_warnings(${CMAKE_CURRENT_LIST_DIR}/ProgramTable.cpp)
tavrin_use_layers(tavrin_program_table velunde_engine)

# Debian's own interpreter, which has python3-numpy; another python3 may come first on PATH.
find_program(TAVRIN_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(tavrin_ardour_test name format bundle plugin)
    add_test(NAME ${name}
        COMMAND ${TAVRIN_SYSTEM_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ardour_session_test.py
                --format ${format} --bundle ${bundle} --plugin ${plugin}
                --work ${CMAKE_BINARY_DIR}/ardour/${format} ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 RUN_SERIAL TRUE)
endfunction()

tavrin_ardour_test(ArdourChoosesEveryVst3ProgramAndFollowsALane VST3 "${TAVRIN_HOSTED_VST3}" "${TAVRIN_PRODUCT_NAME}"
    --program-table $<TARGET_FILE:tavrin_program_table> --lane Cutoff --keep 4)

# The same for the LV2, whose control ports Ardour reads in the parameters' own units.
tavrin_ardour_test(ArdourChoosesEveryLv2PresetAndFollowsALane LV2 "${TAVRIN_LV2_BUNDLE}" "${TAVRIN_LV2_URI}"
    --program-table $<TARGET_FILE:tavrin_program_table> --lane Cutoff --keep 4)
