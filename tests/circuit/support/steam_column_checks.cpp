/*
 * Checks the steam network's Jacobian columns against its generated tables. ExpectColumn runs
 * CheckColumn and adds gtest expectations: equivalence, the recorded steps equal to the column's
 * listed steps, the row steps in order equal to the stated rows, and the written rows equal to the
 * stated rows sorted and deduplicated. ExpectColumnsEquivalent applies it to a list of columns. It
 * also checks that one variable slot holds the implicit unknown after both the check and a direct
 * column run. CallName, CallNumber and Work turn recorded steps into names and counts.
 */
#include "steam_column_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "circuit/engine/evaluator.h"
#include "column_equivalence.h"

namespace qortest {
namespace {

struct StepRecorder : qorcircuit::StepObserver {
  Steps steps;
  void OnStep(int kind, int index) override { steps.emplace_back(kind, index); }
};

// Only run and macro steps map to an instance; any other kind yields -1, so CallName returns ""
// and CallNumber returns -1.
int InstanceOfStep(int kind, int index) {
  const QorNetworkTables &t = SteamTables();
  if (kind == QOR_NET_STEP_RUN) return t.runCalls[index].instance;
  if (kind == QOR_NET_STEP_MACRO) return t.macros[index].instance;
  return -1;
}

// Both ordinary and implicit row steps count as rows.
std::vector<int> RowsInOrder(const Steps &steps) {
  std::vector<int> rows;
  for (const auto &[kind, index] : steps)
    if (kind == QOR_NET_STEP_ROW || kind == QOR_NET_STEP_IMPLICIT_ROW) rows.push_back(index);
  return rows;
}

}  // namespace

// columnStart holds one entry more than there are columns, and column c's steps are the half-open
// range from columnStart[c] to columnStart[c + 1].
Steps ListedSteps(int c) {
  const QorNetworkTables &t = SteamTables();
  Steps steps;
  for (int s = t.columnStart[c]; s < t.columnStart[c + 1]; ++s)
    steps.emplace_back(t.columnSteps[s].kind, t.columnSteps[s].index);
  return steps;
}

// A macro's name is its type name lowercased plus "_macro<n>_", so macro 0 of type TVOL gives
// "tvol_macro0_".
std::string CallName(int kind, int index) {
  const int instance = InstanceOfStep(kind, index);
  if (instance < 0) return "";
  const QorNetworkTables &t = SteamTables();
  const QorNetType &type = t.types[t.instances[instance].type];
  if (kind == QOR_NET_STEP_RUN) return type.runFunction;
  std::string name = type.name;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char ch) { return char(std::tolower(ch)); });
  return name + "_macro" + std::to_string(t.macros[index].macro) + "_";
}

int CallNumber(int kind, int index) {
  const int instance = InstanceOfStep(kind, index);
  return instance < 0 ? -1 : SteamTables().instances[instance].number;
}

// A macro step counts both as a call and as an assignment. Keys whose count stays zero are absent
// from the map.
std::map<std::string, int> Work(const std::map<int, Steps> &columns) {
  std::map<std::string, int> work;
  for (const auto &[column, steps] : columns)
    for (const auto &[kind, index] : steps) {
      if (kind == QOR_NET_STEP_RUN || kind == QOR_NET_STEP_MACRO) {
        ++work["calls"];
        ++work["calls " + CallName(kind, index)];
      }
      if (kind == QOR_NET_STEP_EQUATION || kind == QOR_NET_STEP_MACRO || kind == QOR_NET_STEP_IMPLICIT_RESET)
        ++work["assignments"];
      if (kind == QOR_NET_STEP_ROW || kind == QOR_NET_STEP_IMPLICIT_ROW) ++work["rows"];
    }
  return work;
}

// rows is taken by value and y, yp are copied, so the column cannot write into the caller's
// vectors.
DirectColumn RunColumn(const SteamRun &run, const std::vector<double> &y, const std::vector<double> &yp,
                       std::vector<double> rows, int column) {
  std::vector<double> yc = y, ypc = yp;
  StepRecorder recorder;
  qorcircuit::SetStepObserver(&recorder);
  GlobalSystem *s = run.system();
  s->slots.jacobianColumn(s, run.t(), yc.data(), ypc.data(), rows.data(), column);
  qorcircuit::SetStepObserver(nullptr);
  return {std::move(rows), std::move(recorder.steps)};
}

ColumnCheck ExpectColumn(GlobalSystem *system, double t, const std::vector<double> &y,
                         const std::vector<double> &yp, int c, const std::vector<int> &statedRows,
                         const ColumnPerturbation &p) {
  const ColumnCheck check = CheckColumn(system, t, y, yp, c, p);
  EXPECT_TRUE(check.Equivalent()) << check.Describe();
  EXPECT_EQ(check.steps, ListedSteps(c)) << "column " << c;
  EXPECT_EQ(RowsInOrder(check.steps), statedRows) << "column " << c;
  // The set sorts and drops duplicates, so stated rows {5, 2, 5} expect rowsWritten {2, 5}.
  const std::set<int> written(statedRows.begin(), statedRows.end());
  EXPECT_EQ(check.rowsWritten, std::vector<int>(written.begin(), written.end())) << "column " << c;
  return check;
}

std::map<int, Steps> ExpectColumnsEquivalent(const SteamRun &run,
                                             const std::vector<std::pair<int, std::vector<int>>> &stated) {
  std::map<int, Steps> ran;
  const std::vector<double> &y = run.y(), &yp = run.yp();
  for (const auto &[c, rows] : stated) {
    // A step of the integrator's size relative to the unknown.
    ColumnPerturbation p;
    // For y = 250 the step is 2.5e-5; any |y| below 1 keeps it at 1e-7.
    p.delta = 1e-7 * std::max(1.0, std::fabs(y[size_t(c)]));
    ran[c] = ExpectColumn(run.system(), run.t(), y, yp, c, rows, p).steps;
    // CheckColumn leaves the base residual's state behind, the implicit
    // variable's slot holding y[168]; so does the column.
    std::vector<double> yq = y;
    yq[size_t(c)] += p.delta;
    EXPECT_TRUE(SameBits(run.Var(kPid7OutputSlot), y[kImplicitUnknown])) << "column " << c;
    (void)RunColumn(run, yq, yp, std::vector<double>(y.size(), 0.0), c);
    EXPECT_TRUE(SameBits(run.Var(kPid7OutputSlot), y[kImplicitUnknown])) << "column " << c;
  }
  return ran;
}

}  // namespace qortest
