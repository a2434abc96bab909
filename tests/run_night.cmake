# Runs PROGRAM --tonight with the arguments of DIRECTORY/CASE.args (one a line), as a table and
# with --json and --csv, and compares each standard output byte for byte with CASE.out,
# CASE.json and CASE.csv; standard error must be empty and the exit status 0.
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(STRINGS ${DIRECTORY}/${CASE}.args arguments)
foreach(format out json csv)
  set(extra)
  if(NOT format STREQUAL "out")
    set(extra --${format})
  endif()
  execute_process(COMMAND ${emulator} ${PROGRAM} --tonight ${arguments} ${extra}
                  OUTPUT_FILE ${WORK}/${CASE}.${format}
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE status
                  TIMEOUT 60)
  if(NOT status STREQUAL "0" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${CASE} ${extra}: exit status ${status}: ${errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIRECTORY}/${CASE}.${format}
                          ${WORK}/${CASE}.${format}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${CASE}: the ${format} output differs from ${CASE}.${format}; "
                        "see ${WORK}/${CASE}.${format}")
  endif()
endforeach()
