# satgen's command line: a rank that is no rank of its engine is a wrong
# command line (exit 2, as --help says), named with the engine's range as
# --help lists it, and nothing is written; an ordinary generation prints
# nothing on standard output (its summary goes to the error stream).
#
#   -DPROGRAM=satgen -DWORK=folder
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help)

# Rows "engine|rank as typed": beyond the last rank, below the first, no
# number, beyond a long.
foreach(row IN ITEMS "helmholtz|99" "helmholtz|-1" "peng-robinson|2x" "mbwr|99999999999999999999")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 engine)
  list(GET fields 1 rank)
  string(REGEX MATCH "  ${engine} 0-([0-9]+) " listed "${help}")
  if(listed STREQUAL "")
    string(APPEND failures "${row}: --help lists no range for ${engine}\n")
    continue()
  endif()
  set(output "${WORK}/${engine}.cpp")
  execute_process(COMMAND "${PROGRAM}" ${engine} ${rank} "${output}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(wanted "satgen: ${engine} has no rank ${rank}: its ranks are 0 to ${CMAKE_MATCH_1}\n")
  if(NOT rc STREQUAL "2")
    string(APPEND failures "${row}: exit code ${rc}, not 2\n")
  endif()
  if(NOT err STREQUAL wanted)
    string(APPEND failures "${row}: the error stream holds\n${err}instead of\n${wanted}")
  endif()
  if(NOT out STREQUAL "")
    string(APPEND failures "${row}: standard output holds\n${out}")
  endif()
  file(GLOB written "${WORK}/*")
  if(written)
    string(APPEND failures "${row}: wrote ${written}\n")
    file(REMOVE ${written})
  endif()
endforeach()

# Peng-Robinson rank 0 (Halon 1301, 468 rows): a generation of a second or so.
execute_process(COMMAND "${PROGRAM}" peng-robinson 0 "${WORK}/halon.cpp"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  string(APPEND failures "peng-robinson 0: exit code ${rc}\n${err}")
endif()
if(NOT out STREQUAL "")
  string(APPEND failures "peng-robinson 0: standard output holds\n${out}")
endif()
if(NOT err MATCHES "^data_HALON_1301_PR: 468 rows, ")
  string(APPEND failures "peng-robinson 0: the error stream is not the summary alone:\n${err}")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
