/* The scalar functions of the translated numerics: the machine epsilon, the
 * power functions, the Fortran sign transfer and the non-finite tests.
 * Functions whose name ends in an underscore, or that take pointers to
 * scalars, take their arguments by address as the translated code passes
 * them. */
#ifndef QOR_LINALG_SCALAR_FUNCTIONS_H
#define QOR_LINALG_SCALAR_FUNCTIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The machine epsilon of doubles, found by halving: 2^-52. */
double GetMachEps(void);

/* x to the power y; 0 for x = 0 and y > 0, otherwise the C library's pow. */
double qor_pow_dd(double *x, double *y);
/* x to the integer power n by repeated squaring; 1 for n = 0, 1/x^-n for n < 0. */
double qor_pow_ddi(double *x, int *n);

/* 1 when x is infinite or NaN, else 0. */
int BadNum(double x);
/* The 1-based index of the first infinite or NaN entry of v[0..n-1], or 0. */
int ContainsBadNum(int n, double *v);

/* |a| with the sign of b (a NaN b counts as negative); a NaN a stays NaN. */
double qor_d_sign(double *a, double *b);

#ifdef __cplusplus
}
#endif
#endif
