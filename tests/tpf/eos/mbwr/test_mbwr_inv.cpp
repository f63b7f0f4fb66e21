// Inversions of the MBWR engine (R134a, rank 1 on slot 1): the volume at
// (p, T) on either side of the saturation curve, the temperature at (p, rho)
// inside and outside the dome, round trips through the equation, the
// pressure at (v, T) with the dome and above Tc, and the side of the
// saturation curve tracked through the kinds of evaluation of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/mbwr_fixture.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aPc;
using qortest::kR134aRank;
using qortest::kR134aSlot;
using qortest::kR134aTc;
using qortest::Mbwr;
using qortest::MbwrR134aCurves;
using qortest::Relative;

constexpr int kRank = kR134aRank;
constexpr int kSlot = kR134aSlot;
constexpr char kCrossed[] = "\nWarning: saturation curve crossed  ";

double P(double rho, double T) { return Mbwr(&mbwrx_pressure_, rho, T); }

double VolumeAt(double p, double T, int *phase, int *warning) {
  return mbwr_pt_to_v_(&p, &T, phase, warning, &kRank, &kSlot);
}
double VolumeAt(double p, double T) {
  int phase = -1, warning = 7;
  const double v = VolumeAt(p, T, &phase, &warning);
  EXPECT_EQ(phase, -1);
  EXPECT_EQ(warning, 0);
  return v;
}
double TemperatureAt(double p, double rho, int *count, double Tstart = 0, int start = 0) {
  return mbwrx_pv_to_t_(&p, &rho, &Tstart, &start, count, &kRank, &kSlot);
}

// Liquid at 1 MPa and vapour at 0.2 MPa, both at 300 K (Tsat about 312 K and
// 263 K), and states above pc on both sides of Tc.
TEST_F(MbwrR134aCurves, TheVolumeAtPressureAndTemperatureSolvesTheEquation) {
  struct Case {
    double p, T;
    bool liquid;
  };
  const Case cases[] = {
      {1e6, 300.0, true}, {2e5, 300.0, false}, {2e6, 250.0, true},
      {5e6, 350.0, true}, {5e6, 400.0, false}, {1e4, 230.0, false},
  };
  for (const Case &c : cases) {
    const double v = VolumeAt(c.p, c.T);
    EXPECT_LT(Relative(P(1 / v, c.T), c.p), 1e-10) << c.p << " " << c.T;
    EXPECT_EQ(1 / v > 500.0, c.liquid) << c.p << " " << c.T;
    int count = 0;
    const double untracked = mbwrx_pt_to_v_(&c.p, &c.T, &kRank, &count, &kSlot);
    EXPECT_EQ(untracked, v) << c.p << " " << c.T;
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 51);
  }
  EXPECT_EQ(tpf.messages.err(), "");
}

// Outside the dome T -> p -> T comes back, from the saturation temperature or
// a given start, and through the single-phase Newton.
TEST_F(MbwrR134aCurves, OutsideTheDomeTemperatureRoundTrips) {
  const qortest::MbwrState states[] = {{1300.0, 280.0}, {1000.0, 360.0}, {10.0, 300.0},
                                       {80.0, 350.0},   {300.0, 450.0},  {600.0, 390.0}};
  for (const auto &s : states) {
    const double p = P(s.rho, s.T);
    int count = -1;
    EXPECT_LT(Relative(TemperatureAt(p, s.rho, &count), s.T), 1e-10) << s.rho << " " << s.T;
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 21);
    EXPECT_LT(Relative(TemperatureAt(p, s.rho, &count, 1.1 * s.T, 1), s.T), 1e-10);
    double start = 0.95 * s.T, rho = s.rho;
    EXPECT_LT(Relative(mbwrx_temp_(&p, &rho, &start, &count, &kRank, &kSlot), s.T), 1e-12);
  }
}

