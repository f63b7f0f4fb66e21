// Saturated states of Halon 1301 (slot 32, Peng-Robinson rank 0) at run time:
// by temperature from the splines and one equal-area pass, by pressure from
// the splines alone; the critical answers, and the rank that was never built.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

constexpr int kHalonSlot = 32;
// Slot 32's critical point in the property table (the catalogue's row).
constexpr double kTc = 340.15, kPc = 3970000.0, kVc = 1 / (148.9099 * 5.0);

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

struct Sat {
  double v_v = 0, v_l = 0, x = 0;  // x: the pressure or the temperature
};

struct PrSatTest : ::testing::Test {
  TpfRun tpf;
  int slot = kHalonSlot;
  int rank = 0;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    ASSERT_EQ(TpfRun::Guard([&] { peng_robinson_init_(&rank, &slot); }), 0);
  }
  Sat ByT(double T) const {
    Sat s;
    peng_robinson_sat3_t_(&T, &s.v_v, &s.v_l, &s.x, &rank, &slot);
    return s;
  }
  Sat ByP(double p, double *slope = nullptr) const {
    Sat s;
    const double d = peng_robinson_sat_props_(&p, &s.v_v, &s.v_l, &s.x, &rank, &slot);
    if (slope != nullptr) *slope = d;
    return s;
  }
  double P(double v, double T) const {
    const double rho = 1 / v;
    return peng_robinson_pressure_(&rho, &T, &slot);
  }
  double IntPdv(double v, double T) const {
    const double rho = 1 / v;
    return peng_robinson_intpdv_(&rho, &T, &slot);
  }
  int Handle(int kind) const { return static_cast<TPF_pr *>(start_pr_())->spline[kind][rank]; }
  // The fully converged equal-area state of the equation at T, from the
  // one-pass state (the initialisation's iteration, run to 1e-14).
  Sat Converged(double T, const Sat &from) const {
    double rho_v = 1 / from.v_v, rho_l = 1 / from.v_l, p = 0;
    peng_robinson_refine_sat_init_(T, &rho_v, &rho_l, &p, &slot);
    return {1 / rho_v, 1 / rho_l, p};
  }
};

// Generated rows of the compiled table (the knot at 250 K) and a state
// between knots, against an independent equal-area solve of slot 32's
// equation.
TEST_F(PrSatTest, SaturationAtTemperatureOnAndBetweenKnots) {
  struct Row {
    double T, p, v_l, v_v, tol;
  };
  const Row rows[] = {
      {250.0, 410181.84, 5.4344825e-4, 0.0306396, 1e-6},
      {287.25, 1236776.69, 6.31253505e-4, 0.0100424847, 1e-7},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "T " << r.T);
    const Sat s = ByT(r.T);
    EXPECT_LT(Relative(s.x, r.p), r.tol);
    EXPECT_LT(Relative(s.v_l, r.v_l), r.tol);
    EXPECT_LT(Relative(s.v_v, r.v_v), r.tol);
  }
}

// One pass from the spline volumes lands on the converged equal-area state of
// the equation up to the last table row (339 K). The volumes hold to 1e-8 over
// most of the curve. The pressure is the mean of the phase pressures: the
// vapour's is well conditioned, the liquid's is not (the liquid's -v dp/dv is
// some 1e4 times p at 150 K and 1e7 times p at 120 K), so between knots at
// the cold end the mean strays by per cents while the volumes are right. As
// the dome narrows towards the last row the splines' interpolation error
// grows and one pass leaves more.
TEST_F(PrSatTest, OnePassReachesTheEqualAreaState) {
  struct Row {
    double T, volumeTol, pressureTol;
  };
  const Row rows[] = {
      {120.25, 3e-8, 0.15}, {150.0, 1e-8, 1e-3},   {150.3, 1e-8, 1e-2},  {200.7, 1e-8, 1e-5},
      {250.0, 1e-8, 1e-8},  {287.25, 1e-8, 1e-7}, {320.1, 1e-8, 1e-7},  {338.33, 1e-5, 1e-6},
      {338.9, 1e-4, 1e-5},  {339.0, 1e-8, 1e-8},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "T " << r.T);
    const Sat s = ByT(r.T);
    ASSERT_GT(s.v_v, s.v_l);
    const Sat c = Converged(r.T, s);
    EXPECT_LT(Relative(s.v_v, c.v_v), r.volumeTol);
    EXPECT_LT(Relative(s.v_l, c.v_l), r.volumeTol);
    EXPECT_LT(Relative(s.x, P(c.v_v, r.T)), r.pressureTol);
    // Maxwell: the loop integral is the rectangle under the vapour pressure.
    const double area = IntPdv(s.v_v, r.T) - IntPdv(s.v_l, r.T);
    EXPECT_LT(Relative(area, P(s.v_v, r.T) * (s.v_v - s.v_l)), 10 * r.volumeTol);
  }
}

