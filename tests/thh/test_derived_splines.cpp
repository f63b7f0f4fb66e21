// Derived property splines of a liquid: the specific-heat ratio at its knots,
// the fluid and node isentropic temperatures against the entropy they must
// keep, and the pressure against density along the temperature mode.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/thh_run.h"
#include "tables/spline_services.h"

namespace {

using qortest::ThhRun;

constexpr int kFluid = 5;

// Water with narrow limits, so that a build evaluates a small range: pmax
// 1e6 Pa, 10 to 30 degC (pvaph 5e4 Pa from the characteristic).
ThFluidProp &NarrowWater(double gasPercent = 0.0, int model = 0) {
  auto c = qortest::WaterCharacteristic();
  c[9] = 1e6;
  c[10] = 10.0;
  c[11] = 30.0;
  c[59] = gasPercent;
  EXPECT_EQ(ThhRun::Register(c, kFluid, "water", model), 0);
  return ThhRun::Fluid(kFluid);
}

double Entropy(double p, double T) {
  int n = kFluid;
  return tfspti_(&p, &T, &n);
}

// Points of n equal steps from a to b: the builders' grids.
double GridPoint(double a, double b, int n, int i) { return a + i * (b - a) / (n - 1); }

struct DerivedSplines : ::testing::Test, ThhRun {
  int n = kFluid;
};

TEST_F(DerivedSplines, SpecificHeatRatioSplineHoldsTheRatioAtItsKnots) {
  ThFluidProp &f = NarrowWater();
  ASSERT_EQ(tfcreate_gamma_spline_(&n), 0);
  ASSERT_NE(f.gammaSplineId, -1);
  for (int a = 0; a < 50; a += 7) {
    for (int d = 0; d < 50; d += 7) {
      double p = GridPoint(10000.0, f.pmax - 1.0, 50, a);
      double T = GridPoint(f.Tmin + 0.01, f.Tmax - 0.01, 50, d);
      double xg = f.xgDefault, xu = 0.0;
      ThhNode node;
      tfnodeptix_(&node, &p, &T, &n, &xg, &xu);
      double K = tfbmnode_(&node);
      const double gamma = tfcompgamma_(&node, &K);
      EXPECT_NEAR(tfgammasplnode_(&node), gamma, 1e-10 * gamma) << p << " " << T;
    }
  }
  // The isentropic bulk modulus then reads the spline.
  double p = 5e5, T = 20.0;
  EXPECT_NEAR(tfbmspti_(&p, &T, &n), tfbms2pti_(&p, &T, &n), 1e-6 * tfbms2pti_(&p, &T, &n));
  EXPECT_EQ(capture.err(), "");
}

TEST_F(DerivedSplines, NoRatioSplineWhenTheGasFractionIsAState) {
  ThFluidProp &f = NarrowWater(2.0, 2);
  int option = 2;
  double tau = 1.0;
  ASSERT_EQ(tfsetaerdyn_(&option, &tau, &tau, &n), 0);
  f.gammaSplineId = 12;
  EXPECT_EQ(tfcreate_gamma_spline_(&n), 0);
  EXPECT_EQ(f.gammaSplineId, -1);
  double p = 5e5, T = 20.0;
  const double bms = tfbmspti_(&p, &T, &n);  // the ratio computed directly
  EXPECT_TRUE(std::isfinite(bms));
  EXPECT_EQ(capture.err(), "");
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  EXPECT_TRUE(std::isnan(tfgammasplnode_(&node)));
  EXPECT_NE(capture.err(), "");  // the spline service's invalid-index message
}

TEST_F(DerivedSplines, FluidIsentropicTemperatureKeepsTheEntropy) {
  ThFluidProp &f = NarrowWater();
  ASSERT_EQ(tfcreate_isentropic_temp_(&n), 0);
  ASSERT_NE(f.isentropicSplineId, -1);
  EXPECT_EQ(InitGlobalThhPropsIfNecessary()->checksOff, 0);  // restored
  const double pLow = f.pvaph + 1.0, pHigh = f.pmax - 1.0;
  for (int i = 0; i < 20; i += 3) {
    for (int j = 0; j < 20; j += 4) {
      for (int k = 0; k < 20; k += 6) {
        double p1 = GridPoint(pLow, pHigh, 20, i);
        double p2 = GridPoint(pLow, pHigh, 20, j);
        double T = GridPoint(f.Tmin + 0.01, f.Tmax - 0.01, 20, k);
        const double Tiso = tftspti_(&p1, &p2, &T, &n);
        EXPECT_NEAR(Entropy(p1, Tiso), Entropy(p2, T), 1e-8) << p1 << " " << p2 << " " << T;
        if (i == j) {
          EXPECT_NEAR(Tiso, T, 1e-9);
        }
      }
    }
  }
  // Compression warms the liquid.
  double p1 = pHigh, p2 = pLow, T = 20.0;
  EXPECT_GT(tftspti_(&p1, &p2, &T, &n), T);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(DerivedSplines, NodeTemperatureFollowsItsIsentropeInTemperatureModeTwo) {
  ThFluidProp &f = NarrowWater();
  f.tempMode = 2;
  double p = 3e5, T = 25.0, xg = 0.0, xu = 0.0, id = -1.0;
  int expected = -1, xuInit = 1, status = 0;
  ASSERT_EQ(Status([&] {
              tfregisternode2_(&p, &T, &xg, &xu, &n, 1, &id, &expected, &xuInit, &status, "PUMP",
                               1);
            }),
            0);
  ASSERT_EQ(status, 0);
  ThhNode *node = GetThhNode(static_cast<int>(id));
  ASSERT_NE(node->isentropicSplineId, -1);
  // At its start pressure the node keeps its start temperature.
  EXPECT_NEAR(T, 25.0, 1e-9);
  const double s0 = Entropy(3e5, 25.0);
  // At a knot of the pressure axis the temperature keeps the start entropy.
  const double knot = GridPoint(f.pvaph + 1.0, f.pmax - 1.0, 20, 17);
  p = knot;
  tftnode_(node);
  EXPECT_EQ(T, tftsnode_(node));
  EXPECT_NEAR(Entropy(knot, T), s0, 1e-8);
  EXPECT_GT(T, 25.0);
}

TEST_F(DerivedSplines, NodeBuilderBuildsNothingForCallbackFluids) {
  for (int mode : {1, 2}) {
    ThhRun run;
    ThFluidProp &f = NarrowWater();
    f.userMode = mode;
    double p = 3e5, T = 25.0;
    ThhNode node;
    tfnodepti_(&node, &p, &T, &n);
    EXPECT_EQ(tfcreate_isentropic_temp_node_(&node), 0) << mode;
    EXPECT_EQ(node.isentropicSplineId, -1) << mode;
  }
}

TEST_F(DerivedSplines, PressureDensitySplineRefusesTheEnergyBalanceMode) {
  ThFluidProp &f = NarrowWater();
  f.tempMode = 1;
  double p = 1e5, T = 20.0;
  EXPECT_EQ(Status([&] { (void)tf_create_iso_patrho_(&p, &T, &n); }), 1);
  EXPECT_EQ(capture.err(),
            "\nImpossible to create a spline p = f(rho) in full energy balance mode"
            "\nError in thermal hydraulic fluid 5.\n");
}

TEST_F(DerivedSplines, PressureDensitySplineGivesThePressureOfADensity) {
  ThFluidProp &f = NarrowWater();
  f.tempMode = 3;
  f.initTempOption = 2;
  double pS = 1e5, TS = 20.0;
  int id = -1;
  ASSERT_EQ(Status([&] { id = tf_create_iso_patrho_(&pS, &TS, &n); }), 0);
  ASSERT_NE(id, -1);
  // pvaph is a knot; elsewhere the knots are dense.
  for (double p : {f.pvaph, 1e5, 3e5, 8e5, 5e6}) {
    double T = TS;
    double rho = tfrhopti_(&p, &T, &n);
    const double tolerance = p == f.pvaph ? 1e-10 : 1e-6;
    EXPECT_NEAR(getspl_(&id, &rho), p, tolerance * p) << p;
  }
}

}  // namespace
