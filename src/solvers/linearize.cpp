/*
 * Builds the linearisation matrices E, A, B, C, D and F of the implicit model at one point (t, y,
 * y') by central finite differences of its residual slot. Each matrix routine checks its shape,
 * creates its scratch and fills the sparse matrix one column at a time. Each column perturbs one
 * unknown, derivative or control, evaluates the model on both sides at several step sizes through
 * RefinedColumn, and takes the improved column from the work vector. The perturbation record
 * returned by LinearisationPerturbation is shared by all routines: B and D columns set its step
 * and sign, and the E, A, C and F builds reset its control index.
 */
#include "solvers/linearize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "solvers/la_request.h"
#include "solvers/la_storage.h"
#include "solvers/linearize_columns.h"

namespace {

using namespace qor::linearise;

// The slot takes its flag by pointer, so a local copy is passed; whatever the slot writes back
// into it is discarded.
void EvaluateResidual(GlobalSystem *system, double t, double *y, double *yp, double *out,
                      int flag) {
  int ires = flag;
  system->slots.residual(system, t, y, yp, out, &ires);
}

// The model this file linearises: the residual slot.
bool Ready(const char *name, GlobalSystem *system, SparseMatrix *matrix, int rowsAsked, int rows,
           int columns, int controls, int observers) {
  // Readiness here only needs the residual slot to be present; the shape checks are left to the
  // shared Ready.
  return qor::linearise::Ready(name, system != nullptr && system->slots.residual != nullptr,
                               "model residual", matrix, rowsAsked, rows, columns, controls,
                               observers);
}

// Unknown perturbs y (A, C); Derivative perturbs y' (E, F).
enum class Quantity { Unknown, Derivative };

// E and A: the residual differences over the selected rows.
int StateMatrix(const char *name, Quantity quantity, GlobalSystem *system, int neq, int rows,
                double t, double *y, double *yp, int all, SparseMatrix *matrix) {
  // Sets the control index to -1 so that one left by an earlier B or D build does not carry into
  // these columns.
  qor::LinearisationPerturbation().PINDEX = -1;
  // Column j of the matrix belongs to unknown walked[j]; `all` decides which unknowns are walked.
  const std::vector<int> walked = WalkedUnknowns(neq, all);
  // The caller's row count must match the number of walked unknowns, so E and A are square in
  // them.
  if (!Ready(name, system, matrix, rows, Count(walked), Count(walked), 0, 0)) return 0;
  Scratch scratch;
  // Two save vectors hold the residuals of the plus and the minus evaluation.
  if (!scratch.Create(2, rows, neq)) return 0;
  for (size_t j = 0; j < walked.size(); ++j) {
    if (quantity == Quantity::Derivative) {
      DComputeEColumn(system, neq, rows, t, y, yp, walked[j], all, scratch.columns, scratch.plus,
                      scratch.minus, scratch.work);
    } else {
      DComputeAColumn(system, neq, rows, t, y, yp, walked[j], all, scratch.columns, scratch.plus,
                      scratch.minus, scratch.work);
    }
    // The finished column is in scratch.work, and it goes to column j, not to column walked[j].
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, static_cast<int>(j));
  }
  return 1;
}

// C and F: the observer differences, one column per free unknown.
int ObserverMatrix(const char *name, Quantity quantity, GlobalSystem *system, int neq, int no,
                   double t, double *y, double *yp, SparseMatrix *matrix) {
  qor::LinearisationPerturbation().PINDEX = -1;
  const std::vector<int> walked = WalkedUnknowns(neq, 0);
  // The rows are the observers: the matrix is no by the number of free unknowns.
  if (!Ready(name, system, matrix, no, no, Count(walked), 0, no)) return 0;
  Scratch scratch;
  // No save vectors are needed, because observer values are read straight after each evaluation.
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
  PerturbationCallScope call;
  RestoreValue restore(slot);
  // Both evaluations move the slot from this base value, and the step function puts it back before
  // returning.
  const double x = restore.value();
  RefinedColumn(x, no, columns, work, [&](double d, double *out) {
    *slot = x + d;
    ComputeDerive(system, t, y, yp, nullptr, work);
    // Observers must be read before the minus evaluation overwrites them; the quotient is then
    // finished against the minus values.
    ReadObservers(no, out);
    *slot = x - d;
    ComputeDerive(system, t, y, yp, nullptr, work);
    FinishObserverQuotients(no, d, out);
    *slot = x;
  });
}

// A column of E or A over the selected rows for one perturbed derivative or
// unknown.
void StateColumn(GlobalSystem *system, Quantity quantity, int neq, int rows, double t, double *y,
                 double *yp, double *slot, int all, double **columns, double *plus,
                 double *minus, double *work) {
  PerturbationCallScope call;
  RestoreValue restore(slot);
  const double x = restore.value();
  RefinedColumn(x, rows, columns, work, [&](double d, double *out) {
    *slot = x + d;
    // The plus and minus residuals go to separate vectors, because both are needed for the
    // quotient.
    ComputeDerive(system, t, y, yp, nullptr, plus);
    *slot = x - d;
    ComputeDerive(system, t, y, yp, nullptr, minus);
    *slot = x;
    // E is minus the derivative by y'.
    if (quantity == Quantity::Derivative) {
      // Passing the minus residuals first reverses the difference, which gives the sign the
      // existing comment asks for.
      FormStateQuotients(minus, plus, d, neq, rows, all, out);
    } else {
      FormStateQuotients(plus, minus, d, neq, rows, all, out);
    }
  });
}

