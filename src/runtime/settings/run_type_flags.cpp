/*
 * Keeps the run-type flags of the current run and a set of process-wide flags, and answers the
 * submodels' queries about them. ValidateRuntype, called at start-up, allocates the global
 * system's flag record when needed, resets it to DefaultRunFlagsStruct, sets it from the host's
 * run-type bits and marks it valid. The checked queries go through GetOutQuick when the record is
 * missing or not yet valid, the setters do nothing without a record, and the other getters return
 * a default. The process flags live in a function-local static that outlives each record and is
 * reset only by qor::ResetProcessRunFlags.
 */
#include "runtime/settings/run_type_flags.h"

#include <cstdlib>

#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "runtime/run_stats.h"
#include "runtime/global_system.h"

// Every validation starts from these values; maxBdfOrder 5 and fixedTimeStep -0.1 are the only
// non-zero entries, and maxBdfOrder is also what GetMaxBdfOrder_ answers without a record.
extern "C" const RunFlagsStruct DefaultRunFlagsStruct = {
    /*continuation*/ 0,
    /*useFinalValues*/ 0,
    /*stabilizing*/ 0,
    /*dynamic*/ 0,
    /*consistentStart*/ 0,
    /*holdInputs*/ 0,
    /*fixedStepSolver*/ 0,
    /*linearization*/ 0,
    /*inInit*/ 0,
    /*initPassed*/ 0,
    /*printing*/ 0,
    /*daeSolver*/ 0,
    /*maxBdfOrder*/ 5,
    /*cautiousCivSearchOnly*/ 0,
    /*fixedTimeStep*/ -0.1,
    /*valid*/ 0,
    /*jacobianEvaluation*/ 0,
};

namespace {

// Flags that belong to the process rather than to one run: once the optimised
// Jacobian is switched off it stays off, even across runs and records.
struct ProcessRunFlags {
  int disableOptimizedJacobian = 0;  // DISABLE_I_O
  int perturbationCall = 0;          // perturb_call
  int firstCallOfStep = 0;           // FIRST_CALL_OF_STEP
  int hydraulicMaster = 0;           // HydrDPMaster
};

// One instance for the process, created on first use.
ProcessRunFlags &Process() {
  static ProcessRunFlags flags;
  return flags;
}

// Null when there is no global system or ValidateRuntype has not yet allocated its record.
RunFlagsStruct *CurrentFlags() {
  GlobalSystem *system = GetGlobalSystem();
  return system != nullptr ? system->runFlags : nullptr;
}

// The record behind a checked query: ends the run when the flags were never
// validated (typically a submodel asking from its initialisation code).
const RunFlagsStruct &ValidatedFlags(const char *name) {
  const RunFlagsStruct *flags = CurrentFlags();
  // On a missing or invalid record, GetOutQuick reports the name and calls QorExit.
  if (flags == nullptr || !flags->valid) GetOutQuick(name);
  return *flags;
}

// Setters are quiet before validation: there is no record to write yet, and
// the next validation would overwrite the value anyway.
template <class Fn>
void WithFlags(Fn &&fn) {
  // The lambda runs whenever a record exists, validated or not.
  if (RunFlagsStruct *flags = CurrentFlags()) fn(*flags);
}

}  // namespace

namespace qor {
// Clears only the process flags; the per-run record is left as it is.
void ResetProcessRunFlags() { Process() = ProcessRunFlags{}; }
}  // namespace qor

extern "C" void ValidateRuntype(int bits) {
  // Checked before any record is touched, so an invalid run type exits with the flags unchanged.
  if ((bits & (QOR_RUN_STABILIZING | QOR_RUN_DYNAMIC)) == 0) {
    qorfprintf(stderr, "\nThe runtype option is not valid\n");
    qorfprintf(stderr, "Dynamic or Stabilizing, or both, needs to be selected\n");
    QorExit(1);
  }
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr) {
    qorfprintf(stderr, "ValidateRuntype: no model instance exists.\n");
    QorExit(1);
  }
  if (system->runFlags == nullptr) {
    // Allocated once per system and reused by later validations; FreeRunFlags releases it with
    // free, matching this malloc.
    system->runFlags = static_cast<RunFlagsStruct *>(std::malloc(sizeof(RunFlagsStruct)));
    if (system->runFlags == nullptr) MemoryError("ValidateRuntype");
  }
  RunFlagsStruct &flags = *system->runFlags;
  // Each validation starts from the defaults, so inInit, initPassed, printing and the solver
  // settings of an earlier run are cleared.
  flags = DefaultRunFlagsStruct;

  const int all = QOR_RUN_DYNAMIC | QOR_RUN_CONTINUATION | QOR_RUN_USE_FINAL_VALUES;
  // With dynamic, continuation and use-final-values all set, the last bit is dropped; if any of
  // the three is missing, the bits are kept.
  if ((bits & all) == all) {
    qorfprintf(stderr,
               "\nWarning: continuation run selected with 'use old final values' option. The "
               "second one is not needed.\n");
    bits &= ~QOR_RUN_USE_FINAL_VALUES;
  }
  flags.continuation = (bits & QOR_RUN_CONTINUATION) != 0;
  flags.useFinalValues = (bits & QOR_RUN_USE_FINAL_VALUES) != 0;
  flags.stabilizing = (bits & QOR_RUN_STABILIZING) != 0;
  flags.dynamic = (bits & QOR_RUN_DYNAMIC) != 0;
  flags.holdInputs = (bits & QOR_RUN_HOLD_INPUTS) != 0;
  flags.consistentStart = 0;
  // Switches the optimised Jacobian off for the process; a later run type without the bit does not
  // switch it back on.
  if (bits & QOR_RUN_NO_OPTIMIZED_JACOBIAN) disableintopt_();
  // Set last, so the checked queries accept the record only once it is filled.
  flags.valid = 1;
}

