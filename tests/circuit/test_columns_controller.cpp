// The controller columns of the steam network as netgen derives them from the
// network data: the rows each writes, in order, the family's work over one
// Jacobian, and every column that re-runs a controller, the implicit
// variable's controller always followed by the implicit row. Then the same
// columns at real states of a run, equal to the full residual; and the limit
// state of PID001 7 in its column under each anti-windup method, the limits
// reached through parameters a host sets before the start-up.
#include <cmath>
#include <set>

#include "quentorix_.h"
#include "runtime/settings/run_options.h"
#include "support/column_equivalence.h"
#include "support/steam_column_checks.h"
#include "support/steam_columns.h"

namespace {

using qortest::SteamColumns;

TEST(ControllerColumns, EachWritesItsStatedRowsInOrder) {
  const SteamColumns &steam = SteamColumns::Get();
  const auto stated = qortest::StatedRows("controller_rows.txt");
  ASSERT_EQ(stated.size(), 18u);
  for (const auto &[column, rows] : stated) EXPECT_EQ(steam.Rows(column), rows) << "column " << column;
}

TEST(ControllerColumns, TheFamilysWorkOverOneJacobian) {
  std::vector<int> columns;
  for (const auto &[column, rows] : qortest::StatedRows("controller_rows.txt")) columns.push_back(column);
  qortest::ExpectStatedWork(SteamColumns::Get().Counts(columns), "controller");
}

// The controller is called 111 times over all columns; instance 7 in 42 of
// them, each time followed by the implicit row, the reset of its output and
// the row of its integral state.
TEST(ControllerColumns, EveryControllerEvaluationOverAllColumns) {
  const SteamColumns &steam = SteamColumns::Get();
  const std::set<int> instance7 = {2,  3,  10, 11, 14, 15, 26,  27,  30,  31,  50,  51,  54,  55,
                                   58, 59, 62, 63, 66, 67, 70,  71,  74,  75,  78,  79,  82,  83,
                                   86, 87, 90, 91, 98, 99, 142, 145, 146, 147, 148, 149, 150, 168};
  int calls = 0;
  std::set<int> reaching7;
  for (int c = 0; c < steam.NumColumns(); ++c) {
    const std::vector<qornet::Step> &steps = steam.Column(c);
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steam.Function(steps[i]) != "pid001_") continue;
      ++calls;
      if (steam.Number(steps[i]) != 7) continue;
      reaching7.insert(c);
      ASSERT_LT(i + 3, steps.size()) << c;
      EXPECT_EQ(steam.Text(steps[i + 1]), "row 168") << c;
      EXPECT_EQ(steam.Text(steps[i + 2]), "V2566:=y168") << c;
      EXPECT_EQ(steam.Text(steps[i + 3]), "row 142") << c;
    }
  }
  EXPECT_EQ(calls, 111);
  EXPECT_EQ(reaching7, instance7);
}

// Each instance is re-run in exactly the stated columns.
TEST(ControllerColumns, EachInstanceInItsStatedColumns) {
  const SteamColumns &steam = SteamColumns::Get();
  std::map<int, std::set<int>> found;
  for (int c = 0; c < steam.NumColumns(); ++c)
    for (const qornet::Step &s : steam.Column(c))
      if (steam.Function(s) == "pid001_") found[steam.Number(s)].insert(c);
  const auto stated = qortest::StatedRows("controller_evaluations.txt");
  ASSERT_EQ(stated.size(), 17u);
  for (const auto &[instance, columns] : stated)
    EXPECT_EQ(found[instance], std::set<int>(columns.begin(), columns.end())) << "instance " << instance;
}

using qortest::SteamRun;

template <class Base>
class ControllerColumnsAtRun : public qortest::AtBaseTest<Base> {};
TYPED_TEST_SUITE(ControllerColumnsAtRun, qortest::BothBases, qortest::BaseNames);

TYPED_TEST(ControllerColumnsAtRun, EqualTheFullResidualAndWriteTheirRows) {
  const SteamRun &run = TestFixture::Run();
  ASSERT_TRUE(run.started()) << run.errors();
  // What makes the second state worth checking: the controller of the
  // implicit variable runs free of its limits and moves.
  if (TestFixture::AtSetpointStep()) {
    EXPECT_EQ(*qortest::IntStore("PID001", 7), 0);
    EXPECT_NE(run.yp()[qortest::kPid7IntegralUnknown], 0.0);
  }
  const auto stated = qortest::StatedRows("controller_rows.txt");
  ASSERT_EQ(stated.size(), 18u);
  qortest::ExpectStatedWork(qortest::Work(qortest::ExpectColumnsEquivalent(run, stated)), "controller");
}

