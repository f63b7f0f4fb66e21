// The conformal solve on water's functional (slot 9): a compressed-liquid
// state is found again from starts around it, a start at the answer stays put,
// and an unreachable target gives back the start. The shape factors keep the
// critical ratios for a dilute state and solve otherwise.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/slot_copy.h"
#include "../support/tpf_fixture.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"
#include "tpf/transport/tpf_shape_factors.h"

namespace {

using qortest::TpfRun;
using qortest::kWaterSlot;

constexpr int kWaterRank = 0;
constexpr int kReducingTemperatureColumn = 22, kReducingDensityColumn = 23;
constexpr double kDelta = 2.8, kTau = 1.4;

struct Targets {
  double fres, Z;
};

// Water's reduced residual energy and compressibility at (delta, tau).
Targets WaterTargets(double delta, double tau) {
  const int rank = kWaterRank;
  return {a0_h1_(&delta, &tau, &rank), 1.0 + delta * da0_drho0_h1_(&delta, &tau, &rank)};
}

struct Solved {
  double T0, rho0;
};

Solved Solve(double T0, double rho0, Targets targets) {
  const int ref = kWaterSlot;
  EXPECT_EQ(tpf_conformal_td_(&rho0, &T0, &targets.fres, &targets.Z, &ref), 0.0);
  return {T0, rho0};
}

TEST(TpfConformal, FindsACompressedLiquidStateOfWaterFromStartsAround) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // Water's reducing point as its functional is written.
  ASSERT_EQ(TpfRun::Column(kReducingTemperatureColumn, kWaterSlot), 647.096);
  ASSERT_NEAR(TpfRun::Column(kReducingDensityColumn, kWaterSlot), 17.87371609, 1e-8);
  const Targets targets = WaterTargets(kDelta, kTau);
  const double T = 647.096 / kTau;        // 462.2114286 K
  const double rho = kDelta * 17.87371609;  // 50.04640505 mol/dm3
  const double offsets[][2] = {{1.05, 1.05}, {1.05, 0.95}, {0.95, 1.05}, {0.95, 0.95}};
  for (const auto &o : offsets) {
    SCOPED_TRACE(testing::Message() << "start x" << o[0] << " in T0, x" << o[1] << " in rho0");
    const Solved s = Solve(T * o[0], rho * o[1], targets);
    EXPECT_NEAR(s.T0, T, 1e-6 * T);
    EXPECT_NEAR(s.rho0, rho, 1e-6 * rho);
  }
}

TEST(TpfConformal, AStartAtTheAnswerStaysAndAnUnreachableTargetRestoresTheStart) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double Tred = TpfRun::Column(kReducingTemperatureColumn, kWaterSlot);
  const double rhoRed = TpfRun::Column(kReducingDensityColumn, kWaterSlot);
  const double T = Tred / kTau, rho = kDelta * rhoRed;

  // Only the round trip through tau and delta may change the start.
  const Solved same = Solve(T, rho, WaterTargets(kDelta, kTau));
  EXPECT_DOUBLE_EQ(same.T0, Tred / (Tred / T));
  EXPECT_DOUBLE_EQ(same.rho0, rhoRed * (rho / rhoRed));

  // No state of water has Z = -5: all 50 passes run and the start comes back
  // bit for bit.
  const double startT = 500.123, startRho = 40.456;
  const Solved none = Solve(startT, startRho, {WaterTargets(kDelta, kTau).fres, -5.0});
  EXPECT_EQ(none.T0, startT);
  EXPECT_EQ(none.rho0, startRho);
}

// ---- Shape factors of a fluid against a target slot. ----

constexpr int kCopy = 35;  // a user slot holding water's row

struct ShapeCase {
  const char *what;
  double Z;
  bool solved;
};

