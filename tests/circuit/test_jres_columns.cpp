// Jacobian columns of the column fixture network qorjacfix_ against the full
// residual, bit for bit, at its start and along a run; and the column tables
// that every fixture library carries against netgen's own column lists.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "qornetfix_tables.h"
#include "solvers/jacobian_column_rows.h"
#include "support/column_equivalence.h"
#include "support/column_fixture.h"
#include "support/step_notation.h"

namespace {

using qortest::ColumnCheck;
using qortest::ColumnFixture;

std::vector<std::pair<int, int>> Listed(const QorNetworkTables &t, int c) {
  std::vector<std::pair<int, int>> steps;
  for (int s = t.columnStart[c]; s < t.columnStart[c + 1]; ++s)
    steps.emplace_back(t.columnSteps[s].kind, t.columnSteps[s].index);
  return steps;
}

// The rows a list forms: its derivative rows and its implicit row.
std::vector<int> ListedRows(const QorNetworkTables &t, int c) {
  std::set<int> rows;
  for (const auto &[kind, index] : Listed(t, c))
    if (kind == QOR_NET_STEP_ROW || kind == QOR_NET_STEP_IMPLICIT_ROW) rows.insert(index);
  return std::vector<int>(rows.begin(), rows.end());
}

void ExpectEveryColumnEquivalent(double t, const std::vector<double> &y, const std::vector<double> &yp) {
  const QorNetworkTables &tables = *qor_network_qorjacfix_();
  for (int c = 0; c < tables.numUnknowns; ++c) {
    const ColumnCheck check = qortest::CheckColumn(GetGlobalSystem(), t, y, yp, c);
    EXPECT_TRUE(check.Equivalent()) << "t = " << t << ", " << check.Describe();
    EXPECT_EQ(check.steps, Listed(tables, c)) << c;
    EXPECT_EQ(check.rowsWritten, ListedRows(tables, c)) << c;
  }
}

TEST_F(ColumnFixture, EveryColumnEqualsTheFullResidualAtTheStartAndAlongARun) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0);
  ExpectEveryColumnEquivalent(0.0, Unknowns(), Derivatives());
  for (double t : {0.1, 0.2, 0.3}) {
    ASSERT_EQ(Step(t), 0);
    ExpectEveryColumnEquivalent(t, Unknowns(), Derivatives());
  }
  // Away from the trajectory as well: derivatives that no step produced.
  std::vector<double> y = Unknowns(), yp = Derivatives();
  for (size_t k = 0; k < yp.size(); ++k) yp[k] += 0.375 * double(k + 1);
  y[4] = -2.5;
  ExpectEveryColumnEquivalent(0.3, y, yp);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// The call every column takes first gets the locked flag even after a base
// residual that ran free, and it is the column's second step.
TEST_F(ColumnFixture, TheFirstCallOfEveryColumnSeesTheLockedFlag) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0);
  const QorNetworkTables &t = Tables();
  ASSERT_EQ(t.firstCall, 0);
  int &seen = t.intStores[t.instances[t.runCalls[0].instance].intStoreOffset];
  std::vector<double> y = Unknowns(), yp = Derivatives(), rows(y.size());
  for (int c = 0; c < t.numUnknowns; ++c) {
    int ires = 0;
    Res(0.0, y.data(), yp.data(), rows.data(), &ires);
    EXPECT_EQ(seen, 0);
    descriptor->Jres(GetGlobalSystem(), 0.0, y.data(), yp.data(), rows.data(), c);
    EXPECT_EQ(seen, 1) << c;
    const std::vector<std::pair<int, int>> steps = Listed(t, c);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0], std::make_pair(int(QOR_NET_STEP_STATE_STORE), c));
    EXPECT_EQ(steps[1], std::make_pair(int(QOR_NET_STEP_RUN), 0));
  }
}