// Over the 169 columns of one Jacobian the step observer sees the
// controller run 111 times, instance 7 in 42 columns, each time followed by
// the implicit row, the reset of its output and the row of its integral.
TYPED_TEST(ControllerColumnsAtRun, EveryControllerEvaluationOfAJacobian) {
  const SteamRun &run = TestFixture::Run();
  ASSERT_TRUE(run.started()) << run.errors();
  const std::vector<double> base = run.Residual();
  const std::set<int> instance7 = {2,  3,  10, 11, 14, 15, 26,  27,  30,  31,  50,  51,  54,  55,
                                   58, 59, 62, 63, 66, 67, 70,  71,  74,  75,  78,  79,  82,  83,
                                   86, 87, 90, 91, 98, 99, 142, 145, 146, 147, 148, 149, 150, 168};
  const qortest::Steps after7 = {
      {QOR_NET_STEP_IMPLICIT_ROW, 168}, {QOR_NET_STEP_IMPLICIT_RESET, 168}, {QOR_NET_STEP_ROW, 142}};
  int calls = 0;
  std::set<int> reaching7;
  for (int c = 0; c < run.system()->numUnknowns; ++c) {
    const qortest::Steps steps = qortest::RunColumn(run, run.y(), run.yp(), base, c).steps;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (qortest::CallName(steps[i].first, steps[i].second) != "pid001_") continue;
      ++calls;
      if (qortest::CallNumber(steps[i].first, steps[i].second) != 7) continue;
      reaching7.insert(c);
      EXPECT_EQ(
          qortest::Steps(steps.begin() + long(i) + 1, steps.begin() + long(std::min(i + 4, steps.size()))),
          after7)
          << "column " << c;
    }
  }
  EXPECT_EQ(calls, 111);
  EXPECT_EQ(reaching7, instance7);
}

// PID001 7 in the column of its integral state (142), at a state of a run
// 0.1 s after a start with its anti-windup method and maximum output set by
// the host. The column is called as the consistent start's Jacobian calls
// it, on the base residual with only y[142] moved, so that a row the
// controller leaves alone keeps its base value bit for bit.
class Pid7Column : public ::testing::Test {
 protected:
  static constexpr double kLoweredMaximum = 0.3;

  // Started with the anti-windup method and the maximum, and more settings.
  static std::unique_ptr<SteamRun> Start(int method, double maximum,
                                         const qortest::SteamSettings &more = nullptr) {
    return std::make_unique<SteamRun>(
        [=](qortest::SteamHost &host) {
          const int e = qortest::StateEntry(qortest::kPid7IntegralSlot);
          return e >= 0 && host.Integer(e + qortest::kPidAntiWindup, method) &&
                 host.Real(e + qortest::kPidMax, maximum) && (!more || more(host));
        },
        0.1);
  }
  static int &LimitState() { return *qortest::IntStore("PID001", 7); }
  // The controller's unlimited output at the base point: its proportional
  // term plus its integral state.
  static double Unlimited(const SteamRun &run) {
    return run.Var(qortest::kPid7ProportionalSlot) + run.y()[qortest::kPid7IntegralUnknown];
  }
  // Column 142 with y[142] moved by delta, on the base rows.
  static qortest::DirectColumn Column142(const SteamRun &run, const std::vector<double> &base, double delta) {
    std::vector<double> y = run.y();
    y[qortest::kPid7IntegralUnknown] += delta;
    return qortest::RunColumn(run, y, run.yp(), base, qortest::kPid7IntegralUnknown);
  }
};

// Conditional integration at the maximum: the output stays at the maximum
// and the integral's derivative at 0, whichever way the perturbation moves
// the unlimited output, even below the maximum; the limit state is kept.
TEST_F(Pid7Column, ConditionalIntegrationAtTheMaximumKeepsEveryRow) {
  const std::unique_ptr<SteamRun> run = Start(qortest::kConditional, kLoweredMaximum);
  ASSERT_TRUE(run->started()) << run->errors();
  const std::vector<double> base = run->Residual();
  ASSERT_EQ(LimitState(), 1);
  const double beyond = Unlimited(*run) - kLoweredMaximum;
  ASSERT_GT(beyond, 0.0);
  for (const double delta : {1e-3, -1e-3, -(beyond + 0.05)}) {
    const qortest::DirectColumn column = Column142(*run, base, delta);
    for (size_t k = 0; k < base.size(); ++k)
      EXPECT_TRUE(qortest::SameBits(column.rows[k], base[k])) << "row " << k << ", delta " << delta;
    EXPECT_EQ(LimitState(), 1) << delta;
  }
}

