// The machinery both linearisations share, the implicit model's (residual
// slot) and the explicit model's (explicit-derivatives slot): the scratch of
// a matrix routine, the step of a column with its zero-column retries, the
// four refinements and the Richardson improvement, and the checks made
// before the first evaluation. Internal to the linearisation sources.
#ifndef QOR_SOLVERS_LINEARIZE_COLUMNS_H
#define QOR_SOLVERS_LINEARIZE_COLUMNS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/global_system.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_storage.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "solvers/sparse/sparse_matrix.h"

namespace qor::linearise {

// Evaluation flags: locked, and perturbation for linearisation (the model
// then runs the control protocol).
inline constexpr int kLockedEvaluation = 1;
inline constexpr int kPerturbationEvaluation = 5;

// A column that stays exactly zero is retried with a step this much larger,
// at most this many trials in all; a model that depends on the quantity only
// weakly (or through a dead band) is then still seen.
inline constexpr int kTrials = 3;
inline constexpr double kRetryFactor = 1000.0;
// The refinements grow the step by 4, so the h^2 error terms of neighbouring
// estimates differ by 16, the ratio of the extrapolation.
inline constexpr double kRefineFactor = 4.0;
inline constexpr double kRichardsonRatio = 16.0;

inline double InitialStep(double x) { return 1e-7 * std::fabs(x) + 1e-8; }

// The perturbation-call flag brackets one column, also when a fatal error in
// the model ends the column early.
class PerturbationCallScope {
 public:
  PerturbationCallScope() { SetPerturbationCall(); }
  ~PerturbationCallScope() { ClearPerturbationCall(); }
  PerturbationCallScope(const PerturbationCallScope &) = delete;
  PerturbationCallScope &operator=(const PerturbationCallScope &) = delete;
};

// Puts a perturbed quantity back to its exact value.
class RestoreValue {
 public:
  explicit RestoreValue(double *slot) : slot_(slot), value_(*slot) {}
  ~RestoreValue() { *slot_ = value_; }
  RestoreValue(const RestoreValue &) = delete;
  RestoreValue &operator=(const RestoreValue &) = delete;
  double value() const { return value_; }

