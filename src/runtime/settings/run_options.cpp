/*
 * Sets up the current run's options and the tolerances the integrator uses. qorSetOptions stores
 * the host's values in the global system's SimOptions, validates the run type, registers the run
 * parameters and derives the absolute and relative tolerances. MapToleranceWithError turns an
 * error type into an (atol, rtol) pair from the registered tolerance, falling back on the current
 * options when nothing is registered. EnforceErrorMode_ stores per-state overrides in a pair of
 * vectors that are sized on first use and released through QorInstallAtEnd, and AssignTolerances
 * prefers those overrides. setcosimrunparams fills a co-simulation slave's settings either from
 * the registered parameters or from the master's integer codes.
 */
#include "runtime/settings/run_options.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"

namespace {

// Per-state error-test tolerances, set state by state through
// EnforceErrorMode_; they live for one run.
struct ErrorTestArrays {
  std::vector<double> absolute;  // err_array1
  std::vector<double> relative;  // err_array2
  // The two vectors are always assigned and reset together, so an empty absolute vector means
  // neither has been sized.
  bool exists() const { return !absolute.empty(); }
};

// A function-local static, built on first use and shared by every call in the process.
ErrorTestArrays &ErrorArrays() {
  static ErrorTestArrays arrays;
  return arrays;
}

// Adapter with the signature QorInstallAtEnd expects; both arguments are ignored.
void FreeErrArraysAtEnd(int /*status*/, int /*argument*/) { FreeErrArrays(); }

// Used as the absolute tolerance of a relative-only error test instead of zero.
constexpr double kRelativeOnlyAbsoluteTolerance = 1e-16;

}  // namespace

extern "C" int qorSetOptions(GlobalSystem *system, double printInterval, double maxStep,
                             double tol, int errorType, int outputMode,
                             int discontinuityPrintout, int statistics, int runType,
                             int cautious) {
  // This is fatal before anything is stored, because without a record there is nowhere to put the
  // options.
  if (system == nullptr || system->options == nullptr) {
    qorfprintf(stderr, "qorSetOptions: no model instance exists.\n");
    QorExit(1);
  }
  // It is made current first, because ValidateRuntype and the fallback in MapToleranceWithError
  // both read the global system.
  SetGlobalSystem(system);
  SimOptions &options = *system->options;
  // A zero or negative interval asks for no results file; a NaN does not.
  options.noResults = printInterval <= 0 ? 1 : 0;
  options.maxStep = maxStep;
  options.outputMode = outputMode;
  options.discontinuityPrintout = discontinuityPrintout;
  options.statistics = statistics;
  // The interval is stored as a magnitude, so -0.01 gives noResults 1 and printInterval 0.01.
  options.printInterval = std::fabs(printInterval);

  // Rebuilds the run-flag record from the bits; a run type with neither dynamic nor stabilizing
  // set exits.
  ValidateRuntype(runType);

  options.runType = runType;
  options.cautious = cautious;
  options.tolerance = tol;
  // Kept with the tolerance so that the tolerances derived below follow the
  // host's error type, not whatever the field held before.
  options.errorType = errorType;

  // Start and final time are both 0, so RegisterRunParams keeps the registered ones; activity 0
  // and monitorTime 2 are fixed here.
  RegisterRunParams(errorType, tol, discontinuityPrintout, statistics, 0, cautious, runType, 2,
                    options.printInterval, 0.0, 0.0, maxStep);
  // In a cautious run the registered maximum step is lowered to the interval; setmaxstep_ refuses
  // a zero interval with a message and ignores one above the current maximum.
  if (cautious) setmaxstep_(&options.printInterval);
  qorSetupTolerance(&options);
  return 1;
}

extern "C" void qorSetupTolerance(SimOptions *options) {
  if (options == nullptr) return;
  // Any error type other than mixed or relative, out-of-range values included, is treated as
  // absolute.
  switch (options->errorType) {
    case QOR_ERROR_MIXED:
      options->absTolerance = options->tolerance;
      options->relTolerance = options->tolerance;
      break;
    case QOR_ERROR_RELATIVE:
      options->absTolerance = kRelativeOnlyAbsoluteTolerance;
      options->relTolerance = options->tolerance;
      break;
    default:
      options->absTolerance = options->tolerance;
      options->relTolerance = 0.0;
      break;
  }
}

extern "C" void MapToleranceWithError(double *atol, double *rtol, int type) {
  qor::RunParams &params = qor::RegisteredRunParams();
  // A registered tolerance of 0 also counts as unregistered, so the run options' tolerance and
  // error type replace it.
  if (params.errorType == -1 || params.tolerance == 0.0) {
    // Nothing registered yet: fall back on the current run's options.
    const GlobalSystem *system = GetGlobalSystem();
    if (system != nullptr && system->options != nullptr) {
      params.tolerance = system->options->tolerance;
      params.errorType = system->options->errorType;
    }
  }
  // The fallback above runs even with null pointers, so such a call only fills in the registered
  // values.
  if (atol == nullptr || rtol == nullptr) return;
  switch (type) {
    case QOR_ERROR_RELATIVE:
      *atol = kRelativeOnlyAbsoluteTolerance;
      *rtol = params.tolerance;
      break;
    case QOR_ERROR_ABSOLUTE:
      *atol = params.tolerance;
      *rtol = 0.0;
      break;
    case QOR_ERROR_MIXED:
      *atol = params.tolerance;
      *rtol = params.tolerance;
      break;
    // With an unknown type, *atol and *rtol are left untouched.
    default:
      break;
  }
}

