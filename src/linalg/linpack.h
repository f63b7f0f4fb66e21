/* Dense and banded LU factorisation, solve and condition estimate, and the
 * level-1 vector kernels they use, in the LINPACK and BLAS calling forms.
 *
 * Dense matrices are n x n, column-major, with leading dimension n: element
 * (r, c) sits at a[r + c * n]. Pivot vectors hold 1-based row numbers, as in
 * LINPACK. Banded matrices use the LINPACK band storage abd(lda, n) with the
 * diagonal in row ml + mu + 1 (1-based).
 *
 * These are the system's own routines. Their names must never bind to the
 * BLAS/LAPACK symbols the eigenvalue solver uses, so they are hidden from
 * every shared object the core is linked into. */
#ifndef QOR_LINALG_LINPACK_H
#define QOR_LINALG_LINPACK_H

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(hidden)

/* 1-based position of the first element of largest absolute value among
 * x[0], x[incx], ..., 0 when n <= 0 or incx <= 0. */
int idamax(const int *n, const double *x, const int *incx);

/* x := a x over n elements with stride incx; nothing when n < 1 or a == 1. */
void dscal(const int *n, const double *a, double *x, const int *incx);

/* y := a x + y; nothing when n < 1 or a == 0. Negative strides start at
 * (1 - n) * stride. */
void ddaxpy(const int *n, const double *a, const double *x, const int *incx, double *y,
            const int *incy);

/* Sum of x[i] y[i] accumulated in index order; 0 when n < 1. */
double ddot(const int *n, const double *x, const int *incx, const double *y, const int *incy);

/* Sum of |x[0]| .. |x[n - 1]| in index order (unit stride); 0 when n < 1. */
double dasum(int n, const double *x);

/* The machine epsilon of doubles, 2^-52. */
double d1mach(void);

/* LU factorisation with partial pivoting in place. info: 0, or the 1-based
 * index of the last zero pivot met (the factorisation goes on past it). */
void dgefa(double *a, const int *n, int *ipvt, int *info);

/* Solves A x = b with the factors of dgefa; b is overwritten with x. */
void dgesl(const double *a, const int *n, const int *ipvt, double *b);

/* dgefa plus the reciprocal condition estimate in the 1-norm. After a zero
 * pivot rcond is 0, info is dgefa's and z is untouched; otherwise z holds the
 * approximate null vector and info becomes 1 when 1 + rcond rounds to 1. */
void dgeco(double *a, int n, int *ipvt, double *rcond, double *z, int *info);

/* Banded LU factorisation with partial pivoting in LINPACK band storage. */
void dgbfa(double *abd, const int *lda, const int *n, const int *ml, const int *mu, int *ipvt,
           int *info);

/* Solves with the factors of dgbfa: A x = b for job 0, trans(A) x = b for any
 * other job; b is overwritten with x. */
void dgbsl(const double *abd, const int *lda, const int *n, const int *ml, const int *mu,
           const int *ipvt, double *b, const int *job);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif
#endif