// Between the last table row (339 K) and the critical knot, the knot's
// density (rank 0's 741 kg/m3) is far from the equation's own critical
// density (about 668 kg/m3), so the spline volumes are poor there and a
// single pass from them can cross the phases or give a negative volume (a
// vapour density of -78 kg/m3 and 1.1 MPa at 339.5125 K). Such a pass is not
// taken: the state stays two-phase, ordered and near the spline pressure
// (the mean within 0.5 %; a phase's own pressure, which the pure-phase
// qualities give, within 2 %: one pass leaves the two about 1.5 % apart).
TEST_F(PrSatTest, NearTheCriticalKnotThePassNeverBreaksTheState) {
  const int id = Handle(TPF_PR_P_OF_T);
  for (double T = 339.0; T < kTc; T += 0.0125) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    double splineP = T;
    splineP = getspl_(&id, &splineP);
    const Sat s = ByT(T);
    ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.v_v) && std::isfinite(s.v_l));
    EXPECT_GT(s.v_l, 0);
    EXPECT_GT(s.v_v, s.v_l);
    EXPECT_LE(s.x, kPc);
    EXPECT_LT(Relative(s.x, splineP), 5e-3);
    for (double x : {0.0, 0.5, 1.0}) {
      const double v = s.v_l + x * (s.v_v - s.v_l);
      double quality = -7, p = 0, v_v = 0, v_l = 0;
      peng_robinson_sat_t_(&T, &v, &v_v, &v_l, &p, &quality, &rank, &slot);
      EXPECT_GT(v_v, v_l);
      EXPECT_NEAR(quality, x, 1e-9);
      EXPECT_LT(Relative(p, splineP), 2e-2);
      peng_robinson_sat2_t_(&T, &x, &v_v, &v_l, &p, &rank, &slot);
      EXPECT_GT(v_l, 0);
      EXPECT_GT(v_v, v_l);
      EXPECT_LT(Relative(p, splineP), 2e-2);
    }
  }
}

// At and above Tc no two-phase state exists: the critical answer, never a
// NaN; on the way up the pressure never passes pc, and it rises as long as
// the pass has table rows on both sides.
TEST_F(PrSatTest, CriticalAnswerAtAndAboveTc) {
  for (double T : {kTc, 340.2, 400.0}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const Sat s = ByT(T);
    EXPECT_EQ(s.x, kPc);
    EXPECT_DOUBLE_EQ(s.v_v, kVc);
    EXPECT_EQ(s.v_l, -1.0);
  }
  double previous = 0;
  for (double T = 300.0; T <= kTc; T += 0.0125) {
    const Sat s = ByT(T);
    ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.v_v) && std::isfinite(s.v_l)) << T;
    EXPECT_LE(s.x, kPc) << T;
    if (T <= 339.0) {
      EXPECT_GE(s.x, previous) << T;
    }
    previous = s.x;
  }
}

