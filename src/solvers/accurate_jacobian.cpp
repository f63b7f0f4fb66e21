// The accurate iteration matrix and the initial derivatives of implicit
// differential unknowns.
#include "solvers/accurate_jacobian.h"

#include <cmath>
#include <new>
#include <vector>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"
#include "linalg/scalar_functions.h"
#include "runtime/run_stats.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "linalg/linpack.h"
#include "solvers/sparse/sparse_lu.h"

namespace {

// Releases the scratch matrix however the rebuild ends.
struct MatrixOwner {
  // The scratch matrix is freed when the owner leaves scope, whether the rebuild succeeds or the
  // linearisation fails.
  SparseMatrix *m;
  ~MatrixOwner() { FreeSparseMatrix(m); }
};

// M := M - cj E, column by column for compressed storage.
void SubtractScaled(SparseMatrix *M, SparseMatrix *E, double cj) {
  // Kind 1 is compressed column storage: each non-empty column of E is added into the same column
  // of M scaled by -cj. Any other kind is treated as dense values, subtracted element by element.
  if (M->kind == 1) {
    for (int c = 0; c < M->columns; ++c) {
      if (E->colCount[c] > 0) {
        AddSparseColumns(E->colValues[c], E->colRows[c], E->colCount[c], M, c, -cj, 0);
      }
    }
    return;
  }
  // E was created with M's columns, rows and kind, so both dense arrays hold columns x rows values
  // in the same order.
  const size_t count = static_cast<size_t>(M->columns) * static_cast<size_t>(M->rows);
  for (size_t k = 0; k < count; ++k) M->values[k] -= cj * E->values[k];
}

}  // namespace

extern "C" void ComputeAccurateJac(GlobalSystem *system, SparseMatrix *matrix, double t, int n,
                                   double cj, double *y, double *yp, int *ier, int * /*ipvt*/) {
  // E gets the same shape and kind as matrix so that SubtractScaled can walk the two in step.
  MatrixOwner E{GetSparseMatrixPtr(matrix->columns, matrix->rows, matrix->kind)};
  if (E.m == nullptr) MemoryError("ComputeAccurateJac");
  ResetSparseMatrix(matrix);
  // The && stops at a failed E, so A is then not computed and matrix stays as reset above.
  const bool ok = DComputeE(system, n, n, t, y, yp, 1, E.m) != 0 &&
                  DComputeA(system, n, n, t, y, yp, 1, matrix) != 0;
  if (ok) {
    SubtractScaled(matrix, E.m, cj);
  } else {
    ResetSparseMatrix(matrix);  // the factorisation below then reports a zero pivot
  }
  // Compressed matrices are factorised by SparseLU and dense ones by dgefa, which keeps its pivots
  // in the matrix; ier carries either result back.
  if (matrix->kind == 1) {
    SparseLU(matrix, ier);
  } else {
    dgefa(matrix->values, &n, matrix->pivots, ier);
  }
  // The Jacobian count rises even when the factorisation reports a zero pivot.
  UpJacCount(system);
}

namespace {

constexpr int kMaxNewton = 100;    // Newton iterations per step
constexpr int kNewMatrixEvery = 5;  // a fresh iteration matrix every so many
constexpr double kDamping = 0.75;

enum class Attempt { Converged, FactorisationFailed, Failed };

std::vector<double> &EulerWork() {
  static std::vector<double> dtemp;
  return dtemp;
}

struct EulerStep {
  GlobalSystem *system;
  SparseMatrix *matrix;
  double t;
  int n;
  double *wt, *delta, *rwork;
  int *iwork;
  double uround;
  int nonneg;
  int ntemp;
  double *rtol, *atol;
  double *dtemp;

