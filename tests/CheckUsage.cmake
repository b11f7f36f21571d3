# A tool asked for help, or given an option it does not know, prints its usage and writes
# nothing: no stray file named after the option.
set(folder "${WORK}/usage-check")
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")

foreach(case "--help;0" "-h;0" "--bogus;2" "picture.jpg;2")
    list(GET case 0 argument)
    list(GET case 1 expected)
    execute_process(COMMAND ${TOOL} ${argument} WORKING_DIRECTORY "${folder}"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(NOT result EQUAL expected)
        message(FATAL_ERROR "${argument}: exit ${result}, expected ${expected}")
    endif()
    if(NOT "${out}${err}" MATCHES "usage:")
        message(FATAL_ERROR "${argument}: no usage printed")
    endif()
    file(GLOB written "${folder}/*")
    if(written)
        message(FATAL_ERROR "${argument} wrote ${written}")
    endif()
endforeach()
