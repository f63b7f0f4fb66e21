# Link-time optimisation of the steam network's model library and of the
# benchmarks that time it, in optimised GCC builds.
#
# The residual's hot path crosses many small translation units (the global
# system accessor, the registry, the property libraries, the submodels); only
# whole-program inlining at link time takes those calls out. What these
# targets link is compiled a second time, to intermediate code only, into
# twin archives (qorcore_lto, qorcircuit_lto, <net>net_lto); every other
# program (the tests, the tools, the fixture libraries) links the ordinary
# archives and pays no link-time cost.
#
# Why twins and not one set of objects carrying both codes ("fat" objects):
# an archive's index made through the LTO plugin lists the symbols of the
# intermediate code, inline template instances included, which the machine
# code no longer defines once they are inlined. A link that takes the machine
# code and names such an archive twice (as CMake does for archives that
# depend on each other) finds those symbols still undefined at the second
# naming, and the index sends it back to members it has already loaded:
# every other symbol of those members is then defined twice.
#
# Floating-point semantics are those of the ordinary build (no fast-math, no
# contraction beyond the target's): the results are the same bit for bit.
option(QOR_LTO "Link the steam network's model library and benchmarks with link-time optimisation (optimised GCC builds)" ON)

set(QOR_LTO_ACTIVE OFF)
if(QOR_LTO AND NOT QOR_SANITIZE AND NOT QOR_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT qor_ipo_supported OUTPUT qor_ipo_output LANGUAGES C CXX)
  if(qor_ipo_supported)
    set(QOR_LTO_ACTIVE ON)
  else()
    message(STATUS "Link-time optimisation not available: ${qor_ipo_output}")
  endif()
endif()

# qor_lto_twin(<target>): the static library <target>_lto, built from the
# same sources with the same flags as <target>, as intermediate code; where
# <target> links a library that has a twin, the twin links that twin. Called
# in the folder that defines <target>, once it is complete.
function(qor_lto_twin target)
  if(NOT QOR_LTO_ACTIVE)
    return()
  endif()
  set(twin ${target}_lto)
  get_target_property(sources ${target} SOURCES)
  add_library(${twin} STATIC EXCLUDE_FROM_ALL ${sources})
  # Read when the build is generated: flags added to <target> later count too.
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
                            INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS
                            INTERFACE_COMPILE_OPTIONS)
    set_property(TARGET ${twin} PROPERTY ${property} "$<TARGET_PROPERTY:${target},${property}>")
  endforeach()
  foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libraries ${target} ${property})
    if(NOT libraries)
      continue()
    endif()
    set(mapped)
    foreach(library IN LISTS libraries)
      if(TARGET ${library}_lto)
        set(library ${library}_lto)
      elseif(library MATCHES "^\\$<LINK_ONLY:(.+)>$" AND TARGET ${CMAKE_MATCH_1}_lto)
        set(library "$<LINK_ONLY:${CMAKE_MATCH_1}_lto>")
      endif()
      list(APPEND mapped "${library}")
    endforeach()
    set_property(TARGET ${twin} PROPERTY ${property} "${mapped}")
  endforeach()
  set_target_properties(${twin} PROPERTIES
    INTERPROCEDURAL_OPTIMIZATION ON
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lto)
endfunction()

# qor_lto_choice(<variable> <library>): sets <variable> to the library's twin
# when the optimised link is on, else to the library itself.
function(qor_lto_choice variable library)
  if(QOR_LTO_ACTIVE AND TARGET ${library}_lto)
    set(${variable} ${library}_lto PARENT_SCOPE)
  else()
    set(${variable} ${library} PARENT_SCOPE)
  endif()
endfunction()

# qor_lto_link(<target>): <target> is compiled and linked with the optimiser
# (it must link twins only, never the ordinary archives as well).
function(qor_lto_link target)
  if(QOR_LTO_ACTIVE)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
    # GCC 12 sees std::string::find inlined across units with a length range
    # it cannot bound and warns of an over-read that cannot happen.
    target_link_options(${target} PRIVATE -Wno-stringop-overread)
  endif()
endfunction()
