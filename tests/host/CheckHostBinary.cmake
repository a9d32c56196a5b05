# Fails unless BINARY (a program) is a host alone: it has symbols, and none
# of them belongs to the plug-in, its editor or the framework (no name holds
# VARNEL, iplug or igraphics).
#   cmake -DBINARY=<program> -P CheckHostBinary.cmake
find_program(NM nm)
find_program(GREP grep)
if(NOT NM OR NOT GREP)
  message(FATAL_ERROR "nm (package binutils) or grep is missing: the binary cannot be checked")
endif()
execute_process(COMMAND ${NM} ${BINARY} COMMAND ${GREP} -c "" OUTPUT_VARIABLE count ERROR_VARIABLE errors
                RESULTS_VARIABLE results OUTPUT_STRIP_TRAILING_WHITESPACE)
list(GET results 0 listed)
if(NOT listed EQUAL 0 OR count LESS 100)
  message(FATAL_ERROR "nm ${BINARY} shows no symbols to check (${count}; stripped?): ${errors}")
endif()
execute_process(COMMAND ${NM} -C ${BINARY} COMMAND ${GREP} -E "VARNEL|iplug|igraphics" OUTPUT_VARIABLE foreign)
if(NOT foreign STREQUAL "")
  string(REGEX MATCHALL "[^\n]+" foreign "${foreign}")
  list(LENGTH foreign found)
  list(SUBLIST foreign 0 10 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${BINARY} holds ${found} symbols of the plug-in, its editor or the framework, such as\n  ${shown}")
endif()
message(STATUS "${BINARY}: ${count} symbols, none of the plug-in, its editor or the framework")
