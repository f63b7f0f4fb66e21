// Inversions of the Helmholtz engine for water (slot 9, rank 0): specific
// volume at (p, T) against IAPWS-95 and as a round trip through the
// equation, the saturation side tracked through the kinds of evaluation of a
// run, pressure at (rho, T) with the dome, and temperature at (p, rho).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr char kCrossed[] = "\nWarning: saturation curve crossed  ";

struct HelmholtzInvTest : ::testing::Test {
  qortest::TpfRun tpf;
  int slot = qortest::kWaterSlot;
  int rank = 0;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    ASSERT_EQ(qortest::TpfRun::Guard([&] { helmholtz_init_(&rank, &slot); }), 0);
    tpf.run.free();
    tpf.messages.clear();
  }
  double Pressure(double rho, double T) const { return helmholtz_pressure_(&rho, &T, &rank, &slot); }
  double VolumeTracked(double p, double T, int *phase, int *warning) const {
    return helmholtz_pt_to_v2_(&p, &T, phase, warning, &rank, &slot);
  }
  double Tsat(double p) const {
    double rho_v = 0, rho_l = 0, T = 0;
    helmholtz_sat3_p_opt_(&p, &rho_v, &rho_l, &T, &rank, &slot);
    return T;
  }
};

// Liquid, vapour, supercritical and near-critical states. The first two rows
// are anchors of an independent solve of the rank's equation, with IAPWS-95
// (tools/oracles/water_iapws.py) within the 16-term equation's deviation;
// every row must give back its pressure through the equation.
TEST_F(HelmholtzInvTest, VolumeAtPressureAndTemperature) {
  struct Row {
    double p, T, rho, tol, iapws, band;
  };
  const Row rows[] = {
      {1e7, 500.0, 837.455950, 1e-9, 838.02466, 0.0015},
      {1e6, 500.0, 4.5458746, 1e-7, 4.5322943, 0.005},
      {1e5, 350.0, 0, 0, 973.72785, 0.003},  // compressed liquid
      {1e5, 400.0, 0, 0, 0.54760542, 0.005},  // superheated vapour
      {3e7, 700.0, 0, 0, 184.23679, 0.03},    // supercritical, near the critical density
      {22.06e6, 647.12, 0, 0, 0, 0},  // below pc, above Tc, liquid side of the splines
      {22.0e6, 647.2, 0, 0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "p " << r.p << " T " << r.T);
    int phase = -1, warning = 7;
    const double v = VolumeTracked(r.p, r.T, &phase, &warning);
    ASSERT_TRUE(std::isfinite(v) && v > 0);
    if (r.tol > 0) {
      EXPECT_NEAR(1 / v, r.rho, r.tol * r.rho);
    }
    if (r.band > 0) {
      EXPECT_NEAR(1 / v, r.iapws, r.band * r.iapws);
    }
    EXPECT_NEAR(Pressure(1 / v, r.T), r.p, 1e-10 * r.p);
    EXPECT_EQ(phase, -1);
    EXPECT_EQ(warning, 0);
    int count = 0;
    const double plain = helmholtz_pt_to_v_(&r.p, &r.T, &rank, &count, &slot);
    EXPECT_NEAR(plain, v, 1e-12 * v);
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 51);
  }
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(tpf.run.reported(), 0);
}

// Side of the saturation curve at 1e5 Pa (saturation near 372.8 K) through
// the evaluations of a run: adopted silently at the first call, held and
// located by the integrator while branches are held, adopted with one warning
// in a free evaluation; switched off by -1.
TEST_F(HelmholtzInvTest, SideOfTheSaturationCurveIsTracked) {
  using E = qortest::Eval;
  struct Step {
    E mode;
    double T;
    int phaseBefore, phase, warning, report;
    bool printed;
  };
  const Step steps[] = {
      {E::FirstCall, 350.0, 1, 0, 0, 0, false},   // first call takes the side
      {E::Checking, 400.0, 0, 0, 0, 3, false},    // held, crossing located
      {E::Locked, 400.0, 0, 0, 0, 0, false},      // held; only a checking run locates
      {E::Free, 400.0, 0, 1, 1, 0, true},         // adopted with a warning
      {E::Free, 410.0, 1, 1, 0, 0, false},        // same side: nothing
      {E::Checking, 350.0, 1, 1, 0, 3, false},    // back across, held
      {E::Free, 350.0, -1, -1, 0, 0, false},      // tracking off
      {E::Checking, 400.0, -1, -1, 0, 0, false},  // tracking off: nothing located
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(testing::Message() << "T " << s.T << " flag " << s.phaseBefore);
    switch (s.mode) {
      case E::FirstCall: tpf.run.firstCall(); break;
      case E::Free: tpf.run.free(); break;
      case E::Locked: tpf.run.locked(); break;
      case E::Checking: tpf.run.checking(0.0, 1.0); break;
    }
    const int evaluation = tpf.run.reported();
    tpf.messages.clear();
    int phase = s.phaseBefore, warning = 5;
    const double v = VolumeTracked(1e5, s.T, &phase, &warning);
    EXPECT_EQ(phase, s.phase);
    EXPECT_EQ(warning, s.warning);
    EXPECT_EQ(tpf.run.reported(), s.report == 0 ? evaluation : s.report);
    EXPECT_EQ(tpf.messages.err(), s.printed ? kCrossed : "");
    // The density is the state's own, whatever the stored side.
    EXPECT_NEAR(Pressure(1 / v, s.T), 1e5, 1e-10 * 1e5);
    EXPECT_EQ(1 / v > 500, s.T < Tsat(1e5));
  }
}

