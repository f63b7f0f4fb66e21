/* The column-compressed twin of the index reduction (index_reduction.h): the
 * same algorithm on SparseMatrix records of kind 1, touching only stored
 * entries and dropping exact zeros during the elimination. Used for more than
 * 50 free unknowns. B1..B3 and D1..D3 are always created column-compressed. */
#ifndef QOR_SOLVERS_INDEX_REDUCTION_SPARSE_H
#define QOR_SOLVERS_INDEX_REDUCTION_SPARSE_H

#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* As AttemptReduction, for column-compressed E, A and B family. Differences:
 * a differentiation fails only when every moved value of A and of the B
 * family is 0; a missing pivot in the elimination fails the reduction. */
int AttemptSparseReduction(int *counter, SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                           SparseMatrix *C, SparseMatrix *D, SparseMatrix *F, SparseMatrix **B1,
                           SparseMatrix **B2, SparseMatrix **B3, SparseMatrix **D1,
                           SparseMatrix **D2, SparseMatrix **D3);

/* Pieces, for step f of the elimination. */
double DoSparseFullPivoting(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                            SparseMatrix *B2, SparseMatrix *B3, int f);
/* 1, or 0 after "A pivot has not been found in DoSparseRowOps\n" when E has no
 * entry at (f, f). */
int DoSparseRowOps(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                   SparseMatrix *B2, SparseMatrix *B3, int f);
/* 1 when every moved value (A and the B family) was 0, else 0. */
int DoSparseDifferentiation(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1,
                            SparseMatrix *B2, SparseMatrix *B3, int f);
/* Drops the entries of column toColumn of `to` from row `first` on, then moves
 * the entries of column fromColumn of `from` from row `first` on, times
 * factor, to the end of it (they leave `from`). Returns 1 when every moved
 * value was 0 (or nothing moved), else 0. */
int MoveSparseColumn(SparseMatrix *from, int fromColumn, SparseMatrix *to, int toColumn,
                     int first, double factor);
/* Back substitution M := U^-1 M with the upper-triangular E (its diagonal the
 * last entry of every column). */
void SparseReconstruct(SparseMatrix *E, SparseMatrix *M);
/* Puts the rows of A and the B family back into unknown order. */
void SparseReorderRowsOfAAndB(SparseMatrix *E, SparseMatrix *A, SparseMatrix *B,
                              SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3);
/* Row i of m := old row q[i], column by column through a dense scratch. */
void SparseInterchangeRows(SparseMatrix *m, const int *q);
/* C += F A, D += F B, D_k += F B_k, skipping every product with an absent
 * matrix. */
void SparseReconstructCandD(SparseMatrix *A, SparseMatrix *B, SparseMatrix *B1, SparseMatrix *B2,
                            SparseMatrix *B3, SparseMatrix *C, SparseMatrix *D, SparseMatrix *D1,
                            SparseMatrix *D2, SparseMatrix *D3, SparseMatrix *F);

#ifdef __cplusplus
}

namespace qor {
/* Releases the process-wide reordering scratch (it grows again on demand). */
void ResetSparseReductionScratch();
}  // namespace qor
#endif
#endif
