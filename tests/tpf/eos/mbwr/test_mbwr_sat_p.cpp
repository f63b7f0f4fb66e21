// MBWR saturation at a pressure (R134a, rank 1 on slot 1): the critical answer
// from pc up, the splines alone below it with the slope taken from the
// temperature curve, the table's knots given back, the volume slopes of the
// two phases, and the front end answering through the engine for a fluid
// registered on slot 1.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/mbwr_fixture.h"
#include "tpf/eos/tpf_sat_tables.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aPc;
using qortest::kR134aRank;
using qortest::kR134aRhocMass;
using qortest::kR134aSlot;
using qortest::kR134aTc;
using qortest::MbwrR134aCurves;
using qortest::Relative;
using qortest::TpfRun;

constexpr int kRank = kR134aRank;
constexpr int kSlot = kR134aSlot;

struct ByVolume {
  double slope, vv, vl, T;
};
ByVolume SatProps(double p) {
  ByVolume s{};
  s.slope = mbwrx_sat_props_(&p, &s.vv, &s.vl, &s.T, &kRank, &kSlot);
  return s;
}
ByVolume SatProps2(double p) {  // densities in place of volumes
  ByVolume s{};
  s.slope = mbwrx_sat_props_2_(&p, &s.vv, &s.vl, &s.T, &kRank, &kSlot);
  return s;
}
ByVolume Sat3Opt(double p) {
  ByVolume s{};
  mbwrx_sat3_opt_(&p, &s.vv, &s.vl, &s.T, &kRank, &kSlot);
  return s;
}

// From pc up there is no liquid: Tc, the critical volume or density, -1 and
// a slope of 0; the two volume slopes stay as the caller had them.
TEST_F(MbwrR134aCurves, FromTheCriticalPressureUpTheCriticalAnswer) {
  for (double p : {4.06e6, kR134aPc}) {
    const ByVolume v = SatProps(p);
    EXPECT_EQ(v.T, kR134aTc) << p;
    EXPECT_EQ(v.vl, -1.0) << p;
    EXPECT_EQ(v.vv, 1 / kR134aRhocMass) << p;
    EXPECT_EQ(v.slope, 0.0) << p;
    const ByVolume d = SatProps2(p);
    EXPECT_EQ(d.T, kR134aTc) << p;
    EXPECT_EQ(d.vl, -1.0) << p;
    EXPECT_EQ(d.vv, kR134aRhocMass) << p;
    EXPECT_EQ(d.slope, 0.0) << p;
    const ByVolume o = Sat3Opt(p);
    EXPECT_EQ(o.T, kR134aTc) << p;
    EXPECT_EQ(o.vl, -1.0) << p;
    EXPECT_EQ(o.vv, 1 / kR134aRhocMass) << p;
    double vv = 0, vl = 0, T = 0, dvv = 123.0, dvl = 456.0;
    EXPECT_EQ(mbwrx_sat_props2_(&p, &vv, &vl, &dvv, &dvl, &T, &kRank, &kSlot), 0.0);
    EXPECT_EQ(vl, -1.0);
    EXPECT_EQ(dvv, 123.0);
    EXPECT_EQ(dvl, 456.0);
  }
}

// Below pc the splines alone answer; the slope is the reciprocal of dT/dp of
// the temperature curve, a different function from the pressure curve's dp/dT
// between knots.
TEST_F(MbwrR134aCurves, BelowTheCriticalPressureTheSplinesAnswer) {
  const TPF_mbwr &r = Record();
  for (double p : {5e5, 2e5, 3.5e6}) {
    const ByVolume v = SatProps(p);
    EXPECT_EQ(v.T, Curve(r.spl_t_p, p)) << p;
    EXPECT_EQ(v.vl, 1 / Curve(r.spl_rhol_p, p)) << p;
    EXPECT_EQ(v.vv, 1 / Curve(r.spl_rhov_p, p)) << p;
    EXPECT_EQ(v.slope, 1 / CurveSlope(r.spl_t_p, p)) << p;
    EXPECT_NE(v.slope, CurveSlope(r.spl_p_t, v.T)) << p;
    EXPECT_LT(Relative(v.slope, CurveSlope(r.spl_p_t, v.T)), 1e-4) << "the same curve, " << p;
    const ByVolume d = SatProps2(p);
    EXPECT_EQ(d.vl, Curve(r.spl_rhol_p, p)) << p;
    EXPECT_EQ(d.vv, Curve(r.spl_rhov_p, p)) << p;
    EXPECT_EQ(d.T, v.T) << p;
    EXPECT_EQ(d.slope, v.slope) << p;
    const ByVolume o = Sat3Opt(p);
    EXPECT_EQ(o.T, v.T) << p;
    EXPECT_EQ(o.vl, v.vl) << p;
    EXPECT_EQ(o.vv, v.vv) << p;
  }
}

