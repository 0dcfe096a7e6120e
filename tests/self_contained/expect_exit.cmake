# cmake -DCOMMAND=<program;args> -DEXIT=<code> -DEXPECT=<regex> -P expect_exit.cmake
# Passes when the program ends with exactly that exit code and its output matches.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}exit code: ${code}")
if(NOT code STREQUAL EXIT)
  message(FATAL_ERROR "expected exit code ${EXIT}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "expected the output to match '${EXPECT}'")
endif()
