// Balances of the two-phase volumes on water: the derivatives of density and
// pressure against the mass balance and thermodynamic identities recomputed
// through the property front end, the mass and volume outputs of the fluid,
// the two-chamber accumulator against the single-volume balance, the chamber
// with a set pressure, and the not-a-number guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

struct Rates {
  double drho = -1, dp = -1;
};

class Balances : public qortest::WaterVolumes {
 protected:
  // Single-phase density of water at (p, T) from the front end.
  double Density(double p, double T) const {
    int phase = -1, warning = 0;
    return 1.0 / tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
  }
  // A component whose cache holds the state at (p, T).
  int VolumeAt(double p, double T) {
    const int c = NewComponent();
    Request(c, p, Density(p, T));
    return c;
  }
  static Rates CstVol(int c, double V, double dm, double dH) {
    double rho = Record(c).rho, p = Record(c).p;
    Rates r;
    EXPECT_EQ(TpfRun::Guard([&] { tpf_cst_vol_(&c, &rho, &p, &V, &dm, &dH, &r.drho, &r.dp); }), 0);
    return r;
  }
  static Rates VarVol(int c, double V, double dm, double dH, double dV, int mode) {
    double rho = Record(c).rho, p = Record(c).p;
    Rates r;
    EXPECT_EQ(TpfRun::Guard([&] {
                tpf_var_vol_(&c, &rho, &p, &V, &dm, &dH, &dV, &r.drho, &r.dp, &mode);
              }),
              0);
    return r;
  }
  // The single-volume balance on the cached state, mode 0.
  static Rates Engine(int c, double V, double dm, double dH, double dV) {
    Rates r;
    tpf_calc_(c, V, dm, dH, dV, &r.drho, &r.dp, 0, Record(c).rho * V);
    return r;
  }
};

// States of water on both sides of the dome and inside it.
struct Probe {
  double p, T;
  const char *what;
};
const Probe kStates[] = {{2e5, 300.0, "compressed liquid"},
                         {1e5, 450.0, "superheated vapour"},
                         {5e6, 600.0, "liquid near saturation"}};

TEST_F(Balances, WithoutFlowsTheStatesStayPut) {
  for (const Probe &s : kStates) {
    const Rates r = CstVol(VolumeAt(s.p, s.T), 0.01, 0.0, 0.0);
    EXPECT_EQ(r.drho, 0.0) << s.what;
    EXPECT_EQ(r.dp, 0.0) << s.what;
  }
  // Inside the dome: a mixture of mean density 10 kg/m3 at 1 bar.
  const int wet = NewComponent();
  Request(wet, 1e5, 10.0);
  const Rates r = CstVol(wet, 0.01, 0.0, 0.0);
  EXPECT_EQ(r.drho, 0.0);
  EXPECT_EQ(r.dp, 0.0);
}

TEST_F(Balances, EachVolumeAddsItsMassAndLitresToItsFluid) {
  const int a = VolumeAt(2e5, 300.0), b = VolumeAt(1e5, 450.0);
  const double Va = 0.01, Vb = 0.25;
  ASSERT_EQ(Bookkeep(0), 0);
  CstVol(a, Va, 0.1, 0.0);
  CstVol(b, Vb, 0.0, 50.0);
  EXPECT_DOUBLE_EQ(mass[1], Record(a).rho * Va + Record(b).rho * Vb);
  EXPECT_DOUBLE_EQ(volume[1], 1000.0 * (Va + Vb));
}

TEST_F(Balances, AnEmptyVolumeHoldsItsStates) {
  // M = 0: the balance divides by zero; the derivatives come back as 0.
  const int c = VolumeAt(2e5, 300.0);
  const struct {
    double dm, dH;
  } flows[] = {{0.0, 0.0}, {0.1, 0.0}, {0.0, 1e3}, {-0.1, -5e4}};
  for (const auto &f : flows) {
    const Rates r = CstVol(c, 0.0, f.dm, f.dH);
    EXPECT_EQ(r.drho, 0.0) << f.dm << " " << f.dH;
    EXPECT_EQ(r.dp, 0.0) << f.dm << " " << f.dH;
  }
}

