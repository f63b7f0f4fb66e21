/* Scratch of one linearisation matrix routine and the Richardson improvement
 * of its finite-difference columns.
 *
 * The scratch: up to two save vectors of neq doubles (the residuals of the
 * plus and the minus evaluation), five column buffers of `rows` doubles (one
 * per step size, smallest step first) and a work vector of max(rows, neq)
 * doubles that receives the finished column. */
#ifndef QOR_SOLVERS_LA_STORAGE_H
#define QOR_SOLVERS_LA_STORAGE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Number of step sizes per column, and the ratio of their squares. */
#define QOR_LA_ESTIMATES 5

/* Allocates the scratch. save 0 leaves the save vectors alone; a NULL save2
 * asks for one save vector only; a NULL work asks for no work vector. On any
 * failure everything this call allocated is released and 0 is returned ("\n\n
 * Can't malloc storage for linear analysis array\n\n" on the error stream when
 * a save vector or the pointer array failed); 1 on success. */
int CreateLAStorage(double **save1, double **save2, double ***columns, double **work, int save,
                    int rows, int neq);
/* Releases what is present (each argument may be NULL). */
void FreeLAStorage(double *save1, double *save2, double **columns, double *work);

/* Per row r, the Richardson-improved value of the n estimates columns[0..n-1][r]
 * (smallest step first, steps growing by sqrt(ratio)) into out[r]. */
void ImproveAccuracy(double **columns, int rows, int n, double ratio, double *out);
/* Fills the extrapolation table held in values (n (n + 1) / 2 entries, the
 * first n the estimates): each level has one entry less than the level below,
 * entry j = (q v[j] - v[j+1]) / (q - 1), q = ratio at the first level and
 * multiplied by factor at each further one. */
void ApplyRichardson(double *values, int n, double ratio, double factor);
/* 1 when all n values are exactly 0 (a NaN counts as non-zero). */
int AllZeros(int n, const double *values);

#ifdef __cplusplus
}

namespace qor {
/* Test seam: the allocator behind CreateLAStorage and the improvement table
 * (NULL restores malloc). */
using LAStorageAllocator = void *(*)(size_t bytes);
void SetLAStorageAllocator(LAStorageAllocator allocator);
}  // namespace qor
#endif
#endif