// Back-calculation at the maximum: the output stays at the maximum, and
// the integral's derivative falls by the back-calculation gain times the
// change of the unlimited output, also where the perturbation takes the
// unlimited output below the maximum; the limit state is kept.
TEST_F(Pid7Column, BackCalculationAtTheMaximumPullsTheIntegralBack) {
  constexpr double kBackGain = 0.7;
  const std::unique_ptr<SteamRun> run =
      Start(qortest::kBackCalculation, kLoweredMaximum, [](qortest::SteamHost &host) {
        return host.Real(qortest::StateEntry(qortest::kPid7IntegralSlot) + qortest::kPidBackGain, kBackGain);
      });
  ASSERT_TRUE(run->started()) << run->errors();
  const std::vector<double> base = run->Residual();
  ASSERT_EQ(LimitState(), 1);
  const double unlimited = Unlimited(*run);
  ASSERT_GT(unlimited, kLoweredMaximum);
  for (const double delta : {1e-3, -1e-3, -(unlimited - kLoweredMaximum + 0.05)}) {
    const qortest::DirectColumn column = Column142(*run, base, delta);
    const double moved =
        run->Var(qortest::kPid7ProportionalSlot) + (run->y()[qortest::kPid7IntegralUnknown] + delta);
    const double expected = -kBackGain * (moved - unlimited);
    const double change = column.rows[qortest::kPid7IntegralUnknown] - base[qortest::kPid7IntegralUnknown];
    EXPECT_NEAR(change, expected, 1e-9 * std::fabs(expected)) << delta;
    // Every other row keeps its base value; the implicit row says that the
    // output stays at the maximum.
    for (size_t k = 0; k < base.size(); ++k) {
      if (k == qortest::kPid7IntegralUnknown) continue;
      EXPECT_TRUE(qortest::SameBits(column.rows[k], base[k])) << "row " << k << ", delta " << delta;
    }
    EXPECT_EQ(LimitState(), 1) << delta;
  }
}

// Clamping, with minimum discontinuity handling on: the limiter takes its
// rule from the flag the last residual left in the discontinuity record.
// After a free base residual a perturbation that carries the unlimited
// output over the maximum switches the branch inside the column, and the
// next residual, locked, finds the output at the maximum although the base
// point lies below it; after a locked base residual the branch is held.
TEST_F(Pid7Column, ClampingFollowsTheFlagOfTheLastResidual) {
  constexpr double kMaximum = 0.6;
  // The setpoint step of the second base state leaves the controller free
  // below the maximum.
  const std::unique_ptr<SteamRun> run = Start(qortest::kClamping, kMaximum, [](qortest::SteamHost &host) {
    return qortest::SetpointStep(host) && host.MinimumDiscontinuityHandling();
  });
  ASSERT_TRUE(run->started()) << run->errors();
  ASSERT_EQ(run->system()->options->minDisHan, 1);
  const std::vector<double> free = run->Residual(0);
  ASSERT_EQ(LimitState(), 0);
  const double below = kMaximum - Unlimited(*run);
  ASSERT_GT(below, 0.0);
  const double atMaximum = kMaximum - run->y()[qortest::kImplicitUnknown];

  struct Case {
    int baseFlag;
    int stateAfter;
  };
  for (const Case c : {Case{1, 0}, Case{0, 1}}) {
    (void)run->Residual(0);  // the branch chosen at the base point
    const std::vector<double> base = run->Residual(c.baseFlag);
    (void)Column142(*run, base, below + 0.05);
    EXPECT_EQ(LimitState(), c.stateAfter) << "base flag " << c.baseFlag;
    const std::vector<double> next = run->Residual(1);
    EXPECT_EQ(next[qortest::kImplicitUnknown],
              c.stateAfter == 1 ? atMaximum : free[qortest::kImplicitUnknown])
        << "base flag " << c.baseFlag;
  }
}

}  // namespace
