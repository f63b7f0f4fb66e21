// Released-gas and vapour fractions with their derivatives, the temporary
// node and its equilibrium undissolved fraction, and the liquid-only volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/thh_run.h"
#include "tables/string_objects.h"

namespace {

using qortest::ThhRun;

// Each test's node is rebuilt over the one member node, and the node keeps the addresses of the
// members p and T rather than copies, so a pointer from At reads whatever p and T hold later; n
// defaults to 203, the fluid Water() registers.
struct Fractions : ::testing::Test, ThhRun {
  double p = 0.0, T = 20.0;
  int n = 203;
  ThhNode node{};

  ThhNode *At(double pressure, double temperature = 20.0) {
    p = pressure;
    T = temperature;
    return tfnodepti_(&node, &p, &T, &n);
  }
};

// Smooth step: S(0.5) = 16 / 32 and S'(0.5) = -630 / 256.
constexpr double kSlopeMid = -2.4609375;

TEST_F(Fractions, WaterFractionsAndPressureDerivatives) {
  Water();
  // The band limits the rows assume for fluid 203: theta runs between psat and pvaph, phi between
  // pvaph and pvapl.
  const double psat = 2.5e8, pvaph = 50000.0, pvapl = 40000.0;
  struct Row {
    double p, theta, dtheta, phi, dphi;
  };
  const Row rows[] = {
      {psat, 0.0, 0.0, 0.0, 0.0},
      {3e8, 0.0, 0.0, 0.0, 0.0},
      {pvaph, 1.0, 0.0, 0.0, 0.0},
      {(psat + pvaph) / 2, 0.5, kSlopeMid / (psat - pvaph), 0.0, 0.0},
      {45000.0, 1.0, 0.0, 0.5, kSlopeMid / (pvaph - pvapl)},
      {pvapl, 1.0, 0.0, 1.0, 0.0},
      {1000.0, 1.0, 0.0, 1.0, 0.0},
  };
  for (const Row &r : rows) {
    ThhNode *at = At(r.p);
    EXPECT_NEAR(tftheta_(at), r.theta, 1e-15) << r.p;
    EXPECT_NEAR(tfdthetadp_(at), r.dtheta, 1e-22) << r.p;
    EXPECT_NEAR(tfphivap_(at), r.phi, 1e-15) << r.p;
    EXPECT_NEAR(tfdphivapdp_(at), r.dphi, 1e-20) << r.p;
    EXPECT_EQ(tfdthetadt_(at), 0.0);  // cavitation model 0
    // Starting at -1 shows the output is written, not just the return value.
    double d = -1.0;
    EXPECT_EQ(tfdphivapdt_(at, &d), 0.0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(tfdpvaphdt(at), 0.0);
  }
}

// With psat set below pvaph the gas band is empty, so theta becomes a plain switch at psat, while
// phi keeps its own 40000..50000 band.
TEST_F(Fractions, SaturationBelowTheHighVapourPressure) {
  Water().psat = 40000.0;
  EXPECT_EQ(tftheta_(At(45000.0)), 0.0);
  EXPECT_EQ(tftheta_(At(30000.0)), 1.0);
  EXPECT_NEAR(tfphivap_(At(45000.0)), 0.5, 1e-15);
}

// Step sizes follow the band widths: 1000 Pa across the 2.5e8 Pa gas band and 0.5 Pa across the
// 10000 Pa vapour band; the absolute floor covers points where the slope is almost zero.
TEST_F(Fractions, StepDerivativeMatchesCentralDifferences) {
  Water();
  for (double p : {3e6, 4e7, 1.2e8, 2.4e8}) {
    const double h = 1000.0;
    const double slope = (tftheta_(At(p + h)) - tftheta_(At(p - h))) / (2 * h);
    EXPECT_NEAR(tfdthetadp_(At(p)), slope, 1e-6 * std::fabs(slope) + 1e-18) << p;
  }
  for (double p : {42000.0, 45000.0, 48000.0}) {
    const double h = 0.5;
    const double slope = (tfphivap_(At(p + h)) - tfphivap_(At(p - h))) / (2 * h);
    EXPECT_NEAR(tfdphivapdp_(At(p)), slope, 1e-6 * std::fabs(slope) + 1e-15) << p;
  }
}

// A callback fluid registered as fluid 4 keeps no fraction laws: building the node already zeroes
// pvaph, pvapl is zeroed only once tfphivap_ runs, and every fraction and slope reads 0.
TEST_F(Fractions, CallbackFluidHasNoFractionsAndClearsItsVapourPressures) {
  ThPtCavCallback rho = [](double *, double *, int *, int *) { return 900.0; };
  ASSERT_EQ(Status([&] { thhpuserd2_(4, rho, rho, nullptr, nullptr, nullptr, nullptr, nullptr); }),
            0);
  n = 4;
  ThhNode *at = At(45000.0);  // its equilibrium fraction already evaluates theta
  ThFluidProp &f = Fluid(4);
  EXPECT_EQ(f.pvaph, 0.0);
  EXPECT_EQ(f.pvapl, 40000.0);
  EXPECT_EQ(tftheta_(at), 0.0);
  EXPECT_EQ(tfdthetadp_(at), 0.0);
  EXPECT_EQ(tfphivap_(at), 0.0);
  EXPECT_EQ(f.pvapl, 0.0);
  EXPECT_EQ(tfdphivapdp_(at), 0.0);
  double d = -7.0;
  EXPECT_EQ(tfdphivapdt_(at, &d), 0.0);
  // tfdphivapdt_ returns 0 here without touching its output argument.
  EXPECT_EQ(d, -7.0);  // left unwritten
}

// Precedence, highest first: a fluid's node hook, then the node's valid cache, then the laws. The
// hooks override the cached 0.25 even while thetaValid is still set.
TEST_F(Fractions, NodeHooksAndTheCacheComeBeforeTheLaws) {
  ThFluidProp &w = Water();
  ThhNode *at = At(45000.0);
  at->thetaValid = 1;
  at->thetaCached = 0.25;
  EXPECT_EQ(tftheta_(at), 0.25);
  w.nodeHooks[THH_HOOK_THETA] = [](ThhNode *) { return 0.125; };
  w.nodeHooks[THH_HOOK_DTHETADP] = [](ThhNode *) { return 2.0; };
  w.nodeHooks[THH_HOOK_PHI] = [](ThhNode *) { return 0.75; };
  w.nodeHooks[THH_HOOK_DPHIDP] = [](ThhNode *) { return 3.0; };
  EXPECT_EQ(tftheta_(at), 0.125);
  EXPECT_EQ(tfdthetadp_(at), 2.0);
  EXPECT_EQ(tfphivap_(at), 0.75);
  EXPECT_EQ(tfdphivapdp_(at), 3.0);
}

// Cavitation model 3: the vapour pressures are laws of temperature (barA),
// here pvaph = 0.5 + 0.01 T and pvapl = 0.4 + 0.002 T.
TEST_F(Fractions, TemperatureDerivativesFollowTheVapourPressureLaws) {
  ThFluidProp &w = Water();
  w.cavModel = 3;
  int dim = -1, nvars = 1, interp = 2, disc = 0;
  int bounds[2] = {2, 2}, ends[2] = {1, 1};
  double slopes[2] = {0.0, 0.0};
  char name[] = "T";
  char *names[] = {name};
  w.pvaphLawId =
      strinitu_("0.5+0.01*T", &dim, names, &nvars, &interp, bounds, ends, slopes, &disc, nullptr);
  w.pvaplLawId =
      strinitu_("0.4+0.002*T", &dim, names, &nvars, &interp, bounds, ends, slopes, &disc, nullptr);
  ASSERT_GE(w.pvaphLawId, 0);
  ASSERT_GE(w.pvaplLawId, 0);
  // The record holds the pressures of temperature Tk.
  auto setPressuresAt = [&](double Tk) {
    w.pvaph = 100000.0 * (0.5 + 0.01 * Tk);
    w.pvapl = 100000.0 * (0.4 + 0.002 * Tk);
  };
  // The node must not reach the vapour-pressure reset of this build: set it
  // up through tfnodeptix_, which evaluates nothing.
  double xg = 0.0, xu = 0.0;
  // This lambda shadows the member named node, so the member is reached through this.
  auto node = [&](double pressure, double temperature) {
    p = pressure;
    T = temperature;
    return tfnodeptix_(&this->node, &p, &T, &n, &xg, &xu);
  };
  const double Tk = 30.0, h = 1e-3;
  setPressuresAt(Tk);  // pvaph 80000, pvapl 46000
  EXPECT_NEAR(tfdpvaphdt(node(60000.0, Tk)), 1000.0, 1e-9);
  EXPECT_EQ(tfdpvaphdt(node(3e8, Tk)), 0.0);  // above psat

  // At Tk = 30 pvaph is 80000 Pa, so only 50000, 63000 and 79000 lie below it; those report
  // dpvaph/dT = 1000 and the two higher pressures report 0.
  for (double pressure : {50000.0, 63000.0, 79000.0, 1e6, 1e8}) {
    setPressuresAt(Tk + h);
    const double thetaUp = tftheta_(node(pressure, Tk));
    const double phiUp = tfphivap_(node(pressure, Tk));
    setPressuresAt(Tk - h);
    const double thetaDown = tftheta_(node(pressure, Tk));
    const double phiDown = tfphivap_(node(pressure, Tk));
    setPressuresAt(Tk);
    double d = 0.0;
    const double dphi = tfdphivapdt_(node(pressure, Tk), &d);
    const double dtheta = tfdthetadt_(node(pressure, Tk));
    EXPECT_NEAR(dtheta, (thetaUp - thetaDown) / (2 * h), 1e-9) << pressure;
    EXPECT_NEAR(dphi, (phiUp - phiDown) / (2 * h), 1e-8) << pressure;
    EXPECT_NEAR(d, pressure < w.pvaph ? 1000.0 : 0.0, 1e-9) << pressure;
  }
  // At or below pvapl: no slope of phi, but dpvaph/dT is still reported.
  double d = 0.0;
  EXPECT_EQ(tfdphivapdt_(node(40000.0, Tk), &d), 0.0);
  EXPECT_NEAR(d, 1000.0, 1e-9);
}

TEST_F(Fractions, TemporaryNodeTakesTheDefaultGasAndItsEquilibriumFraction) {
  auto c = qortest::WaterCharacteristic();
  c[59] = 2.0;  // 2 % gas by volume at the reference state
  ASSERT_EQ(Register(c, 5), 0);
  const ThFluidProp &f = Fluid(5);
  EXPECT_NEAR(f.xgDefault, 0.02 * 1.2 / (0.02 * 1.2 + 0.98 * f.rhoRef), 1e-15);
  n = 5;
  const double pMid = (2.5e8 + 50000.0) / 2;
  ThhNode *at = At(pMid, 40.0);
  EXPECT_EQ(at->fi, 5);
  EXPECT_EQ(at->fluid, &f);
  EXPECT_EQ(at->p, &p);
  EXPECT_EQ(at->T, &T);
  EXPECT_EQ(at->pinit, pMid);
  EXPECT_EQ(at->tinit, 40.0);
  EXPECT_EQ(at->kind, 2);
  EXPECT_EQ(at->instance, -1);
  EXPECT_STREQ(at->name, "");
  EXPECT_EQ(at->xg, &at->xgLocal);
  EXPECT_EQ(at->xu, &at->xuLocal);
  EXPECT_EQ(at->xgLocal, f.xgDefault);
  // At pMid theta is 0.5, so half the default gas counts as undissolved.
  EXPECT_NEAR(at->xuLocal, 0.5 * f.xgDefault, 1e-18);  // theta 0.5 at the midpoint
  EXPECT_EQ(at->pKey, -1.0);
  EXPECT_EQ(at->rhoValid + at->hValid + at->muValid + at->thetaValid, 0);
  EXPECT_NEAR(tfxueq_(at), 0.5 * f.xgDefault, 1e-18);

  // When the caller supplies xg and xu, the node points at them, and the equilibrium uses the
  // caller's gas: 0.5 * 0.3 = 0.15, since p and T still hold pMid and 40 degC.
  double xg = 0.3, xu = 0.1;
  ThhNode other;
  tfnodeptix_(&other, &p, &T, &n, &xg, &xu);
  EXPECT_EQ(other.xg, &xg);
  EXPECT_EQ(other.xu, &xu);
  EXPECT_NEAR(tfxueq_(&other), 0.15, 1e-15);
}

// At 30000 Pa theta is 1, so without a user pointer tfxueq_ ignores the hook and returns xg
// itself, 0.2. Once userptr is set, the hook's 0.375 wins.
TEST_F(Fractions, EquilibriumHookNeedsAUserPointer) {
  ThFluidProp &w = Water();
  w.nodeHooks[THH_HOOK_XUEQ] = [](ThhNode *) { return 0.375; };
  int user = 0;
  double xg = 0.2, xu = 0.0;
  p = 30000.0;  // below pvaph: all gas released
  tfnodeptix_(&node, &p, &T, &n, &xg, &xu);
  EXPECT_EQ(tfxueq_(&node), 0.2);
  node.userptr = &user;
  EXPECT_EQ(tfxueq_(&node), 0.375);
}

// The liquid-only volume: reduced law for format 2, full law otherwise.
TEST_F(Fractions, LiquidOnlyVolumeByFormat) {
  // Fluid 1 uses the unchanged characteristic. Fluid 2 differs only in c[1] and in the relative
  // coefficients c[26..31], which enter its volume law.
  auto c = qortest::WaterCharacteristic();
  ASSERT_EQ(Register(c, 1), 0);
  c[1] = 20.0;
  // a6..a11 enter the full law only; sizes of a real liquid.
  const double relative[] = {1e-21, 1e-23, 1e-14, 1e-29, 1e-31, 1e-33};
  for (int k = 0; k < 6; ++k) c[26 + k] = relative[k];
  ASSERT_EQ(Register(c, 2), 0);
  // The characteristic's relative coefficients scaled by vref give the absolute ones; a4 is zero
  // in this water.
  const double vref = 1.0 / 998.0;
  const double a1 = 0.0002115 * vref, a2 = 3.831e-6 * vref, a3 = -4.6e-10 * vref, a4 = 0.0,
               a5 = 1.058e-19 * vref;
  const double a6 = 1e-21 * vref, a7 = 1e-23 * vref, a8 = 1e-14 * vref, a9 = 1e-29 * vref,
               a10 = 1e-31 * vref, a11 = 1e-33 * vref;
  for (double pressure : {1e5, 2e7, 4e7}) {
    for (double temperature : {5.0, 20.0, 80.0}) {
      const double dp = pressure - 1e5, dT = temperature - 20.0;
      const double reduced = vref + a1 * dT + a2 * dT * dT + dp * (a3 + a4 * dT) + dp * dp * a5;
      const double full = vref + a1 * dT + a2 * dT * dT + dp * (a3 + a4 * dT + a8 * dT * dT) +
                          dp * dp * (a5 + a6 * dT + a7 * dT * dT) +
                          dp * dp * dp * (a9 + a10 * dT + a11 * dT * dT);
      p = pressure;
      T = temperature;
      n = 1;
      EXPECT_NEAR(tfrholiqonlypti_(&p, &T, &n), 1.0 / reduced, 1e-9)
          << pressure << " " << temperature;
      n = 2;
      ThhNode at;
      EXPECT_NEAR(tfvspurenode_(tfnodepti_(&at, &p, &T, &n)), full, 1e-14 * full);
      // At 1e5 Pa dp is 0, and both laws reduce to the same temperature terms, so no difference is
      // expected there.
      if (dp != 0.0) {
        EXPECT_GT(std::fabs(full - reduced), 1e-9 * full);  // the full terms matter
      }
    }
  }
  EXPECT_EQ(capture.err(), "");
}

// A volume coefficient that makes v negative at 90 degC.
TEST_F(Fractions, NonPositiveVolumeEndsAFreeEvaluationAndIsLocatedFirst) {
  auto c = qortest::WaterCharacteristic();
  c[12] = -0.02;  // a1: v = vref (1 - 0.02 dT + ...) < 0 at 90 degC
  ASSERT_EQ(Register(c, 7), 0);
  p = 1e5;
  T = 90.0;
  n = 7;
  // While the harness is checking, the crossing is only reported for location: the negative
  // density comes back, with no message.
  run.checking();
  const double rho = tfrholiqonlypti_(&p, &T, &n);
  EXPECT_LT(rho, 0.0);  // held on the value branch
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(capture.err(), "");
  // Once the harness is free again, the same evaluation ends the run with status 1 and writes the
  // message.
  run.free();
  EXPECT_EQ(Status([&] { (void)tfrholiqonlypti_(&p, &T, &n); }), 1);
  EXPECT_EQ(
      capture.err(),
      "\nspecific volume should be greater than zero.\n\nError in Thermal-Hydraulic Fluid 7\n");
}

}  // namespace
