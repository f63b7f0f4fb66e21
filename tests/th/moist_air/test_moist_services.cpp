// The moist-air entries for submodels: each gives what the library routine
// behind it gives; the humidity entry adds the enthalpy at the humidity it
// computed, whatever the status; fog beyond the liquid's range warns once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "moist_test_support.h"

namespace {

using qortest::DensityAt;
using qortest::Enthalpy;

struct MoistServices : qortest::MoistRun {};

TEST_F(MoistServices, HumidityEntryGivesTheEnthalpyWhateverTheStatus) {
  struct Case {
    double p, T, rh;
    int status;
  };
  const Case cases[] = {{101325, 293.15, 50, 0}, {20000, 373.15, 30, 1}, {101325, 300, 0, 0}};
  for (const Case &c : cases) {
    double p = c.p, T = c.T, rh = c.rh, x = -1, h = -1, xl = -1;
    int status = -1, statusl = -1;
    th_ma_rh_to_ah_(&p, &T, &rh, &x, &h, &status);
    moist_rh_to_ah_(&p, &T, &rh, &xl, &statusl);
    EXPECT_EQ(status, c.status) << c.rh;
    EXPECT_EQ(statusl, c.status) << c.rh;
    EXPECT_EQ(x, xl) << c.rh;
    EXPECT_EQ(h, Enthalpy(c.p, c.T, x)) << c.rh;
  }
}

TEST_F(MoistServices, DensityAndTransportEntriesForwardUnchanged) {
  double p = 1e5, x = 0.03, T = 293.15, rho, alpha, cp;
  moist_pxt_to_rhoalfa_(&p, &x, &T, &rho, &alpha, &cp);
  const qortest::Density d = DensityAt(p, x, T);
  EXPECT_EQ(d.rho, rho);
  EXPECT_EQ(d.alpha, alpha);
  EXPECT_EQ(d.cp, cp);
}

// At 380 K and 5e5 Pa water beyond the saturation humidity (about 0.22) is
// liquid at 106.85 degC, above the liquid's 100 degC limit.
TEST_F(MoistServices, FogBeyondTheLiquidRangeWarnsOncePerRun) {
  run.free();
  const double h = Enthalpy(5e5, 380, 0.3);
  EXPECT_TRUE(std::isfinite(h));
  const std::string warning =
      "\nMaximum temperature has been reached for liquid water in environmental moist air\n";
  EXPECT_EQ(capture.err(), warning);
  DensityAt(5e5, 0.3, 380);
  Enthalpy(5e5, 380, 0.3);
  EXPECT_EQ(capture.err(), warning) << "once per run";
  capture.clear();
  Enthalpy(5e5, 380, 0.2);
  EXPECT_EQ(capture.err(), "") << "no fog, no liquid";
}

}  // namespace
