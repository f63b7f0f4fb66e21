/* The variable-order, variable-step BDF integrator (orders 1 to 5) for the
 * implicit system F(t, y, y') = 0 given through the global system's residual
 * slot. Scalars are passed by address in the integrator's calling form.
 *
 * Result codes (idid): 1 a step was taken, 2 t reached the stop time, 3 t
 * reached tout (interpolated), 4 a discontinuity was located inside the last
 * step: t, y and y' are the time just right of it and the solution there,
 * tleft, yleft and ypleft the time just left of it and the solution there;
 * -1 step limit of one call, -2 tolerances scaled up, -3 invalid weight,
 * -6 repeated error-test failures, -7 corrector failures, -8 repeatedly
 * singular iteration matrix, -11 step too small for the time, -33 illegal
 * input.
 *
 * info (15 ints): [0] 0 start, 1 continue, -1 after an error; [1] vector
 * tolerances; [2] return after every step; [3] stop time in rwork[0];
 * [4] user Jacobian (unavailable); [5] banded matrix (refused); [6] maximum
 * step in rwork[1]; [7] initial step in rwork[2]; [8] maximum order in
 * iwork[2]; [9] nonnegative solution; [10] no effect.
 *
 * rwork: only its first 40 reals are storage ([0] stop time, [1] maximum
 * step, [2] h, [3] tn, [4] cj, [5] cj of the last matrix, [6] last h, [7]
 * convergence-rate estimate, [8] unit roundoff, [10..39] the coefficient
 * vectors), although lrw is checked against the nominal 40 + 9n + n².
 * iwork: liw = n + 21 ints, the last one the pending-discontinuity flag. */
#ifndef QOR_SOLVERS_DDASSL_H
#define QOR_SOLVERS_DDASSL_H

#include <stdint.h>

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* smallestStep, largestStep and bdfCounts (5 counts by order) are the run
 * statistics updated by every accepted step; isConstraint marks the algebraic
 * unknowns (left out of the error estimates). */
void ddassl(GlobalSystem *system, SparseMatrix *matrix, int *neq, double *t, double *y,
            double *yprime, double *tout, int *info, double *rtol, double *atol, int *idid,
            double *rwork, int *lrw, int *iwork, int *liw, double *smallestStep,
            double *largestStep, int64_t *bdfCounts, const int *isConstraint, double *tleft,
            double *yleft, double *ypleft);

#ifdef __cplusplus
}

namespace qor {
/* Back to the state of a freshly loaded library: the integrator's arrays
 * released, the step counters since the last restart and the consecutive
 * restarts cleared. For tests that run several integrations in one process. */
void ResetBdfIntegrator();
}  // namespace qor
#endif
#endif
