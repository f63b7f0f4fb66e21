// Node temperatures by the fluid's temperature mode.
#include <gtest/gtest.h>

#include <cmath>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

struct NodeTemperature : ::testing::Test, ThhRun {
  int n = 3;
  ThFluidProp &Fluid(int mode, int initTempOption, double ambient = 25.0) {
    ThFluidProp &f = Water(n);
    f.tempMode = mode;
    f.initTempOption = initTempOption;
    f.ambientTemperature = ambient;
    return f;
  }
};

// The fixture's p0 is 1e5 Pa. Mode 4 adds 1.41e-7 dp - 1.98e-16 dp^2.
TEST_F(NodeTemperature, ModesWriteTheirTemperature) {
  struct Case {
    const char *why;
    int mode, initTempOption;
    double p, expected;
  };
  const Case cases[] = {
      {"mode 1: a state, left alone", 1, 1, 5e6, -3.0},
      {"mode 3: the node's start temperature", 3, 0, 5e6, 20.0},
      {"mode 3: the ambient temperature", 3, 1, 5e6, 25.0},
      {"mode 5 as mode 3", 5, 0, 5e6, 20.0},
      {"mode 4 at p0 + 1e7 Pa: 20 + 1.41 - 0.0198", 4, 0, 1e5 + 1e7, 21.3902},
      {"mode 4 from the ambient temperature", 4, 1, 5e6, 25.68614602},
      {"unknown mode: left alone", 9, 1, 5e6, -3.0},
  };
  for (const Case &k : cases) {
    ThhRun run;
    Fluid(k.mode, k.initTempOption);
    double p = 2e6, T = 20.0;
    ThhNode node;
    tfnodepti_(&node, &p, &T, &n);  // tinit 20 degC
    p = k.p;
    T = -3.0;
    tftnode_(&node);
    EXPECT_NEAR(T, k.expected, 1e-12 * std::fabs(k.expected)) << k.why;
  }
}

TEST_F(NodeTemperature, ManagedTemperatureFromAStartState) {
  struct Case {
    const char *why;
    int mode, initTempOption;
    double expected;
  };
  // At p = 5e6 Pa from (2e6 Pa, 10 degC), ambient 25 degC, p0 1e5 Pa.
  const Case cases[] = {
      {"mode 4 from the ambient temperature", 4, 1, 25.68614602},
      {"mode 4 from the start temperature", 4, 0, 10.68614602},
      {"mode 3 from the start temperature", 3, 0, 10.0},
      {"mode 5 from the ambient temperature", 5, 1, 25.0},
      {"mode 1 writes nothing", 1, 1, -3.0},
  };
  for (const Case &k : cases) {
    ThhRun run;
    Fluid(k.mode, k.initTempOption);
    double p = 5e6, T = -3.0, pStart = 2e6, TStart = 10.0;
    tfmanagetemp_(&p, &T, &pStart, &TStart, &n);
    EXPECT_NEAR(T, k.expected, 1e-12 * std::fabs(k.expected)) << k.why;
  }
}

TEST_F(NodeTemperature, TableNodesFollowTheirPressureAfterTheFirstCall) {
  Fluid(4, 0);
  double p = 1e5, T = 20.0, idIn = -1.0, idOut = -1.0;
  run.firstCall();
  tfnodeupdate_(&p, &T, &n, &idIn, &idOut);
  p = 1e5 + 1e7;
  tfmanagetemps2_();  // first call: nothing yet
  EXPECT_EQ(T, 20.0);
  EXPECT_EQ(tfmanagetemps_(&n), 1);
  EXPECT_EQ(T, 20.0);
  EXPECT_EQ(GetThhNode(0)->pKey, -1.0);  // keys cleared for the next attach
  run.free();
  tfmanagetemps2_();
  EXPECT_NEAR(T, 21.3902, 1e-12 * 21.3902);
  T = 0.0;
  int other = 4;
  EXPECT_EQ(tfmanagetemps_(&other), 1);  // another fluid's nodes are left alone
  EXPECT_EQ(T, 0.0);
  EXPECT_EQ(tfmanagetemps_(&n), 1);
  EXPECT_NEAR(T, 21.3902, 1e-12 * 21.3902);
  T = 0.0;
  UpdateNodeTemp(GetThhNode(0));  // node pressure in Pa
  EXPECT_NEAR(T, 21.3902, 1e-12 * 21.3902);
}

TEST_F(NodeTemperature, IsentropicModeReadsTheFluidSpline) {
  ThFluidProp &f = Fluid(2, 0);
  f.pmax = 6e6;  // a small build
  f.Tmin = 0.0;
  f.Tmax = 30.0;
  double p = 5e6, T = -3.0, pStart = 2e6, TStart = 10.0;
  // Before the spline is built the service reports the invalid id.
  EXPECT_EQ(Status([&] { tfmanagetemp_(&p, &T, &pStart, &TStart, &n); }), 0);
  EXPECT_TRUE(std::isnan(T));
  EXPECT_NE(capture.err(), "");
  ASSERT_EQ(tfcreate_isentropic_temp_(&n), 0);
  tfmanagetemp_(&p, &T, &pStart, &TStart, &n);
  EXPECT_EQ(T, tftspti_(&p, &pStart, &TStart, &n));
  EXPECT_GT(T, TStart);  // compression warms water above 4 degC
  EXPECT_LT(T, TStart + 0.1);
}

}  // namespace
