// Iteration matrix, solve, residual wrapper, Jacobian column, weights, norms,
// interpolation and dominant-component search shared by the BDF step and the
// consistent initialisation.
#include "solvers/dassl/dassl_support.h"

#include <cmath>
#include <new>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "runtime/discontinuities/state_locks.h"
#include "solvers/accurate_jacobian.h"
#include "solvers/init_state.h"
#include "solvers/jacobian_column_rows.h"
#include "linalg/linpack.h"
#include "solvers/sparse/sparse_lu.h"
#include "solvers/work_vector.h"

namespace {

// Per-process choice of full residual evaluations per column (small systems,
// or the per-column optimisation switched off), made at the routine's first
// call; -1 until then. The work vectors grow with n and are kept.
struct SupportState {
  int ddajacLongFEs = -1;
  int columnLongFEs = -1;
  std::vector<double> ddajacColumn;
  std::vector<double> columnWork;
  std::vector<double> evalCopy;
  int zero = 0;  // the flag of the free copy evaluation
};

SupportState &Support() {
  static SupportState state;
  return state;
}

int DecideLongFEs(int n) { return (n < 4 || IsIntOptDisabled()) ? 1 : 0; }

using qor::solvers::Grown;

void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta, int flag) {
  int ires = flag;
  system->slots.residual(system, t, y, yp, delta, &ires);
}

bool AllFinite(const double *v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

void FactoriseIterationMatrix(SparseMatrix *matrix, int n, int *ier) {
  if (matrix->kind == 1) {
    SparseLU(matrix, ier);
  } else {
    dgefa(matrix->values, &n, matrix->pivots, ier);
  }
}

}  // namespace

extern "C" void ddajac(GlobalSystem *system, SparseMatrix *matrix, int *neq, double *x, double *y,
                       double *yprime, double *delta, double *cj, double *h, int *ier, double *wt,
                       double *e, double * /*rwork*/, int *iwork, double *uround,
                       int * /*ntemp*/) {
  const int type = iwork[3];
  if (type == 3) return;
  if (type != 2) {
    // A banded difference matrix would need storage the integrator's real
    // work vector does not have; refuse it plainly instead of overrunning it.
    if (type == 5) qorfprintf(stderr, "ddajac: banded iteration matrices are not supported\n");
    QorExit(1);
    return;
  }
  const int n = *neq;
  *ier = 0;
  UpJacCount(system);
  qor::FormIterationMatrix(system, matrix, n, *x, y, yprime, delta, *cj, *h, wt, e, *uround);
  FactoriseIterationMatrix(matrix, n, ier);
  if (*ier != 0) ComputeAccurateJac(system, matrix, *x, n, *cj, y, yprime, ier, nullptr);
}

