/* The model's life cycle behind the host exports: creation of the model
 * instance from the registered circuit, the start-up of a run, one host step,
 * and the end of a run. Each function may end the run through QorExit; the
 * exports catch that at their boundary. */
#ifndef QOR_LIFECYCLE_H
#define QOR_LIFECYCLE_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the record for the registered circuit, makes it current, names the
 * run files after the circuit and fills the model slots. */
GlobalSystem *setupQorSystem(void);

/* Options, then the start-up; fatal unless the run is initialised. */
void qorInitModel(GlobalSystem *system, double t0, double printInterval, double maxStep,
                  double tolerance, int errorType, int outputMode, int discontinuityPrintout,
                  int statistics, int runType, int cautious, int inputCount, int outputCount,
                  double *inputs, double *outputs);
/* The start-up of a run on the current system; 1. */
int qorInitializeConditions(GlobalSystem *system, double t0, int outputCount);
/* 1 when count is the model's input count; fatal otherwise. */
int qorInputs(GlobalSystem *system, int count);
/* Integrates to t and writes the record at t; 1. */
int qorOutputs(GlobalSystem *system, double t, int outputCount);
/* One host step through qorInputs and qorOutputs; 1 when both succeed. */
int qorDoAStep2(GlobalSystem *system, double t, int inCount, int outCount, double *inputs,
                double *outputs);
/* The host step that also decides on a cold start from the inputs. */
int qordoAStep(GlobalSystem *system, double t, int inCount, int outCount, double *inputs,
               double *outputs);
/* Ends the run; nothing for NULL. */
void qorTerminate(GlobalSystem *system);

/* An implicit model has no fixed-step solver: both are fatal. */
void qorSetUpFixedStepSolver(GlobalSystem *system, double step, int a, int b, int c, double d,
                             double e);
void qorSetUpFixedStepSolver2(GlobalSystem *system, double step, int a, int b, int c, int d,
                              double e, double f);

/* The stabilising options the host set (QORSetStabilizingOptions); every
 * start-up passes this value plus 4 x cautious to the integrator, so the
 * cautious share never accumulates across runs. */
void qorSetHostStabilizingOptions(GlobalSystem *system, int options);

#ifdef __cplusplus
}
#endif
#endif
