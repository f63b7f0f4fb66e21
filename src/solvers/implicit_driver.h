/* The implicit integrator driver's state record, kept in the global system's
 * solver slot from the first DIntegrateInit until the system is deleted. The
 * driver's entry points are declared in integrator_driver.h. */
#ifndef QOR_SOLVERS_IMPLICIT_DRIVER_H
#define QOR_SOLVERS_IMPLICIT_DRIVER_H

#include <stdint.h>

#include "solvers/integrator_driver.h"
#include "solvers/sample_in_step.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_DRIVER_RWORK 40 /* the integrator's stored real work */
#define QOR_DRIVER_INFO 15

typedef struct ImplicitSolverMember {
  double runLength;      /* final time - start time */
  double startTime;      /* t0 of the run */
  double nextOutputTime; /* the next print time: the integrator's tout */
  double timeTolerance;  /* 4 u max(|t|, |next output time|) before a consistent start */
  double reserved;
  double *largestStep;   /* in the run statistics */
  double *smallestStep;  /* in the run statistics */
  int info[QOR_DRIVER_INFO];
  int newtonFailures;
  int64_t *discontinuityCount; /* in the run statistics */
  int64_t *bdfCounts;          /* 5, in the run statistics */
  int64_t *adamsCounts;        /* 12, in the run statistics; [0] = -1: no Adams steps */
  double finalTime;
  SparseMatrix *matrix;  /* n x n iteration matrix */
  double *rwork;         /* QOR_DRIVER_RWORK reals */
  double *yLeft;         /* n: the state just left of the last located discontinuity */
  double *ypLeft;        /* n: its derivative */
  double *atol;          /* n */
  double *rtol;          /* n */
  /* The time just left of the last located discontinuity: kept here so that a
   * discontinuity the integrator carries over to a later call still has it. */
  double leftTime;
  int unknowns;          /* n the vectors above were made for */
} ImplicitSolverMember;

#ifdef __cplusplus
}
#endif
#endif
