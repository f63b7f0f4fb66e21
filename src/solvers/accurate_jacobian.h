/* The accurate iteration matrix from the linearisation's extrapolated central
 * differences, and consistent derivatives of implicit differential unknowns by
 * one damped implicit Euler step. */
#ifndef QOR_SOLVERS_ACCURATE_JACOBIAN_H
#define QOR_SOLVERS_ACCURATE_JACOBIAN_H

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* M := dF/dy + cj dF/dy' at (t, y, y'), factorised; ier: 0 or a zero pivot.
 * A failed linearisation leaves M empty and ier non-zero. ipvt is not used. */
void ComputeAccurateJac(GlobalSystem *system, SparseMatrix *matrix, double t, int n, double cj,
                        double *y, double *yp, int *ier, int *ipvt);

/* One implicit Euler step of size h from (t, y, y') with the iteration matrix:
 * ytest, yptest receive the values at t + h (yptest the derivative estimate).
 * idid 1 on success; -12 with ytest = y, yptest = y' when the step cannot be
 * completed. h is halved after each failed factorisation (three at most). */
void ddaini(GlobalSystem *system, SparseMatrix *matrix, double *t, double *y, double *yp,
            double *ytest, double *yptest, int *neq, double *h, double *wt, int *idid,
            double *delta, double *rwork, int *iwork, double *hmin, double *uround, int *nonneg,
            int *ntemp, double *rtol, double *atol);

/* Bisection in the unknowns at time t between phi (the last accepted point) and
 * the current point (y, y'), the unknown of mode 0/1 being y_i and of mode 2/3
 * y'_i, until every unknown lies within neighbouring doubles of its crossing.
 * On return y, y' hold the point just beyond it and flag the last result; a
 * flag of 4 (passed in or met) stops the bisection. */
void LocateDiscontinuity(GlobalSystem *system, int n, double t, double *y, double *yp,
                         double *phi, double *delta, int *flag);

#ifdef __cplusplus
}
#endif
#endif
