/* Linear models of the running implicit model: the numbered Jacobian files
 * written at the requested times, and the same reduced model handed to a
 * caller. */
#ifndef QOR_SOLVERS_JACOBIAN_FILES_H
#define QOR_SOLVERS_JACOBIAN_FILES_H

#include <stdio.h>

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Linearises the model at (t, y, y'), reduces it to explicit form and writes
 * it to the next numbered file <circuit>.jac<k>[.<extension>]. A failure
 * deletes that file and prints "Linearization at time %e unsuccessful\n"; the
 * run goes on either way. */
void DDoLinearAnalysis(GlobalSystem *system, int neq, double t, double *y, double *yp);
/* Releases the twelve matrices (any may be NULL) and closes the file. With a
 * path, the linearisation failed: the file is deleted and the failure line
 * printed with t. */
void DFinishLinearization(FILE *file, double t, const char *path, SparseMatrix *E,
                          SparseMatrix *A, SparseMatrix *B, SparseMatrix *C, SparseMatrix *D,
                          SparseMatrix *F, SparseMatrix *B1, SparseMatrix *B2, SparseMatrix *B3,
                          SparseMatrix *D1, SparseMatrix *D2, SparseMatrix *D3);
/* The reduced model into the caller's A, B, C, D (created by the caller with
 * the sizes of the request; column-compressed above 50 free unknowns); the
 * index of nilpotency is printed on standard output. 1 on success, 0 on
 * failure. */
int DDoLinearAnalysisOnDemand(GlobalSystem *system, int neq, double t, double *y, double *yp,
                              SparseMatrix *A, SparseMatrix *B, SparseMatrix *C,
                              SparseMatrix *D);
/* One line per row, "%25.14e " between values, "%25.14e\n" after the last. */
void WriteMatrix(FILE *file, SparseMatrix *m);
/* y[i] of every free unknown, one "%25.14e\n" line each; nothing for s <= 0. */
void WriteFreeStateValues(FILE *file, int neq, int s, double *y);

/* The explicit model's twins: the linearisation x' = A x + B u, w = C x + D u
 * at (t, y), without reduction, written to the next file of their own
 * numbering with each matrix right after its computation (a failing matrix
 * leaves the file with what was written before it), or filled into the
 * caller's matrices (1 on success, 0 on failure). */
void LDoLinearAnalysis(GlobalSystem *system, int neq, double t, double *y);
/* Releases the four matrices (any may be NULL) and closes the file. */
void LFinishLinearization(FILE *file, SparseMatrix *A, SparseMatrix *B, SparseMatrix *C,
                          SparseMatrix *D);
int LDoLinearAnalysisOnDemand(GlobalSystem *system, int neq, double t, double *y, SparseMatrix *A,
                              SparseMatrix *B, SparseMatrix *C, SparseMatrix *D);

/* Serves every requested linear analysis due up to limit inside an accepted
 * step: each at its own y, y' interpolated from the step's history (phi, psi,
 * order kold, time x, n unknowns), in time order. y and y' are work vectors
 * and are overwritten. */
void LACheckLoop(GlobalSystem *system, double x, double limit, double *y, double *yp, int n,
                 int kold, double *phi, double *psi);

/* Fills E (-dF/dy') and A (negated to -dF/dy) over all n unknowns at
 * (t, y, y') and assembles the stabilising matrix J from them with the modes,
 * the pseudo-time step h and the scale vector. 0 on success and when n < 1
 * (nothing done); -1 when a linearisation fails, after E and A have been
 * released: the caller must then neither use nor free them. */
int NewDDoLinearAnalysis(GlobalSystem *system, int n, double t, double *y, double *yp,
                         int *modes, double h, SparseMatrix *J, double *scale, SparseMatrix *E,
                         SparseMatrix *A);

#ifdef __cplusplus
}

#include <string>

namespace qor {
/* The number the next Jacobian file gets (0 at the start of every run), for
 * the implicit and for the explicit model. */
int &JacobianFileIndex();
int &ExplicitJacobianFileIndex();
/* <stem><number>, and .<extension> when the run has a batch extension. */
std::string JacobianFileName(int number);
/* The sizes of a linearisation of neq unknowns under the request. */
struct LinearisationSizes {
  int s;   /* free unknowns */
  int nc;  /* controls */
  int no;  /* observers */
};
LinearisationSizes RequestSizes(int neq);
/* Above this many free unknowns the matrices are column-compressed. */
inline constexpr int kMaxDenseUnknowns = 50;
}  // namespace qor
#endif
#endif