TEST(TpfShapeFactors, KeepTheCriticalRatiosOnlyForADiluteState) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  qortest::CopySlot(kWaterSlot, kCopy);
  // The copy is a water scaled to a 10 % hotter critical point, so the
  // critical ratio f differs from 1.
  TpfRun::Column(19, kCopy) *= 1.1;
  const double Tc = TpfRun::Column(19, kCopy), TcRef = TpfRun::Column(19, kWaterSlot);
  const double rhoc = TpfRun::Column(21, kCopy), rhocRef = TpfRun::Column(21, kWaterSlot);
  // A dilute vapour at 600 K: far below the target's critical density and pressure.
  const double T = 600.0, rho_m = 0.05;
  const double fres = WaterTargets(rho_m / 17.87371609, 647.096 / T).fres;
  const ShapeCase cases[] = {
      {"Z above 0.3 keeps the ratios", 0.31, false},
      {"Z exactly 0.3 always solves", 0.3, true},
      {"Z below 0.3 solves", 0.2, true},
  };
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(c.what);
    const tpf::transport::ShapeFactors s =
        tpf::transport::ShapeFactorsAgainst(kCopy, kWaterSlot, T, rho_m, {fres, c.Z});
    EXPECT_EQ(s.solved, c.solved);
    if (!c.solved) {
      EXPECT_DOUBLE_EQ(s.f, Tc / TcRef);
      EXPECT_DOUBLE_EQ(s.h, rhocRef / rhoc);
      EXPECT_DOUBLE_EQ(s.T0, T * TcRef / Tc);
      EXPECT_DOUBLE_EQ(s.rho0, rho_m * rhocRef / rhoc);
    } else {
      EXPECT_DOUBLE_EQ(s.f, T / s.T0);
      EXPECT_DOUBLE_EQ(s.h, s.rho0 / rho_m);
    }
  }
}

TEST(TpfShapeFactors, AFluidAgainstItsOwnFunctionalIsItsOwnConformalState) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  qortest::CopySlot(kWaterSlot, kCopy);
  // Compressed liquid at 400 K and 940 kg/m3: Z is far below 0.3, so it solves.
  const double T = 400.0, rho = 940.0;
  const double rho_m = rho / TpfRun::Column(5, kWaterSlot);
  const tpf::transport::ConformalTargets targets = tpf::transport::TargetsOf(kCopy, rho, T);
  ASSERT_LT(targets.Z, 0.3);
  const tpf::transport::ShapeFactors s =
      tpf::transport::ShapeFactorsAgainst(kCopy, kWaterSlot, T, rho_m, targets);
  EXPECT_TRUE(s.solved);
  EXPECT_NEAR(s.f, 1.0, 1e-12);
  EXPECT_NEAR(s.h, 1.0, 1e-12);
}

// A liquid far from its corresponding-states start: water's own row on a user
// slot with only its stated critical density raised by a factor m. The start
// density (the state's times the critical-density ratio) is then the state's
// divided by m, while the conformal state on water's functional is the state
// itself, f = h = 1, since the targets are water's own. Each start lies where
// water's isotherm falls (dp/drho < 0), which the solve leaves by small
// density steps before its Newton passes converge: more than a dozen passes.
// The liquids are near water's saturated liquid (IAPWS-95).
struct FarLiquidCase {
  double T, rho, m;
};

TEST(TpfShapeFactors, ALiquidFarFromItsCorrespondingStatesStartFindsItsOwnState) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double rhoc = TpfRun::Column(21, kWaterSlot);
  const double Tred = TpfRun::Column(kReducingTemperatureColumn, kWaterSlot);
  const double rhoRed = TpfRun::Column(kReducingDensityColumn, kWaterSlot);
  const FarLiquidCase cases[] = {
      {300.0, 996.5, 1.4}, {400.0, 937.5, 1.4}, {500.0, 831.3, 2.0}, {600.0, 649.4, 2.0}};
  for (const FarLiquidCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.T << " K, " << c.rho << " kg/m3, m " << c.m);
    qortest::CopySlot(kWaterSlot, kCopy);
    TpfRun::Column(21, kCopy) = c.m * rhoc;
    const double rho_m = c.rho / TpfRun::Column(5, kWaterSlot);
    // The start on water's isotherm: 1 + 2 delta a_d + delta^2 a_dd is
    // (dp/drho) / (R T), negative where the isotherm falls.
    const int rank = kWaterRank;
    double delta = rho_m / c.m / rhoRed, tau = Tred / c.T;
    const double slope = 1.0 + 2.0 * delta * da0_drho0_h1_(&delta, &tau, &rank) +
                         delta * delta * d2a0_drho02_h1_(&delta, &tau, &rank);
    ASSERT_LT(slope, 0.0);
    const tpf::transport::ShapeFactors s = tpf::transport::ShapeFactorsAgainst(
        kCopy, kWaterSlot, c.T, rho_m, tpf::transport::TargetsOf(kCopy, c.rho, c.T));
    EXPECT_TRUE(s.solved);
    EXPECT_NEAR(s.f, 1.0, 1e-7);
    EXPECT_NEAR(s.h, 1.0, 1e-7);
  }
}

}  // namespace
