# Runs a program twice in separate processes and fails unless both print the same text.
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE first RESULT_VARIABLE firstResult)
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE second RESULT_VARIABLE secondResult)

if(NOT firstResult EQUAL 0 OR NOT secondResult EQUAL 0)
    message(FATAL_ERROR "the program failed: ${firstResult} ${secondResult}")
endif()
if(first STREQUAL "")
    message(FATAL_ERROR "the program printed nothing")
endif()
if(NOT first STREQUAL second)
    message(FATAL_ERROR "two runs differ:\n${first}\n---\n${second}")
endif()
message(STATUS "identical in two processes:\n${first}")
