// The explicit-model and fixed-step integrators are never created by an
// implicit model; the runtime only needs their release and stage query.
#include <cstdlib>

#include "later_subsystems.h"
#include "solvers/automatic_linear_analysis.h"

extern "C" void FreeExplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  std::free(system->solver);
  system->solver = nullptr;
}

extern "C" int isintermstep_(void) {
  // No fixed-step state exists in a model run by the variable-step integrator.
  return 0;
}

// The explicit-model state matrix of the automatic linear analysis comes from
// the explicit-model integrator; without it there is no matrix, so a kind-2
// trigger makes no job.
extern "C" SparseMatrix *ALA_LDoLinearAnalysis(GlobalSystem * /*system*/, int /*n*/,
                                               double /*t*/, double * /*y*/, int *status) {
  if (status != nullptr) *status = 0;
  return nullptr;
}