// An inflow bringing the volume's own enthalpy changes the temperature only
// through the change of specific volume: dT/dt = -(p + (du/dv)T) dv/dt /
// (du/dT)v, and dp/dt = (dp/dT)v dT/dt + (dp/dv)T dv/dt, recomputed with the
// front end at the component's (rho, T).
TEST_F(Balances, InflowAtTheVolumesOwnEnthalpy) {
  const int c = VolumeAt(2e5, 300.0);
  const double V = 0.01, dm = 0.1;
  double rho = Record(c).rho, T = Record(c).T, p = Record(c).p;
  const Rates r = CstVol(c, V, dm, Record(c).h * dm);
  EXPECT_NEAR(r.drho, dm / V, 1e-14 * dm / V);

  const double M = rho * V;
  const double dvdt = -dm / (rho * M);
  const double dTdt =
      -(p + tpf_dudv_2_(&rho, &T, &fluid)) * dvdt / tpf_dudt_2_(&rho, &T, &fluid);
  const double dp = tpf_dpdt_2_(&rho, &T, &fluid) * dTdt + tpf_dpdv_2_(&rho, &T, &fluid) * dvdt;
  EXPECT_NEAR(r.dp, dp, 1e-12 * std::fabs(dp));
  EXPECT_GT(r.dp, 0.0);  // filling a rigid liquid volume compresses it
}

// Squeezing a closed volume without heat is an isentropic compression:
// dp/dt = c^2 d(rho)/dt, with the speed of sound c from the front end, and
// d(rho)/dt = -rho (dV/dt) / V from the mass balance.
TEST_F(Balances, AdiabaticCompressionFollowsTheSpeedOfSound) {
  for (const Probe &s : kStates) {
    const int c = VolumeAt(s.p, s.T);
    const double V = 0.02, dV = -1e-4;
    const Rates r = VarVol(c, V, 0.0, 0.0, dV, 0);
    const double rho = Record(c).rho, v = 1.0 / rho, T = Record(c).T;
    EXPECT_NEAR(r.drho, -rho * dV / V, 1e-13 * std::fabs(rho * dV / V)) << s.what;
    const double sound = tpf_sound_(&v, &T, &fluid);
    EXPECT_NEAR(r.dp, sound * sound * r.drho, 1e-9 * std::fabs(r.dp)) << s.what;
  }
}

// A growing volume filled with fluid at its own state, which also pays the
// boundary work p dV, keeps its state: u and rho do not change.
TEST_F(Balances, GrowingVolumeFilledAtItsOwnStateKeepsIt) {
  for (const Probe &s : kStates) {
    const int c = VolumeAt(s.p, s.T);
    const double V = 0.02, dV = 1e-3, dm = Record(c).rho * dV;
    const Rates r = VarVol(c, V, dm, Record(c).h * dm, dV, 0);
    EXPECT_NEAR(r.drho, 0.0, 1e-12 * dm / V) << s.what;
    EXPECT_NEAR(r.dp, 0.0, 1e-9 * s.p) << s.what;
  }
}

// With the pressure held, the heat q = dH - h dm goes into M cp dT/dt and the
// volume follows (dv/dT)p = -(dp/dT)v / (dp/dv)T; dp = 0 whatever the flows.
TEST_F(Balances, PressureHeldTurnsHeatIntoExpansion) {
  for (const Probe &s : kStates) {
    const int c = VolumeAt(s.p, s.T);
    const double V = 0.02, dm = 0.05, q = 2e3;
    const Rates r = VarVol(c, V, dm, Record(c).h * dm + q, 0.3, 1);
    EXPECT_EQ(r.dp, 0.0) << s.what;
    double v = 1.0 / Record(c).rho, T = Record(c).T;
    const double M = V / v;
    const double dvdT = -tpf_dpdt_(&v, &T, &fluid) / tpf_dpdv_(&v, &T, &fluid);
    const double drho = -dvdT * q / (M * tpf_cp_(&v, &T, &fluid)) / (v * v);
    EXPECT_NEAR(r.drho, drho, 1e-9 * std::fabs(drho)) << s.what;
    EXPECT_LT(r.drho, 0.0) << s.what;  // heated water expands at these states
  }
  // Other modes than 0 all hold the pressure.
  const int c = VolumeAt(2e5, 300.0);
  Rates r;
  tpf_calc_(c, 0.02, 0.1, 1e4, 0.0, &r.drho, &r.dp, -3, 20.0);
  EXPECT_EQ(r.dp, 0.0);
}

