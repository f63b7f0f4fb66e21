/* Numerical rank of a column-compressed matrix and the cancellation-aware
 * subtraction used by the column merges and the index reduction. */
#ifndef QOR_SOLVERS_SPARSE_RANK_H
#define QOR_SOLVERS_SPARSE_RANK_H

#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 100 times the spacing of doubles at max(|a|, |b|): differences below it are
 * taken as cancellation noise. */
double GetRoundoffs(double a, double b);
/* a - b, replaced by 0 when it is non-zero but smaller in magnitude than
 * GetRoundoffs(a, b). */
double DoSubtraction(double a, double b);

/* The numerical rank of a square column-compressed matrix by Gaussian
 * elimination in place (the matrix is destroyed); its pivot vector ends
 * holding the column order. 0 for NULL. */
int SparseGetRank(SparseMatrix *m);

#ifdef __cplusplus
}
#endif
#endif
