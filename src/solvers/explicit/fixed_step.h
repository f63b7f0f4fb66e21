/* Fixed-step integration of an explicit model y' = f(t, y): self-starting
 * Adams-Bashforth formulas of orders 1 to 4 and explicit Runge-Kutta formulas
 * of orders 1 to 4 in two tableau sets. The model is reached only through the
 * global system's explicit-derivatives slot; records go out through the output
 * slot (at the start) and the results-writer slot (at communication times).
 *
 * Derivative array f (the caller's, n reals per block, block j at j*n):
 *   Adams-Bashforth: `order` blocks, block j holding f j steps back;
 *   Runge-Kutta: `order` + 1 blocks, k1..k4 in blocks 0..3 and the stage
 *   state in block `order`. Block 0 holds f at the current point on entry. */
#ifndef QOR_SOLVERS_FIXED_STEP_H
#define QOR_SOLVERS_FIXED_STEP_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct FixedStepState {
  int RKMode;     /* 1: first tableau set; any other value: second set */
  int intermstep; /* 1 while a Runge-Kutta step evaluates its stages */
  int stepcount;  /* steps since InitFixedStepIntegrate; 9999998 is followed by 10 */
};

/* Creates the system's record on first use and clears all three fields, so
 * the next step starts up again; setRKMode must follow. */
void InitFixedStepIntegrate(GlobalSystem *sys);
void setRKMode(int mode);
int getRKMode(void);
/* Returns 1, or 0 when the system has no record. */
int setintermstep(GlobalSystem *sys, int value);
/* 1 while the evaluation in progress is an intermediate Runge-Kutta stage. */
int isintermstep_(void);

void DoAnABStep(GlobalSystem *sys, int n, int order, double *t, double h, double *y, double *f);
void DoAnRKStep(GlobalSystem *sys, int n, int order, double *t, double h, double *y, double *f);

/* Integrates from t to tend with output at communication times; method 1 is
 * Adams-Bashforth, any other value Runge-Kutta. Returns 1. */
int FixedStepIntegrate(GlobalSystem *sys, int n, double t, double tend, double tinc, double *y,
                       double *f, int method, int order, double h);

double FindNewTinc(double h, double tinc);
double GetNextPrintTime(double *tincout, double t, double tend, double tinc, double h);
void PrintStepSizeMessage(double h, double tinc);

#ifdef __cplusplus
}
#endif
#endif
