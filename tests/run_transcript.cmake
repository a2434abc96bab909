# Runs PROGRAM with DIRECTORY/CASE.in on standard input and compares its standard output (and,
# when DIRECTORY/CASE.err exists, its standard error) byte for byte; the exit status must be 0.
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM}
                INPUT_FILE ${DIRECTORY}/${CASE}.in
                OUTPUT_FILE ${WORK}/${CASE}.out
                ERROR_FILE ${WORK}/${CASE}.err
                RESULT_VARIABLE status
                TIMEOUT 20)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${CASE}: exit status ${status}")
endif()
foreach(stream out err)
  if(stream STREQUAL "out" OR EXISTS ${DIRECTORY}/${CASE}.${stream})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIRECTORY}/${CASE}.${stream}
                            ${WORK}/${CASE}.${stream}
                    RESULT_VARIABLE different)
    if(different)
      message(FATAL_ERROR "${CASE}: standard ${stream} differs from ${CASE}.${stream}; "
                          "see ${WORK}/${CASE}.${stream}")
    endif()
  endif()
endforeach()
