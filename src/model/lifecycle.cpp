// The model's life cycle: creation of the model instance from the registered
// circuit, the start-up of a run, one host step and the end of a run.
#include "model/lifecycle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/at_end.h"
#include "model/circuit_descriptor.h"
#include "runtime/discontinuities/discontinuity.h"
#include "expressions/gp/gp_store.h"
#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "model/parameters.h"
#include "runtime/perf_log.h"
#include "runtime/results/provisional_append.h"
#include "runtime/results/results_output.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "runtime/settings/run_options.h"
#include "runtime/text/format.h"
#include "solvers/jacobian_column_rows.h"
#include "solvers/integrator_driver.h"
#include "solvers/linear_analysis/la_request.h"
#include "linalg/linpack.h"
#include "runtime/global_system.h"
#include "runtime/discontinuities/state_locks.h"

namespace {

// Machine epsilon taken at every start-up and handed to the integrator.
double uround = 0.0;

// Residual of the assembly passes.
std::vector<double> &AssemblyResidual() {
  static std::vector<double> delta;
  return delta;
}

// The work-array lengths and constraint flags the integrator receives with
// every call, all from the circuit the record was made for.
struct IntegratorArguments {
  const QorCircuitDescriptor *circuit;
  int liw;
  int lrw;
};

IntegratorArguments ArgumentsFor(const char *caller) {
  const QorCircuitDescriptor *circuit = QorRequireCircuit(caller);
  return {circuit, QorCircuitIntWorkLength(circuit), QorCircuitRealWorkLength(circuit)};
}

void CallModelHook(void (*hook)(GlobalSystem *, double *), GlobalSystem *system) {
  if (hook != nullptr) hook(system, system->y);
}

// One residual evaluation of the assembly, at the given construction level.
void AssemblyPass(GlobalSystem *system, double t0, int level) {
  system->constructionLevel = level;
  std::vector<double> &delta = AssemblyResidual();
  delta.assign(static_cast<size_t>(system->numUnknowns > 0 ? system->numUnknowns : 1), 0.0);
  int flag = QOR_DISCON_FREE;
  if (system->slots.residual != nullptr)
    system->slots.residual(system, t0, system->y, system->yp, delta.data(), &flag);
  system->firstCall = 1;
}

}  // namespace

extern "C" GlobalSystem *setupQorSystem(void) {
  const QorCircuitDescriptor *circuit = QorRequireCircuit("setupQorSystem");
  GlobalSystem *system = InitGlobalSystem(circuit->numExplicit, circuit->numVariables,
                                          circuit->numUnknowns, circuit->numExtraReals);
  SetGlobalSystem(system);
  ConstructFileNames(system, circuit->name, nullptr);

  system->constructionLevel = 0;
  system->numInputs = circuit->numInputs > 0 ? circuit->numInputs : 0;
  system->numOutputs = circuit->numOutputs > 0 ? circuit->numOutputs : 0;
  // The arrays exist even when empty, so that their users need no NULL test.
  system->previousInputs = static_cast<double *>(
      std::calloc(static_cast<size_t>(system->numInputs > 0 ? system->numInputs : 1), sizeof(double)));
  system->outputs = static_cast<double *>(
      std::calloc(static_cast<size_t>(system->numOutputs > 0 ? system->numOutputs : 1), sizeof(double)));
  if (system->previousInputs == nullptr || system->outputs == nullptr) MemoryError("setupQorSystem");

  system->slots.residual = circuit->res;
  system->slots.jacobianColumn = circuit->Jres;
  qor::SetColumnRows(system, QorRegisteredColumnRows());
  system->slots.explicitDerivatives = circuit->explicitDerivatives;
  system->slots.explicitColumn = circuit->explicitColumn;
  system->slots.exit = &ModelQorExit;
  qorExitStatus = 0;

  if (ModelData *data = circuit->modelData) {
    data->variables = system->variables;
    data->numVariables = system->numVariables;
    data->states = system->y;
    data->numStates = system->numExplicit;
    data->extraReals = system->extraReals;
    data->numExtraReals = system->numExtraReals;
  }
  return system;
}

extern "C" void qorSetHostStabilizingOptions(GlobalSystem *system, int options) {
  if (system == nullptr || system->options == nullptr) return;
  system->options->hostStabilizingOptions = options;
  system->options->stabilizingOptions = options;
}

extern "C" void qorInitModel(GlobalSystem *system, double t0, double printInterval,
                             double maxStep, double tolerance, int errorType, int outputMode,
                             int discontinuityPrintout, int statistics, int runType, int cautious,
                             int inputCount, int outputCount, double * /*inputs*/,
                             double * /*outputs*/) {
  SetGlobalSystem(system);
  // The status handed to the end-of-run functions describes this run, not a
  // failure of an earlier run in the same process.
  qorExitStatus = 0;
  system->hostStepCount = 0;
  // An earlier start-up's records stand; a failure of this one gives back
  // the old results file a continuation appended to.
  qor::results::SettleAppend(system->resultsOutput);
  try {
    qorInputs(system, inputCount);
    qorSetOptions(system, printInterval, maxStep, tolerance, errorType, outputMode,
                  discontinuityPrintout, statistics, runType, cautious);
    if (qorInitializeConditions(system, t0, outputCount) == 0) QorExit(1);
  } catch (...) {
    qor::results::UndoAppend(system->resultsOutput);
    throw;
  }
}