// ---- The accumulator ----

struct AccuFlows {
  double m1 = 0.04, E1a = 1.5e4, E1b = -2e3, m2 = -0.01, E2a = 3e3, E2b = 500.0, m12 = 0.02,
         Q12 = 800.0;
};
struct AccuRates {
  double dV1 = -1, drho1 = -1, drho2 = -1, dp = -1;
};

class Accumulator : public Balances {
 protected:
  void SetUp() override {
    Balances::SetUp();
    // Liquid in chamber 1 and vapour in chamber 2 at one pressure.
    one = VolumeAt(p, 320.0);
    two = VolumeAt(p, 450.0);
  }
  AccuRates Run(int mode, const AccuFlows &f, double V1 = 0.03, double V2 = 0.05) {
    AccuRates r;
    double pp = p, rho1 = Record(one).rho, rho2 = Record(two).rho;
    EXPECT_EQ(TpfRun::Guard([&] {
                tpf_accu_(&mode, &pp, &one, &rho1, &V1, &f.m1, &f.E1a, &f.E1b, &two, &rho2, &V2,
                          &f.m2, &f.E2a, &f.E2b, &f.m12, &f.Q12, &r.dV1, &r.drho1, &r.drho2,
                          &r.dp);
              }),
              0);
    return r;
  }
  static void ExpectRelative(double actual, double expected, double tolerance, const char *what) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
  }
  const double p = 3e5;
  int one = -1, two = -1;
};

// Both chambers solved together are each the single-volume balance with the
// wall's motion as its volume change, and end at one pressure rate.
TEST_F(Accumulator, BothChambersAgreeWithTheSingleVolumeBalance) {
  const AccuFlows f;
  const double V1 = 0.03, V2 = 0.05;
  const AccuRates r = Run(0, f, V1, V2);
  const Rates a = Engine(one, V1, f.m1 - f.m12, f.E1a + f.E1b - f.Q12, r.dV1);
  const Rates b = Engine(two, V2, f.m2 + f.m12, f.E2a + f.E2b + f.Q12, -r.dV1);
  ExpectRelative(r.drho1, a.drho, 1e-12, "drho1");
  ExpectRelative(r.drho2, b.drho, 1e-12, "drho2");
  // The balance uses (du/dv)T where the accumulator has T (dp/dT)v - p.
  ExpectRelative(r.dp, a.dp, 1e-8, "dp, chamber 1");
  ExpectRelative(r.dp, b.dp, 1e-8, "dp, chamber 2");
  EXPECT_NE(r.dV1, 0.0);
}

// With one chamber taking every flow, that chamber follows the single-volume
// balance, the wall moves by the volume m12 occupied in chamber 1, and both
// densities change alike.
TEST_F(Accumulator, OneChamberTakesEveryFlow) {
  const AccuFlows f;
  const double V1 = 0.03, V2 = 0.05, dV1 = -f.m12 / Record(one).rho;
  const double m = f.m1 + f.m2, e = f.E1a + f.E1b + f.E2a + f.E2b;
  const struct {
    int mode;
    bool second;
    double dm, dH;
    const char *what;
  } cases[] = {{1, true, m + f.m12, e + f.Q12, "mode 1: chamber 2"},
               {2, false, m - f.m12, e - f.Q12, "mode 2: chamber 1"},
               {-1, false, m - f.m12, e - f.Q12, "mode -1: chamber 1"}};
  for (const auto &k : cases) {
    const AccuRates r = Run(k.mode, f, V1, V2);
    const Rates single = k.second ? Engine(two, V2, k.dm, k.dH, -dV1) : Engine(one, V1, k.dm, k.dH, dV1);
    ExpectRelative(r.dV1, dV1, 1e-15, k.what);
    ExpectRelative(r.drho1, single.drho, 1e-12, k.what);
    EXPECT_EQ(r.drho2, r.drho1) << k.what;
    ExpectRelative(r.dp, single.dp, 1e-8, k.what);
  }
}

