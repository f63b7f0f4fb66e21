#include "solvers/linear_analysis/la_linearise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/discontinuities/state_locks.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_storage.h"
#include "solvers/linear_analysis/la_linearise_columns.h"

namespace {

using namespace qor::linearise;

void EvaluateResidual(GlobalSystem *system, double t, double *y, double *yp, double *out,
                      int flag) {
  int ires = flag;
  system->slots.residual(system, t, y, yp, out, &ires);
}

// What the evaluations of one linearisation share. Each starts from the
// warm-start memories the linearisation began with (a fluid state's last
// temperature, a pipe's start flux), and the linearisation leaves them so:
// no entry then depends on the evaluations before it, and a linearisation
// repeated at one state gives the same matrices. Where the circuit
// re-evaluates single columns (and that is not switched off), the columns of
// E and A re-run only the rows a column moves, on copies of a base residual
// taken at the point with the same flag, which gives the full residual's
// rows bit for bit.
class Linearisation {
 public:
  // Opens the bracket, or joins the one a matrix routine opened.
  Linearisation() {
    if (active_ == nullptr) {
      own_.emplace();
      active_ = &*own_;
    }
  }
  ~Linearisation() {
    if (own_) active_ = nullptr;
  }
  Linearisation(const Linearisation &) = delete;
  Linearisation &operator=(const Linearisation &) = delete;

  // One evaluation with the given flag, from the memories as they were.
  void Evaluate(GlobalSystem *system, double t, double *y, double *yp, double *out, int flag) {
    active_->memories.BeforePerturbation();
    EvaluateResidual(system, t, y, yp, out, flag);
  }

  // The residual with unknown i (derivative false) or its derivative
  // perturbed: the rows the column moves over the base residual, masked by
  // the enable flags as the residual masks its rows, or a full residual.
  // The column lists follow the data flow of y_i; y'_i enters the residual
  // only in row i, which such a list may not reach (the row of an implicit
  // unknown that no equation closes is y'_i itself). A derivative column
  // that leaves its own row as the base had it is therefore formed from
  // full residuals from then on (`full`), as is a row that truly does not
  // depend on y'_i.
  void EvaluateState(GlobalSystem *system, double t, double *y, double *yp, int neq, int i,
                     bool derivative, bool &full, double *out) {
    Shared &s = *active_;
    if (full || !ByColumns(system)) {
      Evaluate(system, t, y, yp, out, kPerturbationEvaluation);
      return;
    }
    std::copy(s.base.begin(), s.base.begin() + neq, out);
    s.memories.BeforePerturbation();
    system->slots.jacobianColumn(system, t, y, yp, out, i);
    for (int r = 0; r < system->numExplicit && r < neq; ++r)
      if (getStateStatus_(&r) == 0) out[r] = 0.0 * out[r];
    if (derivative && std::memcmp(&out[i], &s.base[static_cast<size_t>(i)], sizeof(double)) == 0) {
      full = true;
      Evaluate(system, t, y, yp, out, kPerturbationEvaluation);
    }
  }

  // The base residual of the columns, taken once while y and y' hold the
  // point (before a column perturbs them).
  void EnsureBase(GlobalSystem *system, double t, double *y, double *yp, int neq) {
    Shared &s = *active_;
    if (!ByColumns(system) || s.hasBase) return;
    s.base.assign(static_cast<size_t>(neq), 0.0);
    Evaluate(system, t, y, yp, s.base.data(), kPerturbationEvaluation);
    s.hasBase = true;
  }

 private:
  // A constructor of its own rather than a default member initializer: clang
  // cannot default-construct a nested class with one before the enclosing
  // class is complete (optional::emplace in the constructor above).
  struct Shared {
    Shared() : hasBase(false) {}
    qor::JacobianMemoryScope memories;
    std::vector<double> base;
    bool hasBase;
  };
  static bool ByColumns(const GlobalSystem *system) {
    return system->slots.jacobianColumn != nullptr && IsIntOptDisabled() == 0;
  }

  static Shared *active_;
  std::optional<Shared> own_;
};
Linearisation::Shared *Linearisation::active_ = nullptr;

// The model this file linearises: the residual slot.
bool Ready(const char *name, GlobalSystem *system, SparseMatrix *matrix, int rowsAsked, int rows,
           int columns, int controls, int observers) {
  return qor::linearise::Ready(name, system != nullptr && system->slots.residual != nullptr,
                               "model residual", matrix, rowsAsked, rows, columns, controls,
                               observers);
}

enum class Quantity { Unknown, Derivative };

// E and A: the residual differences over the selected rows.
int StateMatrix(const char *name, Quantity quantity, GlobalSystem *system, int neq, int rows,
                double t, double *y, double *yp, int all, SparseMatrix *matrix) {
  qor::LinearisationPerturbation().PINDEX = -1;
  const std::vector<int> walked = WalkedUnknowns(neq, all);
  if (!Ready(name, system, matrix, rows, Count(walked), Count(walked), 0, 0)) return 0;
  Linearisation linearisation;
  Scratch scratch;
  if (!scratch.Create(2, rows, neq)) return 0;
  for (size_t j = 0; j < walked.size(); ++j) {
    if (quantity == Quantity::Derivative) {
      DComputeEColumn(system, neq, rows, t, y, yp, walked[j], all, scratch.columns, scratch.plus,
                      scratch.minus, scratch.work);
    } else {
      DComputeAColumn(system, neq, rows, t, y, yp, walked[j], all, scratch.columns, scratch.plus,
                      scratch.minus, scratch.work);
    }
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, static_cast<int>(j));
  }
  return 1;
}