// Strictly inside the dome the saturation temperature, without iterating; on
// the saturated liquid density itself the equation is iterated.
TEST_F(MbwrR134aCurves, InsideTheDomeTheSaturationTemperature) {
  const TPF_mbwr &r = Record();
  const double p = 5e5;
  const double rhoL = Curve(r.spl_rhol_p, p), rhoV = Curve(r.spl_rhov_p, p);
  int count = -1;
  EXPECT_EQ(TemperatureAt(p, 0.5 * (rhoL + rhoV), &count, 999.0, 1), Curve(r.spl_t_p, p));
  EXPECT_EQ(count, 0);
  const double T = TemperatureAt(p, rhoL, &count);
  EXPECT_GT(count, 0);
  EXPECT_LT(Relative(P(rhoL, T), p), 1e-8);
  // The factor of the density is left in the record.
  EXPECT_DOUBLE_EQ(r.exp_factor, std::exp(-std::pow(rhoL / qortest::kR134aM, 2) /
                                          tpf::mbwr::eps2[kR134aRank]));
}

TEST_F(MbwrR134aCurves, ThePressureAtVolumeAndTemperature) {
  const TPF_mbwr &r = Record();
  // At and above Tc: the equation's pressure, pc as the saturation pressure.
  for (double T : {kR134aTc, 400.0}) {
    double psat = 0, v = 1 / 500.0;
    EXPECT_EQ(mbwrx_vt_to_p_(&psat, &v, &T, &kRank, &kSlot), P(500.0, T));
    EXPECT_EQ(psat, kR134aPc);
  }
  // Below Tc: the saturation pressure that the inverse curve maps back onto
  // T inside the dome, the equation outside it.
  for (double T : {250.0, 300.3, 370.0}) {
    double psat = 0, v = 0;
    const double vl = 1 / Curve(r.spl_rhol_t, T), vv = 1 / Curve(r.spl_rhov_t, T);
    v = 0.5 * (vl + vv);
    const double inside = mbwrx_vt_to_p_(&psat, &v, &T, &kRank, &kSlot);
    EXPECT_EQ(inside, psat) << T;
    EXPECT_LT(Relative(Curve(r.spl_t_p, psat), T), 1e-14) << T;
    EXPECT_LT(Relative(psat, Curve(r.spl_p_t, T)), 1e-6) << T;
    for (double outside : {0.8 * vl, 1.5 * vv}) {
      EXPECT_EQ(mbwrx_vt_to_p_(&psat, &outside, &T, &kRank, &kSlot), P(1 / outside, T)) << T;
    }
  }
}

// The side at 1 MPa (Tsat about 312.5 K) through a run: taken without a
// message at the first call; held and located while the evaluation checks;
// taken with the warning in a free evaluation.
TEST_F(MbwrR134aCurves, TheSideOfTheCurveIsTrackedThroughTheRun) {
  int phase = 1, warning = 7;
  tpf.run.firstCall();
  VolumeAt(1e6, 290.0, &phase, &warning);
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(warning, 0);
  EXPECT_EQ(tpf.messages.err(), "");

  tpf.run.checking(0.0, 1.0);
  const double held = VolumeAt(1e6, 330.0, &phase, &warning);
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(warning, 0);
  EXPECT_EQ(tpf.run.reported(), 3);
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_LT(Relative(P(1 / held, 330.0), 1e6), 1e-10) << "started on the vapour side";

  tpf.run.locked();
  VolumeAt(1e6, 330.0, &phase, &warning);
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(warning, 0);

  tpf.run.free();
  VolumeAt(1e6, 330.0, &phase, &warning);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(warning, 1);
  EXPECT_EQ(tpf.messages.err(), kCrossed);
  EXPECT_EQ(tpf.run.reported(), 0);

  // Tracking off: nothing printed or reported, the flag stays -1.
  tpf.messages.clear();
  tpf.run.checking(1.0, 2.0);
  int off = -1;
  VolumeAt(1e6, 290.0, &off, &warning);
  EXPECT_EQ(off, -1);
  EXPECT_EQ(tpf.run.reported(), 2);
  EXPECT_EQ(tpf.messages.err(), "");

  // Above pc a crossing is taken without a message.
  tpf.run.free();
  int above = 0;
  VolumeAt(5e6, 380.0, &above, &warning);
  EXPECT_EQ(above, 1);
  EXPECT_EQ(warning, 0);
  EXPECT_EQ(tpf.messages.err(), "");
}

}  // namespace
