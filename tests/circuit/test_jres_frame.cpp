// The frame of a Jacobian column on the fixture network qornetfix_ (shipped
// data: constant 2, gain 3, C 4, controller gain 1), started through the
// exports, at y = (1, 0, 0.5), y' = (0.25, 0.125, 9) after a base residual
// with the flag locked: T' = 6 / 4, so row 0 is 1.25; x' = u = 0.5, row 1
// 0.375; the implicit row is T - z - z = 0.
#include <cstring>
#include <string>
#include <vector>

#include "circuit/engine/network_tables.h"
#include "support/column_equivalence.h"
#include "support/fixture_network.h"
#include "support/fixture_types.h"

namespace {

using qortest::SameBits;

constexpr double kSentinel = -3.25e+301;

class ColumnPoint : public qortest::FixtureNetwork {
 protected:
  void SetUp() override {
    FixtureNetwork::SetUp();
    ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
    ASSERT_EQ(Init(), 0);
    Base();
  }
  // The base residual at the point, with the flag locked.
  void Base() {
    int ires = 1;
    Res(0.4, y, yp, base, &ires);
  }
  void Column(int c, double *rows, double t = 0.4) {
    descriptor->Jres(GetGlobalSystem(), t, y, yp, rows, c);
  }
  std::vector<double> Variables() const {
    const GlobalSystem *s = GetGlobalSystem();
    return std::vector<double>(s->variables, s->variables + s->numVariables);
  }
  bool VariablesAsBefore(const std::vector<double> &before) const {
    return std::memcmp(before.data(), GetGlobalSystem()->variables, before.size() * sizeof(double)) == 0;
  }
  void Script(int bits, int v) {
    Integers()[0] = bits;
    Integers()[1] = v;
    Integers()[2] = 0;
    Integers()[3] = 0;
  }
  double y[3] = {1.0, 0.0, 0.5};
  double yp[3] = {0.25, 0.125, 9.0};
  double base[3] = {0, 0, 0};
};

TEST_F(ColumnPoint, TheDescriptorCarriesTheColumnRoutine) {
  ASSERT_NE(descriptor->Jres, nullptr);
  EXPECT_EQ(GetGlobalSystem()->slots.jacobianColumn, descriptor->Jres);
  double rows[3] = {kSentinel, kSentinel, kSentinel};
  Column(0, rows);
  EXPECT_EQ(rows[0], 1.25);  // T' - y'[0] = 6 / 4 - 0.25
  EXPECT_EQ(rows[2], 0.0);   // z - y[2] with z = 1 x (T - 0.5)
  EXPECT_TRUE(SameBits(rows[1], kSentinel));
}

// An index outside 0..n-1, compared as unsigned, has no list: no row, the
// variables as they were, but the time recorded and one evaluation counted.
TEST_F(ColumnPoint, AnIndexOutsideTheUnknownsWritesNothingButCounts) {
  for (int c : {3, -1, 2147483647}) {
    double rows[3] = {kSentinel, kSentinel, kSentinel};
    const std::vector<double> before = Variables();
    const int64_t count = GetNumFE(GetGlobalSystem());
    Column(c, rows, 0.7);
    for (double r : rows) EXPECT_TRUE(SameBits(r, kSentinel)) << c;
    EXPECT_TRUE(VariablesAsBefore(before)) << c;
    EXPECT_EQ(GetNumFE(GetGlobalSystem()), count + 1) << c;
    EXPECT_EQ(qortim_(), 0.7) << c;
  }
}

// The time a column records: t, the stabilising start time during a
// stabilising run, and t again when the inputs are held.
TEST_F(ColumnPoint, TimeOfAColumn) {
  struct Case {
    const char *what;
    bool stabilising, hold;
    double expected;
  };
  const Case cases[] = {
      {"dynamic run", false, false, 0.7},
      {"stabilising run", true, false, 0.125},
      {"inputs held", false, true, 0.7},
      {"stabilising with inputs held", true, true, 0.125},
  };
  GetGlobalSystem()->options->stabilizingStartTime = 0.125;
  for (const Case &c : cases) {
    c.stabilising ? SetStabilizingRun() : ClearStabilizingRun();
    c.hold ? SetHoldInputs() : ClearHoldInputs();
    for (int column : {1, 5}) {
      double rows[3] = {base[0], base[1], base[2]};
      Column(column, rows, 0.7);
      EXPECT_EQ(qortim_(), c.expected) << c.what << ", column " << column;
    }
  }
}

// A column does none of the residual's bookkeeping.
TEST_F(ColumnPoint, AColumnLeavesTheResidualsBookkeepingAlone) {
  GlobalSystem *system = GetGlobalSystem();
  int *oldFlag = nullptr, *newFlag = nullptr;
  GetFlagAddresses(&oldFlag, &newFlag);
  for (int c = 0; c < 3; ++c) {
    stepdn_();
    system->firstCall = 1;
    *oldFlag = 0;
    *newFlag = 4;
    double state[3] = {y[0], y[1], y[2]};
    double rows[3] = {base[0], base[1], base[2]};
    descriptor->Jres(system, 0.4, state, yp, rows, c);
    EXPECT_EQ(getredstep(), 1) << "panic request still pending, column " << c;
    EXPECT_EQ(system->firstCall, 1) << c;
    EXPECT_EQ(*oldFlag, 0) << c;
    EXPECT_EQ(*newFlag, 4) << c;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameBits(state[k], y[k])) << c << " " << k;
  }
}