namespace qor {

void FormIterationMatrix(GlobalSystem *system, SparseMatrix *matrix, int n, double x, double *y,
                         double *yprime, const double *delta, double cj, double h,
                         const double *wt, double *e, double uround) {
  SupportState &state = Support();
  if (state.ddajacLongFEs < 0) state.ddajacLongFEs = DecideLongFEs(n);
  // A circuit without a column routine pays a full residual per column.
  const bool longFEs = state.ddajacLongFEs == 1 || system->slots.jacobianColumn == nullptr;
  double *column = Grown(state.ddajacColumn, n, "ddajac");

  ResetSparseMatrix(matrix);
  const double squr = std::sqrt(uround);
  // With the circuit's lists of the rows each column writes, e holds the
  // base residual throughout and every column is read from, and puts back,
  // its own rows: the rows it leaves alone give exact zeros, which the matrix
  // does not store. A base residual that is not finite everywhere gives
  // not-a-number entries in every column, so it takes the full comparison.
  const QorColumnRows *lists =
      !longFEs && matrix->kind == 1 ? ColumnRowsOf(system, n) : nullptr;
  if (lists != nullptr && !AllFinite(delta, n)) lists = nullptr;
  if (lists != nullptr)
    for (int k = 0; k < n; ++k) e[k] = delta[k];
  // Every column starts from the memories the base residual left, and the
  // Jacobian leaves none behind.
  JacobianMemoryScope memories;
  for (int i = 0; i < n; ++i) {
    double del = squr * std::fmax(std::fabs(y[i]), std::fmax(std::fabs(h * yprime[i]),
                                                              std::fabs(wt[i])));
    if (h * yprime[i] < 0.0) del = -del;
    del = (y[i] + del) - y[i];  // the increment as the sum represents it
    const double ysave = y[i];
    const double ypsave = yprime[i];
    y[i] += del;
    yprime[i] += cj * del;
    if (lists == nullptr)
      for (int k = 0; k < n; ++k) e[k] = delta[k];
    memories.BeforePerturbation();
    if (longFEs) {
      Residual(system, x, y, yprime, e, 1);
    } else {
      system->slots.jacobianColumn(system, x, y, yprime, e, i);
    }
    const double scale = 1.0 / del;
    if (lists != nullptr) {
      const int *rows = lists->rows + lists->start[i];
      const int count = lists->start[i + 1] - lists->start[i];
      if (std::isfinite(scale)) {
        IncludeColumnRowsToSparseMatrix(matrix, e, delta, scale, rows, count, i);
      } else {  // the rows left alone give 0 times an infinite scale
        for (int k = 0; k < n; ++k) column[k] = (e[k] - delta[k]) * scale;
        IncludeExpandedColumnToSparseMatrix(matrix, column, i);
      }
      for (int k = 0; k < count; ++k) e[rows[k]] = delta[rows[k]];
    } else if (matrix->kind == 1) {
      for (int k = 0; k < n; ++k) column[k] = (e[k] - delta[k]) * scale;
      IncludeExpandedColumnToSparseMatrix(matrix, column, i);
    } else {
      double *dense = matrix->values + static_cast<size_t>(i) * static_cast<size_t>(n);
      for (int k = 0; k < n; ++k) dense[k] = (e[k] - delta[k]) * scale;
    }
    y[i] = ysave;
    yprime[i] = ypsave;
  }
  memories.Finish();
}

}  // namespace qor

extern "C" void ddaslv(SparseMatrix *matrix, int *neq, double *b, int *iwork) {
  const int type = iwork[3];
  if (type == 3) return;
  if (type == 4 || type == 5) {
    const int ml = iwork[0];
    const int mu = iwork[1];
    const int lda = 2 * ml + mu + 1;
    const int job = 0;
    dgbsl(matrix->values, &lda, neq, &ml, &mu, matrix->pivots, b, &job);
    return;
  }
  if (matrix->kind == 1) {
    SparseSolve(matrix, b);
  } else {
    dgesl(matrix->values, neq, matrix->pivots, b);
  }
}

namespace qor {

void evalfunc(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *flag) {
  const ConsistentInitState &init = InitState();
  if (init.MINDISHAN == 0 || *flag == 0 || *flag == 5) {
    system->slots.residual(system, t, y, yp, delta, flag);
    return;
  }
  SupportState &state = Support();
  const int n = init.NEQ > 0 ? init.NEQ : system->numUnknowns;
  double *copy = Grown(state.evalCopy, n, "evalfunc");
  for (int i = 0; i < n; ++i) copy[i] = y[i];
  ClearStatesChanged();
  // A flag a submodel raised in an earlier copy evaluation must not make this
  // one a locking evaluation.
  state.zero = 0;
  system->slots.residual(system, t, copy, yp, delta, &state.zero);
  if (AreStatesChanged() && *flag == 2) *flag = 3;
}

void ResetDasslSupport() { Support() = SupportState{}; }

}  // namespace qor

extern "C" int GetColumnOfJac(GlobalSystem *system, int n, int c, double del, double t, double *y,
                              double *yp, double *base, double *out) {
  SupportState &state = Support();
  if (state.columnLongFEs < 0) state.columnLongFEs = DecideLongFEs(n);
  double *work = Grown(state.columnWork, n, "GetColumnOfJac");
  for (int i = 0; i < n; ++i) work[i] = base[i];
  if (state.columnLongFEs == 1 || system->slots.jacobianColumn == nullptr) {
    Residual(system, t, y, yp, work, 1);
  } else if (getStateStatus_(&c) != 0) {
    system->slots.jacobianColumn(system, t, y, yp, work, c);
  }
  const qor::ConsistentInitState &init = qor::InitState();
  int zeros = 0;
  for (int i = 0; i < n; ++i) {
    const int mode = init.ModeOf(i);
    out[i] = (i == c || mode == 0 || mode == 1) ? (base[i] - work[i]) / del : 0.0;
    if (out[i] == 0.0) ++zeros;
  }
  return zeros;
}

