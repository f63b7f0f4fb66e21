// The explicit-model integrator is never created by an
// implicit model; the runtime only needs the explicit record's release.
#include <cstdlib>

#include "later_subsystems.h"
#include "solvers/automatic_linear_analysis.h"

extern "C" void FreeExplicitSolverMember(GlobalSystem *system) {
  if (system == nullptr || system->solver == nullptr) return;
  std::free(system->solver);
  system->solver = nullptr;
}

// The explicit-model state matrix of the automatic linear analysis comes from
// the explicit-model integrator; without it there is no matrix, so a kind-2
// trigger makes no job.
extern "C" SparseMatrix *ALA_LDoLinearAnalysis(GlobalSystem * /*system*/, int /*n*/,
                                               double /*t*/, double * /*y*/, int *status) {
  if (status != nullptr) *status = 0;
  return nullptr;
}
