# Regenerates a network's parameter file and run settings from its parameter
# source and compares them byte for byte with the committed example inputs.
#   -DPARAMGEN= -DNET=a.net|b.net -DPARAMS=<folder of .par files>
#   -DEXAMPLE=<folder of the committed inputs> -DNAME=<circuit> -DWORK=
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" net "${NET}")
file(GLOB sources "${PARAMS}/*.par")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PARAMGEN}" --data "${WORK}/${NAME}.data" --sim "${WORK}/${NAME}.sim"
                        ${net} ${sources}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "paramgen failed (${rc}): ${err}")
endif()
foreach(ext data sim)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          "${WORK}/${NAME}.${ext}" "${EXAMPLE}/${NAME}.${ext}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${EXAMPLE}/${NAME}.${ext} is not what the parameter source gives; "
                        "regenerate it (target ${NAME}params)")
  endif()
endforeach()
