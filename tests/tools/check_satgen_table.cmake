# A committed saturation table is what satgen writes now. The table's header
# records the command line that made it ("build/satgen ENGINE RANK PATH", the
# path from the top of the repository); the same command is run in a scratch
# folder, where PATH lands under that folder, and the output must be the
# committed file byte for byte. A table that differs was made by an older
# equation or refinement and is regenerated with the command it names.
#
#   -DPROGRAM=satgen -DROOT=<checkout> -DTABLE=<table, relative to ROOT> -DWORK=folder
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

file(STRINGS "${ROOT}/${TABLE}" recorded REGEX "^//   build/satgen ")
list(LENGTH recorded lines)
if(NOT lines EQUAL 1)
  message(FATAL_ERROR "${TABLE} records ${lines} satgen command lines, not one")
endif()
if(NOT recorded MATCHES "^//   build/satgen ([a-z-]+) ([0-9]+) ([^ ]+)$")
  message(FATAL_ERROR "${TABLE}: no satgen command line in\n${recorded}")
endif()
set(engine "${CMAKE_MATCH_1}")
set(rank "${CMAKE_MATCH_2}")
set(path "${CMAKE_MATCH_3}")
if(NOT path STREQUAL TABLE)
  message(FATAL_ERROR "${TABLE} records its output as ${path}")
endif()

get_filename_component(folder "${WORK}/${path}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${PROGRAM}" ${engine} ${rank} "${path}" WORKING_DIRECTORY "${WORK}"
                ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "satgen ${engine} ${rank}: exit code ${rc}\n${err}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/${path}" "${ROOT}/${TABLE}"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${TABLE} is not what satgen writes now (its output is kept in "
                      "${WORK}/${path}). Regenerate it from the top of the repository with\n"
                      "  build/satgen ${engine} ${rank} ${path}\n"
                      "and check it with the library's tests (tools/satgen/README.md).")
endif()
