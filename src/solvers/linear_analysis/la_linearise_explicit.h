/* Linearisation of an explicit model y' = f(t, y) around (t, y) into the
 * matrices of x' = A x + B u, w = C x + D u, by the central differences,
 * zero-column retries, refinements and Richardson improvement of the implicit
 * model's linearisation (la_linearise.h), evaluating the explicit-derivatives
 * slot instead of the residual.
 *
 * The state columns are evaluated with the locked flag 1. A control that is a
 * fixed variable is moved directly and evaluated with flag 1; a computed
 * control holds the marker -1e30 and the model, evaluated with flag 5, calls
 * LPerturbIfNecessary after its state copy and after each submodel, which adds
 * the perturbation right after the control's producer has run and flips the
 * sign for the next evaluation. The routines restore y and the controls
 * exactly; they return 1, or 0 (after a message) when their scratch cannot be
 * allocated or the matrix does not fit. */
#ifndef QOR_SOLVERS_LINEARIZE_EXPLICIT_H
#define QOR_SOLVERS_LINEARIZE_EXPLICIT_H

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A = df/dy: rows x rows over the free unknowns, or neq x neq with all = 1. */
int LComputeA(GlobalSystem *system, int neq, int rows, double t, double *y, int all,
              SparseMatrix *matrix);
/* B = df/du: rows (free equations) x nc. */
int LComputeB(GlobalSystem *system, int neq, int rows, int nc, double t, double *y,
              SparseMatrix *matrix);
/* C = dw/dy: no x free unknowns (s is not used). */
int LComputeC(GlobalSystem *system, int neq, int no, int s, double t, double *y,
              SparseMatrix *matrix);
/* D = dw/du: no x nc. */
int LComputeD(GlobalSystem *system, int neq, int no, int nc, double t, double *y,
              SparseMatrix *matrix);

/* One column each, into work: for unknown i (A, C) or control k (B, D).
 * columns are the five estimate buffers; plus and minus receive the
 * derivatives of the two evaluations (A, B), save those of every evaluation
 * (C, D). */
void LComputeAColumn(GlobalSystem *system, int neq, int rows, double t, double *y, int i, int all,
                     double **columns, double *plus, double *minus, double *work);
void LComputeBColumn(GlobalSystem *system, int neq, int rows, double t, double *y, int k,
                     double **columns, double *plus, double *minus, double *work);
void LComputeCColumn(GlobalSystem *system, int neq, int no, double t, double *y, int i,
                     double **columns, double *save, double *work);
void LComputeDColumn(GlobalSystem *system, int neq, int no, double t, double *y, int k,
                     double **columns, double *save, double *work);

/* The model's side of the control perturbation, called with the address of
 * its evaluation flag while that flag is 5: once the control being perturbed
 * holds a value other than the marker, adds sign x perturbation to it, lowers
 * the flag to 1 and negates the sign. */
void LPerturbIfNecessary(int *flag);

#ifdef __cplusplus
}

#include "solvers/linear_analysis/la_linearise.h"

namespace qor {
/* The explicit model's control being perturbed, its own (index -1 and sign 1
 * in a fresh process). */
ControlPerturbation &ExplicitLinearisationPerturbation();
void ResetExplicitLinearisationPerturbation();
}  // namespace qor
#endif
#endif
