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

#include "runtime/global_system.h"
#include "solvers/sparse_matrix.h"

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

#ifdef __cplusplus
}
#endif
#endif