// The quality of a mixture volume and the pressure at a given quality: the
// same corrected phases, the pressure between the two phase pressures.
TEST_F(PrSatTest, MixtureByVolumeAndByQuality) {
  for (double T : {180.3, 250.0, 310.55}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const Sat s3 = ByT(T);
    for (double x : {0.0, 0.25, 1.0}) {
      const double v = s3.v_l + x * (s3.v_v - s3.v_l);
      Sat s1;
      double quality = -7;
      peng_robinson_sat_t_(&T, &v, &s1.v_v, &s1.v_l, &s1.x, &quality, &rank, &slot);
      EXPECT_EQ(s1.v_v, s3.v_v);
      EXPECT_EQ(s1.v_l, s3.v_l);
      EXPECT_NEAR(quality, x, 1e-12);
      const double pv = P(s1.v_v, T), pl = P(s1.v_l, T);
      EXPECT_NEAR(s1.x, pl + quality * (pv - pl), 1e-9 * s1.x);
      // The quality form starts from the temperature splines: the same state
      // to the accuracy of one pass.
      Sat s2;
      peng_robinson_sat2_t_(&T, &x, &s2.v_v, &s2.v_l, &s2.x, &rank, &slot);
      EXPECT_LT(Relative(s2.v_v, s1.v_v), 1e-8);
      EXPECT_LT(Relative(s2.v_l, s1.v_l), 1e-8);
      EXPECT_LT(Relative(s2.x, s1.x), 1e-5);
    }
  }
  // Above Tc, and at Tc, the quality is not written.
  for (double T : {kTc, 350.0}) {
    const double v = 0.002;
    double quality = -7, p = 0, v_v = 0, v_l = 0;
    peng_robinson_sat_t_(&T, &v, &v_v, &v_l, &p, &quality, &rank, &slot);
    EXPECT_EQ(quality, -7) << T;
    EXPECT_EQ(p, kPc) << T;
    EXPECT_EQ(v_l, -1.0) << T;
    peng_robinson_sat2_t_(&T, &quality, &v_v, &v_l, &p, &rank, &slot);
    EXPECT_EQ(p, kPc) << T;
    EXPECT_DOUBLE_EQ(v_v, kVc) << T;
  }
}

// By pressure: the splines give the temperature back, and the slope of the
// curve agrees with the saturation pressure of the equation.
TEST_F(PrSatTest, SaturationAtPressure) {
  double slope = 0;
  const Sat at250 = ByP(410181.84, &slope);
  EXPECT_LT(Relative(at250.x, 250.0), 1e-6);
  const int id = Handle(TPF_PR_T_OF_P);
  double p = 410181.84;
  EXPECT_EQ(slope, 1 / getspd_(&id, &p));
  EXPECT_LT(Relative(at250.v_l, 5.4344825e-4), 1e-6);
  EXPECT_LT(Relative(at250.v_v, 0.0306396), 1e-6);

  const Sat at1MPa = ByP(1e6, &slope);
  EXPECT_LT(Relative(at1MPa.x, 279.2356261), 1e-8);
  const double h = 1e-3, T = at1MPa.x;
  const double central = (ByT(T + h).x - ByT(T - h).x) / (2 * h);
  EXPECT_LT(Relative(slope, central), 1e-5);
  // Clausius-Clapeyron with the equation's enthalpy of vaporisation (the
  // ideal-gas parts cancel at one temperature).
  const Sat s = ByT(T);
  double rv = 1 / s.v_v, rl = 1 / s.v_l;
  const double dh = peng_robinson_h_(&rv, &T, &slot) - peng_robinson_h_(&rl, &T, &slot);
  EXPECT_LT(Relative(slope, dh / (T * (s.v_v - s.v_l))), 1e-5);

  // The twins agree with it.
  double rho_v = 0, rho_l = 0, Ts = 0;
  p = 1e6;
  EXPECT_EQ(peng_robinson_sat_props_2_(&p, &rho_v, &rho_l, &Ts, &rank, &slot), slope);
  EXPECT_EQ(Ts, at1MPa.x);
  EXPECT_EQ(1 / rho_v, at1MPa.v_v);
  EXPECT_EQ(1 / rho_l, at1MPa.v_l);
  Sat opt;
  peng_robinson_sat3_opt_(&p, &opt.v_v, &opt.v_l, &opt.x, &rank, &slot);
  EXPECT_EQ(opt.x, at1MPa.x);
  EXPECT_EQ(opt.v_v, at1MPa.v_v);
  EXPECT_EQ(opt.v_l, at1MPa.v_l);
}