// At the refined pressure of a table row (a knot of every pressure curve) the
// temperature and both densities are the row's.
TEST_F(MbwrR134aCurves, AtARowsRefinedPressureTheRowComesBack) {
  const TPF_mbwr &r = Record();
  for (double T : {170.0, 250.0, 300.0, 373.5}) {
    const double p = Curve(r.spl_p_t, T);
    const ByVolume d = SatProps2(p);
    EXPECT_LT(Relative(d.T, T), 1e-13) << T;
    EXPECT_LT(Relative(d.vl, Curve(r.spl_rhol_t, T)), 1e-12) << T;
    EXPECT_LT(Relative(d.vv, Curve(r.spl_rhov_t, T)), 1e-12) << T;
  }
}

// The volume slopes follow the mean and half-difference curves: v = 1/(m +- h)
// differentiated in p.
TEST_F(MbwrR134aCurves, TheVolumeSlopesFollowTheMeanAndHalfDifferenceCurves) {
  const TPF_mbwr &r = Record();
  auto volumes = [&](double p) {
    const double m = Curve(r.spl_rhom_p, p), h = std::sqrt(Curve(r.spl_drho_p, p));
    return std::pair{1 / (m - h), 1 / (m + h)};  // vapour, liquid
  };
  for (double p : {2e5, 1e6, 3e6}) {
    double vv = 0, vl = 0, T = 0, dvv = 0, dvl = 0;
    const double slope = mbwrx_sat_props2_(&p, &vv, &vl, &dvv, &dvl, &T, &kRank, &kSlot);
    EXPECT_EQ(slope, SatProps(p).slope) << p;
    EXPECT_EQ(vv, SatProps(p).vv) << p;
    const double dp = 1e-4 * p;
    const auto up = volumes(p + dp), down = volumes(p - dp);
    EXPECT_LT(Relative(dvv, (up.first - down.first) / (2 * dp)), 1e-5) << p;
    EXPECT_LT(Relative(dvl, (up.second - down.second) / (2 * dp)), 1e-5) << p;
    EXPECT_LT(dvv, 0.0) << "the vapour shrinks as the pressure rises, " << p;
    EXPECT_GT(dvl, 0.0) << "the liquid expands along the curve, " << p;
  }
}

// A fluid registered on slot 1 builds rank 1's curves, and the front end's
// saturation by pressure is the engine's.
TEST(MbwrFrontEnd, ARegistrationOnSlotOneBuildsRankOneAndAnswersThroughIt) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  int status = 0;
  const int fluid = TpfRun::Register(kR134aSlot + 1, 1, 0, &status);
  ASSERT_EQ(status, 0) << tpf.messages.err();
  ASSERT_GT(fluid, 0);
  int flag = 0;
  mbwrx_validity_error_(&flag, &kRank);
  EXPECT_EQ(flag, 1);
  for (double p : {2e5, 1e6, 5e6}) {
    double rv = 0, rl = 0, T = 0, erv = 0, erl = 0, eT = 0;
    const double front = tpf_dpdtsat_2_(&p, &rv, &rl, &T, &fluid);
    const double engine = mbwrx_sat_props_2_(&p, &erv, &erl, &eT, &kRank, &kSlot);
    EXPECT_EQ(front, engine) << p;
    EXPECT_EQ(rv, erv) << p;
    EXPECT_EQ(rl, erl) << p;
    EXPECT_EQ(T, eT) << p;
  }
}

}  // namespace
