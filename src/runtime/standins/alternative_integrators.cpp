// The explicit-model and fixed-step integrators are never created by an
// implicit model; the runtime only needs their release and stage query.
#include <cstdlib>

#include "later_subsystems.h"

extern "C" void FreeExplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  std::free(system->solver);
  system->solver = nullptr;
}

extern "C" int isintermstep_(void) {
  // No fixed-step state exists in a model run by the variable-step integrator.
  return 0;
}