extern "C" void AssignTolerances(double *atol, double *rtol, int n) {
  if (atol == nullptr || rtol == nullptr) return;
  const ErrorTestArrays &arrays = ErrorArrays();
  const int errorType = qor::RegisteredRunParams().errorType;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(i);
    // A state's override is used only when the vectors cover it and at least one of its tolerances
    // is positive; a state never passed to EnforceErrorMode_ keeps zeros and falls back on the
    // registered error type.
    if (arrays.exists() && k < arrays.absolute.size() &&
        (arrays.absolute[k] > 0 || arrays.relative[k] > 0)) {
      atol[i] = arrays.absolute[k];
      rtol[i] = arrays.relative[k];
    } else {
      MapToleranceWithError(atol + i, rtol + i, errorType);
    }
  }
}

extern "C" void EnforceErrorMode_(double *state, int mode) {
  const GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr) {
    qorfprintf(stderr, "no structure to record error tst. Exiting ! \n");
    QorExit(1);
  }
  ErrorTestArrays &arrays = ErrorArrays();
  // Sized on the first call after the arrays were freed, to the system's count of unknowns.
  if (!arrays.exists() && system->numUnknowns > 0) {
    try {
      arrays.absolute.assign(static_cast<size_t>(system->numUnknowns), 0.0);
      arrays.relative.assign(static_cast<size_t>(system->numUnknowns), 0.0);
    } catch (const std::bad_alloc &) {
      // Both vectors are reset, so exists() stays false and the two keep one size.
      arrays = ErrorTestArrays{};
      qorfprintf(stderr, "Impossible to allocate memory for error types.\n");
      QorExit(1);
    }
    // The release is installed only when the arrays are created, so once per sizing.
    QorInstallAtEnd(&FreeErrArraysAtEnd, 0);
  }
  // The state's index is found from its address; an index outside the vectors is fatal.
  const int i = GetStateVarIndex(state);
  if (i < 0 || static_cast<size_t>(i) >= arrays.absolute.size()) {
    qorfprintf(stderr, "Unable to locate given variable in state array\n");
    qorfprintf(stderr, "while trying to enforce error test mode.\n");
    QorExit(1);
  }
  if (mode < QOR_ERROR_MIXED || mode > QOR_ERROR_ABSOLUTE) {
    qorfprintf(stderr, "Trying to enforce invalid mode for error test and var. rank %d.\n", i);
    qorfprintf(stderr, "Valid values are 0:mixed, 1:relative, 2:absolute.\n");
    QorExit(1);
  }
  const auto k = static_cast<size_t>(i);
  // Stores the registered tolerance as mapped at this moment, e.g. mode 1 with tolerance 1e-4
  // gives atol 1e-16 and rtol 1e-4; a later change of tolerance does not update it.
  MapToleranceWithError(&arrays.absolute[k], &arrays.relative[k], mode);
}

extern "C" void FreeErrArrays(void) { ErrorArrays() = ErrorTestArrays{}; }

extern "C" void EnableMinDisHan(GlobalSystem *system) {
  if (system != nullptr && system->options != nullptr) system->options->minDisHan = 1;
}

extern "C" void setcosimrunparams(const int *master, int *slave, const double *local,
                                  double *out) {
  if (master == nullptr || slave == nullptr || out == nullptr) return;
  const qor::RunParams &params = qor::RegisteredRunParams();
  if (master[0] == 1) {
    // The slave runs with the master's own registered parameters.
    if (params.tolerance == 0.0) {
      qorfprintf(stderr, "Impossible to load master run parameters when using this cosimulation\n");
      qorfprintf(stderr, "interface. Change slave settings to use local run parameters.\n");
      QorExit(1);
    }
    slave[0] = params.errorType;
    slave[1] = params.monitorTime;
    slave[2] = params.discontinuityPrintout;
    // Statistics is held as a double and truncated here.
    slave[3] = static_cast<int>(params.statistics);
    slave[4] = params.cautious;
    slave[5] = 0;
    // The master's run type is passed on with its stabilizing bit cleared.
    slave[6] = params.runType & ~QOR_RUN_STABILIZING;
    out[0] = params.maxTimeStep;
    out[1] = params.printInterval;
    out[2] = params.tolerance;
  } else {
    // The master's error codes are one-based: 1 gives mixed (0) and 3 gives absolute (2).
    slave[0] = master[1] - 1;
    slave[1] = 0;
    slave[2] = master[2] == 1;
    slave[3] = master[4] == 1;
    // Inverted: the slave is cautious unless master[5] is 1.
    slave[4] = master[5] != 1;
    slave[5] = 0;
    // Always a dynamic run, with a bit added for each code equal to 1, e.g. master[6] = 1 and
    // master[9] = 1 give dynamic, continuation and hold inputs.
    slave[6] = QOR_RUN_DYNAMIC + (master[6] == 1 ? QOR_RUN_CONTINUATION : 0) +
               (master[7] == 1 ? QOR_RUN_USE_FINAL_VALUES : 0) +
               (master[8] == 1 ? QOR_RUN_NO_OPTIMIZED_JACOBIAN : 0) +
               (master[9] == 1 ? QOR_RUN_HOLD_INPUTS : 0);
    // Without local values, out is left as it was.
    if (local != nullptr) {
      out[0] = local[2];
      out[1] = local[0];
      out[2] = local[1];
    }
  }
  // Copied in both branches, so master must hold all 11 ints even when it asks for the master's
  // parameters.
  slave[7] = master[10];
}
