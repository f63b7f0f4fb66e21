/* The iteration matrix of the consistent initialisation: the mode of every
 * unknown, the pseudo-time scales, the matrix from the accurate linearisation
 * or from one-sided differences, its structural rank with the diagnostic
 * report, and its factorisation with the condition estimate that sets the
 * Newton damping.
 *
 * Column j of the matrix M is -dF/du_j plus 1/factor[j] on the diagonal, with
 * u_j = y_j for modes 0 (free) and 1 (algebraic) and u_j = y'_j for modes 2
 * (held) and 3 (non-propagating). Rank tests use exact zero tests: a
 * numerically near-singular matrix counts as full rank. */
#ifndef QOR_SOLVERS_JACOBIAN_STRUCTURE_H
#define QOR_SOLVERS_JACOBIAN_STRUCTURE_H

#include "runtime/global_system.h"
#include "solvers/sparse/sparse_matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the modes (from the lock and constraint flags on the first call of the
 * process), then lowers the pseudo-time step *h (a negative value starts from
 * the plain Newton matrix) until M built from one linearisation has full rank,
 * and factorises it: *jcalc 0 when M is factorised and current, -1 when it
 * must be rebuilt. scratch holds n reals; a NULL isConstraint flags no
 * unknown as algebraic. Returns 1 once some unknown beyond
 * the explicit states was found not to be a constraint. */
int ComputeMode(GlobalSystem *system, SparseMatrix *matrix, int n, int nStates, double t,
                double *y, double *yp, double *scratch, int *modes, double *factor,
                const int *isConstraint, double *h, int *jcalc);

/* Rebuilds M by one-sided differences at the current unknowns (delta holds F
 * there) and factorises it; *ier 0, or non-zero for a singular or numerically
 * singular matrix. */
void myjac(GlobalSystem *system, SparseMatrix *matrix, int *n, double *t, double *y, double *yp,
           double *delta, int *ier, double *wt, double *uround, double *h, int *modes,
           double *factor);

/* M from E (-dF/dy') and A (-dF/dy) by the modes, then the scales and the
 * pseudo-time diagonal. Returns 0. */
int AssembleStabilizingMatrix(int n, int *modes, double h, double *factor, SparseMatrix *M,
                              SparseMatrix *E, SparseMatrix *A);

/* factor from the column sums and modes; the diagonal term 1/factor[j] when
 * h < 1e30. */
void CompleteJacobian(int n, int *modes, double h, SparseMatrix *M, double *factor);

/* The rank of square M by elimination in place (M is destroyed); M's pivot
 * vector receives the column order. */
int MyGetRank(SparseMatrix *M);

/* Complete pivoting step of the dense rank at diagonal position start:
 * brings the largest entry right of column start (rows >= start) to
 * (start, start) when it exceeds *max, which receives it. */
void DoColumnOps(int n, double *a, int start, double *max, int *order);

/* The diagnostic report of a rank-deficient plain Newton matrix, with the
 * single lock and unlock changes that raise the rank. Overwrites M. */
void AnalyzeJac(int n, int rank, int *modes, double h, double *factor, SparseMatrix *M,
                SparseMatrix *E, SparseMatrix *A);

#ifdef __cplusplus
}

namespace qor {
/* Back to the state of a fresh process: modes assigned afresh by the next
 * ComputeMode, no implicit unknowns seen, work vectors released (tests). */
void ResetJacobianStructure();
}  // namespace qor
#endif
#endif
