/* Reduction of the linearised descriptor system
 *   E x' = A x + B u,   w = C x + D u + F x'
 * to explicit state-space form
 *   x' = A x + B u + B1 u' + B2 u'' + B3 u''',
 *   w  = C x + D u + D1 u' + D2 u'' + D3 u'''
 * by Gaussian elimination of E with full pivoting. Whenever the remaining rows
 * of E vanish, those algebraic rows are differentiated once (their A part moves
 * into E, their B part becomes the coefficient of the next derivative of u) and
 * the elimination starts again; the number of differentiations is the index of
 * nilpotency.
 *
 * This header holds the dense implementation (every matrix dense, column-major);
 * the column-compressed twin is in index_reduction_sparse.h. Sizes, with s free
 * unknowns, nc controls and no observers: E, A s x s; B, B1..B3 s x nc; C, F
 * no x s; D, D1..D3 no x nc. B, C, D, F may be NULL (no controls, no
 * observers). E's pivot vector holds the column permutation: entry i is the
 * column of E in which unknown i stands. */
#ifndef QOR_SOLVERS_INDEX_REDUCTION_H
#define QOR_SOLVERS_INDEX_REDUCTION_H

#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reduces E to the identity, leaving A and the B family as the explicit form
 * with rows in unknown order. *counter is the number of differentiations done
 * (0 on the first call: the pivot vector is then set to the identity). B1..B3
 * and D1..D3 are created as the differentiations need them (NULL otherwise);
 * the caller owns and frees them, also after a failure. Returns 1 on success,
 * 0 on failure (after its messages on the error stream); E is destroyed. */
int AttemptReduction(int *counter, SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                     SparseMatrix *C, SparseMatrix *D, SparseMatrix *F, SparseMatrix **B1,
                     SparseMatrix **B2, SparseMatrix **B3, SparseMatrix **D1, SparseMatrix **D2,
                     SparseMatrix **D3);

/* The pieces of the reduction, for step f of the elimination. */

/* Finds the entry of largest magnitude in rows and columns f..s-1 of E and
 * brings it to (f, f) by exchanging rows (of E, A and the B family) and
 * columns (of E, recorded in the pivot vector). Returns that entry, 0 when
 * the block vanished. */
double DoFullPivoting(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                      SparseMatrix *B2, SparseMatrix *B3, int f);
/* Eliminates column f of E below the pivot from E, A and the B family. */
void DoRowOps(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
              SparseMatrix *B2, SparseMatrix *B3, int f);
/* Differentiates rows f..s-1: A's part moves into E (negated, in the columns
 * of the pivot vector), B's into B1, B1's into B2, B2's into B3. Returns 1
 * when every moved A entry was 0 (nothing to reduce with), else 0. */
int DoDifferentiation(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                      SparseMatrix *B2, SparseMatrix *B3, int f);
/* Back substitution of the upper-triangular E into A and the B family; E
 * becomes the identity. */
void RecontructAandB(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                     SparseMatrix *B2, SparseMatrix *B3);
/* Puts the rows of A and the B family back into unknown order (row i := old
 * row q_i of the pivot vector q); E's storage serves as scratch. 1, or 0 when
 * the scratch of the B family cannot be allocated. */
int ReorderRowsOfAAndB(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                       SparseMatrix *B2, SparseMatrix *B3);
/* Copies the dense matrix into scratch (rows x columns doubles) and writes,
 * for every row i with q[i] != i, row q[i] of the copy into row i. */
void InterchangeRows(SparseMatrix *m, double *scratch, const int *q);
/* The position of value in the pivot vector of length n, -1 when absent. */
int GetColumnNumber(const int *pivots, int n, int value);

/* Folds F into the outputs: C += F A, D += F B and D_k += F B_k for each B_k
 * present (dense matrices; absent ones are skipped). */
void ReconstructCandD(SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1, SparseMatrix *B2,
                      SparseMatrix *B3, SparseMatrix *C, SparseMatrix *D, SparseMatrix *D1,
                      SparseMatrix *D2, SparseMatrix *D3, SparseMatrix *F);

/* Storage utilities without a caller in the model: FreeMat and FreePermVectors
 * free the block *p points to and set *p to NULL; CreateSingleMatrixStorage
 * returns n zeroed doubles (NULL for n <= 0, or after "\n\nCan't malloc
 * storage for linear analysis array\n\n" when the allocation fails). */
void FreeMat(double **p);
void FreePermVectors(int **p);
double *CreateSingleMatrixStorage(int n);

#ifdef __cplusplus
}
#endif
#endif