// C and F: the observer differences, one column per free unknown.
int ObserverMatrix(const char *name, Quantity quantity, GlobalSystem *system, int neq, int no,
                   double t, double *y, double *yp, SparseMatrix *matrix) {
  qor::LinearisationPerturbation().PINDEX = -1;
  const std::vector<int> walked = WalkedUnknowns(neq, 0);
  if (!Ready(name, system, matrix, no, no, Count(walked), 0, no)) return 0;
  Linearisation linearisation;
  Scratch scratch;
  if (!scratch.Create(0, no, neq)) return 0;
  for (size_t j = 0; j < walked.size(); ++j) {
    if (quantity == Quantity::Derivative) {
      DComputeFColumn(system, neq, no, t, y, yp, walked[j], scratch.columns, scratch.work);
    } else {
      DComputeCColumn(system, neq, no, t, y, yp, walked[j], scratch.columns, scratch.work);
    }
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, static_cast<int>(j));
  }
  return 1;
}

// A column over the observers for one perturbed unknown or derivative.
void ObserverColumn(GlobalSystem *system, int no, double t, double *y, double *yp, double *slot,
                    double **columns, double *work) {
  Linearisation linearisation;
  PerturbationCallScope call;
  RestoreValue restore(slot);
  const double x = restore.value();
  RefinedColumn(x, no, columns, work, [&](double d, double *out) {
    *slot = x + d;
    linearisation.Evaluate(system, t, y, yp, work, kPerturbationEvaluation);
    ReadObservers(no, out);
    *slot = x - d;
    linearisation.Evaluate(system, t, y, yp, work, kPerturbationEvaluation);
    FinishObserverQuotients(no, d, out);
    *slot = x;
  });
}

// A column of E or A over the selected rows for one perturbed derivative or
// unknown.
void StateColumn(GlobalSystem *system, Quantity quantity, int neq, int rows, double t, double *y,
                 double *yp, int i, int all, double **columns, double *plus, double *minus,
                 double *work) {
  Linearisation linearisation;
  linearisation.EnsureBase(system, t, y, yp, neq);
  double *slot = quantity == Quantity::Derivative ? &yp[i] : &y[i];
  const bool derivative = quantity == Quantity::Derivative;
  bool full = false;
  PerturbationCallScope call;
  RestoreValue restore(slot);
  const double x = restore.value();
  RefinedColumn(x, rows, columns, work, [&](double d, double *out) {
    *slot = x + d;
    linearisation.EvaluateState(system, t, y, yp, neq, i, derivative, full, plus);
    *slot = x - d;
    linearisation.EvaluateState(system, t, y, yp, neq, i, derivative, full, minus);
    *slot = x;
    // E is minus the derivative by y'.
    if (quantity == Quantity::Derivative) {
      FormStateQuotients(minus, plus, d, neq, rows, all, out);
    } else {
      FormStateQuotients(plus, minus, d, neq, rows, all, out);
    }
  });
}

// Control k of the implicit model: the sign goes with every evaluation.
class ControlColumn : public ControlColumnBase {
 public:
  ControlColumn(Linearisation &linearisation, GlobalSystem *system, double t, double *y,
                double *yp, int k, double *work)
      : ControlColumnBase(qor::LinearisationPerturbation(), k, [&] {
          linearisation.Evaluate(system, t, y, yp, work, kLockedEvaluation);
        }),
        linearisation_(linearisation) {
    if (fixed()) p_.PERTURB_SIGN = 0.0;
  }

  // One evaluation with the control moved by sign x PERTURB.
  void Evaluate(GlobalSystem *system, double t, double *y, double *yp, double sign, double *out) {
    Move(sign);
    if (!fixed()) p_.PERTURB_SIGN = sign;
    linearisation_.Evaluate(system, t, y, yp, out, kPerturbationEvaluation);
    Settle();
  }

 private:
  Linearisation &linearisation_;
};

}  // namespace

namespace qor {
ControlPerturbation &LinearisationPerturbation() {
  static ControlPerturbation perturbation;
  return perturbation;
}
void ResetLinearisationPerturbation() { LinearisationPerturbation() = ControlPerturbation{}; }
}  // namespace qor