// The pressure slopes of the volumes against central differences of the
// spline volumes.
TEST_F(PrSatTest, VolumeSlopesAlongTheCurve) {
  for (double p : {2e4, 1e6, 3.5e6}) {
    SCOPED_TRACE(testing::Message() << "p " << p);
    double v_v = 0, v_l = 0, dvv = 0, dvl = 0, T = 0;
    const double slope = peng_robinson_sat_props2_(&p, &v_v, &v_l, &dvv, &dvl, &T, &rank, &slot);
    const Sat s = ByP(p);
    EXPECT_EQ(slope, 1 / getspd_(&static_cast<TPF_pr *>(start_pr_())->spline[TPF_PR_T_OF_P][0], &p));
    EXPECT_EQ(v_v, s.v_v);
    EXPECT_EQ(v_l, s.v_l);
    EXPECT_EQ(T, s.x);
    const double h = 1e-4 * p;
    const Sat up = ByP(p + h), down = ByP(p - h);
    EXPECT_NEAR(dvv, (up.v_v - down.v_v) / (2 * h), 1e-4 * std::fabs(dvv));
    EXPECT_NEAR(dvl, (up.v_l - down.v_l) / (2 * h), 1e-4 * std::fabs(dvl));
    EXPECT_LT(dvv, 0);
    EXPECT_GT(dvl, 0);
  }
}

// From pc up the pressure functions give the critical answer with slope 0;
// the slopes of the volumes are then left alone.
TEST_F(PrSatTest, CriticalAnswerFromPc) {
  for (double p : {kPc, 3971000.0, 5e6}) {
    SCOPED_TRACE(testing::Message() << "p " << p);
    double slope = -1;
    const Sat s = ByP(p, &slope);
    EXPECT_EQ(s.x, kTc);
    EXPECT_DOUBLE_EQ(s.v_v, kVc);
    EXPECT_EQ(s.v_l, -1.0);
    EXPECT_EQ(slope, 0.0);
    double rho_v = 0, rho_l = 0, T = 0;
    EXPECT_EQ(peng_robinson_sat_props_2_(&p, &rho_v, &rho_l, &T, &rank, &slot), 0.0);
    EXPECT_DOUBLE_EQ(rho_v, 148.9099 * 5.0);
    EXPECT_EQ(rho_l, -1.0);
    EXPECT_EQ(T, kTc);
    double v_v = 0, v_l = 0, dvv = 7, dvl = 7;
    EXPECT_EQ(peng_robinson_sat_props2_(&p, &v_v, &v_l, &dvv, &dvl, &T, &rank, &slot), 0.0);
    EXPECT_EQ(dvv, 7);
    EXPECT_EQ(dvl, 7);
    EXPECT_EQ(v_l, -1.0);
  }
}

// A rank whose splines were not built in this run, or no rank at all: a clear
// end of the run, not a read of another owner's spline 0.
TEST(PrSatWithoutSplines, EndsTheRunWithTheRank) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int slot = kHalonSlot;
  for (int rank : {1, 0, 12, -1}) {
    tpf.messages.clear();
    double T = 250, v_v = 0, v_l = 0, p = 0;
    EXPECT_EQ(TpfRun::Guard([&] { peng_robinson_sat3_t_(&T, &v_v, &v_l, &p, &rank, &slot); }), 1)
        << rank;
    EXPECT_EQ(tpf.messages.err(),
              "\nNo Peng-Robinson saturation splines for rank " + std::to_string(rank) + ".\n");
  }
  // The inversions ask too.
  int rank = 1, count = 0;
  double p = 1e6, T = 300;
  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([&] { peng_robinson_pt_to_v_(&p, &T, &rank, &count, &slot); }), 1);
  EXPECT_EQ(tpf.messages.err(), "\nNo Peng-Robinson saturation splines for rank 1.\n");
}

}  // namespace
