# A generator never writes over a file it reads. An output that is one of its
# inputs, named as given, through another path, a symbolic link or a hard
# link, is refused with exit 2 and a message naming both, and the input stays
# byte for byte; an ordinary run still writes. A write that fails midway (the
# file size limit reached) leaves the earlier output as it was.
#
#   -DTOOL=paramgen|netgen|satgen -DPROGRAM= -DNET=a.net|b.net
#   -DPARAMS=<folder of .par files> -DWORK=
#   paramgen: -DNETGEN= (the variable count) -DEXAMPLE=<the committed .data and .sim>
#   satgen: -DROOT=<checkout> -DTABLE=<the committed table satgen mbwr 0 writes>
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" net "${NET}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/net" "${WORK}/links" "${WORK}/out")
set(failures "")

# Scratch copies of every input, so a fault damages only the copies. The
# network's name comes from the file that declares it.
set(scratch_net "")
foreach(file IN LISTS net)
  get_filename_component(name "${file}" NAME)
  file(COPY_FILE "${file}" "${WORK}/net/${name}")
  list(APPEND scratch_net "${WORK}/net/${name}")
  file(STRINGS "${file}" declared REGEX "^network ")
  if(declared)
    string(REGEX REPLACE "^network +([^ ]+).*" "\\1" network "${declared}")
    set(named_file "${WORK}/net/${name}")
    set(named_pristine "${file}")
  endif()
endforeach()
if(NOT network)
  message(FATAL_ERROR "no file of ${NET} declares the network")
endif()
file(COPY "${PARAMS}/" DESTINATION "${WORK}/params" FILES_MATCHING PATTERN "*.par")
file(GLOB params "${WORK}/params/*.par")