// The fixture reaches what a column must carry: macro pieces with their
// stores, negated copies and sums, the implicit row and reset outside the
// implicit column, and a call taken only through a never-read input.
TEST(ColumnTables, TheColumnFixtureCoversTheStepKinds) {
  const QorNetworkTables &t = *qor_network_qorjacfix_();
  ASSERT_EQ(t.numUnknowns, 6);
  std::set<int> kinds, forms;
  for (int s = 0; s < t.columnStart[t.numUnknowns]; ++s) {
    kinds.insert(t.columnSteps[s].kind);
    if (t.columnSteps[s].kind == QOR_NET_STEP_EQUATION) forms.insert(t.equations[t.columnSteps[s].index].form);
  }
  for (int kind : {QOR_NET_STEP_RUN, QOR_NET_STEP_MACRO, QOR_NET_STEP_EQUATION, QOR_NET_STEP_IMPLICIT_ROW,
                   QOR_NET_STEP_IMPLICIT_RESET, QOR_NET_STEP_STATE_STORE, QOR_NET_STEP_ROW})
    EXPECT_TRUE(kinds.count(kind)) << "step kind " << kind;
  for (int form : {QOR_NET_EQ_COPY, QOR_NET_EQ_NEG, QOR_NET_EQ_SUM, QOR_NET_EQ_DIFF})
    EXPECT_TRUE(forms.count(form)) << "form " << form;
  // The controller's output reaches the pipe only at its never-read input.
  int pipe = -1;
  for (int r = 0; r < t.numRunCalls; ++r)
    if (std::string(t.types[t.instances[t.runCalls[r].instance].type].name) == "TPIPE") pipe = r;
  ASSERT_GE(pipe, 0);
  const std::vector<std::pair<int, int>> implicitColumn = Listed(t, 5);
  EXPECT_NE(std::find(implicitColumn.begin(), implicitColumn.end(), std::make_pair(int(QOR_NET_STEP_RUN), pipe)),
            implicitColumn.end());
}

// The tables a fixture library carries are netgen's column lists for the
// same data, step for step.
TEST(ColumnTables, EveryFixtureLibraryCarriesNetgensColumns) {
  struct Fixture {
    const QorNetworkTables *tables;
    std::vector<std::string> files;
  };
  const std::vector<std::string> base = {nettest::TypesFile(),
                                         nettest::Source("tests/circuit/support/fixture_types.net")};
  const Fixture fixtures[] = {
      {qor_network_qornetfix_(), nettest::FixtureFiles()},
      {qor_network_qorjacfix_(),
       {base[0], base[1], nettest::Source("tests/circuit/support/column_types.net"),
        nettest::Source("tests/circuit/support/qorjacfix_.net")}},
  };
  for (const Fixture &f : fixtures) {
    std::vector<std::string> args = {"--columns"};
    args.insert(args.end(), f.files.begin(), f.files.end());
    const nettest::ProgramResult netgen = nettest::RunNetgen(args);
    EXPECT_EQ(netgen.status, 0) << f.tables->name;
    EXPECT_EQ(qortest::ColumnsNotation(*f.tables), netgen.out) << f.tables->name;
  }
}

// The whole Jacobian in ddajac's way, one column after another on the base
// rows with nothing evaluated between, in order and in reverse, along a run
// and away from it: the volumes' derivative entries hold what the previous
// column formed when the next one starts, and each column is still the full
// residual at its point, bit for bit, with every variable as it found it.
TEST_F(ColumnFixture, ColumnsInARowEqualTheFullResidual) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0);
  const std::vector<int> forward = {0, 1, 2, 3, 4, 5}, backward = {5, 4, 3, 2, 1, 0, 5};
  for (double t : {0.1, 0.2}) {
    ASSERT_EQ(Step(t), 0);
    std::vector<double> y = Unknowns(), yp = Derivatives();
    for (const std::vector<int> &order : {forward, backward})
      for (const ColumnCheck &check : qortest::CheckColumnsInARow(GetGlobalSystem(), t, y, yp, order))
        EXPECT_TRUE(check.Equivalent()) << "t = " << t << ", " << check.Describe();
    for (size_t k = 0; k < yp.size(); ++k) yp[k] -= 0.625 * double(k + 1);
    for (const ColumnCheck &check : qortest::CheckColumnsInARow(GetGlobalSystem(), t, y, yp, backward))
      EXPECT_TRUE(check.Equivalent()) << "t = " << t << " off the run, " << check.Describe();
  }
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// The row lists the model hands the integrator with its column routine are
// the rows each column writes, the implicit row included: ddajac reads each
// column from those rows alone and takes every other row as unchanged.
TEST_F(ColumnFixture, TheIntegratorsRowListsAreTheRowsEachColumnWrites) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0);
  GlobalSystem *system = GetGlobalSystem();
  const std::vector<double> y = Unknowns(), yp = Derivatives();
  const QorColumnRows *lists = qor::ColumnRowsOf(system, int(y.size()));
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(lists->column, system->slots.jacobianColumn);
  for (int c = 0; c < int(y.size()); ++c) {
    const std::vector<int> listed(lists->rows + lists->start[c], lists->rows + lists->start[c + 1]);
    EXPECT_EQ(listed, qortest::CheckColumn(system, 0.0, y, yp, c).rowsWritten) << "column " << c;
  }
  EXPECT_EQ(STDSIMTerminate(), 0);
}

}  // namespace
