/* LU factorisation of a square column-compressed matrix in place, in the
 * pivoting order of LINPACK DGEFA, the solve in the order of DGESL and the
 * DGECO-style reciprocal condition estimate.
 *
 * The factors stay in the matrix: column k holds U(0..k, k) up to and
 * including its diagonal position diagPos[k] and the negated multipliers of
 * step k after it; pivots[k] is the 0-based row exchanged with row k. */
#ifndef QOR_SOLVERS_SPARSE_LU_H
#define QOR_SOLVERS_SPARSE_LU_H

#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* info: 0, or the 1-based step of the first zero pivot; the factorisation
 * stops there and the matrix must not be solved with. */
void SparseLU(SparseMatrix *m, int *info);
/* Solves A x = b with the factors of SparseLU; b is overwritten with x. */
void SparseSolve(SparseMatrix *m, double *b);
/* SparseLU plus the reciprocal condition estimate in the 1-norm; z (n
 * doubles) ends holding the approximate null vector. rcond is 0 after a zero
 * pivot or for a zero matrix; info is never raised for a small rcond. */
void SparseLUCond(SparseMatrix *m, double *rcond, double *z, int *info);

#ifdef __cplusplus
}
#endif
#endif
