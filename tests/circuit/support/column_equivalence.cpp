/*
 * Tests a Jacobian column slot against the full residual slot at the same perturbed point,
 * comparing every result bit for bit. CheckColumn runs the base residual and then calls the column
 * twice. The first call writes into sentinel-filled rows with a step observer attached, and the
 * second into a copy of the base rows. It compares the second call against a fresh residual at the
 * perturbed point and diffs the variables and the passed vectors against earlier copies.
 * CheckColumnsInARow forms every perturbed residual first, then runs the columns back to back
 * inside a JacobianMemoryScope. Both finish with one more residual at the base point.
 */
#include "column_equivalence.h"

#include <cstring>
#include <sstream>

#include "circuit/engine/evaluator.h"
#include "runtime/evaluation_memory.h"

namespace qortest {
namespace {

// A value no residual row of a test network takes.
constexpr double kSentinel = -7.7777777777777e+299;

// Collects each (kind, index) step the evaluator reports while installed as the observer, in call
// order.
struct StepRecorder : qorcircuit::StepObserver {
  std::vector<std::pair<int, int>> steps;
  void OnStep(int kind, int index) override { steps.emplace_back(kind, index); }
};

// Takes y and yp by value, so the residual slot writes into its own copies and never into the
// caller's vectors; the ires value after the call is not read.
std::vector<double> Residual(GlobalSystem *system, double t, std::vector<double> y,
                             std::vector<double> yp) {
  std::vector<double> delta(y.size(), 0.0);
  int ires = 1;
  system->slots.residual(system, t, y.data(), yp.data(), delta.data(), &ires);
  return delta;
}

// Only the first before.size() variable slots are compared, so the snapshot's length sets the
// range checked.
std::vector<int> ChangedSlots(const GlobalSystem *system, const std::vector<double> &before) {
  std::vector<int> changed;
  for (size_t i = 0; i < before.size(); ++i)
    if (!SameBits(system->variables[i], before[i])) changed.push_back(int(i));
  return changed;
}

// Vectors of different sizes compare unequal before memcmp is reached.
bool SameVector(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<int> ColumnCheck::StepsOf(int kind) const {
  std::vector<int> out;
  for (const auto &[k, index] : steps)
    if (k == kind) out.push_back(index);
  return out;
}

// Names only the failing parts, each ended by a semicolon; an equivalent check for column 4 yields
// just "column 4:".
std::string ColumnCheck::Describe() const {
  std::ostringstream out;
  out << "column " << column << ":";
  if (!rowMismatches.empty()) {
    out << " rows differing from the full residual";
    for (int r : rowMismatches) out << " " << r;
    out << ";";
  }
  if (!variablesChanged.empty()) {
    out << " variables not restored";
    for (int v : variablesChanged) out << " " << v;
    out << ";";
  }
  if (vectorsChanged) out << " the unknowns or their derivatives changed;";
  return out.str();
}

ColumnCheck CheckColumn(GlobalSystem *system, double t, const std::vector<double> &y,
                        const std::vector<double> &yp, int column, ColumnPerturbation p) {
  ColumnCheck check;
  check.column = column;
  const size_t n = y.size();
  // The base residual runs before either column call, so the columns meet the state it leaves, as
  // they do in the integrator.
  const std::vector<double> base = Residual(system, t, y, yp);
  // The snapshot taken after the base residual is the reference that both column calls must
  // restore.
  const std::vector<double> variables(system->variables, system->variables + system->numVariables);

  // ddajac's perturbation: the increment as the sum represents it.
  std::vector<double> yq = y, ypq = yp;
  // The increment is (y + delta) - y, not delta itself. For y = 1e9 and delta = 1e-7 the sum
  // rounds to the next double, so del is 2^-23, about 1.19e-7.
  const double del = (y[column] + p.delta) - y[column];
  yq[column] += del;
  ypq[column] += p.cj * del;
  // These copies detect a column that writes through its y or yp pointers.
  const std::vector<double> yqBefore = yq, ypqBefore = ypq;

  // A sentinel fill tells the rows the column writes apart from the rows it leaves.
  std::vector<double> marked(n, kSentinel);
  StepRecorder recorder;
  // The observer is installed only around the first call, so steps come from that call alone.
  qorcircuit::SetStepObserver(&recorder);
  system->slots.jacobianColumn(system, t, yq.data(), ypq.data(), marked.data(), column);
  qorcircuit::SetStepObserver(nullptr);
  check.steps = std::move(recorder.steps);
  for (size_t k = 0; k < n; ++k)
    if (!SameBits(marked[k], kSentinel)) check.rowsWritten.push_back(int(k));
  check.variablesChanged = ChangedSlots(system, variables);

  // Starting from the base rows means a row the column skips must already equal the full residual
  // at the perturbed point.
  std::vector<double> rows = base;
  system->slots.jacobianColumn(system, t, yq.data(), ypq.data(), rows.data(), column);
  // Changes after the second call are appended, so a slot that both calls change appears twice.
  for (int v : ChangedSlots(system, variables)) check.variablesChanged.push_back(v);
  check.vectorsChanged = !SameVector(yq, yqBefore) || !SameVector(ypq, ypqBefore);

  // The full residual runs only after both column calls, so no residual at the perturbed point
  // precedes them.
  const std::vector<double> full = Residual(system, t, yq, ypq);
  for (size_t k = 0; k < n; ++k)
    if (!SameBits(rows[k], full[k])) check.rowMismatches.push_back(int(k));

  (void)Residual(system, t, y, yp);
  return check;
}

std::vector<ColumnCheck> CheckColumnsInARow(GlobalSystem *system, double t, const std::vector<double> &y,
                                            const std::vector<double> &yp, const std::vector<int> &order,
                                            ColumnPerturbation p) {
  const size_t n = y.size();
  struct Point {
    std::vector<double> y, yp, full;
  };
  std::vector<Point> points;
  // Every perturbed point's full residual is formed here, before the base residual, so no residual
  // runs between the columns below.
  for (int column : order) {
    Point q{y, yp, {}};
    const double del = (y[column] + p.delta) - y[column];
    q.y[column] += del;
    q.yp[column] += p.cj * del;
    q.full = Residual(system, t, q.y, q.yp);
    points.push_back(std::move(q));
  }
  const std::vector<double> base = Residual(system, t, y, yp);
  const std::vector<double> variables(system->variables, system->variables + system->numVariables);
  std::vector<ColumnCheck> checks;
  qor::JacobianMemoryScope memories;
  for (size_t k = 0; k < order.size(); ++k) {
    memories.BeforePerturbation();
    ColumnCheck check;
    check.column = order[k];
    // q is a copy, so points[k] stays the reference for the vector comparison.
    Point q = points[k];
    std::vector<double> rows = base;
    system->slots.jacobianColumn(system, t, q.y.data(), q.yp.data(), rows.data(), order[k]);
    for (size_t r = 0; r < n; ++r)
      if (!SameBits(rows[r], q.full[r])) check.rowMismatches.push_back(int(r));
    // The snapshot is not retaken between columns, so a slot an earlier column leaves changed is
    // reported again by later checks unless a later column restores it.
    check.variablesChanged = ChangedSlots(system, variables);
    check.vectorsChanged = !SameVector(q.y, points[k].y) || !SameVector(q.yp, points[k].yp);
    checks.push_back(std::move(check));
  }
  memories.Finish();
  (void)Residual(system, t, y, yp);
  return checks;
}

}  // namespace qortest
