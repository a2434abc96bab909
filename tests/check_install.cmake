# Installs the build BUILD into a fresh PREFIX and checks the program, its manual page and its
# documents.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/varnosk share/man/man1/varnosk.1.gz share/doc/varnosk/copyright
             share/doc/varnosk/changelog.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PREFIX}/bin/varnosk INPUT_FILE /dev/null OUTPUT_VARIABLE output
                RESULT_VARIABLE status TIMEOUT 10)
string(FIND "${output}" "VARNOSK 2.0" banner_at)
if(NOT status STREQUAL "0" OR NOT banner_at EQUAL 0)
  message(FATAL_ERROR "the installed program did not run: ${status} ${output}")
endif()
