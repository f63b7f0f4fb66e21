// The explicit-model integrator is never created by an
// implicit model; the runtime only needs the explicit record's release.
#include <cstdlib>

#include "later_subsystems.h"

extern "C" void FreeExplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  std::free(system->solver);
  system->solver = nullptr;
}
