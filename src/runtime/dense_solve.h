/* The dense linear solve the property libraries call by address, on the
 * LINPACK factorisation; a failed allocation ends the run through the
 * runtime's memory error. */
#ifndef QOR_DENSE_SOLVE_H
#define QOR_DENSE_SOLVE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Solves A x = b for the n x n column-major A (overwritten by its LU factors;
 * b is untouched): 1, or 0 with x = 0 when A is singular (or n < 1). */
int matsol_(int *n, double *A, double *b, double *x);

#ifdef __cplusplus
}
#endif
#endif
