// Reference BLAS and LAPACK routines used as test oracles (Fortran calling
// convention: every argument by address).
#ifndef QOR_TEST_REFERENCE_LAPACK_H
#define QOR_TEST_REFERENCE_LAPACK_H

extern "C" {
// Each routine takes every argument by address, which is why callers keep ints such as a
// right-hand-side count of one in named variables.
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
void dscal_(const int *n, const double *a, double *x, const int *incx);
void daxpy_(const int *n, const double *a, const double *x, const int *incx, double *y,
            const int *incy);
int idamax_(const int *n, const double *x, const int *incx);
// On return, a holds the LU factors, b holds the solution, and ipiv holds the pivot rows numbered
// from 1. A non-zero info reports a zero pivot or a bad argument.
void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b,
            const int *ldb, int *info);
// The trailing unsigned long is the hidden length of the character argument trans, passed by value
// after the listed arguments.
void dgels_(const char *trans, const int *m, const int *n, const int *nrhs, double *a,
            const int *lda, double *b, const int *ldb, double *work, const int *lwork, int *info,
            unsigned long transLength);
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work,
             const int *lwork, int *info);
void dgbtrf_(const int *m, const int *n, const int *kl, const int *ku, double *ab,
             const int *ldab, int *ipiv, int *info);
void dgbtrs_(const char *trans, const int *n, const int *kl, const int *ku, const int *nrhs,
             const double *ab, const int *ldab, const int *ipiv, double *b, const int *ldb,
             int *info, unsigned long transLength);
}

#endif
