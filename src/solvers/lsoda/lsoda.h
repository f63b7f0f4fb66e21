/* The numerical routines of the explicit-model integrator, an adaptation of
 * LSODA (variable-order Adams and BDF formulas in Nordsieck form with
 * automatic switching). Counts and reals are passed by address, as the
 * integrator's routines pass them among themselves.
 *
 * Tables: elco holds 12 rows of 13 reals (row q: the corrector coefficients
 * l0 .. lq of order q, l1 = 1), tesco 12 rows of 3 reals (row q: the error
 * constants for the orders q - 1, q and q + 1). The history array yh holds
 * column j (h^j y^(j) / j! at tn) from entry j n. */
#ifndef QOR_SOLVERS_LSODA_H
#define QOR_SOLVERS_LSODA_H

#include <stdint.h>

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills both tables for every order of the method: 2 BDF (orders 1 to 5),
 * any other value Adams (orders 1 to 12). */
void cfode(int *meth, double *elco, double *tesco);
/* The k-th derivative at t of the polynomial the history array holds (order,
 * step and time from the step record) into dky; iflag 0, or -1 with a message
 * and dky unchanged for k outside 0 .. nq. t may lie outside the last step. */
void intdy(int *neq, double *t, int *k, double *yh, double *dky, int *iflag);
/* Reciprocal error weights 1 / (atol_i + rtol_i |ycur_i|), the tolerances
 * capped at 1e-10 while tighten is set; a weight that is not positive ends
 * the run. itol is accepted and not used: tolerances are per component. */
void ewset(int *n, int *itol, double *rtol, double *atol, double *ycur, double *ewt, int tighten);
/* Largest |v_i| w_i (0 for n <= 0). */
double vmnorm(int *n, double *v, double *w);
/* Largest |v_i w_i|; biggest receives the 1-based index of the first
 * component that attains it (1 for a zero vector). */
double myvmnorm(int *n, double *v, double *w, int *biggest);
/* Largest over rows i of w_i sum_j |a(i, j)| / w_j, a n x n column by column. */
double fnorm(int *n, double *a, double *w);

/* Forms and factorises P = I - h el0 J at (tn, y), J by differences of the
 * model (whole evaluations, or per-column ones from 4 equations on unless
 * switched off), dense or column-compressed as the matrix record is. savf
 * holds f(tn, y); pdnorm receives the weighted norm of J; ierpj is 1 after a
 * zero pivot, else 0. y is left exactly as it was. */
void jaclu(GlobalSystem *sys, SparseMatrix *matrix, int *neq, double *y, double *savf,
           double *ewt, double *tn, double *uround, double *srur, double *el0, double *h,
           double *pdnorm, int *ierpj);

/* One step of the integrator from the history array yh at tn (step record
 * and switching record hold the method, order, step and their limits).
 * told receives tn on entry; maxstep caps the step; frozen marks the states
 * whose derivative has stayed exactly 0 since the last start; flag is the
 * discontinuity flag of the evaluations (2 at the checking evaluation of an
 * accepted point, left above 2 when it reports a discontinuity); steps is
 * the driver's step count. The outcome is in kflag, panic_stop, jstart and
 * the history. */
void stoda(GlobalSystem *sys, SparseMatrix *wm, int *neq, double *y, double *yh, double *ewt,
           double *savf, double *acor, double *ywork, double *told, double *maxstep,
           int *frozen, int *flag, int *steps);

/* The step's operations on the history array, with the current order nq:
 * the prediction (Pascal-triangle sums), its exact inverse after a failed
 * attempt, and the rescaling of column j by rh^j for a new step size. */
void PredictStartingValues(int *neq, double *yh);
void CorrectYHAfterStepFailure(int *n, double *yh);
void CorrectYHForStepChange(int *n, double *rh, double *yh);
/* One corrector pass, by functional iteration or by a chord-Newton solve
 * with the factors of wm: the norm of the correction, or -1 when it holds a
 * value that is not finite. */
double DoAFunctionalIteration(int *neq, double *y, double *yh, double *savf, double *ewt,
                              double *acor, int *frozen);
double DoANewtonIteration(int *neq, double *y, double *yh, double *savf, double *ewt,
                          double *acor, SparseMatrix *wm, int *frozen);
/* 1 when the next time event (or the end of the run) is too few steps of the
 * current size away for a switch to BDF to pay off for n equations. */
int DontSwitchToBDF(int *n);

/* Integrates y' = f(t, y) of the system from t toward tout (LSODA's normal
 * mode: step past tout, interpolate back), with the runtime's discontinuity
 * protocol; istate 1 starts afresh, 2 continues, 3 continues after changed
 * inputs. On return istate is 2 (flag 1: t = tout; flag 4: a restart is due
 * at t, or with resume set a smooth event was served up to tend) or a
 * failure code (-2 too much accuracy, -3 illegal input, -4 error tests, -5
 * corrector, -8 panic step reductions). */
void lsoda(GlobalSystem *system, SparseMatrix *matrix, int *n, double *y, double *t,
           double *tout, double *outputLimit, double *tend, int *itol, double *rtol,
           double *atol, int *istate, double *yh, double *ywork, double *acor, double *ewt,
           double *savf, int64_t *adams, int64_t *bdf, int *steps, double *smallest,
           double *largest, int *flag, double *printInterval, int *discPrintout,
           double *maxStep, int *frozen, int minDisHan, int *resume, double *resumeTime);

/* Serves the sample times that fall in the step ending at tcur: analyses and
 * print records before each, the model at the sample time, then the step's
 * end checked again. */
void TakeSample(GlobalSystem *sys, int *neq, double *yh, double *yint, double tcur,
                double *ydot, double *tprint, double dtprint, double tlimit);

#ifdef __cplusplus
}
#endif
#endif