TEST_F(Accumulator, BothChambersAddToTheirFluidsTotals) {
  ASSERT_EQ(Bookkeep(0), 0);
  Run(0, AccuFlows{}, 0.03, 0.05);
  EXPECT_DOUBLE_EQ(mass[1], Record(one).rho * 0.03 + Record(two).rho * 0.05);
  EXPECT_DOUBLE_EQ(volume[1], 80.0);
}

// A fluid that resists neither compression nor heating makes the two pressure
// rows identical: the system is singular and all four rates are 0.
TEST_F(Accumulator, SingularSystemGivesZeroRates) {
  for (int c : {one, two}) Record(c).dpdT = Record(c).dpdv = 0.0;
  const AccuRates r = Run(0, AccuFlows{});
  EXPECT_EQ(r.dV1, 0.0);
  EXPECT_EQ(r.drho1, 0.0);
  EXPECT_EQ(r.drho2, 0.0);
  EXPECT_EQ(r.dp, 0.0);
}

// An empty chamber that takes the flows divides by zero into NaNs and
// infinities: all rates are 0.
TEST_F(Accumulator, EmptyChamberHoldsTheStates) {
  for (int mode : {0, 1, 2}) {
    const AccuRates r = Run(mode, AccuFlows{}, 0.0, 0.0);
    EXPECT_EQ(r.dV1, 0.0) << mode;
    EXPECT_EQ(r.drho1, 0.0) << mode;
    EXPECT_EQ(r.drho2, 0.0) << mode;
    EXPECT_EQ(r.dp, 0.0) << mode;
  }
}

// ---- The chamber with a set pressure ----

struct CentrifRates {
  double drho = -1, dp = -1, m_out = -1;
};

class SetPressureChamber : public Balances {
 protected:
  CentrifRates Run(int c, double V, double m_in, double h_out, double H_in, double p_set,
                   double tau, double Q) {
    double rho = Record(c).rho, p = Record(c).p;
    CentrifRates r;
    EXPECT_EQ(TpfRun::Guard([&] {
                tpf_cst_vol_centrif_(&c, &rho, &p, &V, &m_in, &h_out, &H_in, &p_set, &tau, &Q,
                                     &r.drho, &r.dp, &r.m_out);
              }),
              0);
    return r;
  }
};

// The outflow it reports, fed back with its enthalpy into the constant-volume
// balance, reproduces its density rate and the prescribed pressure rate.
TEST_F(SetPressureChamber, OutflowClosesTheBalances) {
  for (const Probe &s : kStates) {
    const int c = VolumeAt(s.p, s.T);
    const double V = 0.05, m_in = 0.3, h_in = Record(c).h + 2e4, h_out = Record(c).h - 1e4;
    const double p_set = 1.2 * s.p, tau = 2.0, Q = 1e3;
    const CentrifRates r = Run(c, V, m_in, h_out, m_in * h_in, p_set, tau, Q);
    EXPECT_DOUBLE_EQ(r.dp, (p_set - s.p) / tau) << s.what;
    const Rates check = Engine(c, V, m_in - r.m_out, m_in * h_in + Q - r.m_out * h_out, 0.0);
    EXPECT_NEAR(check.drho, r.drho, 1e-12 * std::fabs(r.drho)) << s.what;
    EXPECT_NEAR(check.dp, r.dp, 1e-8 * std::fabs(r.dp)) << s.what;
  }
}

TEST_F(SetPressureChamber, AddsItsMassAndLitres) {
  const int c = VolumeAt(2e5, 300.0);
  ASSERT_EQ(Bookkeep(0), 0);
  Run(c, 0.05, 0.3, 1e5, 3e4, 3e5, 1.0, 0.0);
  EXPECT_DOUBLE_EQ(mass[1], Record(c).rho * 0.05);
  EXPECT_DOUBLE_EQ(volume[1], 50.0);
}

// An empty chamber gives not-a-number rates: they become 0 and the outflow
// keeps the mass balance (m_out = m_in) rather than carrying the NaN on.
TEST_F(SetPressureChamber, EmptyChamberPassesItsInflowOn) {
  const int c = VolumeAt(2e5, 300.0);
  const CentrifRates r = Run(c, 0.0, 0.3, 1e5, 3e4, 3e5, 1.0, 0.0);
  EXPECT_EQ(r.drho, 0.0);
  EXPECT_EQ(r.dp, 0.0);
  EXPECT_EQ(r.m_out, 0.3);
}

}  // namespace