extern "C" void FreeRunFlags(RunFlagsStruct *flags) { std::free(flags); }

extern "C" void GetOutQuick(const char *name) {
  qorfprintf(stderr, "A call has been made to the function %s ", name ? name : "");
  qorfprintf(stderr, "before critical variables have been initialized. \n");
  qorfprintf(stderr, "Do not call this function from the initialization ");
  qorfprintf(stderr, " function of a submodel.\n");
  QorExit(1);
}

extern "C" int isconrun_(void) { return ValidatedFlags("isconrun").continuation; }
extern "C" int isusefinval_(void) { return ValidatedFlags("isusefinval").useFinalValues; }
extern "C" int isstabrun_(void) { return ValidatedFlags("isstabrun").stabilizing; }
extern "C" int isdynrun_(void) { return ValidatedFlags("isdynrun").dynamic; }
extern "C" int isconstartrun_(void) { return ValidatedFlags("isconstartrun").consistentStart; }
// 1 when the run is stabilizing or starts from consistent state values.
extern "C" int staborcs_(void) {
  const RunFlagsStruct &flags = ValidatedFlags("staborcs");
  return (flags.stabilizing || flags.consistentStart) ? 1 : 0;
}
// Initialisation is needed only when the run neither continues nor reuses final values.
extern "C" int initnec_(void) {
  const RunFlagsStruct &flags = ValidatedFlags("initnec");
  return (!flags.continuation && !flags.useFinalValues) ? 1 : 0;
}
extern "C" int holdinputs_(void) { return ValidatedFlags("holdinputs").holdInputs; }
extern "C" int isinit_(void) { return ValidatedFlags("isinit").inInit; }
extern "C" int InitPassed_(void) { return ValidatedFlags("InitPassed").initPassed; }
// Answered from the file name extension alone; validation is checked only so that this query exits
// before start-up like the others.
extern "C" int isbatchrun_(void) {
  (void)ValidatedFlags("isbatchrun");
  return GetFileNameExtension() != nullptr ? 1 : 0;
}

extern "C" void ClearConRun(void) { WithFlags([](RunFlagsStruct &f) { f.continuation = 0; }); }
extern "C" void SetConRun(void) { WithFlags([](RunFlagsStruct &f) { f.continuation = 1; }); }
extern "C" void ClearUseFinalVal(void) {
  WithFlags([](RunFlagsStruct &f) { f.useFinalValues = 0; });
}
extern "C" void SetUseFinalVal(void) { WithFlags([](RunFlagsStruct &f) { f.useFinalValues = 1; }); }
extern "C" void ClearStabilizingRun(void) {
  WithFlags([](RunFlagsStruct &f) { f.stabilizing = 0; });
}
extern "C" void SetStabilizingRun(void) { WithFlags([](RunFlagsStruct &f) { f.stabilizing = 1; }); }
extern "C" void ClearDynamicRun(void) { WithFlags([](RunFlagsStruct &f) { f.dynamic = 0; }); }
extern "C" void SetDynamicRun(void) { WithFlags([](RunFlagsStruct &f) { f.dynamic = 1; }); }
extern "C" void ClearHoldInputs(void) { WithFlags([](RunFlagsStruct &f) { f.holdInputs = 0; }); }
extern "C" void SetHoldInputs(void) { WithFlags([](RunFlagsStruct &f) { f.holdInputs = 1; }); }
extern "C" void ClearConsistSVrun(void) {
  WithFlags([](RunFlagsStruct &f) { f.consistentStart = 0; });
}
extern "C" void SetConsistSVrun(void) {
  WithFlags([](RunFlagsStruct &f) { f.consistentStart = 1; });
}
extern "C" void SetIsInit_(void) { WithFlags([](RunFlagsStruct &f) { f.inInit = 1; }); }
// Leaving initialisation also records that it has passed; initPassed is cleared only by the next
// validation.
extern "C" void ClearIsInit_(void) {
  WithFlags([](RunFlagsStruct &f) {
    f.inInit = 0;
    f.initPassed = 1;
  });
}

