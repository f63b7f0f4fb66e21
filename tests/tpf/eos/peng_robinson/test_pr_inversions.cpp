// State inversions of Halon 1301 (slot 32, Peng-Robinson rank 0): pressure
// from (v, T) with the dome test, volume from (p, T) with and without phase
// tracking through the discontinuity protocol, temperature from (p, rho).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

constexpr int kHalonSlot = 32;
constexpr double kTc = 340.15, kPc = 3970000.0;
constexpr char kCrossed[] = "\nWarning: saturation curve crossed ! ";

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

struct PrInvTest : ::testing::Test {
  TpfRun tpf;
  int slot = kHalonSlot;
  int rank = 0;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    ASSERT_EQ(TpfRun::Guard([&] { peng_robinson_init_(&rank, &slot); }), 0);
    tpf.messages.clear();
  }
  double P(double rho, double T) const { return peng_robinson_pressure_(&rho, &T, &slot); }
  double Tsat(double p) const {
    double v_v = 0, v_l = 0, T = 0;
    peng_robinson_sat3_opt_(&p, &v_v, &v_l, &T, &rank, &slot);
    return T;
  }
  double Volume(double p, double T, int *count) const {
    return peng_robinson_pt_to_v_(&p, &T, &rank, count, &slot);
  }
  double Tracked(double p, double T, int *phase, int *warning) const {
    return peng_robinson_pt_to_v2_(&p, &T, phase, warning, &rank, &slot);
  }
  double TempAt(double p, double rho, double Tstart, int use, int *count) const {
    return peng_robinson_pv_to_t_(&p, &rho, &Tstart, &use, count, &rank, &slot);
  }
};

// Compressed and subcooled liquid, saturated-side vapour, superheated vapour
// far from the curve, and supercritical states on both sides of Tc: each
// volume gives its pressure back through the equation.
TEST_F(PrInvTest, VolumeAtPressureAndTemperature) {
  struct Row {
    double p, T;
    bool liquid;
  };
  const Row rows[] = {
      {1e5, 150.0, true},   {1e6, 250.0, true},   {3.5e6, 330.0, true},  {2e7, 300.0, true},
      {1e5, 250.0, false},  {1e6, 290.0, false},  {3.5e6, 340.0, false}, {1e3, 400.0, false},
      {5e6, 320.0, true},   {5e6, 345.0, false},  {1e7, 500.0, false},   {3.9e6, 339.6, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "p " << r.p << " T " << r.T);
    int count = 0;
    const double v = Volume(r.p, r.T, &count);
    ASSERT_TRUE(std::isfinite(v) && v > 0);
    EXPECT_LT(Relative(P(1 / v, r.T), r.p), 1e-10);
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 51);
    // On the side of the curve it started from: denser than the saturated
    // vapour on the liquid side, lighter than the saturated liquid otherwise.
    if (r.p < kPc) {
      double v_v = 0, v_l = 0, Ts = 0, p = r.p;
      peng_robinson_sat3_opt_(&p, &v_v, &v_l, &Ts, &rank, &slot);
      if (r.liquid)
        EXPECT_LT(v, v_l * 1.0001);
      else
        EXPECT_GT(v, v_v * 0.9999);
    }
    // The tracked form gives the same state.
    int phase = -1, warning = 7;
    EXPECT_EQ(Tracked(r.p, r.T, &phase, &warning), v);
    EXPECT_EQ(warning, 0);
  }
}

// The phase flag through the kinds of evaluation. The first call of the run
// takes the side silently; a later free evaluation on the other side takes it
// with one warning; a held evaluation keeps the flag, prints nothing, and in a
// checking evaluation has the crossing located (new flag 3), on every such
// call until a free one accepts it. The start of the Newton follows the call's
// side even while the flag is held, so the volume is always the right one.
TEST_F(PrInvTest, PhaseFlagFollowsTheDiscontinuityProtocol) {
  const double p = 1e6;
  const double Ts = Tsat(p);
  const double liquidT = Ts - 5, vapourT = Ts + 5;
  int phase = -7, warning = -7;
  auto call = [&](double T) {
    tpf.messages.clear();
    const double v = Tracked(p, T, &phase, &warning);
    EXPECT_LT(Relative(P(1 / v, T), p), 1e-10) << T;
    return v;
  };
  struct Step {
    qortest::Eval mode;
    double T;
    int phase, warning, reported;
    bool printed;
    const char *why;
  };
  using qortest::Eval;
  const Step steps[] = {
      {Eval::FirstCall, vapourT, 1, 0, 0, false, "first call takes the side"},
      {Eval::Free, vapourT, 1, 0, 0, false, "same side"},
      {Eval::Free, liquidT, 0, 1, 0, true, "free crossing warns"},
      {Eval::Free, liquidT, 0, 0, 0, false, "warned once"},
      {Eval::Checking, vapourT, 0, 0, 3, false, "checking: held and located"},
      {Eval::Checking, vapourT, 0, 0, 3, false, "located again"},
      {Eval::Locked, vapourT, 0, 0, 1, false, "locked: held, nothing reported"},
      {Eval::Checking, liquidT, 0, 0, 2, false, "back on the held side"},
      {Eval::Free, vapourT, 1, 1, 0, true, "accepted by a free evaluation"},
      {Eval::FirstCall, liquidT, 0, 0, 0, false, "a new run's first call is silent"},
  };
  double vLiquid = 0, vVapour = 0;
  {
    int c = 0;
    vLiquid = Volume(p, liquidT, &c);
    vVapour = Volume(p, vapourT, &c);
  }
  for (const Step &s : steps) {
    SCOPED_TRACE(s.why);
    switch (s.mode) {
      case Eval::FirstCall: tpf.run.firstCall(); break;
      case Eval::Free: tpf.run.free(); break;
      case Eval::Locked: tpf.run.locked(); break;
      case Eval::Checking: tpf.run.checking(); break;
    }
    const double v = call(s.T);
    EXPECT_EQ(v, s.T == liquidT ? vLiquid : vVapour);
    EXPECT_EQ(phase, s.phase);
    EXPECT_EQ(warning, s.warning);
    EXPECT_EQ(tpf.run.reported(), s.reported);
    EXPECT_EQ(tpf.messages.err(), s.printed ? kCrossed : "");
  }
}

