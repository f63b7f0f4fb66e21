/* The one matrix type of the integrators, the consistent initialisation, the
 * linearisation and the linear analysis: dense (column-major, element (r, c)
 * at values[r + c * rows]) or column-compressed (per column the stored
 * entries, row indices strictly increasing), chosen at creation.
 *
 * Column invariants of the column-compressed kind: colCount <= colCapacity,
 * rows strictly increasing, a capacity never shrinks. Stored zeros are
 * possible (AddSparseColumns keeps what the sums give). */
#ifndef QOR_SOLVERS_SPARSE_MATRIX_H
#define QOR_SOLVERS_SPARSE_MATRIX_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SparseMatrix {
  int kind;             /* 1 column-compressed, 0 dense */
  double **colValues;   /* per column the values of its entries, NULL until used */
  int **colRows;        /* per column the row indices of its entries */
  int *diagPos;         /* position of the diagonal entry in each factorised column */
  int *colCount;        /* entries stored per column */
  int *colCapacity;     /* allocated length of each column's two arrays */
  double *values;       /* dense: columns x rows values */
  int columns;
  int rows;
  int *pivots;          /* LU pivots (dense 1-based, column-compressed 0-based) or a
                           column order left by a rank computation */
} SparseMatrix;

/* A zeroed matrix, column-compressed for kind 1 and dense otherwise; NULL when
 * a size is 0 or less. Note the order: columns first. */
SparseMatrix *GetSparseMatrixPtr(int columns, int rows, int kind);
/* Releases the matrix with every column; nothing for NULL. */
void FreeSparseMatrix(SparseMatrix *m);
/* Empties the matrix, keeping every allocated column (no reallocation when the
 * same pattern is built again). */
void ResetSparseMatrix(SparseMatrix *m);

/* Element access by a search of one column; an absent entry reads 0. */
double GetMatValue(SparseMatrix *m, int row, int column);
/* Stores a non-zero v (NaN counts as non-zero) in sorted place, or deletes the
 * entry for v == 0. Returns 0. */
int SetMatValue(SparseMatrix *m, int row, int column, double v);
/* Exchanges rows r1 and r2 within a column (an absent entry counts as 0) and
 * keeps the rows sorted; returns the value now at row r1. */
double SparseSwapRowsInColumn(SparseMatrix *m, int column, int r1, int r2);

/* column := column + a x over rows >= first; x is a sparse vector with
 * strictly increasing rows. Rows below first keep their entries; sums equal to
 * 0 are stored. */
void AddSparseColumns(const double *xValues, const int *xRows, int xCount, SparseMatrix *m,
                      int column, double a, int first);
/* column := column - a x over rows >= first, each difference through the
 * cancellation-aware DoSubtraction; results equal to 0 are dropped. */
void SubtractSparseColumns(const double *xValues, const int *xRows, int xCount, SparseMatrix *m,
                           int column, double a, int first);
/* S := S + A B for column-compressed matrices. */
void AddSparseMatrixProduct(SparseMatrix *A, SparseMatrix *B, SparseMatrix *S);
/* column := the non-zero values (NaN included) of a dense vector of one value
 * per row. */
void IncludeExpandedColumnToSparseMatrix(SparseMatrix *m, const double *dense, int column);
/* column := the non-zero values (NaN included) of (e[r] - base[r]) * scale
 * over the `count` strictly increasing rows r = rows[k], for a
 * column-compressed matrix whose other rows of the column are 0. */
void IncludeColumnRowsToSparseMatrix(SparseMatrix *m, const double *e, const double *base,
                                     double scale, const int *rows, int count, int column);
/* max over rows r of w[r] sum over columns c of |m(r, c)| / w[c]. */
double MatrixNorm(SparseMatrix *m, const double *w);

/* Checking aids: the number of elements of the n x n matrix that differ from
 * dense (each reported with "diff in the matrix"), and 1 when every column
 * has strictly increasing rows, else 0. */
int sparse_compare(SparseMatrix *m, const double *dense);
int sparse_check(SparseMatrix *m);

/* The storage of iteration matrices, chosen once per process: 1 for
 * column-compressed, 0 for dense. setusesparse_ accepts 0 or 1 and returns
 * *v; getusesparse_ chooses column-compressed above 50 unknowns on its first
 * call and keeps that choice. */
int setusesparse_(int *v);
int getusesparse_(void);

#ifdef __cplusplus
}

namespace qor {
/* Releases the process-wide merge and norm scratch lists (they grow again on
 * demand). */
void ResetSparseScratch();
/* The iteration matrices' storage back to not chosen: the choice is made once
 * per process by the first model's size, so only a process that goes on with
 * another model (a test program) asks for it again. */
void ResetSparseStorageChoice();
}  // namespace qor
#endif
#endif
