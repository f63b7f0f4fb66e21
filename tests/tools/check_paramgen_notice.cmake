# paramgen on the steam network's parameter source: a regeneration says in one
# line on the error stream how many values the steady blocks override and
# names the option that lists them; that option lists each one, the value a
# user has just edited among them.
#
#   -DPARAMGEN= -DNET=a.net|b.net -DPARAMS=<folder of .par files> -DWORK=
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" net "${NET}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

# The count from the source itself: every setting line of a steady block
# ("  NAME = VALUE"), each block naming one instance.
file(STRINGS "${PARAMS}/steady.par" settings REGEX "^  [^ ]+ = ")
list(LENGTH settings count)
if(count LESS 2)
  message(FATAL_ERROR "${PARAMS}/steady.par holds ${count} steady values")
endif()
string(CONCAT notice "paramgen: the steady blocks override ${count} values of the source (an "
       "edit of one changes nothing while its steady block stands); --overrides lists them\n")
set(nothing "")

# run(<case> <variable holding the expected stderr> <param folder> <options...>):
# paramgen over the network and the folder's .par files; stdout goes to
# out_<case>. (The expected text holds a ';', which a list argument would split.)
function(run name wanted params)
  file(GLOB sources "${params}/*.par")
  execute_process(COMMAND "${PARAMGEN}" ${ARGN} ${net} ${sources}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    string(APPEND failures "${name}: exit code ${rc}\n${err}")
  elseif(NOT err STREQUAL "${${wanted}}")
    string(APPEND failures "${name}: the error stream holds\n${err}instead of\n${${wanted}}")
  endif()
  set(out_${name} "${out}" PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The committed source: one line, and the parameter file is written.
run(committed notice "${PARAMS}" --data "${WORK}/committed.data")
if(NOT EXISTS "${WORK}/committed.data")
  string(APPEND failures "committed: no parameter file written\n")
endif()

# With --overrides the list replaces the notice, one line per steady value.
run(listed nothing "${PARAMS}" --data "${WORK}/listed.data" --overrides)
string(REGEX MATCHALL "[^\n]*\n" lines "${out_listed}")
list(LENGTH lines listed)
if(NOT listed EQUAL count)
  string(APPEND failures "--overrides lists ${listed} values, the steady blocks hold ${count}\n")
endif()

# A user's edit of the collector's setpoint (role "pressure setpoint of
# PID001 9", 8 bar): the notice stays one line, and the list names the edit.
file(COPY "${PARAMS}/" DESTINATION "${WORK}/edited")
file(READ "${WORK}/edited/control.par" control)
string(REGEX REPLACE "(role CONS00 \"pressure setpoint of PID001 9\"\n  value = )8 " "\\19 "
       edited "${control}")
if(edited STREQUAL control)
  message(FATAL_ERROR "control.par holds no collector setpoint of 8 to edit")
endif()
file(WRITE "${WORK}/edited/control.par" "${edited}")
run(edited notice "${WORK}/edited" --data "${WORK}/edited.data")
run(edited_listed nothing "${WORK}/edited" --overrides)
string(REGEX MATCH "control\\.par:[0-9]+: CONS00 16 value = 9 is overridden by the steady value"
       named "${out_edited_listed}")
if(named STREQUAL "")
  string(APPEND failures "--overrides does not name the edited setpoint:\n${out_edited_listed}")
endif()

# Without steady blocks nothing is overridden and nothing is said.
file(COPY "${PARAMS}/" DESTINATION "${WORK}/design")
file(REMOVE "${WORK}/design/steady.par")
run(design nothing "${WORK}/design" --data "${WORK}/design.data")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
