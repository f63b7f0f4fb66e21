// The steam network's Jacobian columns at a base state of a run: each
// column of a family against the full residual at its perturbed point, the
// steps it runs against the list the library carries, the rows it writes
// against the stated ones, and the family's work as the step observer sees it.
#ifndef QOR_TESTS_CIRCUIT_STEAM_COLUMN_CHECKS_H
#define QOR_TESTS_CIRCUIT_STEAM_COLUMN_CHECKS_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "column_equivalence.h"
#include "steam_run.h"

namespace qortest {

using Steps = std::vector<std::pair<int, int>>;  // (QorNetStepKind, index)

// The steps of column c in the steam network's tables.
Steps ListedSteps(int c);
// The function a run or macro step calls ("thc000_", "tpfmfs01_macro0_"),
// or "" for another step; and the per-type number of its instance.
std::string CallName(int kind, int index);
int CallNumber(int kind, int index);

// The work of a set of column evaluations, keyed as family_counts.txt:
// "calls", "calls <function>", "assignments" (inline equations, stores of
// macro results, resets of the implicit variable) and "rows" (the implicit
// row included).
std::map<std::string, int> Work(const std::map<int, Steps> &columns);

// Column c at the point (t, y, yp) with the perturbation p: equal to the full
// residual bit for bit, running its listed steps and writing the stated rows
// in order and no other row. Failures name the column.
ColumnCheck ExpectColumn(GlobalSystem *system, double t, const std::vector<double> &y,
                         const std::vector<double> &yp, int c, const std::vector<int> &statedRows,
                         const ColumnPerturbation &p = {});

// Checks every stated column (column, rows in order) at the run's base point
// with the flag locked, expecting bit-for-bit equality with the full
// residual, the listed steps, the stated rows in order and no other row
// written, and variable 2566 equal to y[168] after the column. Returns the
// steps each column ran.
std::map<int, Steps> ExpectColumnsEquivalent(const SteamRun &run,
                                             const std::vector<std::pair<int, std::vector<int>>> &stated);

// One column called directly at the point (y, yp) on a row vector filled
// with rows, with the step observer recording.
struct DirectColumn {
  std::vector<double> rows;
  Steps steps;
};
DirectColumn RunColumn(const SteamRun &run, const std::vector<double> &y, const std::vector<double> &yp,
                       std::vector<double> rows, int column);

// Typed test suites over the two base states: each suite runs all its tests
// at one base state, then all at the other, so a program reaches each base
// state once per suite.
template <SteamBase B>
struct AtBase {
  static constexpr SteamBase base = B;
};
using BothBases = ::testing::Types<AtBase<SteamBase::OneSecond>, AtBase<SteamBase::SetpointStep>>;
struct BaseNames {
  template <class T>
  static std::string GetName(int) {
    return BaseName(T::base);
  }
};
template <class Base>
class AtBaseTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { EndBaseRun(); }
  static const SteamRun &Run() { return BaseRun(Base::base); }
  static bool AtSetpointStep() { return Base::base == SteamBase::SetpointStep; }
};

}  // namespace qortest

#endif
