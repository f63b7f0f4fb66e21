# Debian-packaged dependencies, gathered behind one interface target.
find_package(Threads REQUIRED)
find_package(EXPAT REQUIRED)
find_package(LAPACK REQUIRED)
find_package(BLAS REQUIRED)
find_library(F2C_LIBRARY NAMES f2c REQUIRED)
# Debian's shared SPARSKIT has unresolved symbols: take the static archive.
find_library(SPARSKIT_LIBRARY NAMES libskit.a skit REQUIRED)

add_library(qor_dependencies INTERFACE)
target_link_libraries(qor_dependencies INTERFACE
  EXPAT::EXPAT ${SPARSKIT_LIBRARY} ${LAPACK_LIBRARIES} ${BLAS_LIBRARIES}
  ${F2C_LIBRARY} gfortran Threads::Threads ${CMAKE_DL_LIBS} m)
