# qor_add_model_library(<name> [LTO] <circuit sources...>)
# Links the whole core with one circuit into a shared library that exports
# exactly the host API listed in the version script. LTO: the core's twin,
# linked with the optimiser, when the build has it (QorLinkTimeOptimization).
set(QOR_EXPORTS_MAP ${CMAKE_SOURCE_DIR}/src/interfaces/standalonesimulator/exports.map)
function(qor_add_model_library name)
  cmake_parse_arguments(LIB "LTO" "" "" ${ARGN})
  add_library(${name} SHARED ${LIB_UNPARSED_ARGUMENTS})
  set(core qorcore)
  if(LIB_LTO)
    qor_lto_choice(core qorcore)
    qor_lto_link(${name})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS ${QOR_EXPORTS_MAP})
  # The host API is defined inside the core's archive, so only the dependency
  # archives are excluded from export ("ALL" would hide the API too); the
  # version script's "local: *" keeps every other symbol inside.
  set(hidden_archives)
  foreach(lib IN ITEMS ${SPARSKIT_LIBRARY} ${F2C_LIBRARY})
    if(lib MATCHES "\\.a$")
      get_filename_component(archive ${lib} NAME)
      list(APPEND hidden_archives ${archive})
    endif()
  endforeach()
  list(APPEND hidden_archives libgfortran.a libstdc++.a libgcc.a)
  list(JOIN hidden_archives ":" hidden_list)
  target_link_libraries(${name} PRIVATE
    -Wl,--whole-archive ${core} -Wl,--no-whole-archive
    -Wl,--version-script=${QOR_EXPORTS_MAP} -Wl,--exclude-libs,${hidden_list}
    -Wl,--no-undefined)
  qor_apply_warnings(${name})
endfunction()

# qor_add_test_program(<name> [FOLDER <dir>] <sources...>): a GoogleTest
# program on the core, with the data folder of <dir> (by default the folder
# of the first source) passed as QOR_TEST_DATA_DIR.
function(qor_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  if(arg_FOLDER)
    set(source_dir ${arg_FOLDER})
  else()
    list(GET arg_UNPARSED_ARGUMENTS 0 first_source)
    get_filename_component(source_dir ${first_source} DIRECTORY)
  endif()
  target_compile_definitions(${name} PRIVATE
    QOR_TEST_DATA_DIR="${source_dir}/data" QOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE qorcore GTest::gtest GTest::gtest_main)
  qor_apply_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${QOR_TEST_TIMEOUT})
endfunction()
