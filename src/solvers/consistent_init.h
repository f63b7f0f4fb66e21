/* Consistent initial values of a DAE F(t, y, y') = 0: a damped Newton method
 * inside a pseudo-time continuation, run before the first step of a run and
 * after every restart. Each unknown either moves in pseudo time towards a
 * steady state (mode 0), is solved from its equation (mode 1), or is held
 * while its derivative is solved for (modes 2 and 3).
 *
 * The search storage is one process-wide object sized per call; the options,
 * the working cautious switch, the condition estimate and the damping keep
 * their values from one search to the next for the life of the process, so
 * these routines must not run re-entrantly or for two models at once. */
#ifndef QOR_SOLVERS_CONSISTENT_INIT_H
#define QOR_SOLVERS_CONSISTENT_INIT_H

#include <stdint.h>

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes y and y' consistent at *t. nStates explicit states come first among
 * the *neq unknowns; isConstraint flags the algebraic unknowns. iwork[3] is
 * set to 2. bdfCounts (the order-1 BDF count), newtonFailures and
 * discontinuityCount are advanced. options: bit 1 locks non-propagating
 * states, bit 2 prints the rank diagnostics, bit 4 searches cautiously (taken
 * on the first call of the process only, with minDisHan). initial is 1 at the
 * start of a run, 0 at a restart. *status: 0 success, 1 no solution found,
 * 2 success with extreme values. */
void myaini(GlobalSystem *system, SparseMatrix *matrix, int *nStates, double *t, double *y,
            double *yp, int *neq, double *rwork, int *iwork, double *uround, double *rtol,
            double *atol, double *runLength, int64_t *bdfCounts, const int *isConstraint,
            int *newtonFailures, int64_t *discontinuityCount, int options, int *status,
            int minDisHan, int initial);

/* One pseudo-time step of size *h from phi: *conv 1 when the Newton iteration
 * converged, *converged 1 when the search reached its steady state, *m the
 * iterations performed. */
void NewtonSearch(GlobalSystem *system, SparseMatrix *matrix, int *m, int *neq, double *y,
                  double *yp, double *phi, double *delta, double *wt, double *factor, int *iwork,
                  double *t, double *h, int *jcalc, int goes, int *status, int *converged,
                  int *conv, double *uround, double *rtol, double *atol);

/* The Newton damping from the latest condition estimate (h is not used). */
void SetDamping(double h);

/* Ends a search: clears the stabilising and consistent-start flags and, unless
 * a stop is requested, evaluates the residual once with flag 0 so that the
 * submodels settle their branches at the values found. */
void FinishMyaini(GlobalSystem *system, double t, double *y, double *yp, double *delta);

#ifdef __cplusplus
}

namespace qor {

/* The settings of the search that outlive one search: the options taken on
 * the first call of the process, the working switches that, once on, stay on
 * for the rest of the run, and the condition estimate and damping of the
 * latest factorisation. Every run starts from the options again. */
struct ConsistentInitSettings {
  bool optionsTaken = false;
  int OPTIONS = 0;      /* the option word taken on the first call */
  int LOCKNONPROP = 0;  /* free states with a zero Jacobian column become mode 3 */
  int DIAGNOSTICS = 0;  /* the rank analysis prints its lock/unlock report */
  int CAUTIOUS = 0;     /* cautious search asked for */
  int CAUTIOUSBIS = 0;  /* the working cautious switch */
  int ZEROCOLUMN = 0;   /* the latest iteration matrix had a zero column */
  double RCOND = 1.0;   /* reciprocal condition of the latest factorised matrix */
  double DAMP = 0.75;   /* Newton damping factor */
};

ConsistentInitSettings &InitSettings();

/* Back to the state of a fresh process: settings, search storage and the
 * first-search mark (tests). */
void ResetConsistentInit();

}  // namespace qor
#endif
#endif