// Above pc there is no curve to cross: a side change is adopted silently.
TEST_F(HelmholtzInvTest, NoWarningAbovePc) {
  int phase = 0, warning = 5;
  VolumeTracked(25e6, 700.0, &phase, &warning);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(warning, 0);
  EXPECT_EQ(tpf.messages.err(), "");
}

// The saturation temperature at p itself is on the liquid side.
TEST_F(HelmholtzInvTest, SaturationTemperatureStartsOnTheLiquidSide) {
  int phase = 1, warning = 0;
  const double p = 3e5, T = Tsat(p);
  const double v = VolumeTracked(p, T, &phase, &warning);
  EXPECT_EQ(phase, 0);
  double rho_v = 0, rho_l = 0, ps = 0;
  helmholtz_sat3_t_(&T, &rho_v, &rho_l, &ps, &rank, &slot);
  EXPECT_NEAR(1 / v, rho_l, 1e-3 * rho_l);
}

// Pressure at (rho, T): the saturation pressure on and inside the dome (both
// bounds included), the equation outside it and at or above Tc.
TEST_F(HelmholtzInvTest, PressureWithTheDome) {
  double T = 400.0, psat = 0;
  const double rho0 = 500.0;
  const double inside = helmholtz_trho_to_p_(&rho0, &T, &psat, &rank, &slot);
  EXPECT_EQ(inside, psat);
  double rho_v = 0, rho_l = 0, ps3 = 0;
  helmholtz_sat3_t_(&T, &rho_v, &rho_l, &ps3, &rank, &slot);
  EXPECT_NEAR(psat, ps3, 1e-6 * ps3);
  // The saturation pressure maps back onto T through the inverse spline.
  EXPECT_NEAR(getspl_(&tpf::HelmholtzRecord()->T_P_liq[rank], &psat), T, 1e-12 * T);
  for (int *curve : {tpf::HelmholtzRecord()->rho_P_liq, tpf::HelmholtzRecord()->rho_P_vap}) {
    const double edge = getspl_(&curve[rank], &psat);
    double ps = 0;
    EXPECT_EQ(helmholtz_trho_to_p_(&edge, &T, &ps, &rank, &slot), ps);
    EXPECT_EQ(ps, psat);
  }
  for (double rho : {0.5, 950.0}) {
    double ps = 0;
    EXPECT_EQ(helmholtz_trho_to_p_(&rho, &T, &ps, &rank, &slot), Pressure(rho, T));
    EXPECT_EQ(ps, psat);
  }
  double Tc = 647.096, rho = 300.0, ps = 0;
  EXPECT_EQ(helmholtz_trho_to_p_(&rho, &Tc, &ps, &rank, &slot), Pressure(300.0, 647.096));
  EXPECT_EQ(ps, 22.064e6);
}

// Temperature at (p, rho): the saturation temperature inside the dome without
// iterating; outside it a Newton iteration that gives back the temperature of
// the state, from the saturation temperature or a given start.
TEST_F(HelmholtzInvTest, TemperatureAtPressureAndDensity) {
  const double p = 1e5, rho = 500.0, unusedStart = 0.0;
  const int noStart = 0, withStart = 1;
  int count = -1;
  EXPECT_EQ(helmholtz_prho_to_t_(&p, &rho, &unusedStart, &noStart, &count, &rank, &slot),
            Tsat(p));
  EXPECT_EQ(count, 0);
  struct Row {
    double p, T, start;
  };
  const Row rows[] = {{1e5, 330.0, 300.0}, {1e5, 450.0, 1200.0}, {1e7, 500.0, 500.5},
                      {25e6, 650.0, 700.0}, {3e7, 900.0, 2000.0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "p " << r.p << " T " << r.T);
    int n = 0;
    const double d = 1 / helmholtz_pt_to_v_(&r.p, &r.T, &rank, &n, &slot);
    for (const int *use : {&noStart, &withStart}) {
      EXPECT_NEAR(helmholtz_prho_to_t_(&r.p, &d, &r.start, use, &count, &rank, &slot), r.T,
                  1e-9 * r.T);
      EXPECT_GT(count, 0);
      EXPECT_LE(count, 21);
    }
    EXPECT_NEAR(helmholtz_temp_(&r.p, &d, &r.start, &count, &rank, &slot), r.T, 1e-12 * r.T);
    EXPECT_LE(count, 21);
  }
  // At and above pc there is no dome: the critical density is solved for.
  const double pc = 22.064e6, rhoc = 322.0;
  const double Tc = helmholtz_prho_to_t_(&pc, &rhoc, &unusedStart, &noStart, &count, &rank, &slot);
  EXPECT_GT(count, 0);
  EXPECT_NEAR(Pressure(rhoc, Tc), pc, 1e-9 * pc);
}

}  // namespace
