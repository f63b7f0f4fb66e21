/* Shared numerical services of the BDF step, its entry and the consistent
 * initialisation: the finite-difference iteration matrix G = dF/dy + cj dF/dy'
 * and the solve with it, one masked Jacobian column, the error weights, the
 * weighted root-mean-square norms, the interpolation from the divided-
 * difference history and the search for the dominant component.
 *
 * Scalars are passed by address in the integrator's calling form. The matrix
 * type is iwork[3]: 2 is the full difference matrix, 3 means "nothing to do",
 * 1 and 4 (user Jacobians) and anything outside 1..5 end the run; the banded
 * type 5 has no storage in this system and also ends the run. */
#ifndef QOR_SOLVERS_DASSL_SUPPORT_H
#define QOR_SOLVERS_DASSL_SUPPORT_H

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Builds G column by column at (x, y, y') from the residual delta there
 * (FormIterationMatrix), factorises it, and rebuilds it from the accurate linearisation when the
 * factorisation meets a zero pivot. ier: 0, or the index of a zero pivot.
 * y and y' come back bit for bit. e is work of n reals; ntemp is unused. */
void ddajac(GlobalSystem *system, SparseMatrix *matrix, int *neq, double *x, double *y,
            double *yprime, double *delta, double *cj, double *h, int *ier, double *wt, double *e,
            double *rwork, int *iwork, double *uround, int *ntemp);
/* b := G^-1 b with the factors of ddajac. */
void ddaslv(SparseMatrix *matrix, int *neq, double *b, int *iwork);

/* One Jacobian column for the consistent initialisation: y (already perturbed
 * by del in column c), y' and the base residual at the unperturbed point give
 * out_i = (base_i - F_i)/del for row c and rows of mode 0 or 1, 0 for the
 * other rows. Returns the number of zero entries of out. */
int GetColumnOfJac(GlobalSystem *system, int n, int c, double del, double t, double *y,
                   double *yp, double *base, double *out);

/* wt_i = rtol_i |y_i| + atol_i. */
void ddawts(int *neq, double *rtol, double *atol, double *y, double *wt);
/* The corrector's weights: 1e-5 (1 + |y_i|) when atol_i or rtol_i exceeds
 * 1e-5, else wt_i, so the Newton iteration is held to at least a 1e-5 mixed
 * tolerance. */
void ddawt2(int *neq, double *rtol, double *atol, double *y, double *wt, double *wt2);

/* sqrt(sum (v_i/w_i)^2 / n) over all unknowns; over the unknowns with
 * skip_i == 0; over the unknowns of mode 0 or 1. 0 when nothing is counted. */
double ddanrm(int *neq, double *v, double *wt);
double ddanrm2(int *neq, double *v, double *wt, int *skip);
double ddanrmbis(int *neq, double *v, double *wt);

/* The solution and derivative at xout of the interpolating polynomial of order
 * kold held in phi (neq x (kold + 1), column-major) and psi, with x the time
 * of the history's last update. */
void ddatrp(double *x, double *xout, double *yout, double *ypout, int *neq, int *kold,
            double *phi, double *psi);

/* index := the first i (from 1) at which |v_i s_i| is largest; 1 when all 0. */
void findbiggest(int n, double *v, double *s, int *index);

#ifdef __cplusplus
}

namespace qor {
/* The residual with minimum discontinuity handling: for flags 1 and 2, a free
 * evaluation on a private copy of y first; a checking flag 2 becomes 3 when
 * that evaluation reset a state. y is never changed. */
void evalfunc(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *flag);

/* Forms G into matrix (emptied first) at (x, y, y') from the residual delta
 * there, column by column as ddajac does before it factorises: unknown i moved
 * by its increment, y'_i by cj times it, the error weights wt bounding the
 * increment from below. Counts no Jacobian and factorises nothing. y and y'
 * come back bit for bit; e is work of n reals. */
void FormIterationMatrix(GlobalSystem *system, SparseMatrix *matrix, int n, double x, double *y,
                         double *yprime, const double *delta, double cj, double h,
                         const double *wt, double *e, double uround);

/* Forgets the per-process choice between per-column and full evaluations of
 * ddajac and GetColumnOfJac, and releases their work vectors. */
void ResetDasslSupport();
}  // namespace qor
#endif
#endif
