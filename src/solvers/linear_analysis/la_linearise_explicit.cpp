// Linearisation of an explicit model through its explicit-derivatives slot:
// the matrices A, B, C, D of x' = A x + B u, w = C x + D u.
#include "solvers/linear_analysis/la_linearise_explicit.h"

#include <vector>

#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_storage.h"
#include "solvers/linear_analysis/la_linearise_columns.h"

namespace {

using namespace qor::linearise;

// One evaluation of f(t, y) into out with a fresh flag word.
void EvaluateDerivatives(GlobalSystem *system, double t, double *y, double *out, int flag) {
  // The slot gets the address of its own flag word, and the model may lower it from 5 to 1 through
  // LPerturbIfNecessary. Working on a copy keeps the caller's flag unchanged for the next
  // evaluation.
  int word = flag;
  system->slots.explicitDerivatives(system, out, y, t, &word);
}

// A model is present only when both the system and its explicit-derivatives slot are non-null.
bool Ready(const char *name, GlobalSystem *system, SparseMatrix *matrix, int rowsAsked, int rows,
           int columns, int controls, int observers) {
  return qor::linearise::Ready(
      name, system != nullptr && system->slots.explicitDerivatives != nullptr,
      "model derivatives", matrix, rowsAsked, rows, columns, controls, observers);
}

// Control k of the explicit model: a fixed control is evaluated locked; a
// computed one starts with the plus evaluation and the model's side flips
// the sign after each application.
class ControlColumn : public ControlColumnBase {
 public:
  ControlColumn(GlobalSystem *system, double t, double *y, int k, double *work)
      : ControlColumnBase(qor::ExplicitLinearisationPerturbation(), k, [&] {
          // The evaluation at the unperturbed point goes into work. RefinedColumn overwrites work
          // later with the finished column.
          EvaluateDerivatives(system, t, y, work, kLockedEvaluation);
        }) {
    // The sign starts at +1, so a computed control's first (plus) evaluation adds +PERTURB.
    // LPerturbIfNecessary then makes it -1 for the minus evaluation and +1 again for the next
    // pair. A fixed control never reaches that path, because it is evaluated locked.
    p_.PERTURB_SIGN = fixed() ? 0.0 : 1.0;
  }

  // One evaluation with the control moved by sign x PERTURB.
  void Evaluate(GlobalSystem *system, double t, double *y, double sign, double *out) {
    Move(sign);
    EvaluateDerivatives(system, t, y, out,
                        fixed() ? kLockedEvaluation : kPerturbationEvaluation);
    // Settle runs straight after each evaluation, so no evaluation starts with the previous
    // evaluation's marker or moved value still in place.
    Settle();
  }
};

}  // namespace

namespace qor {
ControlPerturbation &ExplicitLinearisationPerturbation() {
  // One record is shared by every control column and by LPerturbIfNecessary, which reaches it only
  // through this function.
  static ControlPerturbation perturbation;
  return perturbation;
}
void ResetExplicitLinearisationPerturbation() {
  ExplicitLinearisationPerturbation() = ControlPerturbation{};
}
}  // namespace qor

// The explicit column evaluates plus and minus without the column moving the
// control in between, so each evaluation flips the sign for the next.
extern "C" void LPerturbIfNecessary(int *flag) {
  qor::ControlPerturbation &p = qor::ExplicitLinearisationPerturbation();
  // The sign flips only when the perturbation was actually applied. An evaluation whose producer
  // never ran leaves the sign as it was.
  if (PerturbComputedControl(p, flag)) p.PERTURB_SIGN = -p.PERTURB_SIGN;
}

extern "C" void LComputeAColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                int i, int all, double **columns, double *plus, double *minus,
                                double *work) {
  PerturbationCallScope call;
  // The restore happens when the column returns, whichever way RefinedColumn ends it.
  RestoreValue restore(&y[i]);
  const double x = restore.value();
  // Worked example for x = 2: the first step is d = 1e-7·2 + 1e-8 = 2.1e-7. A column that stays
  // all zero is retried at 2.1e-4 and then 0.21. The four refinements then multiply d by 4 each
  // time.
  RefinedColumn(x, rows, columns, work, [&](double d, double *out) {
    y[i] = x + d;
    EvaluateDerivatives(system, t, y, plus, kLockedEvaluation);
    y[i] = x - d;
    EvaluateDerivatives(system, t, y, minus, kLockedEvaluation);
    // y[i] is put back before the quotients, so the next pair starts from the exact value.
    y[i] = x;
    FormStateQuotients(plus, minus, d, neq, rows, all, out);
  });
}

// The derivatives go into save and are not used. The column is read from the observer variables,
// which the evaluation leaves set.
extern "C" void LComputeCColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                int i, double **columns, double *save, double *work) {
  PerturbationCallScope call;
  RestoreValue restore(&y[i]);
  const double x = restore.value();
  RefinedColumn(x, no, columns, work, [&](double d, double *out) {
    y[i] = x + d;
    EvaluateDerivatives(system, t, y, save, kLockedEvaluation);
    ReadObservers(no, out);
    y[i] = x - d;
    EvaluateDerivatives(system, t, y, save, kLockedEvaluation);
    // Here out holds w(plus), and w(minus) is read live, so the two evaluations must keep this
    // order.
    FinishObserverQuotients(no, d, out);
    y[i] = x;
  });
}