 private:
  double *slot_;
  double value_;
};

// The scratch of one matrix routine, released however the routine ends.
struct Scratch {
  double *plus = nullptr;
  double *minus = nullptr;
  double **columns = nullptr;
  double *work = nullptr;
  Scratch() = default;
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  ~Scratch() { FreeLAStorage(minus, plus, columns, work); }
  // saveVectors 2 keeps both evaluations' results, 1 one of them (in minus),
  // 0 none; the work vector is always made.
  bool Create(int saveVectors, int rows, int neq) {
    int ok = 0;
    if (saveVectors == 2) ok = CreateLAStorage(&minus, &plus, &columns, &work, 1, rows, neq);
    else if (saveVectors == 1) ok = CreateLAStorage(&minus, nullptr, &columns, &work, 1, rows, neq);
    else ok = CreateLAStorage(nullptr, nullptr, &columns, &work, 0, rows, neq);
    if (ok == 0) qorfprintf(stderr, "\n\nCan't malloc storage for linear analysis array\n\n");
    return ok != 0;
  }
};

// Trials, refinements and extrapolation of one column. pair(d, out) performs
// the plus and the minus evaluation with step d, restores the perturbed
// quantity and forms the difference quotient into out (rows values). The
// column comes back in work.
template <class Pair>
void RefinedColumn(double x, int rows, double **columns, double *work, Pair &&pair) {
  double d = InitialStep(x);
  for (int trial = 1;; ++trial) {
    pair(d, columns[0]);
    if (!AllZeros(rows, columns[0])) break;
    if (trial == kTrials) {
      std::fill(work, work + std::max(rows, 0), 0.0);
      return;
    }
    d *= kRetryFactor;
  }
  for (int k = 1; k < QOR_LA_ESTIMATES; ++k) {
    d *= kRefineFactor;
    pair(d, columns[k]);
  }
  ImproveAccuracy(columns, rows, QOR_LA_ESTIMATES, kRichardsonRatio, work);
}

// Quotient of one row: (first - second) / 2 / d, in this order.
inline double CentralQuotient(double first, double second, double d) {
  return (first - second) / 2.0 / d;
}

// Packs the quotients of the selected rows (every row with all, else the free
// equations) into out.
inline void FormStateQuotients(const double *first, const double *second, double d, int neq,
                               int rows, int all, double *out) {
  int r = 0;
  for (int i = 0; i < neq && r < rows; ++i) {
    if (all == 1 || GetLAState(i) == 1) {
      out[r] = CentralQuotient(first[i], second[i], d);
      ++r;
    }
  }
}

inline void ReadObservers(int no, double *out) {
  for (int k = 0; k < no; ++k) out[k] = GetVar(GetLAObserver(k));
}

// out := (out - w(minus)) / d / 2 with out holding w(plus).
inline void FinishObserverQuotients(int no, double d, double *out) {
  for (int k = 0; k < no; ++k) out[k] = (out[k] - GetVar(GetLAObserver(k))) / d / 2.0;
}

// The unknowns a matrix walks: every one with all, else the free ones.
inline std::vector<int> WalkedUnknowns(int neq, int all) {
  std::vector<int> walked;
  for (int i = 0; i < neq; ++i) {
    if (all == 1 || GetLAState(i) == 1) walked.push_back(i);
  }
  return walked;
}

inline int Count(const std::vector<int> &v) { return static_cast<int>(v.size()); }

// What every matrix routine needs before its first evaluation: a model to
// evaluate (missing names what is missing), a row count and a matrix of
// exactly the sizes the columns fill, and request variables that exist in the
// model.
inline bool Ready(const char *name, bool hasModel, const char *missing, SparseMatrix *matrix,
                  int rowsAsked, int rows, int columns, int controls, int observers) {
  if (!hasModel) {
    qorfprintf(stderr, "\n\n%s: no %s to linearise.\n\n", name, missing);
    return false;
  }
  if (rowsAsked != rows || matrix == nullptr || matrix->rows != rows ||
      matrix->columns != columns) {
    qorfprintf(stderr,
               "\n\n%s: asked for %d rows into a %d x %d matrix; the linearisation needs "
               "%d x %d.\n\n",
               name, rowsAsked, matrix ? matrix->rows : 0, matrix ? matrix->columns : 0, rows,
               columns);
    return false;
  }
  const GlobalSystem *current = GetGlobalSystem();
  const int variables = current != nullptr ? current->numVariables : 0;
  for (int k = 0; k < controls; ++k) {
    const int v = GetLAControl(k);
    if (v < 0 || v >= variables) {
      qorfprintf(stderr, "\n\n%s: control %d names no model variable.\n\n", name, k);
      return false;
    }
  }
  for (int k = 0; k < observers; ++k) {
    const int v = GetLAObserver(k);
    if (v < 0 || v >= variables) {
      qorfprintf(stderr, "\n\n%s: observer %d names no model variable.\n\n", name, k);
      return false;
    }
  }
  return true;
}

// Inside the model, right after a computed control's producer has run: the
// control that holds the marker is left alone (the column settles it), any
// other value moves by sign x PERTURB and the evaluation becomes a locked one.
// False when no control is being perturbed.
inline bool PerturbComputedControl(const qor::ControlPerturbation &p, int *flag) {
  if (p.PINDEX == -1) return false;
  const GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || p.PINDEX < 0 || p.PINDEX >= system->numVariables) return false;
  const double value = GetVar(p.PINDEX);
  if (value == qor::kPerturbationMarker) return false;
  SetVar(p.PINDEX, value + p.PERTURB_SIGN * p.PERTURB);
  *flag = kLockedEvaluation;
  return true;
}

// The perturbation of control k around its value at the point of
// linearisation, undone when the column ends: the control then holds exactly
// that value. atPoint evaluates the model once at the unperturbed point, so
// that every variable, the control included, has its value there.
class ControlColumnBase {
 public:
  template <class AtPoint>
  ControlColumnBase(qor::ControlPerturbation &p, int k, AtPoint &&atPoint) : p_(p) {
    atPoint();
    p_.PINDEX = GetLAControl(k);
    index_ = p_.PINDEX;
    u_ = GetVar(index_);
    fixed_ = IsFixed(index_) != 0;
  }
  ~ControlColumnBase() { SetVar(index_, u_); }
  ControlColumnBase(const ControlColumnBase &) = delete;
  ControlColumnBase &operator=(const ControlColumnBase &) = delete;

  double value() const { return u_; }
  bool fixed() const { return fixed_; }

 protected:
  // Before an evaluation: a fixed control moves by sign x PERTURB directly, a
  // computed one holds the marker that the model replaces right after the
  // control's producer has run.
  void Move(double sign) {
    if (fixed_) SetVar(index_, sign > 0 ? u_ + p_.PERTURB : u_ - p_.PERTURB);
    else SetVar(index_, qor::kPerturbationMarker);
  }
  // After it: a fixed control goes back at once; so does a computed one that
  // no producer replaced, instead of leaving the marker to later evaluations.
  void Settle() {
    if (fixed_ || GetVar(index_) == qor::kPerturbationMarker) SetVar(index_, u_);
  }

  qor::ControlPerturbation &p_;

 private:
  int index_ = -1;
  double u_ = 0.0;
  bool fixed_ = false;
};

}  // namespace qor::linearise

#endif
