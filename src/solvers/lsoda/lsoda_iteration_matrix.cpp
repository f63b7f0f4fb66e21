// The iteration matrix of the explicit-model integrator's Newton corrector:
// P = I - h el0 J with J by forward differences of the model, column by
// column, then its norm and its LU factors.
#include <algorithm>
#include <cmath>
#include <new>

#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "runtime/discontinuities/state_locks.h"
#include "linalg/linpack.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sparse/sparse_lu.h"

namespace {

// Below this many equations a whole evaluation costs no more than a column.
constexpr int kMinPerColumnEquations = 4;
constexpr int kLockedEvaluation = 1;

// The model is told it runs for a Jacobian while the columns are formed,
// also when a fatal error in the model ends the call early.
class JacobianPhase {
 public:
  JacobianPhase() { setisJacobianEvaluation_(1); }
  ~JacobianPhase() { setisJacobianEvaluation_(0); }
  JacobianPhase(const JacobianPhase &) = delete;
  JacobianPhase &operator=(const JacobianPhase &) = delete;
};

// The column vector follows the equation count, so a process that
// integrates a larger system later never writes past it.
double *ColumnOf(int n) {
  std::vector<double> &column = qor::lsoda::Lsoda().column;
  const size_t size = static_cast<size_t>(std::max(n, 1));
  if (column.size() < size) {
    try {
      column.resize(size);
    } catch (const std::bad_alloc &) {
      MemoryError("jaclu");
    }
  }
  return column.data();
}

}  // namespace

extern "C" void jaclu(GlobalSystem *sys, SparseMatrix *matrix, int *neq, double *y, double *savf,
                      double *ewt, double *tn, double *uround, double *srur, double *el0,
                      double *h, double *pdnorm, int *ierpj) {
  qor::lsoda::State &state = qor::lsoda::Lsoda();
  const int n = *neq;
  double *column = ColumnOf(n);
  if (state.UseLongFEs < 0)
    state.UseLongFEs = n < kMinPerColumnEquations || IsIntOptDisabled() ? 1 : 0;

  ResetSparseMatrix(matrix);
  UpJacCount(sys);
  {
    JacobianPhase phase;
    const double hl0 = *h * *el0;
    const double fac = vmnorm(neq, savf, ewt);
    double r0 = 1000.0 * std::fabs(*h) * *uround * n * fac;
    if (r0 == 0.0) r0 = 1.0;
    for (int j = 0; j < n; ++j) {
      std::copy(savf, savf + n, column);
      const double yj = y[j];
      const double r = std::max(*srur * std::fabs(yj), r0 / ewt[j]);
      y[j] += r;
      const double scale = -hl0 / r;
      // A model without a column routine is evaluated whole.
      if (state.UseLongFEs == 1 || sys->slots.explicitColumn == nullptr) {
        int flag = kLockedEvaluation;
        sys->slots.explicitDerivatives(sys, column, y, *tn, &flag);
      } else if (getStateStatus_(&j) != 0) {
        sys->slots.explicitColumn(sys, column, y, *tn, j);
      }
      for (int i = 0; i < n; ++i) column[i] = (column[i] - savf[i]) * scale;
      if (matrix->kind == 1) IncludeExpandedColumnToSparseMatrix(matrix, column, j);
      else std::copy(column, column + n, matrix->values + static_cast<long>(n) * j);
      y[j] = yj;
    }
  }

  const double hl0 = std::fabs(*h * *el0);
  int info = 0;
  if (matrix->kind == 1) {
    *pdnorm = MatrixNorm(matrix, ewt) / hl0;
    for (int i = 0; i < n; ++i) SetMatValue(matrix, i, i, GetMatValue(matrix, i, i) + 1.0);
    SparseLU(matrix, &info);
  } else {
    *pdnorm = fnorm(neq, matrix->values, ewt) / hl0;
    for (int i = 0; i < n; ++i) matrix->values[static_cast<long>(i) * (n + 1)] += 1.0;
    dgefa(matrix->values, neq, matrix->pivots, &info);
  }
  *ierpj = info != 0 ? 1 : 0;
}
