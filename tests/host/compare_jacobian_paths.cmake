# Runs one model twice through qorhost, each run in its own process on its own
# copy of the inputs: once with the Jacobian columns by partial re-evaluation
# (the default) and once with --no-optimized-jacobian (every column a full
# residual). The two runs must write the same results file byte for byte,
# hand the dispatcher the same records, and count the same Jacobians.
#
#   -DQORHOST= -DLIB= -DINPUTS= -DWORK= -DCIRCUIT=   programs, folders, circuit name
#   -DQOR=folder                                     the installation folder of the runs
#   -DARGS=a|b|c                                     qorhost arguments of both runs
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" ARGS "${ARGS}")
if(DEFINED QOR)
  set(ENV{QOR} "${QOR}")
endif()

set(failures "")
foreach(path columns residuals)
  set(dir "${WORK}/${path}")
  file(REMOVE_RECURSE "${dir}")
  file(COPY "${INPUTS}/" DESTINATION "${dir}")
  set(extra "")
  if(path STREQUAL "residuals")
    set(extra --no-optimized-jacobian)
  endif()
  execute_process(COMMAND "${QORHOST}" --lib "${LIB}" --circuit "${dir}/${CIRCUIT}" ${ARGS}
                          --stats 1 --dispatch-csv "${dir}/records.csv" ${extra}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "the run by ${path} ended with ${rc}:\n${out}\n${err}\n")
  endif()
  string(REGEX MATCH "Number of Jacobian evaluations +[0-9]+" jacobians_${path} "${out}")
  if(jacobians_${path} STREQUAL "")
    string(APPEND failures "the run by ${path} printed no Jacobian count\n")
  endif()
  file(SHA256 "${dir}/${CIRCUIT}.results" results_${path})
  file(SHA256 "${dir}/records.csv" records_${path})
endforeach()

if(NOT jacobians_columns STREQUAL jacobians_residuals)
  string(APPEND failures "Jacobian counts differ: '${jacobians_columns}' by columns, "
                         "'${jacobians_residuals}' by full residuals\n")
endif()
if(NOT results_columns STREQUAL results_residuals)
  string(APPEND failures "the results files differ\n")
endif()
if(NOT records_columns STREQUAL records_residuals)
  string(APPEND failures "the dispatched records differ\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "identical runs, ${jacobians_columns}")
