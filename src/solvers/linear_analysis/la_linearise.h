/* Linearisation of the implicit model F(t, y, y') = 0 around the current
 * solution into the matrices of E x' = A x + B u, w = C x + D u + F x':
 * central differences per column, retried with larger steps while a column is
 * all zero, refined over five step sizes and improved by Richardson
 * extrapolation.
 *
 * Rows and columns over the unknowns are the free unknowns of the request
 * (GetLAState) in order, or every unknown when `all` is 1; controls u and
 * observers w are the request's variables. Each matrix is created by the
 * caller with the right sizes, dense or column-compressed. The routines
 * perturb y, y' and the controls and restore them exactly; they return 1, or
 * 0 (after a message) when their scratch cannot be allocated or the matrix
 * does not fit. */
#ifndef QOR_SOLVERS_LINEARIZE_H
#define QOR_SOLVERS_LINEARIZE_H

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* E = -dF/dy' and A = dF/dy: rows x rows, over the free unknowns, or neq x
 * neq with all = 1. */
int DComputeE(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp, int all,
              SparseMatrix *matrix);
int DComputeA(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp, int all,
              SparseMatrix *matrix);
/* B = dF/du: rows (free equations) x nc. */
int DComputeB(GlobalSystem *system, int neq, int rows, int nc, double t, double *y, double *yp,
              SparseMatrix *matrix);
/* C = dw/dy and F = dw/dy': no x free unknowns (s is not used). */
int DComputeC(GlobalSystem *system, int neq, int no, int s, double t, double *y, double *yp,
              SparseMatrix *matrix);
int DComputeF(GlobalSystem *system, int neq, int no, int s, double t, double *y, double *yp,
              SparseMatrix *matrix);
/* D = dw/du: no x nc. */
int DComputeD(GlobalSystem *system, int neq, int no, int nc, double t, double *y, double *yp,
              SparseMatrix *matrix);

/* One column each, into work: for unknown i (E, A, C, F) or control k (B, D).
 * columns are the five estimate buffers; plus and minus the save vectors (E,
 * A, B), which receive the residuals of the two evaluations. */
void DComputeEColumn(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp,
                     int i, int all, double **columns, double *plus, double *minus, double *work);
void DComputeAColumn(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp,
                     int i, int all, double **columns, double *plus, double *minus, double *work);
void DComputeBColumn(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp,
                     int k, double **columns, double *plus, double *minus, double *work);
void DComputeCColumn(GlobalSystem *system, int neq, int no, double t, double *y, double *yp,
                     int i, double **columns, double *work);
void DComputeFColumn(GlobalSystem *system, int neq, int no, double t, double *y, double *yp,
                     int i, double **columns, double *work);
void DComputeDColumn(GlobalSystem *system, int neq, int no, double t, double *y, double *yp,
                     int k, double **columns, double *work);

/* One residual evaluation into out with the perturbation flag 5. */
void ComputeDerive(GlobalSystem *system, double t, double *y, double *yp, void *ignored,
                   double *out);
/* The residual's side of the control perturbation: called with the address of
 * its evaluation flag after the state scatter and after every submodel while
 * that flag is 5. Once the control being perturbed holds a value other than
 * the marker -1e30 (its producer has run, or it is a fixed variable), adds the
 * perturbation to it and lowers the flag to 1. */
void DPerturbIfNecessary(int *flag);

#ifdef __cplusplus
}

namespace qor {

/* The control being perturbed, for the residual's side of the protocol. */
struct ControlPerturbation {
  int PINDEX = -1;          /* variable index of the control, -1 for none */
  double PERTURB = 0.0;     /* the current perturbation */
  double PERTURB_SIGN = 1.0; /* +1 or -1 for the evaluation, 0 for a fixed control */
};

ControlPerturbation &LinearisationPerturbation();
/* Back to the state of a fresh process. */
void ResetLinearisationPerturbation();

/* The marker a computed control holds until its producer has run. */
inline constexpr double kPerturbationMarker = -1e30;

}  // namespace qor
#endif
#endif