// The residual masks the row of a disabled state; a column does not.
TEST_F(ColumnPoint, ADisabledStatesRowIsWrittenUnmasked) {
  const int off = 0;
  enableState_(&GetGlobalSystem()->y[0], &off);
  Base();
  EXPECT_EQ(base[0], 0.0);
  double rows[3] = {kSentinel, kSentinel, kSentinel};
  Column(0, rows);
  EXPECT_EQ(rows[0], 1.25);
}

// The scripted state adds its entry flag to its derivative and then writes 3
// into its flag: every column sees the locked flag 1, so row 1 is
// u + 1 - y'[1] = 0.5 + 1 - 0.125 in column 1 and again in column 2, as in
// the full residual with the flag 1, never u + 3.
TEST_F(ColumnPoint, TheLockedFlagIsFreshForEveryCall) {
  Script(TSCR_ADD_FLAG | TSCR_WRITE_FLAG, 3);
  for (int c : {1, 2}) {
    Base();
    EXPECT_EQ(base[1], 1.375) << c;
    double rows[3] = {base[0], base[1], base[2]};
    Column(c, rows);
    EXPECT_EQ(rows[1], 1.375) << c;
    const qortest::ColumnCheck check = qortest::CheckColumn(
        GetGlobalSystem(), 0.4, {y[0], y[1], y[2]}, {yp[0], yp[1], yp[2]}, c);
    EXPECT_TRUE(check.Equivalent()) << check.Describe();
  }
}

// Within one column as well: the scripted state writes 3 into its flag and
// the controller is called after it in the implicit unknown's column; the
// controller is handed the locked flag 1, as every call of a column is.
TEST_F(ColumnPoint, AFlagACallWritesDoesNotReachTheNextCallOfItsColumn) {
  Script(TSCR_WRITE_FLAG, 3);
  const QorNetworkTables &t = *qor_network_qornetfix_();
  std::vector<std::string> calls;
  for (int s = t.columnStart[2]; s < t.columnStart[3]; ++s)
    if (t.columnSteps[s].kind == QOR_NET_STEP_RUN)
      calls.push_back(t.types[t.instances[t.runCalls[t.columnSteps[s].index].instance].type].name);
  ASSERT_EQ(calls, (std::vector<std::string>{"TSCR", "TCTL"}));
  for (int round = 0; round < 2; ++round) {
    Base();
    tctl_flag_seen = -1;
    double rows[3] = {base[0], base[1], base[2]};
    Column(2, rows);
    EXPECT_EQ(tctl_flag_seen, 1) << round;
  }
}

// Every column equals the full residual at the perturbed point bit for bit,
// writes exactly the rows its list forms, and runs its list in order.
TEST_F(ColumnPoint, EveryColumnEqualsTheFullResidual) {
  const std::vector<int> rows[] = {{0, 2}, {1}, {1, 2}};
  const QorNetworkTables &t = *qor_network_qornetfix_();
  for (int c = 0; c < 3; ++c) {
    const qortest::ColumnCheck check = qortest::CheckColumn(
        GetGlobalSystem(), 0.4, {y[0], y[1], y[2]}, {yp[0], yp[1], yp[2]}, c);
    EXPECT_TRUE(check.Equivalent()) << check.Describe();
    EXPECT_EQ(check.rowsWritten, rows[c]) << c;
    std::vector<std::pair<int, int>> listed;
    for (int s = t.columnStart[c]; s < t.columnStart[c + 1]; ++s)
      listed.emplace_back(t.columnSteps[s].kind, t.columnSteps[s].index);
    EXPECT_EQ(check.steps, listed) << c;
  }
}

// A Jacobian's columns one after another as ddajac forms them, after one
// base residual and in both orders, with nothing evaluated between them:
// each column meets the derivative entries as the residual or the column
// before it left them (x' formed by the call, not y'[1]). The scripted
// state's x' is written by its call, read by its row alone (the call leaves
// it), or read by its call before it is written (u added to what it finds).
// A column starts every entry its steps are handed or its rows read from y',
// so each equals the full residual at its point bit for bit, and leaves
// every variable as it found it.
TEST_F(ColumnPoint, ColumnsInARowEqualTheFullResidualWhateverTheEntriesHeld) {
  struct Case {
    const char *what;
    int bits;
  };
  const Case cases[] = {
      {"x' written by the call", 0},
      {"x' read by its row only", TSCR_NO_DERIVATIVE},
      {"x' read by the call before it is written", TSCR_ACCUMULATE},
  };
  const std::vector<double> at = {y[0], y[1], y[2]}, slopes = {yp[0], yp[1], yp[2]};
  for (const Case &c : cases) {
    Script(c.bits, 0);
    for (const std::vector<int> &order : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 0, 2, 1}}) {
      for (const qortest::ColumnCheck &check :
           qortest::CheckColumnsInARow(GetGlobalSystem(), 0.4, at, slopes, order))
        EXPECT_TRUE(check.Equivalent()) << c.what << ", " << check.Describe();
    }
    // A lone column right after the residual, as the one-column check forms it.
    for (int column = 0; column < 3; ++column) {
      const qortest::ColumnCheck check = qortest::CheckColumn(GetGlobalSystem(), 0.4, at, slopes, column);
      EXPECT_TRUE(check.Equivalent()) << c.what << ", " << check.Describe();
    }
  }
}

}  // namespace