// From pc up the side still changes in a free evaluation, but there is no
// curve to cross: no warning.
TEST_F(PrInvTest, NoWarningAtOrAbovePc) {
  int phase = 0, warning = -1;
  tpf.run.free();
  const double v = Tracked(5e6, 350.0, &phase, &warning);
  EXPECT_LT(Relative(P(1 / v, 350.0), 5e6), 1e-10);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(warning, 0);
  EXPECT_EQ(tpf.messages.err(), "");
}

// Inside the dome the saturation temperature, with no pass; outside, the
// temperature gives the pressure back through the equation, from the
// saturation temperature or from a given start.
TEST_F(PrInvTest, TemperatureAtPressureAndDensity) {
  const double p = 1e6;
  double v_v = 0, v_l = 0, Ts = 0, pp = p;
  peng_robinson_sat3_opt_(&pp, &v_v, &v_l, &Ts, &rank, &slot);
  for (double x : {1e-6, 0.3, 1 - 1e-6}) {
    int count = -1;
    const double rho = 1 / (v_l + x * (v_v - v_l));
    EXPECT_EQ(TempAt(p, rho, 123.0, 1, &count), Ts) << x;
    EXPECT_EQ(count, 0) << x;
  }
  struct Row {
    double p, T;
  };
  const Row rows[] = {
      {1e6, 200.0},  {1e6, 270.0}, {2e7, 300.0}, {1e5, 140.0},  // liquid, down to far subcooled
      {2e7, 150.0},  {5e7, 110.0}, {3.9e6, 200.0},              // strongly compressed liquid
      {1e6, 300.0},  {1e5, 400.0}, {1e3, 250.0},                // vapour
      {5e6, 345.0},  {1e7, 500.0}, {5e6, 330.0},                // above pc
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "p " << r.p << " T " << r.T);
    int count = 0;
    const double rho = 1 / Volume(r.p, r.T, &count);
    for (int use : {0, 1}) {
      const double T = TempAt(r.p, rho, r.T * 1.05, use, &count);
      ASSERT_TRUE(std::isfinite(T)) << "use " << use;
      EXPECT_LT(Relative(T, r.T), 1e-9) << "use " << use;
      EXPECT_LT(Relative(P(rho, T), r.p), 1e-9) << "use " << use;
      EXPECT_GT(count, 0);
      EXPECT_LE(count, 21);
    }
    // The plain Newton to its tighter tolerance.
    double Tstart = r.T * 0.97;
    const double T = peng_robinson_temp_(&r.p, &rho, &Tstart, &count, &slot);
    EXPECT_LT(Relative(T, r.T), 1e-12);
  }
}

// Pressure at (v, T): inside the dome the saturation pressure that the
// inverse spline maps back onto T, outside it the equation's pressure; from
// Tc up always the equation's, with pc as saturation pressure.
TEST_F(PrInvTest, PressureAtVolumeAndTemperature) {
  const double T = 250.0;
  const double v_l = 5.4344825e-4, v_v = 0.0306396;
  for (double v : {v_l * 1.01, 0.5 * (v_l + v_v), v_v * 0.99}) {
    double psat = 0;
    const double p = peng_robinson_vt_to_p_(&psat, &v, &T, &rank, &slot);
    EXPECT_LT(Relative(p, 410181.84), 1e-7) << v;
    EXPECT_EQ(psat, p) << v;
    const int id = static_cast<TPF_pr *>(start_pr_())->spline[TPF_PR_T_OF_P][rank];
    EXPECT_NEAR(getspl_(&id, &psat), T, 1e-12 * T);
  }
  for (double v : {v_l * 0.999, v_v * 1.5}) {
    double psat = 0;
    EXPECT_EQ(peng_robinson_vt_to_p_(&psat, &v, &T, &rank, &slot), P(1 / v, T)) << v;
    EXPECT_LT(Relative(psat, 410181.84), 1e-7);
  }
  for (double Tc : {kTc, 360.0}) {
    double psat = 0, v = 0.002;
    EXPECT_EQ(peng_robinson_vt_to_p_(&psat, &v, &Tc, &rank, &slot), P(1 / v, Tc));
    EXPECT_EQ(psat, kPc);
  }
}

// The liquid start from a temperature between the last table row and Tc,
// where the pass may be skipped, and right at Tc, where the saturation by
// temperature has no liquid: the Newton still finds the state.
TEST_F(PrInvTest, StartsNearTheCriticalPoint) {
  for (double T : {339.5125, 339.875, kTc - 1e-9}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    for (double p : {kPc, 4.5e6}) {
      int count = 0;
      const double v = Volume(p, T, &count);
      ASSERT_TRUE(std::isfinite(v) && v > 0);
      EXPECT_LT(Relative(P(1 / v, T), p), 1e-10);
    }
  }
}

}  // namespace