namespace {

// The unknowns, their derivatives and the variables back to zero, as a fresh
// load has them: a run starts from its parameter file and its start-up, not
// from the values the previous run of the same load ended with.
void ClearRunValues(GlobalSystem *system) {
  const size_t n = system->numUnknowns > 0 ? static_cast<size_t>(system->numUnknowns) : 0;
  const size_t v = system->numVariables > 0 ? static_cast<size_t>(system->numVariables) : 0;
  if (system->y != nullptr) std::fill(system->y, system->y + n, 0.0);
  if (system->yp != nullptr) std::fill(system->yp, system->yp + n, 0.0);
  if (system->variables != nullptr) std::fill(system->variables, system->variables + v, 0.0);
  if (system->variableCopy != nullptr)
    std::fill(system->variableCopy, system->variableCopy + v, 0.0);
}

}  // namespace

extern "C" int qorInitializeConditions(GlobalSystem *system, double t0, int outputCount) {
  const IntegratorArguments args = ArgumentsFor("QORInitializeConditions");
  const QorCircuitDescriptor &circuit = *args.circuit;
  SimOptions &options = *system->options;

  uround = d1mach();
  if (outputCount != system->numOutputs)
    DisplayMessage("QORInitializeConditions> The number of outputs does not correspond\n");

  SetGlobalSystemFixed(system, circuit.num_fixed, circuit.FIXED);

  system->firstCall = 1;
  system->coldStart = 1;
  system->time = -1e30;
  // The parameter file and the start-up give every value a run starts from;
  // a value they leave alone must not be the previous run's.
  ClearRunValues(system);
  for (int i = 0; i < system->numExplicit; ++i) system->stepLimitCount[i] = 0;
  if (system->implicitIntWork != nullptr)
    for (int i = 0; i < args.liw; ++i) system->implicitIntWork[i] = 0;
  // Every run starts with an empty message ring and fresh discontinuity
  // counts; the record is cleared again when the run ends.
  InitDiscontinuityHandling(system);

  CallModelHook(circuit.Input, system);
  recordtinc_(options.printInterval);
  CallModelHook(circuit.PreInitialize, system);
  if (NeedReloadInputFiles()) {
    ClearGPs();
    CallModelHook(circuit.Input, system);
    ClearReloadedFiles();
  }
  CallModelHook(circuit.Initialize, system);
  CheckSimParams(&options.absTolerance, &options.relTolerance, &options.maxStep);

  // A continuation run moves t0 to the old results file's last record.
  if (system->slots.openResults != nullptr) system->slots.openResults(system, &t0, system->y);
  if (circuit.SetInitValues != nullptr) circuit.SetInitValues(system);

  const double finalTime = getfinaltime_();
  SetLADetails(GetLAFileName(), system->numExplicit, system->numVariables, t0,
               options.relTolerance, options.absTolerance, finalTime - t0);
  if (const char *errorFile = GetErrorFileName()) std::remove(errorFile);
  PerfAnalyzer_Init(system, t0, finalTime);
  setstarttime_(t0);
  SetUpLockedStates(GetCircuitName());

  if (IsAssemblyNecessary_()) {
    AssemblyPass(system, t0, 1);
    AssemblyPass(system, t0, 2);
    system->constructionLevel = 0;
  }
  if (isstabrun_()) options.stabilizingStartTime = t0;
  options.stabilizingOptions = options.hostStabilizingOptions + 4 * options.cautious;
  system->coldStart = 1;

  DIntegrateInit(system, system->numExplicit, t0, getfinaltime_(), options.printInterval,
                 system->y, system->yp, options.maxStep, system->numUnknowns,
                 system->implicitIntWork, uround, options.discontinuityPrintout, args.liw,
                 args.lrw, options.stabilizingOptions, options.outputMode, options.minDisHan,
                 circuit.is_constraint);
  system->time = t0;
  return 1;
}

namespace {

// A continuation's records stand once a host step of the run has succeeded:
// until then a step that fails, by its result or a fatal error, gives the old
// results file back as it was.
template <class Step>
int SettlingStep(GlobalSystem *system, Step step) {
  if (system->hostStepCount > 0) return step();
  int ok = 0;
  try {
    ok = step();
  } catch (...) {
    qor::results::UndoAppend(system->resultsOutput);
    throw;
  }
  if (ok != 0)
    qor::results::SettleAppend(system->resultsOutput);
  else
    qor::results::UndoAppend(system->resultsOutput);
  return ok;
}

}  // namespace