# run(<case> <expected exit> <program> <args...>): checks its exit code and
# keeps its stdout and stderr in out_<case> and err_<case>.
function(run name want program)
  execute_process(COMMAND "${program}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL want)
    string(APPEND failures "${name}: exit code ${rc}, not ${want}\n${err}")
  endif()
  set(out_${name} "${out}" PARENT_SCOPE)
  set(err_${name} "${err}" PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# same(<case> <file> <pristine>): the file holds the pristine bytes.
function(same name file pristine)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${file}" "${pristine}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    string(APPEND failures "${name}: ${file} is not byte for byte ${pristine}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# refused(<row>): a row "case|output as given|input it is|its pristine bytes|
# command line" (the command line's words separated by '!'): exit 2, the
# message names the output as given and the file it would write over, nothing
# is printed on stdout (also for a query before the output), and that file is
# unchanged.
function(refused row)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 output)
  list(GET fields 2 input)
  list(GET fields 3 pristine)
  list(GET fields 4 words)
  string(REPLACE "!" ";" words "${words}")
  run(${name} 2 "${PROGRAM}" ${words})
  string(FIND "${err_${name}}" "${output} would write over " at)
  if(at LESS 0)
    string(APPEND failures "${name}: the refusal does not name ${output}:\n${err_${name}}")
  endif()
  if(NOT out_${name} STREQUAL "")
    string(APPEND failures "${name}: printed before the refusal:\n${out_${name}}")
  endif()
  same(${name} "${input}" "${pristine}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A run in the shell under a file size limit of a few kilobytes, the output's
# earlier content differing from what it would write: failed (the limit's
# signal ignored, so the write reports the error) and killed by it. Either
# way the earlier output stays, and a run that could clean up leaves no
# temporary file beside it.
function(cut_short name output earlier)
  foreach(how IN ITEMS failed killed)
    file(COPY_FILE "${earlier}" "${output}")
    set(trap "")
    if(how STREQUAL "failed")
      set(trap "trap '' XFSZ;")
    endif()
    execute_process(COMMAND sh -c "${trap} ulimit -f 4; exec \"$0\" \"$@\"" ${ARGN}
                    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(rc EQUAL 0)
      string(APPEND failures "${name}_${how}: exit 0 under the size limit\n")
    endif()
    same(${name}_${how} "${output}" "${earlier}")
    get_filename_component(dir "${output}" DIRECTORY)
    get_filename_component(base "${output}" NAME)
    file(GLOB left "${dir}/.${base}.*")
    if(how STREQUAL "failed" AND left)
      string(APPEND failures "${name}_failed: left ${left}\n")
    endif()
    if(left)
      file(REMOVE ${left})
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

if(TOOL STREQUAL "paramgen")
  set(control "${WORK}/params/control.par")
  file(CREATE_LINK "${control}" "${WORK}/links/control.sym" SYMBOLIC)
  file(CREATE_LINK "${control}" "${WORK}/links/control.hard")
  file(CREATE_LINK "${named_file}" "${WORK}/links/net.sym" SYMBOLIC)
  # A results file of one record of every variable, all zero (header: the
  # record count and the variable count, 32-bit little-endian integers).
  execute_process(COMMAND "${NETGEN}" --sizes ${scratch_net} OUTPUT_VARIABLE sizes)
  string(REGEX MATCH "variables ([0-9]+)" found "${sizes}")
  execute_process(COMMAND sh -c [[
n=$1; printf "\001\000\000\000\\$(printf %03o $((n % 256)))\\$(printf %03o $((n / 256 % 256)))\000\000" >"$2"
head -c $((8 * (1 + n))) /dev/zero >>"$2"]] sh "${CMAKE_MATCH_1}" "${WORK}/zero.results")
  file(COPY_FILE "${WORK}/zero.results" "${WORK}/zero.pristine")
  file(CREATE_LINK "${WORK}/zero.results" "${WORK}/links/results.hard")

  set(sources ${scratch_net} ${params})
  list(JOIN sources "!" sources)
  set(steady "--steady-from!${WORK}/zero.results!--steady-out")
  set(pristine "${PARAMS}/control.par")
  foreach(row IN ITEMS
      # The parameter file written over one of its sources.
      "data_direct|${control}|${control}|${pristine}|--data!${control}!${sources}"
      "data_other_path|${WORK}/net/../params/control.par|${control}|${pristine}|--data!${WORK}/net/../params/control.par!${sources}"
      "data_symlink|${WORK}/links/control.sym|${control}|${pristine}|--data!${WORK}/links/control.sym!${sources}"
      "data_hard_link|${WORK}/links/control.hard|${control}|${pristine}|--data!${WORK}/links/control.hard!${sources}"
      "sim_network|${named_file}|${named_file}|${named_pristine}|--sim!${named_file}!${sources}"
      "sim_network_symlink|${WORK}/links/net.sym|${named_file}|${named_pristine}|--data!${WORK}/out/p.data!--sim!${WORK}/links/net.sym!${sources}"
      # --steady-out may replace a file of steady blocks alone, no other input.
      "steady_over_source|${control}|${control}|${pristine}|${steady}!${control}!${sources}"
      "steady_over_results|${WORK}/links/results.hard|${WORK}/zero.results|${WORK}/zero.pristine|${steady}!${WORK}/links/results.hard!${sources}")
    refused("${row}")
  endforeach()
  if(EXISTS "${WORK}/out/p.data")
    string(APPEND failures "sim_network_symlink: --data written before the refusal\n")
  endif()

  # --data and --sim naming one file would leave only the settings in it.
  file(WRITE "${WORK}/out/both" "earlier\n")
  run(data_and_sim_one_file 2 "${PROGRAM}" --data "${WORK}/out/both" --sim "${WORK}/out/./both"
      ${scratch_net} ${params})
  file(READ "${WORK}/out/both" both)
  if(NOT both STREQUAL "earlier\n" OR NOT err_data_and_sim_one_file MATCHES "name one file")
    string(APPEND failures "data_and_sim_one_file: not refused\n${err_data_and_sim_one_file}")
  endif()

  # Ordinary runs: over an earlier file, and through a symbolic link that
  # stays a link, they write the committed parameter and settings files.
  file(WRITE "${WORK}/out/earlier.data" "earlier\n")
  file(WRITE "${WORK}/out/target.sim" "earlier\n")
  file(CREATE_LINK "${WORK}/out/target.sim" "${WORK}/out/link.sim" SYMBOLIC)
  run(ordinary 0 "${PROGRAM}" --data "${WORK}/out/earlier.data" --sim "${WORK}/out/link.sim"
      ${scratch_net} ${params})
  same(ordinary "${WORK}/out/earlier.data" "${EXAMPLE}/${network}.data")
  same(ordinary "${WORK}/out/target.sim" "${EXAMPLE}/${network}.sim")
  if(NOT IS_SYMLINK "${WORK}/out/link.sim")
    string(APPEND failures "ordinary: the symbolic link written through was replaced\n")
  endif()

  # The example README's round trip: the steady start rewritten into the
  # steady.par that the same command reads.
  run(steady_round_trip 0 "${PROGRAM}" --steady-from "${WORK}/zero.results"
      --steady-out "${WORK}/params/steady.par" ${scratch_net} ${params})
  file(STRINGS "${WORK}/params/steady.par" head LIMIT_COUNT 1)
  if(NOT head MATCHES "written by paramgen --steady-from zero.results")
    string(APPEND failures "steady_round_trip: steady.par begins \"${head}\"\n")
  endif()

  cut_short(data_cut_short "${WORK}/out/cut.data" "${pristine}"
            "${PROGRAM}" --data "${WORK}/out/cut.data" ${scratch_net} ${params})

elseif(TOOL STREQUAL "netgen")
  # The folder named as an input, and inputs lying where the emitted files go
  # (<dir>/<network>tables.h, tables.cpp, circuit.h, circuit.cpp).
  file(CREATE_LINK "${named_file}" "${WORK}/links/net.sym" SYMBOLIC)
  file(CREATE_LINK "${named_file}" "${WORK}/links/net.hard")
  file(MAKE_DIRECTORY "${WORK}/emit_copy" "${WORK}/emit_sym" "${WORK}/emit_hard")
  set(copy "${WORK}/emit_copy/${network}tables.h")
  file(COPY_FILE "${named_file}" "${copy}")
  file(CREATE_LINK "${named_file}" "${WORK}/emit_sym/${network}circuit.cpp" SYMBOLIC)
  file(CREATE_LINK "${named_file}" "${WORK}/emit_hard/${network}circuit.h")
  set(others ${scratch_net})
  list(REMOVE_ITEM others "${named_file}")
  list(JOIN scratch_net "!" sources)
  list(JOIN others "!" others)
  foreach(row IN ITEMS
      "folder_direct|${named_file}|${named_file}|${named_pristine}|--emit!${named_file}!${sources}"
      "folder_other_path|${WORK}/links/../net/${network}.net|${named_file}|${named_pristine}|--emit!${WORK}/links/../net/${network}.net!${sources}"
      "folder_symlink|${WORK}/links/net.sym|${named_file}|${named_pristine}|--emit!${WORK}/links/net.sym!${sources}"
      "folder_hard_link|${WORK}/links/net.hard|${named_file}|${named_pristine}|--emit!${WORK}/links/net.hard!${sources}"
      "emitted_file_direct|${copy}|${copy}|${named_pristine}|--sizes!--emit!${WORK}/emit_copy!${copy}!${others}"
      "emitted_file_other_path|${copy}|${copy}|${named_pristine}|--emit!${WORK}/emit_copy!${WORK}/net/../emit_copy/${network}tables.h!${others}"
      "emitted_file_symlink|${WORK}/emit_sym/${network}circuit.cpp|${WORK}/emit_sym/${network}circuit.cpp|${named_pristine}|--emit!${WORK}/emit_sym!${sources}"
      "emitted_file_hard_link|${WORK}/emit_hard/${network}circuit.h|${WORK}/emit_hard/${network}circuit.h|${named_pristine}|--emit!${WORK}/emit_hard!${sources}")
    refused("${row}")
  endforeach()
  if(NOT IS_SYMLINK "${WORK}/emit_sym/${network}circuit.cpp")
    string(APPEND failures "emitted_file_symlink: the link was replaced\n")
  endif()

  # An ordinary run writes the four files.
  run(ordinary 0 "${PROGRAM}" --emit "${WORK}/out" ${scratch_net})
  foreach(file IN ITEMS tables.h tables.cpp circuit.h circuit.cpp)
    if(NOT EXISTS "${WORK}/out/${network}${file}")
      string(APPEND failures "ordinary: no ${network}${file} written\n")
    endif()
  endforeach()

elseif(TOOL STREQUAL "satgen")
  # The generator reads no file but its own program (its compiled equations
  # and tables); a copy of it stands in, so a fault damages only the copy.
  file(MAKE_DIRECTORY "${WORK}/bin")
  set(self "${WORK}/bin/satgen")
  file(COPY_FILE "${PROGRAM}" "${self}")
  file(CHMOD "${self}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(CREATE_LINK "${self}" "${WORK}/links/satgen.sym" SYMBOLIC)
  file(CREATE_LINK "${self}" "${WORK}/links/satgen.hard")
  set(PROGRAM_PRISTINE "${PROGRAM}")
  set(PROGRAM "${self}")
  foreach(row IN ITEMS
      "self_direct|${self}|${self}|${PROGRAM_PRISTINE}|mbwr!0!${self}"
      "self_other_path|${WORK}/links/../bin/satgen|${self}|${PROGRAM_PRISTINE}|mbwr!0!${WORK}/links/../bin/satgen"
      "self_symlink|${WORK}/links/satgen.sym|${self}|${PROGRAM_PRISTINE}|mbwr!0!${WORK}/links/satgen.sym"
      "self_hard_link|${WORK}/links/satgen.hard|${self}|${PROGRAM_PRISTINE}|mbwr!0!${WORK}/links/satgen.hard")
    refused("${row}")
  endforeach()

  # An ordinary run over an earlier file writes the committed table (its
  # command line, recorded in the file, names the table's home as given) and
  # keeps the earlier file's permissions.
  get_filename_component(table_name "${TABLE}" NAME)
  file(RELATIVE_PATH home "${ROOT}" "${TABLE}")
  get_filename_component(home_dir "${WORK}/${home}" DIRECTORY)
  file(MAKE_DIRECTORY "${home_dir}")
  file(WRITE "${WORK}/${home}" "earlier\n")
  file(CHMOD "${WORK}/${home}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
  run(ordinary 0 "${PROGRAM}" mbwr 0 "${home}")
  same(ordinary "${WORK}/${home}" "${TABLE}")
  execute_process(COMMAND stat -c %a "${WORK}/${home}" OUTPUT_VARIABLE mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL "640")
    string(APPEND failures "ordinary: the replaced table has mode ${mode}, not 640\n")
  endif()

  cut_short(table_cut_short "${WORK}/out/${table_name}" "${PARAMS}/control.par"
            "${PROGRAM}" mbwr 0 "${WORK}/out/${table_name}")
else()
  message(FATAL_ERROR "TOOL is paramgen, netgen or satgen, not \"${TOOL}\"")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
