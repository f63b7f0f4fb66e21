/* The automatic linear analysis of the running model: the study hung at the
 * global system, switched per run by the run-settings file and switched off
 * when the linear-analysis request cannot be read. */
#ifndef QOR_SOLVERS_AUTOMATIC_LINEAR_ANALYSIS_H
#define QOR_SOLVERS_AUTOMATIC_LINEAR_ANALYSIS_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ALA_JOB ALA_JOB;

/* Fields in the order of the study record. */
struct ALA_STUDY {
  int active;              /* 1 when the analysis is on */
  int eigenvalueOutput;    /* 1 to list every eigenvalue in the footer */
  int eulerStepKind;       /* 0 no analysis yet, 1 explicit model, 2 implicit model */
  int jobIndex;            /* the index given to the next job */
  double nextSamplingTime;
  double period;           /* the sampling period */
  int fullMode;            /* 1 when the period is below 1e-10 */
  double finalTime;
  int instability;         /* 1 once an eigenvalue with real part >= -1e-12 was seen */
  double stableEulerStep;  /* the smallest per-job Euler step so far */
  double maximumFrequency; /* the largest per-job frequency so far */
  int hibernating;         /* 1 while triggers are suspended */
  double jacobianTimes[10]; /* ring of the times of the last ten Jacobians */
  int jacobianCount;
  int cap;                 /* the most Jacobian-triggered analyses */
  int triggeredCount;
  int qualifyingCount;
  ALA_JOB *jobs;           /* head of the job list */
};

/* Mode 1 switches the study on and stores the eigenvalue output flag and the
 * period, mode 0 switches it off; any other mode ends the run. */
void ALA_Setparam(int mode, int eigenvalueOutput, double period);
/* 1 when the study of the current system is on. */
int ALA_IsActive(void);

#ifdef __cplusplus
}
#endif
#endif
