/* The whole-run DAE driver: integrates a model from its start time to the
 * final time in one call, on the Krylov-capable DAE integrator (preconditioned
 * GMRES with an incomplete-LU preconditioner) or on the BDF integrator with a
 * direct matrix, as the run flags choose. It starts consistently, writes a
 * record at every print time, restarts after every located discontinuity,
 * serves the linear analysis due at the start and keeps the run statistics.
 *
 * Nothing in the host API calls it; a host that runs a whole simulation at
 * once uses it after the run options and run flags have been set. The work
 * arrays are process-wide: one whole run at a time. */
#ifndef QOR_SOLVERS_WHOLE_RUN_DRIVER_H
#define QOR_SOLVERS_WHOLE_RUN_DRIVER_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs from t to tfinal with nstates explicit states first among the neq
 * unknowns y (and y' in yprime), both updated in place. tinc and statistics
 * are not read: the print interval is the run's (gettinc_). iwork, liw and
 * lrw serve the BDF integrator's path; the Krylov path computes its own
 * lengths. discprint non-zero writes a record just left of every
 * discontinuity; outputmode 2 keeps the discontinuity message unprinted.
 * Returns 1, or 0 when the integrator failed. */
int DIntegrate(GlobalSystem *sys, int nstates, double t, double tfinal, double tinc, double *y,
               double *yprime, double hmax, int neq, int *iwork, double uround, double *rtol,
               double *atol, int discprint, int liw, int lrw, int statistics, int stabopts,
               int outputmode, int mindishan, const int *isconstraint);

/* Stand in the integrator's residual and root-function places; never called
 * by it on this driver's options. Both return 0. */
int U_res(void);
int notneeded(void);

/* The Krylov integrator's options for neq unknowns: the preconditioner's
 * parameter block (ipar, rpar), INFO, the Krylov part of IWORK and RWORK, and
 * in *lrw, *liw the lengths the integrator demands for them, IWORK one word
 * longer for the pending-discontinuity flag. iwork and rwork need 40 places. */
void FillWorkingArrays(int *ipar, double *rpar, int *info, int *iwork, double *rwork, int *lrw,
                       int *liw, int neq);

/* Completes IWORK and RWORK after they have grown to the lengths above: the
 * ID vector (differential +1, algebraic -1, from nstates and isconstraint),
 * the maximum order and the Krylov parameters. */
void ProcessExtraInitializations(int *iwork, double *rwork, int *info, const int *isconstraint,
                                 int neq, int nstates);

#ifdef __cplusplus
}

namespace qor {

/* The Krylov parameters and preconditioner work lengths that
 * FillWorkingArrays computes and ProcessExtraInitializations stores. */
struct DaskrKrylovSettings {
  int maxl = 0;
  int kmp = 0;
  int nrmax = 0;
  double epli = 0.0;
  int lwp = 0;
  int liwp = 0;
};

DaskrKrylovSettings &KrylovSettings();

/* Back to the state of a freshly loaded library: the driver's work arrays
 * and iteration matrix released (tests). */
void ResetDaskrWorkingArrays();

}  // namespace qor
#endif
#endif
