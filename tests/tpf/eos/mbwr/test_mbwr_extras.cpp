// Fixed points of MBWR slots from the catalogue, the validity flag, the
// critical point of R134a's equation by both step modes, and the
// temperature search's pass limit and pressure output.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/mbwr_fixture.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aM;
using qortest::kR134aRank;
using qortest::kR134aSlot;
using qortest::Mbwr;
using qortest::MbwrR134a;
using qortest::Relative;
using qortest::TpfRun;

TEST(MbwrExtras, FixedPointsComeFromTheCatalogueInPaAndCubicMetresPerKilogram) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  using PointFunction = void (*)(double *, double *, double *, const int *);
  struct Row {
    PointFunction f;
    int slot;
    double p, v, T;
    const char *what;
  };
  // Catalogue rows of slot 0 (parahydrogen, M 2.01594) and slot 1 (R134a).
  // Slot 0's critical point is the catalogue's, not the saturation splines'
  // critical row (32.93800146 K, 1283.787798 kPa).
  const Row rows[] = {
      {&mbwrx_critxy_, 0, 1283.77e3, 1 / (2.01594 * 15.556), 32.938, "critical, slot 0"},
      {&mbwrx_critxy_, 1, 4.056e6, 1 / (kR134aM * 5.0308), 374.179, "critical, slot 1"},
      {&mbwrx_tripxy_, 1, 392.2, 1 / (kR134aM * 15.6), 169.85, "triple, slot 1"},
      {&mbwrx_max_, 1, 7.0e7, 1 / (kR134aM * 15.6), 600.0, "validity corner, slot 1"},
  };
  for (const Row &r : rows) {
    double p = 0, v = 0, T = 0;
    r.f(&p, &v, &T, &r.slot);
    EXPECT_DOUBLE_EQ(p, r.p) << r.what;
    EXPECT_DOUBLE_EQ(v, r.v) << r.what;
    EXPECT_DOUBLE_EQ(T, r.T) << r.what;
  }
}

int Validity(int rank) {
  int flag = -1;
  mbwrx_validity_error_(&flag, &rank);
  return flag;
}

TEST(MbwrExtras, ARankNeverInitialisedIsNotValid) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank : {0, 5, 13, 23, -1, 24}) EXPECT_EQ(Validity(rank), 0) << rank;
}

TEST(MbwrExtras, CriticalPointOfTheEquationByBothStepModes) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // The equation's own critical point, solved independently: 374.1790 K at
  // 5.0308 mol/dm3.
  for (int mode : {1, 2}) {
    double v = 0, T = 0;
    const int rank = kR134aRank, slot = kR134aSlot;
    mbwrx_crit_(&v, &T, &mode, &rank, &slot);
    EXPECT_NEAR(T, 374.179, 1e-3) << "mode " << mode;
    EXPECT_LT(Relative(v, 1 / (kR134aM * 5.0308)), 1e-5) << "mode " << mode;
    // There dp/dv vanishes: compare with the ideal gas's -rho^2 R_s T.
    const double rho = 1 / v, Rs = 1000 * qortest::kR134aR / kR134aM;
    EXPECT_LT(std::fabs(Mbwr(&mbwrx_dpdv_, rho, T)), 1e-8 * rho * rho * Rs * T);
  }
  EXPECT_EQ(Validity(kR134aRank), 1);
}

TEST(MbwrExtras, ASingularNewtonMatrixStopsAtTheStartValues) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // A user rank without coefficients is an ideal gas, whose critical system
  // has no temperature column (p''_T - p''/T = p'_T - p'/T = 0).
  const int rank = 14, slot = kR134aSlot, mode = 1;
  tpf::mbwr::eps2[rank] = 25.0;
  double v = 0, T = 0;
  mbwrx_crit_(&v, &T, &mode, &rank, &slot);
  EXPECT_EQ(v, 1 / (kR134aM * 5.0308));
  EXPECT_EQ(T, 374.179);
}

TEST_F(MbwrR134a, TemperatureSearchEndsWithinItsPassLimitAndGivesThePressureThere) {
  const double v = 1 / 300.0;
  double T = 0, p = 0;
  int count = -1;
  const int rank = kR134aRank, slot = kR134aSlot;
  mbwrx_JT_(&v, &T, &p, &rank, &count, &slot);
  EXPECT_GE(count, 0);
  EXPECT_LE(count, 1001);
  EXPECT_EQ(p, Mbwr(&mbwrx_pressure_, 1 / v, T));
}

}  // namespace
