// The integrators keep process-wide state that carries over from one start
// to the next by design (restart counters, work arrays, the consistent start's
// settings and modes, the registered run parameters, the warm-start keepers,
// the iteration matrices' storage choice, the optimised Jacobian's switch).
// Every test of this program starts from that state as a freshly loaded
// library has it, and leaves it so, whether it runs in a process of its own
// or after the others in one process.
#include <gtest/gtest.h>

#include "runtime/evaluation_memory.h"
#include "runtime/state_writeback.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "solvers/bdf_integrator.h"
#include "solvers/consistent_init.h"
#include "solvers/daskr/daskr.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/dassl/ddassl.h"
#include "solvers/linear_analysis/index_reduction_sparse.h"
#include "solvers/init_state.h"
#include "solvers/linear_analysis/jacobian_structure.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "solvers/linear_analysis/la_linearise_explicit.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sparse/sparse_matrix.h"
#include "solvers/whole_run_driver.h"
#include "../support/problems/relay_problem.h"
#include "../support/warm_start_memory.h"

namespace {

void ResetSolverState() {
  qor::ResetRunParams();
  qor::ResetEvaluationMemories();
  qortest::WarmStartMemory::Reset();
  qortest::problems::Relay::Switch() = qortest::problems::Relay::kSwitch;
  qor::ResetProcessRunFlags();  // the optimised Jacobian switched back on
  qor::ResetStateChangeMarks();
  qor::ResetBdfIntegrator();  // and the BDF step's counters
  qor::daskr::ResetStepRestartHistory();
  qor::ResetDaskrWorkingArrays();
  qor::ResetConsistentInit();
  qor::ResetInitState();
  qor::ResetDasslSupport();
  qor::ResetJacobianStructure();
  qor::ResetLARequest();
  qor::ResetLinearisationPerturbation();
  qor::ResetExplicitLinearisationPerturbation();
  qor::ResetSparseReductionScratch();
  qor::ResetSparseScratch();
  qor::ResetSparseStorageChoice();
  qor::lsoda::ResetLsoda();
}

// Runs before each test's fixture is made and after it is gone.
struct FreshSolverState : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { ResetSolverState(); }
  void OnTestEnd(const ::testing::TestInfo &) override { ResetSolverState(); }
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSolverState);
  return true;
}();

}  // namespace