extern "C" void LComputeBColumn(GlobalSystem *system, int neq, int rows, double t, double *y,
                                int k, double **columns, double *plus, double *minus,
                                double *work) {
  // The control is built before the call scope. Its evaluation at the point therefore runs outside
  // the perturbation bracket, and its restore runs after the scope clears.
  ControlColumn control(system, t, y, k, work);
  PerturbationCallScope call;
  qor::ControlPerturbation &p = qor::ExplicitLinearisationPerturbation();
  RefinedColumn(control.value(), rows, columns, work, [&](double d, double *out) {
    p.PERTURB = d;
    control.Evaluate(system, t, y, +1.0, plus);
    control.Evaluate(system, t, y, -1.0, minus);
    // With all = 0 the rows are only the free equations. For example, neq 4 with one fixed unknown
    // gives 3 rows.
    FormStateQuotients(plus, minus, p.PERTURB, neq, rows, 0, out);
  });
}

extern "C" void LComputeDColumn(GlobalSystem *system, int /*neq*/, int no, double t, double *y,
                                int k, double **columns, double *save, double *work) {
  ControlColumn control(system, t, y, k, work);
  PerturbationCallScope call;
  qor::ControlPerturbation &p = qor::ExplicitLinearisationPerturbation();
  RefinedColumn(control.value(), no, columns, work, [&](double d, double *out) {
    p.PERTURB = d;
    control.Evaluate(system, t, y, +1.0, save);
    ReadObservers(no, out);
    control.Evaluate(system, t, y, -1.0, save);
    // out still holds w(plus); the observers now hold w(minus).
    for (int r = 0; r < no; ++r) out[r] = CentralQuotient(out[r], GetVar(GetLAObserver(r)), d);
  });
}

extern "C" int LComputeA(GlobalSystem *system, int neq, int rows, double t, double *y, int all,
                         SparseMatrix *matrix) {
  // PINDEX is cleared so that a control left over from a B or D run is not moved during state
  // columns.
  qor::ExplicitLinearisationPerturbation().PINDEX = -1;
  const std::vector<int> walked = WalkedUnknowns(neq, all);
  // A is square over the walked unknowns. No controls or observers are checked.
  if (!Ready("LComputeA", system, matrix, rows, Count(walked), Count(walked), 0, 0)) return 0;
  Scratch scratch;
  if (!scratch.Create(2, rows, neq)) return 0;
  for (size_t j = 0; j < walked.size(); ++j) {
    LComputeAColumn(system, neq, rows, t, y, walked[j], all, scratch.columns, scratch.plus,
                    scratch.minus, scratch.work);
    // j is the position among walked unknowns, not the unknown's index.
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, static_cast<int>(j));
  }
  return 1;
}

extern "C" int LComputeC(GlobalSystem *system, int neq, int no, int /*s*/, double t, double *y,
                         SparseMatrix *matrix) {
  qor::ExplicitLinearisationPerturbation().PINDEX = -1;
  const std::vector<int> walked = WalkedUnknowns(neq, 0);
  // C has no rows, one per observer, and one column per free unknown. Every observer is checked
  // against the model's variables.
  if (!Ready("LComputeC", system, matrix, no, no, Count(walked), 0, no)) return 0;
  Scratch scratch;
  if (!scratch.Create(1, no, neq)) return 0;
  for (size_t j = 0; j < walked.size(); ++j) {
    LComputeCColumn(system, neq, no, t, y, walked[j], scratch.columns, scratch.minus,
                    scratch.work);
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, static_cast<int>(j));
  }
  return 1;
}

extern "C" int LComputeB(GlobalSystem *system, int neq, int rows, int nc, double t, double *y,
                         SparseMatrix *matrix) {
  // B's rows must match the number of free unknowns, and each of the nc controls must name a model
  // variable.
  const int freeRows = Count(WalkedUnknowns(neq, 0));
  if (!Ready("LComputeB", system, matrix, rows, freeRows, nc, nc, 0)) return 0;
  Scratch scratch;
  if (!scratch.Create(2, rows, neq)) return 0;
  for (int k = 0; k < nc; ++k) {
    LComputeBColumn(system, neq, rows, t, y, k, scratch.columns, scratch.plus, scratch.minus,
                    scratch.work);
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, k);
  }
  return 1;
}

extern "C" int LComputeD(GlobalSystem *system, int neq, int no, int nc, double t, double *y,
                         SparseMatrix *matrix) {
  // D is no x nc. Both the controls and the observers are checked.
  if (!Ready("LComputeD", system, matrix, no, no, nc, nc, no)) return 0;
  Scratch scratch;
  if (!scratch.Create(1, no, neq)) return 0;
  for (int k = 0; k < nc; ++k) {
    LComputeDColumn(system, neq, no, t, y, k, scratch.columns, scratch.minus, scratch.work);
    IncludeExpandedColumnToSparseMatrix(matrix, scratch.work, k);
  }
  return 1;
}