// Control k of the implicit model: the sign goes with every evaluation.
class ControlColumn : public ControlColumnBase {
 public:
  // The base receives the shared perturbation record, the control index and a callback that
  // evaluates the residual with kLockedEvaluation.
  ControlColumn(GlobalSystem *system, double t, double *y, double *yp, int k, double *work)
      : ControlColumnBase(qor::LinearisationPerturbation(), k, [&] {
          EvaluateResidual(system, t, y, yp, work, kLockedEvaluation);
        }) {
    // For a fixed control the sign stays 0, because Evaluate never sets it.
    if (fixed()) p_.PERTURB_SIGN = 0.0;
  }

  // One evaluation with the control moved by sign x PERTURB.
  void Evaluate(GlobalSystem *system, double t, double *y, double *yp, double sign, double *out) {
    // The sign is stored before the evaluation, so the evaluation can read it from the shared
    // record; Settle then follows each move.
    Move(sign);
    if (!fixed()) p_.PERTURB_SIGN = sign;
    ComputeDerive(system, t, y, yp, nullptr, out);
    Settle();
  }
};

}  // namespace

namespace qor {
// A function-local static gives one perturbation record per process, built on first use.
ControlPerturbation &LinearisationPerturbation() {
  static ControlPerturbation perturbation;
  return perturbation;
}
// Assigning a value-initialised record puts every field back to its default.
void ResetLinearisationPerturbation() { LinearisationPerturbation() = ControlPerturbation{}; }
}  // namespace qor

// The fourth argument is never read, and every call evaluates with kPerturbationEvaluation.
extern "C" void ComputeDerive(GlobalSystem *system, double t, double *y, double *yp,
                              void * /*ignored*/, double *out) {
  EvaluateResidual(system, t, y, yp, out, kPerturbationEvaluation);
}

// The result of PerturbComputedControl is dropped; only its effect through flag remains.
extern "C" void DPerturbIfNecessary(int *flag) {
  (void)PerturbComputedControl(qor::LinearisationPerturbation(), flag);
}

extern "C" void DComputeEColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                double *yp, int i, int all, double **columns, double *plus,
                                double *minus, double *work) {
  // An E column perturbs derivative yp[i].
  StateColumn(system, Quantity::Derivative, neq, rows, t, y, yp, &yp[i], all, columns, plus,
              minus, work);
}

extern "C" void DComputeAColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                double *yp, int i, int all, double **columns, double *plus,
                                double *minus, double *work) {
  // An A column perturbs unknown y[i].
  StateColumn(system, Quantity::Unknown, neq, rows, t, y, yp, &y[i], all, columns, plus, minus,
              work);
}

extern "C" void DComputeBColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                double *yp, int k, double **columns, double *plus, double *minus,
                                double *work) {
  // The control is set up before the call scope opens, so its callback evaluation runs outside
  // that scope.
  ControlColumn control(system, t, y, yp, k, work);
  PerturbationCallScope call;
  qor::ControlPerturbation &p = qor::LinearisationPerturbation();
  RefinedColumn(control.value(), rows, columns, work, [&](double d, double *out) {
    // The step is stored in the shared record for each size, so that both evaluations of this pair
    // use the same d.
    p.PERTURB = d;
    control.Evaluate(system, t, y, yp, +1.0, plus);
    control.Evaluate(system, t, y, yp, -1.0, minus);
    // The rows are formed with all 0, giving the same selection as the free rows checked in
    // DComputeB.
    FormStateQuotients(plus, minus, p.PERTURB, neq, rows, 0, out);
  });
}

extern "C" void DComputeDColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                double *yp, int k, double **columns, double *work) {
  ControlColumn control(system, t, y, yp, k, work);
  PerturbationCallScope call;
  qor::ControlPerturbation &p = qor::LinearisationPerturbation();
  RefinedColumn(control.value(), no, columns, work, [&](double d, double *out) {
    p.PERTURB = d;
    // work takes the residuals, which are not used, while out keeps the observer values of the
    // plus side.
    control.Evaluate(system, t, y, yp, +1.0, work);
    ReadObservers(no, out);
    control.Evaluate(system, t, y, yp, -1.0, work);
    // Each entry is the central quotient of its plus value and the observer's current value after
    // the minus evaluation.
    for (int r = 0; r < no; ++r) out[r] = CentralQuotient(out[r], GetVar(GetLAObserver(r)), d);
  });
}

extern "C" void DComputeCColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                double *yp, int i, double **columns, double *work) {
  // A C column perturbs y[i] and differences the observers.
  ObserverColumn(system, no, t, y, yp, &y[i], columns, work);
}

extern "C" void DComputeFColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                double *yp, int i, double **columns, double *work) {
  // An F column perturbs yp[i].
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

// s is never read; the number of columns comes from the free unknowns.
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
  // The rows of B are checked against the free unknowns (all 0), and there is one column per
  // control.
  const int freeRows = Count(WalkedUnknowns(neq, 0));
  if (!Ready("DComputeB", system, matrix, rows, freeRows, nc, nc, 0)) return 0;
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
  // D is no by nc, with one column per control over the observers.
  if (!Ready("DComputeD", system, matrix, no, no, nc, nc, no)) return 0;
  Scratch scratch;
  if (!scratch.Create(0, no, neq)) return 0;
  for (int k = 0; k < nc; ++k) {
    DComputeDColumn(system, neq, no, t, y, yp, k, scratch.columns, scratch.work);
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, k);
  }
  return 1;
}
