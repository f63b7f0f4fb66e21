/* The implicit integrator's driver, as the model's life cycle calls it: once
 * at the start-up of a run, once per host step, and at the end of the run. The
 * work arrays and sizes come from the circuit; y and y' are the global
 * system's. */
#ifndef QOR_INTEGRATOR_DRIVER_H
#define QOR_INTEGRATOR_DRIVER_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Finds consistent initial values at t0 and writes the first record; 1. */
int DIntegrateInit(GlobalSystem *system, int numExplicit, double t0, double finalTime,
                   double printInterval, double *y, double *yp, double maxStep, int n,
                   int *iwork, double uround, int discontinuityPrintout, int liw, int lrw,
                   int stabilizingOptions, int outputMode, int minDisHan,
                   const int *isConstraint);
/* Integrates from t to target, writing a record at every print time passed;
 * 1, or 0 after a failure. */
int DIntegrateStep(GlobalSystem *system, int numExplicit, double t, double target,
                   double printInterval, double *y, double *yp, double maxStep, int n,
                   int *iwork, double uround, int discontinuityPrintout, int liw, int lrw,
                   int stabilizingOptions, int outputMode, int minDisHan, int coldStart,
                   const int *isConstraint, int *stopRequest);
/* Closes a run; 1. */
int DIntegrateEnd(GlobalSystem *system, int numExplicit, double t, double target,
                  double printInterval, double *y, double *yp, double maxStep, int n,
                  int *iwork, double uround, int discontinuityPrintout, int liw, int lrw,
                  int stabilizingOptions, int outputMode, int minDisHan, int coldStart,
                  const int *isConstraint, int *stopRequest);
/* Releases the driver's record kept in the solver slot. */
void FreeImplicitSolverMember(GlobalSystem *system);

#ifdef __cplusplus
}
#endif
#endif
