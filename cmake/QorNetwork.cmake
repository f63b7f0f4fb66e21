# qor_add_network(<name> [LTO] FILES <net files...> [SOURCES <extra sources...>])
# Runs netgen --emit at build time into build/generated/<name>/ and builds the
# static library build/lib<name>net.a from the generated tables, the network's
# circuit (call thunks and <name>circuit()) and the extra sources, over the
# evaluator and submodels of libqorcircuit.a. The wiring report (netgen
# --report: every instance with its role, ports, partners and slots) is written
# beside the tables, for review. The generated files are never committed.
# LTO: also the library's twin for optimised links (QorLinkTimeOptimization).
function(qor_add_network name)
  cmake_parse_arguments(NET "LTO" "" "FILES;SOURCES" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/generated/${name})
  add_custom_command(
    OUTPUT ${out}/${name}tables.cpp ${out}/${name}tables.h
           ${out}/${name}circuit.cpp ${out}/${name}circuit.h ${out}/wiring_report.txt
    COMMAND $<TARGET_FILE:netgen> --emit ${out} ${NET_FILES}
    COMMAND sh -c "ng=\"$1\"; shift; \"$ng\" --report \"$@\" > \"$0\"" ${out}/wiring_report.txt
            $<TARGET_FILE:netgen> ${NET_FILES}
    DEPENDS netgen ${NET_FILES}
    COMMENT "netgen: start-up tables of ${name}"
    VERBATIM)
  add_library(${name}net STATIC ${out}/${name}tables.cpp ${out}/${name}circuit.cpp ${NET_SOURCES})
  set_target_properties(${name}net PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_include_directories(${name}net PUBLIC ${out} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name}net PUBLIC qorcircuit)
  qor_apply_warnings(${name}net)
  if(NET_LTO)
    qor_lto_twin(${name}net)
  endif()
endfunction()

# qor_add_network_library(<name>)
# Builds the model library build/lib<name>.so from lib<name>net.a, the
# evaluator and submodels and the core (their twins, linked with the
# optimiser, for a network added with LTO), exporting the host API only; the
# library registers <name>circuit() when it is loaded.
function(qor_add_network_library name)
  set(NET_NAME ${name})
  set(source ${CMAKE_BINARY_DIR}/generated/${name}/${name}library.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/network_library.cpp.in ${source} @ONLY)
  if(TARGET ${name}net_lto)
    qor_add_model_library(${name} LTO ${source})
    target_link_libraries(${name} PRIVATE ${name}net_lto)
  else()
    qor_add_model_library(${name} ${source})
    target_link_libraries(${name} PRIVATE ${name}net)
  endif()
endfunction()