extern "C" void ComputeDerive(GlobalSystem *system, double t, double *y, double *yp,
                              void * /*ignored*/, double *out) {
  EvaluateResidual(system, t, y, yp, out, kPerturbationEvaluation);
}

extern "C" void DPerturbIfNecessary(int *flag) {
  (void)PerturbComputedControl(qor::LinearisationPerturbation(), flag);
}

extern "C" void DComputeEColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                double *yp, int i, int all, double **columns, double *plus,
                                double *minus, double *work) {
  StateColumn(system, Quantity::Derivative, neq, rows, t, y, yp, i, all, columns, plus, minus,
              work);
}

extern "C" void DComputeAColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                double *yp, int i, int all, double **columns, double *plus,
                                double *minus, double *work) {
  StateColumn(system, Quantity::Unknown, neq, rows, t, y, yp, i, all, columns, plus, minus,
              work);
}

extern "C" void DComputeBColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                double *yp, int k, double **columns, double *plus, double *minus,
                                double *work) {
  Linearisation linearisation;
  ControlColumn control(linearisation, system, t, y, yp, k, work);
  PerturbationCallScope call;
  qor::ControlPerturbation &p = qor::LinearisationPerturbation();
  RefinedColumn(control.value(), rows, columns, work, [&](double d, double *out) {
    p.PERTURB = d;
    control.Evaluate(system, t, y, yp, +1.0, plus);
    control.Evaluate(system, t, y, yp, -1.0, minus);
    FormStateQuotients(plus, minus, p.PERTURB, neq, rows, 0, out);
  });
}

extern "C" void DComputeDColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                double *yp, int k, double **columns, double *work) {
  Linearisation linearisation;
  ControlColumn control(linearisation, system, t, y, yp, k, work);
  PerturbationCallScope call;
  qor::ControlPerturbation &p = qor::LinearisationPerturbation();
  RefinedColumn(control.value(), no, columns, work, [&](double d, double *out) {
    p.PERTURB = d;
    control.Evaluate(system, t, y, yp, +1.0, work);
    ReadObservers(no, out);
    control.Evaluate(system, t, y, yp, -1.0, work);
    for (int r = 0; r < no; ++r) out[r] = CentralQuotient(out[r], GetVar(GetLAObserver(r)), d);
  });
}

extern "C" void DComputeCColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                double *yp, int i, double **columns, double *work) {
  ObserverColumn(system, no, t, y, yp, &y[i], columns, work);
}

extern "C" void DComputeFColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                double *yp, int i, double **columns, double *work) {
  ObserverColumn(system, no, t, y, yp, &yp[i], columns, work);
}

extern "C" int DComputeE(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp,
                         int all, SparseMatrix *matrix) {
  return StateMatrix("DComputeE", Quantity::Derivative, system, neq, rows, t, y, yp, all, matrix);
}

extern "C" int DComputeA(GlobalSystem *system, int neq, int rows, double t, double *y, double *yp,
                         int all, SparseMatrix *matrix) {
  return StateMatrix("DComputeA", Quantity::Unknown, system, neq, rows, t, y, yp, all, matrix);
}

extern "C" int DComputeC(GlobalSystem *system, int neq, int no, int /*s*/, double t, double *y,
                         double *yp, SparseMatrix *matrix) {
  return ObserverMatrix("DComputeC", Quantity::Unknown, system, neq, no, t, y, yp, matrix);
}

extern "C" int DComputeF(GlobalSystem *system, int neq, int no, int /*s*/, double t, double *y,
                         double *yp, SparseMatrix *matrix) {
  return ObserverMatrix("DComputeF", Quantity::Derivative, system, neq, no, t, y, yp, matrix);
}

extern "C" int DComputeB(GlobalSystem *system, int neq, int rows, int nc, double t, double *y,
                         double *yp, SparseMatrix *matrix) {
  const int freeRows = Count(WalkedUnknowns(neq, 0));
  if (!Ready("DComputeB", system, matrix, rows, freeRows, nc, nc, 0)) return 0;
  Linearisation linearisation;
  Scratch scratch;
  if (!scratch.Create(2, rows, neq)) return 0;
  for (int k = 0; k < nc; ++k) {
    DComputeBColumn(system, neq, rows, t, y, yp, k, scratch.columns, scratch.plus, scratch.minus,
                    scratch.work);
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, k);
  }
  return 1;
}

extern "C" int DComputeD(GlobalSystem *system, int neq, int no, int nc, double t, double *y,
                         double *yp, SparseMatrix *matrix) {
  if (!Ready("DComputeD", system, matrix, no, no, nc, nc, no)) return 0;
  Linearisation linearisation;
  Scratch scratch;
  if (!scratch.Create(0, no, neq)) return 0;
  for (int k = 0; k < nc; ++k) {
    DComputeDColumn(system, neq, no, t, y, yp, k, scratch.columns, scratch.work);
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, k);
  }
  return 1;
}
