// MBWR saturation at a temperature (R134a, rank 1 on slot 1): the corrected
// state against an independent equal-area solve and the table's knots, the
// critical answer above Tc and at the critical knot, a mixture below the
// liquid volume, and the iterated refinement.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/mbwr_fixture.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/eos/tpf_sat_tables.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aPc;
using qortest::kR134aRank;
using qortest::kR134aRhocMass;
using qortest::kR134aSlot;
using qortest::kR134aTc;
using qortest::Mbwr;
using qortest::MbwrR134aCurves;
using qortest::Relative;

constexpr int kRank = kR134aRank;
constexpr int kSlot = kR134aSlot;

struct SatState {
  double vv = 0, vl = 0, p = 0, x = 0.123;
};

SatState Sat3(double T) {
  SatState s;
  mbwrx_sat3_t_(&T, &s.vv, &s.vl, &s.p, &kRank, &kSlot);
  return s;
}
SatState SatAtVolume(double T, double v) {
  SatState s;
  mbwrx_sat_t_(&T, &v, &s.vv, &s.vl, &s.p, &s.x, &kRank, &kSlot);
  return s;
}
SatState SatAtQuality(double T, double x) {
  SatState s;
  mbwrx_sat2_t_(&T, &x, &s.vv, &s.vl, &s.p, &kRank, &kSlot);
  return s;
}

double P(double v, double T) { return Mbwr(&mbwrx_pressure_, 1 / v, T); }

// The solvers evaluate the equation through its isotherm record, which agrees
// with the plain pressure to rounding; a liquid's pressure is a small
// difference of large terms, so the rounding shows at about 1e-12 of it.
constexpr double kIsothermRounding = 1e-10;

// 273.15 K: 292691.18 Pa and a liquid of 1293.6857 kg/m3, the equal-area
// state of rank 1's equation found independently (published for R134a:
// 292.80 kPa, within 0.1 %).
TEST_F(MbwrR134aCurves, BetweenKnotsTheCorrectedStateIsTheEquationsSaturation) {
  const SatState s = Sat3(273.15);
  EXPECT_LT(Relative(s.p, 292691.18), 1e-6);
  EXPECT_LT(Relative(s.vl, 1 / 1293.6857), 1e-7);
  EXPECT_LT(Relative(P(s.vv, 273.15), P(s.vl, 273.15)), 1e-6);
}

// At a knot the curves start from the refined row and the pass moves the
// volumes by rounding only.
TEST_F(MbwrR134aCurves, AtEveryKnotTheRowsRefinedPressureComesBack) {
  const TPF_mbwr &r = Record();
  for (int i = 0; i < tpf::sat::kR134aMbwrRows; ++i) {
    const double T = tpf::sat::temp_r134a[i];
    const SatState s = Sat3(T);
    EXPECT_LT(Relative(s.p, Curve(r.spl_p_t, T)), 1e-6) << T;
    EXPECT_LT(Relative(1 / s.vl, Curve(r.spl_rhol_t, T)), 1e-9) << T;
  }
}

// The three entry points share the corrected volumes where they share the
// start, and weigh the phase pressures by their quality.
TEST_F(MbwrR134aCurves, TheStatePressureIsWeightedByTheQuality) {
  for (double T : {220.25, 300.3, 360.7}) {
    const SatState s3 = Sat3(T);
    const double v = s3.vl + 0.3 * (s3.vv - s3.vl);
    const SatState m = SatAtVolume(T, v);
    EXPECT_EQ(m.vv, s3.vv) << T;
    EXPECT_EQ(m.vl, s3.vl) << T;
    EXPECT_NEAR(m.x, 0.3, 1e-12) << T;
    const double pv = P(m.vv, T), pl = P(m.vl, T);
    EXPECT_LT(Relative(m.p, pl + m.x * (pv - pl)), kIsothermRounding) << T;
    EXPECT_LT(Relative(s3.p, pl + 0.5 * (pv - pl)), kIsothermRounding) << T;
    for (double x : {0.0, 1.0}) {
      const SatState q = SatAtQuality(T, x);
      EXPECT_LT(Relative(q.p, x == 0.0 ? P(q.vl, T) : P(q.vv, T)), kIsothermRounding)
          << T << " " << x;
      EXPECT_LT(Relative(q.vl, s3.vl), 1e-6) << "temperature curves, " << T;
    }
  }
}

// Above Tc, and at Tc where the two curves meet, there is no two-phase state:
// the critical answer, the quality left as it was, nothing not a number.
TEST_F(MbwrR134aCurves, AtAndAboveTheCriticalTemperatureTheCriticalAnswer) {
  const SatState states[] = {SatAtVolume(kR134aTc + 1, 0.01), Sat3(kR134aTc),
                             SatAtQuality(kR134aTc, 0.5), SatAtVolume(kR134aTc, 0.002)};
  for (const SatState &s : states) {
    EXPECT_EQ(s.p, kR134aPc);
    EXPECT_EQ(s.vv, 1 / kR134aRhocMass);
    EXPECT_EQ(s.vl, -1.0);
    EXPECT_EQ(s.x, 0.123);
  }
}

// A mixture volume below the liquid's: a negative quality and the pressure
// on the line through the two phase pressures, nothing clamped.
TEST_F(MbwrR134aCurves, BelowTheLiquidVolumeTheQualityTurnsNegative) {
  const double T = 250.0;
  const double v = 0.9 * Sat3(T).vl;
  const SatState m = SatAtVolume(T, v);
  EXPECT_LT(m.x, 0.0);
  EXPECT_EQ(m.x, (v - m.vl) / std::fabs(m.vv - m.vl)) << "not clamped";
  const double pv = P(m.vv, T), pl = P(m.vl, T);
  EXPECT_LT(Relative(m.p, pl + m.x * (pv - pl)), kIsothermRounding);
}

// Iterated to convergence, the correction reaches the equation's own
// saturation: equal pressures and equal areas.
TEST_F(MbwrR134aCurves, TheIteratedRefinementConverges) {
  for (double T : {200.2, 273.15, 350.4}) {
    double vv = 0, vl = 0, p = 0;
    const int flag = 0;
    mbwr_refine_sat_(&T, &vv, &vl, &p, &flag, &kRank, &kSlot);
    if (T == 273.15) {
      EXPECT_LT(Relative(p, 292691.18), 1e-7) << "the independent solve";
    }
    EXPECT_LT(Relative(p, P(vl, T)), kIsothermRounding) << T;
    EXPECT_LT(Relative(P(vv, T), p), 1e-6) << T;
    const double area = Mbwr(&mbwrx_intpdv_, 1 / vv, T) - Mbwr(&mbwrx_intpdv_, 1 / vl, T);
    EXPECT_LT(Relative(area, p * (vv - vl)), 1e-9) << T;
  }
  // Above Tc the critical answer.
  double T = kR134aTc + 0.5, vv = 0, vl = 0, p = 0;
  const int flag = 0;
  mbwr_refine_sat_(&T, &vv, &vl, &p, &flag, &kRank, &kSlot);
  EXPECT_EQ(p, kR134aPc);
  EXPECT_EQ(vl, -1.0);
}

}  // namespace