extern "C" void ddawts(int *neq, double *rtol, double *atol, double *y, double *wt) {
  for (int i = 0; i < *neq; ++i) wt[i] = rtol[i] * std::fabs(y[i]) + atol[i];
}

extern "C" void ddawt2(int *neq, double *rtol, double *atol, double *y, double *wt, double *wt2) {
  for (int i = 0; i < *neq; ++i) {
    wt2[i] = (atol[i] > 1e-5 || rtol[i] > 1e-5) ? 1e-5 * (1.0 + std::fabs(y[i])) : wt[i];
  }
}

namespace {

// The weighted root mean square, summed as it stands; only where the squares
// leave the range of a double (ratios past 1e154, such as the derivative of an
// algebraic unknown after steps of 1e-170 s, or all of them below 1e-154) are
// the ratios scaled by the largest before squaring, so the norm of finite
// ratios is finite and not zero unless every ratio is. Elsewhere the sum, and
// every result that depends on it, stays as it was.
template <typename Counted>
double RootMeanSquare(int n, const double *v, const double *wt, Counted counted) {
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (!counted(i)) continue;
    const double r = v[i] / wt[i];
    sum += r * r;
    ++count;
  }
  if (count == 0) return 0.0;
  // The largest ratio is looked for only when the sum left the range: the
  // norm is formed on every Newton iteration and error test.
  if (!std::isinf(sum) && sum != 0.0) return std::sqrt(sum / count);
  double largest = 0.0;
  for (int i = 0; i < n; ++i)
    if (counted(i)) largest = std::fmax(largest, std::fabs(v[i] / wt[i]));
  if (!std::isfinite(largest) || !(largest > 0.0)) return std::sqrt(sum / count);
  double scaled = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!counted(i)) continue;
    const double r = v[i] / wt[i] / largest;
    scaled += r * r;
  }
  return largest * std::sqrt(scaled / count);
}

}  // namespace

extern "C" double ddanrm(int *neq, double *v, double *wt) {
  return RootMeanSquare(*neq, v, wt, [](int) { return true; });
}

extern "C" double ddanrm2(int *neq, double *v, double *wt, int *skip) {
  return RootMeanSquare(*neq, v, wt, [skip](int i) { return skip[i] == 0; });
}

extern "C" double ddanrmbis(int *neq, double *v, double *wt) {
  const qor::ConsistentInitState &init = qor::InitState();
  return RootMeanSquare(*neq, v, wt, [&init](int i) {
    const int mode = init.ModeOf(i);
    return mode == 0 || mode == 1;
  });
}

extern "C" void ddatrp(double *x, double *xout, double *yout, double *ypout, int *neq, int *kold,
                       double *phi, double *psi) {
  const int n = *neq;
  const int koldp1 = *kold + 1;
  const double temp1 = *xout - *x;
  for (int i = 0; i < n; ++i) {
    yout[i] = phi[i];
    ypout[i] = 0.0;
  }
  double c = 1.0;
  double d = 0.0;
  double gamma = temp1 / psi[0];
  for (int j = 2; j <= koldp1; ++j) {
    d = d * gamma + c / psi[j - 2];
    c = c * gamma;
    gamma = (temp1 + psi[j - 2]) / psi[j - 1];
    const double *phij = phi + static_cast<size_t>(j - 1) * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
      yout[i] += c * phij[i];
      ypout[i] += d * phij[i];
    }
  }
}

extern "C" void findbiggest(int n, double *v, double *s, int *index) {
  double largest = 0.0;
  *index = 1;
  for (int i = 0; i < n; ++i) {
    const double product = std::fabs(v[i] * s[i]);
    if (product > largest) {
      largest = product;
      *index = i + 1;
    }
  }
}