  Attempt Run(double h, double *ytest, double *yptest) {
    int neq = n;
    // Implicit Euler sets y' = (y - y0) / h, so the iteration matrix takes cj = 1 / h; for
    // example, h = 0.01 gives cj = 100.
    double cj = 1.0 / h;
    double xnew = t + h;
    int jcalc = -1;
    int ier = 0;
    // The huge start makes the first correction shrink against it, so the test below cannot pass
    // on the first iteration.
    double delnrm = 1e60;
    // The start is the explicit Euler predictor y + h y'.
    for (int i = 0; i < n; ++i) ytest[i] += h * yptest[i];
    for (int m = 0;;) {
      int flag = 1;
      system->slots.residual(system, xnew, ytest, yptest, delta, &flag);
      if (getredstep()) return Attempt::Failed;
      for (int i = 0; i < n; ++i) wt[i] = rtol[i] * std::fabs(ytest[i]) + atol[i];
      // A jcalc of -1 asks for a new iteration matrix, counted in iwork[12].
      if (jcalc == -1) {
        iwork[12] += 1;
        jcalc = 0;
        ddajac(system, matrix, &neq, &xnew, ytest, yptest, delta, &cj, &h, &ier, wt, dtemp, rwork,
               iwork, &uround, &ntemp);
        if (ier != 0) return Attempt::FactorisationFailed;
      }
      for (int i = 0; i < n; ++i) delta[i] *= kDamping;
      ddaslv(matrix, &neq, delta, iwork);
      if (ContainsBadNum(n, delta) || BadNum(cj)) return Attempt::Failed;
      for (int i = 0; i < n; ++i) {
        ytest[i] -= delta[i];
        // Because y' = (y - y0) / h, the derivative moves by cj times the correction to y.
        yptest[i] -= cj * delta[i];
      }
      const double oldnrm = delnrm;
      const double ynorm = ddanrm(&neq, ytest, wt);
      delnrm = ddanrm(&neq, delta, wt);
      // Converged once the correction is at rounding level and stopped shrinking.
      if (delnrm <= 100.0 * uround * ynorm && delnrm >= oldnrm) break;
      ++m;
      if (m == kMaxNewton) return Attempt::Failed;
      // The matrix is rebuilt at m = 5, 10, 15 and so on, up to the limit of 100.
      if (m % kNewMatrixEvery == 0) jcalc = -1;
    }
    // With nonneg set, negative components are clipped to zero, but a clip whose weighted norm
    // exceeds 0.33 rejects the step.
    if (nonneg == 1) {
      for (int i = 0; i < n; ++i) delta[i] = std::fmin(ytest[i], 0.0);
      if (ddanrm(&neq, delta, wt) > 0.33) return Attempt::Failed;
      for (int i = 0; i < n; ++i) {
        ytest[i] -= delta[i];
        yptest[i] -= cj * delta[i];
      }
    }
    return Attempt::Converged;
  }
};

}  // namespace

extern "C" void ddaini(GlobalSystem *system, SparseMatrix *matrix, double *t, double *y,
                       double *yp, double *ytest, double *yptest, int *neq, double *h, double *wt,
                       int *idid, double *delta, double *rwork, int *iwork, double *hmin,
                       double *uround, int *nonneg, int *ntemp, double *rtol, double *atol) {
  const int n = *neq;
  // The scratch vector is process-wide and only grows, holding at least one element.
  std::vector<double> &dtemp = EulerWork();
  if (dtemp.size() < static_cast<size_t>(n > 0 ? n : 1)) {
    try {
      dtemp.resize(static_cast<size_t>(n > 0 ? n : 1));
    } catch (const std::bad_alloc &) {
      MemoryError("ddaini");
    }
  }
  EulerStep step{system, matrix, *t,     n,       wt,          delta, rwork, iwork,
                 *uround, *nonneg, *ntemp, rtol,  atol, dtemp.data()};
  *idid = 1;
  // Each failed factorisation halves h: from 0.1 the attempts run at 0.05 and 0.025, and the third
  // failure halves h to 0.0125 and then returns -12. A step below hmin also ends with -12.
  int nsf = 0;
  for (;;) {
    for (int i = 0; i < n; ++i) {
      ytest[i] = y[i];
      yptest[i] = yp[i];
    }
    const Attempt result = step.Run(*h, ytest, yptest);
    if (result == Attempt::Converged) return;
    // Restoring ytest and yptest here means a -12 return leaves them equal to y and y'.
    for (int i = 0; i < n; ++i) {
      ytest[i] = y[i];
      yptest[i] = yp[i];
    }
    // Any other failure ends with -12 without changing h.
    if (result == Attempt::FactorisationFailed) {
      ++nsf;
      *h *= 0.5;
      if (nsf < 3 && std::fabs(*h) >= *hmin) continue;
    }
    *idid = -12;
    return;
  }
}
