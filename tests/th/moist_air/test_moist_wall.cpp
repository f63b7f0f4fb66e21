// Wall convection of a moist-air stream: the smooth maximum of the Nusselt
// floor and the correlation, the no-flow case, a dry wall (sensible heat
// only, the energy balance fixing the outlet), a condensing wall (the outlet
// moving towards the wall's saturated state), fins, and the Nusselt floor
// that must be positive.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "moist_test_support.h"

namespace {

using qortest::Enthalpy;
using qortest::Xsat;

struct MoistWall : qortest::MoistRun {};

double Smooth(double x0, double x1, double w) { return th_smooth_(&x0, &x1, &w); }

struct Wall {
  double T = 300, p = 101325, x = 0.01, G = 2, Tw = 290, S = 1, L = 0.05, A = 0.01, kf = -1,
         share = 0;
  std::array<double, 4> coef{0.023, 0.8, 0.4, 3.66};  // Cc, a, b, Nu_min
};

struct Result {
  double m, u, Re, Pr, hc, Qw, Tout, xout, rh, xsw, mc, Hc, eta;
};

Result Exchange(const Wall &w) {
  Result r{};
  moist_wall_conv_cond_(&w.T, &w.p, &w.x, &w.G, &w.Tw, &w.S, &w.L, &w.A, &w.kf, &w.share,
                        w.coef.data(), &r.m, &r.u, &r.Re, &r.Pr, &r.hc, &r.Qw, &r.Tout, &r.xout,
                        &r.rh, &r.xsw, &r.mc, &r.Hc, &r.eta);
  return r;
}

TEST_F(MoistWall, SmoothMaximum) {
  struct Case {
    double x0, x1, w, expected;
  };
  const Case cases[] = {
      {2, 2, 0.01, 2.02},     // at the crossing: x0 (1 + w)
      {1, 100, 0.01, 100},    // far above the floor: the correlation
      {100, 1, 0.01, 100},    // far below: the floor
      {1, 1.001, 0.01, 1.0 + std::log(std::exp(0.001 * 0.69314718056 / 0.01) + 1) * 0.01 /
                                 0.69314718056},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(Smooth(c.x0, c.x1, c.w), c.expected, 1e-12 * c.expected) << c.x0 << " " << c.x1;
  }
}

TEST_F(MoistWall, NoFlowLeavesTheWallState) {
  for (double x : {0.005, 0.03}) {  // below and above xsat(290 K) = 0.0123
    Wall w;
    w.G = 0;
    w.x = x;
    const Result r = Exchange(w);
    EXPECT_EQ(r.m, 0.0);
    EXPECT_EQ(r.Qw, 0.0);
    EXPECT_EQ(r.mc, 0.0);
    EXPECT_EQ(r.Tout, w.Tw);
    EXPECT_EQ(r.xout, std::min(x, Xsat(w.p, w.Tw)));
    if (x > r.xsw) {
      EXPECT_EQ(r.rh, 100.0);
    }
  }
}

// A dry wall gives sensible heat hc S (T - Tw); the outlet carries the
// enthalpy the stream kept, and the Reynolds and Prandtl numbers are those of
// the stream.
TEST_F(MoistWall, DryWallSensibleHeat) {
  Wall w;
  w.x = 0.005;
  const Result r = Exchange(w);
  double mu = 0, lam = 0, tc = w.T - 273.15;
  moist_trans_(&w.p, &tc, &w.x, &mu, &lam);
  const qortest::Density d = qortest::DensityAt(w.p, w.x, w.T);
  EXPECT_NEAR(r.m, w.G * w.A, 1e-15);
  EXPECT_NEAR(r.u, w.G / d.rho, 1e-12 * r.u);
  EXPECT_NEAR(r.Re, w.G * w.L / mu, 1e-12 * r.Re);
  EXPECT_NEAR(r.Pr, mu * d.cp / lam, 1e-12 * r.Pr);
  EXPECT_NEAR(r.hc * w.L / lam, 0.023 * std::pow(r.Re, 0.8) * std::pow(r.Pr, 0.4),
              1e-12 * r.hc * w.L / lam)
      << "far above the floor";
  EXPECT_NEAR(r.Qw, r.hc * w.S * (w.T - w.Tw), 1e-12 * r.Qw);
  EXPECT_EQ(r.xout, w.x);
  EXPECT_EQ(r.mc, 0.0);
  EXPECT_EQ(r.Hc, 0.0);
  EXPECT_NEAR(Enthalpy(w.p, r.Tout, w.x), Enthalpy(w.p, w.T, w.x) - r.Qw / r.m, 1e-6);
  EXPECT_GT(r.Tout, w.Tw);
  EXPECT_LT(r.Tout, w.T);
}

// A fin share of 40 %: without fins, or with fins of zero efficiency
// (kf = 0), only 60 % of the area exchanges in the second case.
TEST_F(MoistWall, FinsOfZeroEfficiency) {
  Wall w;
  w.x = 0.005;
  w.share = 40;
  w.kf = -1;
  const Result bare = Exchange(w);
  w.kf = 0;
  const Result dead = Exchange(w);
  EXPECT_EQ(bare.eta, 0.0);
  EXPECT_EQ(dead.eta, 0.0);
  EXPECT_NEAR(dead.Qw, 0.6 * bare.Qw, 1e-12 * bare.Qw);
}

// Real fins: efficiency tanh(mL)/mL, lower on a wet fin, whose condensing
// film gives it a larger effective heat capacity.
TEST_F(MoistWall, WetFinsAreLessEfficient) {
  Wall dry;
  dry.x = 0.005;
  dry.kf = 200;
  dry.share = 50;
  Wall wet = dry;
  wet.x = 0.0124;  // just above xsat(290 K)
  const Result rd = Exchange(dry), rw = Exchange(wet);
  const double mL = std::sqrt(rd.hc / dry.kf);
  EXPECT_NEAR(rd.eta, std::tanh(mL) / mL, 1e-12);
  EXPECT_GT(rd.eta, 0.0);
  EXPECT_LT(rw.eta, rd.eta);
  EXPECT_GT(rw.mc, 0.0);
}

// With a large exchange the stream leaves at the wall's saturated state and
// all the water above it condenses.
TEST_F(MoistWall, LargeExchangeReachesTheWallState) {
  Wall w;
  w.x = 0.02;
  w.S = 100;
  const Result r = Exchange(w);
  const double xsw = Xsat(w.p, w.Tw);
  EXPECT_EQ(r.xsw, xsw);
  EXPECT_EQ(r.Tout, w.Tw);
  EXPECT_EQ(r.xout, xsw);
  EXPECT_DOUBLE_EQ(r.mc, r.m * (w.x - xsw) / (1 + w.x));
  const double Qmax = r.m * Enthalpy(w.p, w.T, w.x) -
                      r.m * (1 + xsw) / (1 + w.x) * Enthalpy(w.p, w.Tw, xsw) -
                      r.mc * qortest::Hl(w.p, w.Tw);
  EXPECT_NEAR(r.Qw, Qmax, 1e-12 * Qmax);
  EXPECT_NEAR(r.Hc, r.mc * qortest::LiquidH(w.p, w.Tw), 1e-12 * std::fabs(r.Hc));
  EXPECT_NEAR(r.rh, 100.0, 1e-9);
}

// A partial exchange: the outlet lies between the stream and the wall,
// condensate leaves, and the energy balance of stream, outlet and condensate
// holds.
TEST_F(MoistWall, PartialExchangeCondenses) {
  Wall w;
  w.x = 0.02;
  w.S = 0.2;
  const Result r = Exchange(w);
  EXPECT_GT(r.mc, 0.0);
  EXPECT_LT(r.xout, w.x);
  EXPECT_GT(r.xout, r.xsw);
  EXPECT_LT(r.Tout, w.T);
  EXPECT_GT(r.Tout, w.Tw);
  EXPECT_LE(r.xout, Xsat(w.p, r.Tout) * (1 + 1e-8)) << "no fog leaves";
  EXPECT_NEAR(r.mc, r.m * (w.x - r.xout) / (1 + w.x), 1e-15);
  const double out = r.m * (1 + r.xout) / (1 + w.x) * Enthalpy(w.p, r.Tout, r.xout);
  EXPECT_NEAR(r.m * Enthalpy(w.p, w.T, w.x) - out - r.mc * qortest::Hl(w.p, w.Tw), r.Qw,
              1e-9 * r.Qw);
}

TEST_F(MoistWall, TheNusseltFloorMustBePositive) {
  for (double floor : {0.0, -1.0}) {
    Wall w;
    w.coef[3] = floor;
    capture.clear();
    EXPECT_EQ(qortest::EndStatus([&] { Exchange(w); }), 1);
    const std::string text = floor == 0.0 ? "0" : "-1";
    EXPECT_EQ(capture.err(), "\nWall convection with condensation: the minimum Nusselt number (" +
                                 text + ") must be greater than 0.\n");
  }
  Wall w;
  w.L = 0;
  capture.clear();
  EXPECT_EQ(qortest::EndStatus([&] { Exchange(w); }), 1);
  EXPECT_EQ(capture.err(), "\nWall convection with condensation: the characteristic length (0 m) "
                           "must be greater than 0.\n");
}

}  // namespace