extern "C" int qorInputs(GlobalSystem *system, int count) {
  if (count != system->numInputs) {
    DisplayMessage(qor::Format("QORInputs> Expected %d inputs but got %d\n", system->numInputs,
                               count)
                       .c_str());
    return 0;
  }
  return 1;
}

namespace {

// Integrates to t and writes the record at t: a host step's work without the
// settling of its records; 1.
int IntegrateAndWrite(GlobalSystem *system, double t, int outputCount) {
  if (outputCount != system->numOutputs) {
    DisplayMessage(qor::Format("QOROutputs> Expected %d outputs but got %d\n",
                               system->numOutputs, outputCount)
                       .c_str());
    QorExit(1);
  }
  SimOptions &options = *system->options;
  // A stabilising-only run has nothing to integrate.
  if (options.runType == QOR_RUN_STABILIZING) return 1;
  if (system->time > t) DisplayMessage("trying to integrate backwards\n");

  const IntegratorArguments args = ArgumentsFor("QOROutputs");
  const int ok = DIntegrateStep(
      system, system->numExplicit, system->time, t, options.printInterval, system->y, system->yp,
      options.maxStep, system->numUnknowns, system->implicitIntWork, uround,
      options.discontinuityPrintout, args.liw, args.lrw, options.stabilizingOptions,
      options.outputMode, options.minDisHan, system->coldStart, args.circuit->is_constraint,
      &system->stopRequest);
  if (ok == 0) DisplayMessage("DIntegrateStep failed");

  system->time = t;
  int flag = 1;
  if (system->slots.output != nullptr)
    system->slots.output(system, t, system->y, system->yp, &flag);
  return 1;
}

}  // namespace

// A host that integrates through QOROutputs settles its records as a host
// step does, or a later step that fails would take them back.
extern "C" int qorOutputs(GlobalSystem *system, double t, int outputCount) {
  return SettlingStep(system, [&] { return IntegrateAndWrite(system, t, outputCount); });
}

extern "C" int qorDoAStep2(GlobalSystem *system, double t, int inCount, int outCount,
                           double * /*inputs*/, double * /*outputs*/) {
  SetGlobalSystem(system);
  system->stopRequest = 0;
  return SettlingStep(system, [&] {
    if (qorInputs(system, inCount) == 0 || IntegrateAndWrite(system, t, outCount) == 0) return 0;
    ++system->hostStepCount;
    return 1;
  });
}

extern "C" int qordoAStep(GlobalSystem *system, double t, int inCount, int outCount,
                          double *inputs, double * /*outputs*/) {
  SetGlobalSystem(system);
  system->stopRequest = 0;
  return SettlingStep(system, [&] {
    if (IntegrateAndWrite(system, t, outCount) == 0) return 0;
    // Compared only when both sides hold the model's inputs; a wrong count is
    // reported by qorInputs right after.
    if (inputs != nullptr && inCount == system->numInputs)
      CheckIfColdStartNeed(system->previousInputs, inputs, inCount, system->hostStepCount,
                           &system->coldStart);
    if (qorInputs(system, inCount) == 0) return 0;
    ++system->hostStepCount;
    return 1;
  });
}

extern "C" void qorTerminate(GlobalSystem *system) {
  if (system == nullptr) return;
  SetGlobalSystem(system);
  const SimOptions &options = *system->options;
  if (options.statistics) WriteRunStats(system);
  ProcessTime(2);
  PerfAnalyzer_SaveStateCount(system);
  PerfAnalyzer_Close(system);
  if (system->slots.closeResults != nullptr) system->slots.closeResults(system);

  const QorCircuitDescriptor *circuit = QorRegisteredCircuit();
  if (circuit != nullptr) {
    DIntegrateEnd(system, system->numExplicit, system->time, system->time, options.printInterval,
                  system->y, system->yp, options.maxStep, system->numUnknowns,
                  system->implicitIntWork, uround, options.discontinuityPrintout,
                  QorCircuitIntWorkLength(circuit), QorCircuitRealWorkLength(circuit),
                  options.stabilizingOptions, options.outputMode, options.minDisHan,
                  system->coldStart, circuit->is_constraint, &system->stopRequest);
    if (circuit->EndOfSimulation != nullptr) circuit->EndOfSimulation(system);
  }
  QorCallAtEnd(qorExitStatus);
  if (circuit != nullptr && circuit->reset_real_integer_stores != nullptr)
    circuit->reset_real_integer_stores();
}

namespace {
[[noreturn]] void NoFixedStepSolver() {
  qorfprintf(stderr, "It is not possible to use a fixed step solver\nfor implicit systems.\n");
  QorExit(1);
  std::abort();  // QorExit does not return
}
}  // namespace

extern "C" void qorSetUpFixedStepSolver(GlobalSystem *, double, int, int, int, double, double) {
  NoFixedStepSolver();
}

extern "C" void qorSetUpFixedStepSolver2(GlobalSystem *, double, int, int, int, int, double,
                                         double) {
  NoFixedStepSolver();
}
