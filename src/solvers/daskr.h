/* Routines of the whole-run DAE integrator's family, in their published
 * calling form: every argument by address, arrays and positions 1-based in the
 * documentation, an int result of 0. Internal to the core: none of them is
 * exported, and none may bind to a BLAS or LAPACK symbol, so they are hidden
 * from every shared object the core is linked into.
 *
 * The model is evaluated only through EvalRes and JEvalRes, which take the
 * global system first. Work-array positions and lengths: daskr_layout.h. */
#ifndef QOR_SOLVERS_DASKR_H
#define QOR_SOLVERS_DASKR_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(hidden)

/* ---- Auxiliaries. */

/* WT(i) = RTOL(i) |Y(i)| + ATOL(i); with iwt 0, RTOL(1) and ATOL(1) for every i.
 * rpar and ipar are not read. */
int ddawts_(int *neq, int *iwt, double *rtol, double *atol, double *y, double *wt, double *rpar,
            int *ipar);

/* Inverts the weights in place. A weight <= 0 sets ier to its 1-based index
 * (the first one) and leaves wt unchanged; otherwise ier = 0. */
int dinvwt_(int *neq, double *wt, int *ier);

/* iret = 1-based index of the first Y(i) that violates its constraint code
 * (2: > 0, 1: >= 0, -1: <= 0, -2: < 0), else 0. */
int dcnst0_(int *neq, double *y, int *icnstr, int *iret);

/* Unit roundoff, 2^-52 on IEEE doubles. */
double d1mach1_(void);

/* sum = a + b, rounded to a stored double. */
int dumsum_(double *a, double *b, double *sum);

/* Message flag (0 or 1) and message unit (positive) of the family. */
int xsetf_(int *mflag);
int xsetun_(int *lun);

/* iwhich 1: the message unit (6 until set), 2: the message flag. Returns the
 * value before the change; with *iset non-zero the value becomes *ivalue.
 * Any other iwhich returns 0 and changes nothing. */
int ixsav_(int *iwhich, int *ivalue, int *iset);

/* ---- Dense and banded LU with partial pivoting (LINPACK storage). */

/* Dense factorisation in place; info is 0 or the last step whose pivot was
 * exactly zero. The multipliers are stored negated. */
int dgefa1_(double *a, int *lda, int *n, int *ipvt, int *info);

/* Solves with dgefa1_'s factors: job 0 A x = b, any other job A^T x = b. */
int dgesl1_(double *a, int *lda, int *n, int *ipvt, double *b, int *job);

/* Band factorisation in place; abd has lda >= 2 ml + mu + 1 rows with the
 * diagonal in row ml + mu + 1. The fill-in rows 1..ml need not be cleared. */
int dgbfa_(double *abd, int *lda, int *n, int *ml, int *mu, int *ipvt, int *info);

/* Solves with dgbfa_'s factors: job 0 A x = b, any other job A^T x = b. */
int dgbsl_(double *abd, int *lda, int *n, int *ml, int *mu, int *ipvt, double *b, int *job);

/* ---- Model bridges. */

/* Whole residual at (*t, y, yprime) into delta, with IPAR(20) as the
 * evaluation's discontinuity flag (read back by the caller); ires = 0. cj and
 * rpar are not read. */
int EvalRes(GlobalSystem *sys, double *t, double *y, double *yprime, double *cj, double *delta,
            int *ires, double *rpar, int *ipar);

/* The same for difference Jacobians: always a locked evaluation, with a fresh
 * flag word per call; ipar is neither read nor written. */
int JEvalRes(GlobalSystem *sys, double *t, double *y, double *yprime, double *cj, double *delta,
             int *ires, double *rpar, int *ipar);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif
#endif
