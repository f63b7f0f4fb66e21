/* The automatic linear analysis of the running model: the study hung at the
 * global system, switched per run by the run-settings file and switched off
 * when the linear-analysis request cannot be read.
 *
 * While the study is active the integrator triggers analyses (at Jacobian
 * evaluations, at sampling times of the period and at the requested times):
 * each linearises every unknown, reduces the descriptor system to its state
 * matrix, computes the eigenvalues and becomes a job in the study's list. The
 * driver post-processes the new jobs after every integrator call into "LA;"
 * lines of the performance log; at the end of the run the footer summarises
 * them and the jobs are released. */
#ifndef QOR_SOLVERS_AUTOMATIC_LINEAR_ANALYSIS_H
#define QOR_SOLVERS_AUTOMATIC_LINEAR_ANALYSIS_H

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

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

/* One analysis, fields in the order of the job record. */
struct ALA_JOB {
  int index;               /* the study's job index when the job was made */
  double time;
  SparseMatrix *matrix;    /* the state matrix, owned by the job */
  int n;                   /* order of the matrix */
  double *realParts;       /* n eigenvalue real parts, owned by the job */
  double *imaginaryParts;  /* n eigenvalue imaginary parts, owned by the job */
  int status;              /* 0 linearisation failed, 1 linearised, 2 eigenvalues, 3 post-processed */
  double eulerStep;
  double frequency;
  double damping;
  ALA_JOB *next;
};

/* Job status values. */
enum {
  ALA_JOB_FAILED = 0,
  ALA_JOB_LINEARISED = 1,
  ALA_JOB_EIGENVALUES = 2,
  ALA_JOB_POSTPROCESSED = 3
};

/* Analysis kinds of a trigger: from the implicit or from the explicit model. */
enum { ALA_IMPLICIT_MODEL = 1, ALA_EXPLICIT_MODEL = 2 };

/* A new zero-filled (inactive) study, and its release with every job. */
ALA_STUDY *new_ALA_STUDY(void);
void free_ALA_STUDY(ALA_STUDY *study);

/* Mode 1 switches the study on and stores the eigenvalue output flag and the
 * period, mode 0 switches it off; any other mode ends the run. */
void ALA_Setparam(int mode, int eigenvalueOutput, double period);
/* Prepares an active study for a run from t0 to finalTime. */
void ALA_Init(double t0, double finalTime);
/* 1 when the study of the current system is on. */
int ALA_IsActive(void);
/* 1 when every Jacobian evaluation triggers an analysis (period below 1e-10). */
int ALA_IsFullAnalysisMode(void);

/* Triggers are suspended while the study hibernates (around the search for a
 * consistent start). */
void ALA_HibernateStart(void);
void ALA_HibernateStop(void);
int ALA_IsHibernating(void);

/* Records a Jacobian evaluation at t and returns 1 when it triggers an
 * analysis (outside full mode). */
int ALA_IsJacTriggerALinearization(double t);
/* 1 when a periodic analysis is due at t. */
int ALA_IsSamplingLinearization(double t);
/* The next sampling time; advance it by one period. */
double ALA_GetNextLATime(void);
void ALA_SetNextLATime(void);
void ALA_SetFinalTime(double t);
double ALA_GetFinalTime(void);

/* One analysis at t of the kind given (ALA_IMPLICIT_MODEL or
 * ALA_EXPLICIT_MODEL) over the n unknowns: linearises, computes the
 * eigenvalues and appends the job to the list. Returns the job, or NULL when
 * no job could be made. */
ALA_JOB *ALA_TriggerALinearAnalysis(int kind, GlobalSystem *system, int n, double t, double *y,
                                    double *yp);
/* Post-processes every job that has its eigenvalues: "LA;" lines. */
void ALA_PostProcessList(void);
/* Step back: releases the jobs at or after t, except the first job. */
void ALA_ClearJob_After_Time(double t);
/* Moves the next sampling time back onto the period grid just above t. */
void ALA_ResetTime(double t);
/* End of run: the footer of the performance log and the release of all jobs. */
void ALA_Finalize(void);

/* The reduced state matrix of the implicit model over all n unknowns (never
 * NULL for n > 0); *status is 1 on success and 0 when the linearisation or
 * the reduction failed. The caller owns the matrix. */
SparseMatrix *ALA_DDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y, double *yp,
                                    int *status);
/* The state matrix of the explicit model, over the request's free unknowns
 * (every unknown when no request with times was read); NULL with *status 0
 * when the linearisation failed. The caller owns the matrix. */
SparseMatrix *ALA_LDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y,
                                    int *status);
/* Releases E and any matrices a reduction created (NULL allowed). */
void ALA_DFinishLinearization(SparseMatrix *E, SparseMatrix *B1, SparseMatrix *B2,
                              SparseMatrix *B3, SparseMatrix *D1, SparseMatrix *D2,
                              SparseMatrix *D3);

/* The steps of an analysis and of the job list. */
ALA_JOB *ALA_SetJob(double t, SparseMatrix *matrix, int status);
void ALA_ExecJob(ALA_JOB *job);
void ALA_AddJobInList(ALA_JOB *job);
void ALA_PostProcess(ALA_JOB *job);
void ALA_ClearJob(ALA_JOB *job);
void ALA_OrderList(void);
/* Orders two jobs (pointers to job pointers) by time: -1, 1 or 0. */
int ALA_Compare(const void *first, const void *second);
/* The number of jobs in the list. */
int ALA_StatusOfList(void);
int ALA_GetIndex(void);
void ALA_ResetIndex(int index);
void ALA_IncrementIndex(void);
/* The job's Euler step: the smallest -2 Re / |lambda|^2 over its stable
 * eigenvalues (1e30 when none); flags the study's instability. */
double ALA_EulerStabilityTimeStep(ALA_JOB *job);
/* The job's largest |lambda| / 2 pi, with the damping of that eigenvalue. */
double ALA_ComputeInstantaneousFrequency(ALA_JOB *job, double *damping);

#ifdef __cplusplus
}

#include <cstddef>

namespace qor {
/* The allocator of the job arrays, the eigenvalue scratch and the sorting
 * array (calloc semantics); NULL restores calloc. Tests install one that
 * fails to reach the allocation-failure paths. */
using AnalysisAllocator = void *(*)(std::size_t count, std::size_t size);
void SetAnalysisAllocatorForTesting(AnalysisAllocator allocator);
}  // namespace qor
#endif
#endif