extern "C" void SetIsPrinting(GlobalSystem *system) {
  if (system != nullptr && system->runFlags != nullptr) system->runFlags->printing = 1;
}
extern "C" void ClearIsPrinting(GlobalSystem *system) {
  if (system != nullptr && system->runFlags != nullptr) system->runFlags->printing = 0;
}

extern "C" int isprint_(void) {
  // Before any run (no record, or no flags yet) every optional output counts
  // as printed, so a submodel called outside a run computes everything.
  const RunFlagsStruct *flags = CurrentFlags();
  return flags == nullptr ? 1 : flags->printing;
}

extern "C" void setisJacobianEvaluation_(int v) {
  // Values other than 0 and 1 are ignored here, as in setislinearization_, which returns its
  // argument either way.
  if (v == 0 || v == 1) WithFlags([v](RunFlagsStruct &f) { f.jacobianEvaluation = v; });
}
extern "C" int isJacobianEvaluation_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  return flags ? flags->jacobianEvaluation : 0;
}

extern "C" int setislinearization_(int v) {
  if (v == 0 || v == 1) WithFlags([v](RunFlagsStruct &f) { f.linearization = v; });
  return v;
}
extern "C" int islinearization_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  return flags ? flags->linearization : 0;
}

extern "C" void SetIsUsingFixedSolver(int v) {
  WithFlags([v](RunFlagsStruct &f) { f.fixedStepSolver = v; });
}
extern "C" int isfixedstepsolver_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  return flags ? flags->fixedStepSolver : 0;
}

extern "C" void SetFixedTimeStep(double h) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr) return;
  // SetStep is called even when no flag record exists; only the recorded value is then skipped.
  SetStep(system, h);
  WithFlags([h](RunFlagsStruct &f) { f.fixedTimeStep = h; });
}
extern "C" double getfixedtimestep_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  // Fatal without a record or while the fixed-step flag is off, so SetIsUsingFixedSolver must be
  // called first.
  if (flags == nullptr || !flags->fixedStepSolver) {
    qorfprintf(stderr, "getfixedtimestep> using variable step solver\n");
    QorExit(1);
  }
  return flags->fixedTimeStep;
}

extern "C" void setDAEsolver_(int v) { WithFlags([v](RunFlagsStruct &f) { f.daeSolver = v; }); }
extern "C" int UseDASKR_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  return flags ? flags->daeSolver : 0;
}
extern "C" int GetMaxBdfOrder_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  // Without a record, the default order 5 is returned.
  return flags ? flags->maxBdfOrder : DefaultRunFlagsStruct.maxBdfOrder;
}
extern "C" int IsCautiousCIVSearchOnly_(void) {
  const RunFlagsStruct *flags = CurrentFlags();
  return flags ? flags->cautiousCivSearchOnly : 0;
}

extern "C" int isvisible_(void) {
  // Nothing is visible in a stabilizing or consistent-start run; otherwise output is visible while
  // printing or during a perturbation call. staborcs_ exits when the flags were never validated.
  if (staborcs_()) return 0;
  return (isprint_() || Process().perturbationCall) ? 1 : 0;
}

// Only ResetProcessRunFlags clears this flag.
extern "C" void disableintopt_(void) { Process().disableOptimizedJacobian = 1; }
extern "C" int IsIntOptDisabled(void) { return Process().disableOptimizedJacobian; }
extern "C" void SetPerturbationCall(void) { Process().perturbationCall = 1; }
extern "C" void ClearPerturbationCall(void) { Process().perturbationCall = 0; }
extern "C" int PerturbationCall(void) { return Process().perturbationCall; }
extern "C" void SetFirstCallOfStep(void) { Process().firstCallOfStep = 1; }
extern "C" void ClearFirstCallOfStep(void) { Process().firstCallOfStep = 0; }
extern "C" int firstcallofstep_(void) { return Process().firstCallOfStep; }
extern "C" void SetHydrDPMaster(void) { Process().hydraulicMaster = 1; }
extern "C" int IsHydrDPMaster(void) { return Process().hydraulicMaster; }

extern "C" void SetAssemblyNecessary_(const int *flag) {
  GlobalSystem *system = GetGlobalSystem();
  // A null flag or a missing system leaves the assembly flag unchanged; without a system the query
  // gives 0.
  if (system != nullptr && flag != nullptr) system->assembly = *flag;
}
extern "C" int IsAssemblyNecessary_(void) {
  const GlobalSystem *system = GetGlobalSystem();
  return system ? system->assembly : 0;
}
