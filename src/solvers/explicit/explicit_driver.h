/* The driver of an explicit model y' = f(t, y): the record it keeps in the
 * global system's solver slot and the entry points with the shape of the
 * implicit driver's (start, step to a time, end). */
#ifndef QOR_SOLVERS_EXPLICIT_DRIVER_H
#define QOR_SOLVERS_EXPLICIT_DRIVER_H

#include <stdint.h>

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The explicit driver's record, fields in their historical order. */
typedef struct ExplicitSolverMember {
  double *acor;       /* corrections of the step; derivative argument of print records */
  double *savf;       /* derivatives inside a step */
  double *ewt;        /* inverted error weights */
  int *frozen;        /* 1 while a state's derivative stayed exactly 0 since the start */
  double *atol;       /* absolute tolerances */
  double *rtol;       /* relative tolerances */
  double uround;      /* unit roundoff */
  double finalTime;
  SparseMatrix *matrix;  /* iteration matrix, n by n */
  double *ywork;      /* interpolation target and derivative target of the driver */
  double resumeTime;  /* where the history stands after a smooth time event */
  int resume;         /* 1 while such a resume is pending */
  double absFinalTime;
  int itol;
  int64_t *discontinuities;
  int64_t *adams;     /* Adams steps by order 1 to 12 */
  int64_t *bdf;       /* BDF steps by order 1 to 5 */
  int steps;          /* steps since IntegrateInit */
  double tout;        /* the next print time */
  double *smallest;
  double *largest;
} ExplicitSolverMember;

/* Creates or reuses the record, prepares statistics and tolerances, starts
 * the integrator at t0 and, in a stabilising run, drives the model to its
 * steady state and writes the first record. Returns 1. */
int IntegrateInit(GlobalSystem *system, double t0);
/* Integrates from t to tend, never past it, with a record at every print time
 * on the way and the states at tend handed back; 1 at tend or on a stop
 * request, 0 when the integrator failed (its message printed). A print
 * interval below the smallest step at tend ends the run. */
int IntegrateStep(GlobalSystem *system, double t, double tend);
/* Nothing to do at the end; returns 1. */
int IntegrateEnd(GlobalSystem *system, double t, double tend);
/* Stores the absolute final time in the record (nothing after it reads it). */
void SetAbsFinalTime_(GlobalSystem *system, double time);
/* Releases the record with the global system; no-op without one. */
void FreeExplicitSolverMember(GlobalSystem *system);

#ifdef __cplusplus
}
#endif
#endif
