// The column of the implicit variable of the steam network as netgen derives
// it from the network data: its 63 rows in order, its work, and the split
// tree that opens it. Then the column at real states of a run: equal to the
// full residual, its implicit row the slope of the controller's output less
// one, and deaf to the derivative of the implicit variable.
#include <cmath>
#include <limits>

#include "support/column_equivalence.h"
#include "support/steam_column_checks.h"
#include "support/steam_columns.h"

namespace {

using qortest::SteamColumns;

TEST(ImplicitColumn, WritesItsStatedRowsInOrder) {
  const auto stated = qortest::StatedRows("implicit_rows.txt");
  ASSERT_EQ(stated.size(), 1u);
  ASSERT_EQ(stated[0].second.size(), 63u);
  EXPECT_EQ(SteamColumns::Get().Rows(168), stated[0].second);
}

TEST(ImplicitColumn, ItsWork) {
  qortest::ExpectStatedWork(SteamColumns::Get().Counts({168}), "implicit");
}

// The column opens with the store of the perturbed output, the first call
// and the copies of the output into the split tree; it closes the implicit
// row only after the controller has run.
TEST(ImplicitColumn, OpensWithTheSplitTree) {
  const SteamColumns &steam = SteamColumns::Get();
  const std::vector<qornet::Step> &steps = steam.Column(168);
  ASSERT_GE(steps.size(), 5u);
  const char *opening[] = {"V2566:=y168", "tpf_fp01_ 1", "V2563:=V2566", "V2564:=V2566", "V2565:=V2566"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(steam.Text(steps[i]), opening[i]) << i;
}

using qortest::kImplicitUnknown;
using qortest::SteamRun;

template <class Base>
class ImplicitColumnAtRun : public qortest::AtBaseTest<Base> {};
TYPED_TEST_SUITE(ImplicitColumnAtRun, qortest::BothBases, qortest::BaseNames);

TYPED_TEST(ImplicitColumnAtRun, EqualsTheFullResidualAndWritesItsRows) {
  const SteamRun &run = TestFixture::Run();
  ASSERT_TRUE(run.started()) << run.errors();
  const auto stated = qortest::StatedRows("implicit_rows.txt");
  ASSERT_EQ(stated.size(), 1u);
  qortest::ExpectStatedWork(qortest::Work(qortest::ExpectColumnsEquivalent(run, stated)), "implicit");
}

// Row 168 is the controller's output less y[168]: the column's entry in it
// is the slope of the output in y[168] less one. The slope is taken apart
// from the column, by a central difference of two full residuals. At both
// base states the controller is free, its output running through all 20
// valves of the bank (at a limit the slope is 0, and the column checks of
// the controller cover that case).
TYPED_TEST(ImplicitColumnAtRun, ItsImplicitEntryIsTheSlopeOfTheControllerLessOne) {
  const SteamRun &run = TestFixture::Run();
  ASSERT_TRUE(run.started()) << run.errors();
  constexpr double kStep = 1e-6;
  const std::vector<double> base = run.Residual();
  std::vector<double> y = run.y();
  y[kImplicitUnknown] += kStep;
  const double del = y[kImplicitUnknown] - run.y()[kImplicitUnknown];
  const double entry = (qortest::RunColumn(run, y, run.yp(), base, kImplicitUnknown).rows[kImplicitUnknown] -
                        base[kImplicitUnknown]) /
                       del;

  const auto output = [&](double step) {
    std::vector<double> at = run.y();
    at[kImplicitUnknown] += step;
    const double moved = at[kImplicitUnknown];
    return run.Residual(at, run.yp())[kImplicitUnknown] + moved;
  };
  const double slope = (output(kStep) - output(-kStep)) / (2 * kStep);
  EXPECT_NE(slope, 0.0);
  EXPECT_NEAR(entry, slope - 1.0, 1e-6 * std::fabs(slope - 1.0)) << "slope " << slope;
}

// y'[168] is outside the column's derivative copy and outside row 168: any
// value of it, even one that is not a number, leaves every row as it was.
TYPED_TEST(ImplicitColumnAtRun, TheDerivativeOfTheImplicitVariableChangesNoRow) {
  const SteamRun &run = TestFixture::Run();
  ASSERT_TRUE(run.started()) << run.errors();
  const std::vector<double> base = run.Residual();
  std::vector<double> y = run.y();
  y[kImplicitUnknown] += 1e-6;
  const std::vector<double> rows = qortest::RunColumn(run, y, run.yp(), base, kImplicitUnknown).rows;
  for (const double yp168 :
       {run.yp()[kImplicitUnknown] + 1.0, -1e6, std::numeric_limits<double>::quiet_NaN()}) {
    std::vector<double> yp = run.yp();
    yp[kImplicitUnknown] = yp168;
    const std::vector<double> changed = qortest::RunColumn(run, y, yp, base, kImplicitUnknown).rows;
    for (size_t k = 0; k < rows.size(); ++k)
      EXPECT_TRUE(qortest::SameBits(changed[k], rows[k])) << "row " << k << ", y'[168] " << yp168;
  }
}

}  // namespace
