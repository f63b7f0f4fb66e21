# Runs a program with --help and with -h and checks that both exit 0, print
# the same text on standard output, and name every option the program
# accepts: every quoted option word ("-h", "--name") in its sources, plus
# the listed words that are not options (a generator's engines).
#
#   -DPROGRAM=exe -DSOURCES=a.cpp|b.cpp [-DWORDS=w1|w2]
cmake_minimum_required(VERSION 3.25)
set(failures "")
foreach(flag --help -h)
  execute_process(COMMAND "${PROGRAM}" ${flag}
                  OUTPUT_VARIABLE out${flag} ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    string(APPEND failures "${flag}: exit code ${rc}, expected 0\n${err}")
  endif()
endforeach()
set(help "${out--help}")
if(NOT help STREQUAL "${out-h}")
  string(APPEND failures "-h and --help print different texts\n")
endif()

string(REPLACE "|" ";" sources "${SOURCES}")
set(options "")
foreach(source IN LISTS sources)
  file(READ "${source}" code)
  string(REGEX MATCHALL "\"--?[a-z][a-z0-9-]*\"" quoted "${code}")
  foreach(word IN LISTS quoted)
    string(REPLACE "\"" "" word "${word}")
    list(APPEND options "${word}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 2)
  string(APPEND failures "found only '${options}' in ${SOURCES}\n")
endif()
string(REPLACE "|" ";" words "${WORDS}")
foreach(word IN LISTS options words)
  # A whole word of the help: not the start of a longer option.
  string(REGEX MATCH "(^|[^a-z0-9-])${word}([^a-z0-9-]|$)" found "${help}")
  if(found STREQUAL "")
    string(APPEND failures "the help does not name ${word}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}--- ${PROGRAM} --help:\n${help}")
endif()
