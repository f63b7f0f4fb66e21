# One brief run of a benchmark program (cmake -DPROGRAM=... -DARGS=a|b
# -DEXPECT=x|y [-DLACKS=z] -P): it must end with 0, skip no benchmark with an
# error (Google Benchmark reports those and still ends with 0), and print
# every text of EXPECT (benchmark and counter names) and none of LACKS. The
# figures are not judged: they come from runs by hand.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${args} ended with ${rc}\n${out}${err}")
endif()
if(out MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "${PROGRAM} ${args} skipped a benchmark with an error\n${out}${err}")
endif()
string(REPLACE "|" ";" expected "${EXPECT}")
foreach(text IN LISTS expected)
  string(FIND "${out}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${PROGRAM} ${args} printed no \"${text}\"\n${out}${err}")
  endif()
endforeach()
string(REPLACE "|" ";" lacking "${LACKS}")
foreach(text IN LISTS lacking)
  string(FIND "${out}" "${text}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "${PROGRAM} ${args} printed \"${text}\"\n${out}${err}")
  endif()
endforeach()
