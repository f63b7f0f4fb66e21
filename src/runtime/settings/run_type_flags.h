/* Run-type and phase flags: what kind of run the host asked for (continuation,
 * old final values, stabilising, dynamic, hold inputs) and which phase the run
 * is in (consistent start, initialisation, printing, Jacobian evaluation,
 * linearisation). Submodels, libraries and the integrator query them. */
#ifndef QOR_RUN_TYPE_FLAGS_H
#define QOR_RUN_TYPE_FLAGS_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Run-type bits passed by the host. At least one of 4 and 8 is required. */
#define QOR_RUN_CONTINUATION 0x1
#define QOR_RUN_USE_FINAL_VALUES 0x2
#define QOR_RUN_STABILIZING 0x4
#define QOR_RUN_DYNAMIC 0x8
#define QOR_RUN_HOLD_INPUTS 0x10
#define QOR_RUN_NO_OPTIMIZED_JACOBIAN 0x100

struct RunFlagsStruct {
  int continuation;
  int useFinalValues;
  int stabilizing;
  int dynamic;
  int consistentStart;
  int holdInputs;
  int fixedStepSolver;
  int linearization;
  int inInit;
  int initPassed;
  int printing;
  int daeSolver;       /* non-zero selects the Krylov-capable DAE integrator */
  int maxBdfOrder;
  int cautiousCivSearchOnly;
  double fixedTimeStep;
  int valid;           /* 1 once ValidateRuntype has filled the record */
  int jacobianEvaluation;
};

/* The defaults every validation starts from. */
extern const RunFlagsStruct DefaultRunFlagsStruct;

/* Validates the host's run type into the current system's record; fatal when
 * neither stabilising nor dynamic is chosen. */
void ValidateRuntype(int bits);
void FreeRunFlags(RunFlagsStruct *flags);

/* Reports a run-type query made before the run flags exist, and ends the run. */
void GetOutQuick(const char *name);

/* Queries that need validated run flags (GetOutQuick otherwise). */
int isconrun_(void);
int isusefinval_(void);
int isstabrun_(void);
int isdynrun_(void);
int isconstartrun_(void);
int staborcs_(void);
int initnec_(void);
int holdinputs_(void);
int isinit_(void);
int InitPassed_(void);
int isbatchrun_(void);

/* Setters on the current system's record (nothing happens before validation). */
void ClearConRun(void);
void SetConRun(void);
void ClearUseFinalVal(void);
void SetUseFinalVal(void);
void ClearStabilizingRun(void);
void SetStabilizingRun(void);
void ClearDynamicRun(void);
void SetDynamicRun(void);
void ClearHoldInputs(void);
void SetHoldInputs(void);
void ClearConsistSVrun(void);
void SetConsistSVrun(void);
void SetIsInit_(void);
void ClearIsInit_(void);
void SetIsPrinting(GlobalSystem *system);
void ClearIsPrinting(GlobalSystem *system);

/* Unchecked queries and the remaining setters. */
int isprint_(void);
void setisJacobianEvaluation_(int v);
int isJacobianEvaluation_(void);
int setislinearization_(int v);
int islinearization_(void);
void SetIsUsingFixedSolver(int v);
int isfixedstepsolver_(void);
void SetFixedTimeStep(double h);
double getfixedtimestep_(void);
void setDAEsolver_(int v);
int UseDASKR_(void);
/* The highest BDF order the DAE integrators may use (5 before validation). */
int GetMaxBdfOrder_(void);
int IsCautiousCIVSearchOnly_(void);
int isvisible_(void);

/* Process-wide flags kept outside the record. */
void disableintopt_(void);
int IsIntOptDisabled(void);
void SetPerturbationCall(void);
void ClearPerturbationCall(void);
int PerturbationCall(void);
void SetFirstCallOfStep(void);
void ClearFirstCallOfStep(void);
int firstcallofstep_(void);
void SetHydrDPMaster(void);
int IsHydrDPMaster(void);

/* The assembly flag of the global system. */
void SetAssemblyNecessary_(const int *flag);
int IsAssemblyNecessary_(void);

#ifdef __cplusplus
}

namespace qor {
/* Clears the process-wide flags (optimised Jacobian switched off, perturbation
 * call, first call of step, hydraulic master) as at load time. */
void ResetProcessRunFlags();
}  // namespace qor
#endif
#endif
