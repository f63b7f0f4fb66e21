// State inversions on water (slot 9, the default reference): (v, T) from
// (p, h) and (p, s) by the front end's Newton methods, against independent
// solves of the same equation; the two-phase answer; the inversions that the
// engines solve; and the saturated mixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

class WaterInversions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fluid = tpf.RegisterWater(), 1);
    TpfRun::DefaultReference(fluid);
    tpf.run.firstCall();
  }
  struct Answer {
    double v = 0, T = 0;
  };
  using Inversion = void (*)(const double *, const double *, double *, double *, double *,
                             const int *);
  Answer Solve(Inversion f, double p, double y, double *memory) const {
    Answer a;
    f(&p, &y, &a.v, &a.T, memory, &fluid);
    return a;
  }
  // The saturated phases at p as the (p, h) inversion sees them.
  struct Saturated {
    double v_v, v_l, T, h_v, h_l;
  };
  Saturated AtPressure(double p, double h) const {
    double rho_v = 0, rho_l = 0, T = 0;
    tpf_sat4_p_(&p, &h, &rho_v, &rho_l, &T, &fluid);
    const double v_v = 1.0 / rho_v, v_l = 1.0 / rho_l;
    return {v_v, v_l, T, tpf_u_2_(&rho_v, &T, &fluid) + p * v_v,
            tpf_u_2_(&rho_l, &T, &fluid) + p * v_l};
  }
  TpfRun tpf;
  int fluid = 0;
};

// Single-phase states; T from independent solves of the rank-0 equation with
// its ideal part and the default reference (1e-7 relative).
struct PhCase {
  const char *name;
  double p, h, T;
};
constexpr PhCase kPhCases[] = {
    {"compressed liquid", 1e7, 1.0e6, 505.708443},
    {"liquid", 1e5, 1.5e5, 307.767438},
    {"vapour at 1 bar", 1e5, 2.8e6, 435.697477},
    {"vapour at 10 bar", 1e6, 3.0e6, 550.798222},
    {"supercritical", 3e7, 2.0e6, 665.894461},
};

// Solved in the first evaluation of a run and again, from the previous
// answer, in a later free one; the answer's enthalpy is the one asked for,
// and its entropy, inverted by (p, s), gives the same state back.
TEST_F(WaterInversions, PressureEnthalpyAndPressureEntropyTables) {
  for (const PhCase &c : kPhCases) {
    SCOPED_TRACE(c.name);
    double memory[4] = {0, 0, 0, 0};
    tpf.run.firstCall();
    const Answer first = Solve(tpf_ph_to_tv_, c.p, c.h, memory);
    EXPECT_NEAR(first.T, c.T, 1e-7 * c.T);
    EXPECT_NEAR(tpf_h_(&first.v, &first.T, &fluid), c.h, 1e-9 * std::fabs(c.h));
    EXPECT_NEAR(tpf_p_(&first.v, &first.T, &fluid), c.p, 1e-9 * c.p);

    tpf.run.free();
    const double h2 = c.h * (1.0 + 1e-3);
    const Answer later = Solve(tpf_ph_to_tv_, c.p, h2, memory);
    EXPECT_NEAR(tpf_h_(&later.v, &later.T, &fluid), h2, 1e-9 * std::fabs(h2));
    const Answer back = Solve(tpf_ph_to_tv_, c.p, c.h, memory);
    EXPECT_NEAR(back.T, first.T, 1e-9 * first.T);
    EXPECT_NEAR(back.v, first.v, 1e-9 * first.v);

    const double s = tpf_s_(&first.v, &first.T, &fluid);
    double sMemory[4] = {0, 0, 0, 0};
    tpf.run.firstCall();
    const Answer byS = Solve(tpf_ps_to_tv_, c.p, s, sMemory);
    EXPECT_NEAR(byS.T, first.T, 1e-9 * first.T);
    EXPECT_NEAR(byS.v, first.v, 1e-9 * first.v);
    tpf.run.free();
    const Answer byS2 = Solve(tpf_ps_to_tv_, c.p, s * (1.0 + 1e-3), sMemory);
    EXPECT_NEAR(tpf_s_(&byS2.v, &byS2.T, &fluid), s * (1.0 + 1e-3), 1e-9 * std::fabs(s));
  }
}

// A later free evaluation starts from the memory, however far the state
// asked for has moved. Cold compressed water at 25 MPa and 275 K heated in one
// jump to 1000 K at the same pressure: v grows 17-fold, so the enthalpy
// iteration, whose steps at most double v, needs more than four passes to get
// there and the Newton passes after them; both iterations come back to the
// state asked for, whose p and v the equation itself gives.
TEST_F(WaterInversions, FromTheLiquidsMemoryToSupercriticalSteam) {
  const double p = 2.5e7, Tcold = 275.0, Thot = 1000.0;
  int phase = 0, warning = 0;
  const double vcold = tpf_pt_to_v_(&p, &Tcold, &phase, &warning, &fluid);
  const double vhot = tpf_pt_to_v_(&p, &Thot, &phase, &warning, &fluid);
  ASSERT_NEAR(tpf_p_(&vhot, &Thot, &fluid), p, 1e-12 * p);
  ASSERT_GT(vhot, 16.0 * vcold);
  const double h[2] = {tpf_h_(&vcold, &Tcold, &fluid), tpf_h_(&vhot, &Thot, &fluid)};
  const double s[2] = {tpf_s_(&vcold, &Tcold, &fluid), tpf_s_(&vhot, &Thot, &fluid)};
  double byH[4] = {0, 0, 0, 0}, byS[4] = {0, 0, 0, 0};
  tpf.run.firstCall();
  Solve(tpf_ph_to_tv_, p, h[0], byH);
  Solve(tpf_ps_to_tv_, p, s[0], byS);
  ASSERT_NEAR(byH[1], Tcold, 1e-12 * Tcold);
  ASSERT_NEAR(byS[1], Tcold, 1e-12 * Tcold);
  tpf.run.free();
  for (const Answer &a : {Solve(tpf_ph_to_tv_, p, h[1], byH), Solve(tpf_ps_to_tv_, p, s[1], byS)}) {
    EXPECT_NEAR(a.T, Thot, 1e-12 * Thot);
    EXPECT_NEAR(a.v, vhot, 1e-12 * vhot);
  }
}

// And back: from the memory of a hot supercritical state to cold compressed
// water at the same pressure. On the way down the iterates cross the region
// where the equation's isotherms loop (p rising with v), where the Newton
// iteration can settle on a state of the right p and h or s that no stable
// fluid has, or leave the range of the equation; the answer must be the
// stable state asked for, whose p and v the equation itself gives.
TEST_F(WaterInversions, FromHotSteamsMemoryToColdCompressedWater) {
  const double p = 2.5e7;
  const struct {
    double Thot, Tcold;
  } cases[] = {{700.0, 275.0}, {1000.0, 300.0}, {1300.0, 600.0}, {1300.0, 275.0}, {900.0, 450.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Thot << " K -> " << c.Tcold << " K");
    int phase = 0, warning = 0;
    const double vhot = tpf_pt_to_v_(&p, &c.Thot, &phase, &warning, &fluid);
    const double vcold = tpf_pt_to_v_(&p, &c.Tcold, &phase, &warning, &fluid);
    ASSERT_NEAR(tpf_p_(&vcold, &c.Tcold, &fluid), p, 1e-9 * p);
    const double h[2] = {tpf_h_(&vhot, &c.Thot, &fluid), tpf_h_(&vcold, &c.Tcold, &fluid)};
    const double s[2] = {tpf_s_(&vhot, &c.Thot, &fluid), tpf_s_(&vcold, &c.Tcold, &fluid)};
    double byH[4] = {0, 0, 0, 0}, byS[4] = {0, 0, 0, 0};
    tpf.run.firstCall();
    Solve(tpf_ph_to_tv_, p, h[0], byH);
    Solve(tpf_ps_to_tv_, p, s[0], byS);
    ASSERT_NEAR(byH[1], c.Thot, 1e-9 * c.Thot);
    ASSERT_NEAR(byS[1], c.Thot, 1e-9 * c.Thot);
    tpf.run.free();
    for (const Answer &a : {Solve(tpf_ph_to_tv_, p, h[1], byH), Solve(tpf_ps_to_tv_, p, s[1], byS)}) {
      EXPECT_NEAR(a.T, c.Tcold, 1e-9 * c.Tcold);
      EXPECT_NEAR(a.v, vcold, 1e-9 * vcold);
    }
  }
}

// Inside the dome: the saturation temperature and the volume linear in h
// between the saturated phases, in the first evaluation and later ones.
TEST_F(WaterInversions, TwoPhaseStatesAreAnsweredWithoutIteration) {
  const double p = 1e5, h = 1.0e6;
  const Saturated sat = AtPressure(p, h);
  ASSERT_LT(sat.h_l, h);
  ASSERT_LT(h, sat.h_v);
  const double v = sat.v_l + (sat.v_v - sat.v_l) * (h - sat.h_l) / (sat.h_v - sat.h_l);
  double memory[4] = {0, 0, 0, 0};
  for (bool first : {true, false}) {
    first ? tpf.run.firstCall() : tpf.run.free();
    const Answer a = Solve(tpf_ph_to_tv_, p, h, memory);
    EXPECT_EQ(a.T, sat.T);
    EXPECT_NEAR(a.v, v, 1e-14 * v);
  }

  // By entropy, the same construction on the saturated entropies.
  double v_v = 0, v_l = 0, T = 0;
  tpf_dpdtsat_(&p, &v_v, &v_l, &T, &fluid);
  const double s_v = tpf_s_(&v_v, &T, &fluid), s_l = tpf_s_(&v_l, &T, &fluid);
  const double s = s_l + 0.3 * (s_v - s_l);
  const Answer byS = Solve(tpf_ps_to_tv_, p, s, memory);
  EXPECT_EQ(byS.T, T);
  EXPECT_NEAR(byS.v, v_l + 0.3 * (v_v - v_l), 1e-12 * v_v);
}

// The inversions the engines solve, through the front end.
TEST_F(WaterInversions, EngineInversions) {
  const double p = 1e5, rho = 500.0;
  double v_v = 0, v_l = 0, Tsat = 0;
  tpf_dpdtsat_(&p, &v_v, &v_l, &Tsat, &fluid);
  double Tstart = 300.0;
  int start = 1, unused = 9;
  EXPECT_EQ(tpf_pv_to_t_(&p, &rho, &Tstart, &start, &unused, &fluid), Tsat);
  EXPECT_EQ(unused, 0);
  // Outside the dome the temperature of the liquid at (p, rho).
  const double rhoLiquid = 990.0;
  const double T = tpf_pv_to_t_(&p, &rhoLiquid, &Tstart, &start, &unused, &fluid);
  EXPECT_NEAR(tpf_p_2_(&rhoLiquid, &T, &fluid), p, 1e-8 * p);
  EXPECT_NEAR(tpf_temp_(&p, &rhoLiquid, &Tstart, &fluid), T, 1e-9 * T);

  // The saturation pressure at 373.15 K of the rank-0 equation.
  const double Tb = 373.15, vDome = 1.0 / 500.0;
  double psat = 0;
  const double pDome = tpf_vt_to_p_(&psat, &vDome, &Tb, &fluid);
  EXPECT_NEAR(psat, 101235.995, 1e-6 * 101235.995);
  EXPECT_EQ(pDome, psat);

  // v at (p, T) on the vapour side, with and without tracking.
  const double Tv = 450.0;
  int phase = -1, warning = 7, flag = 0;
  const double vVapour = tpf_pt_to_v_(&p, &Tv, &phase, &warning, &fluid);
  EXPECT_EQ(phase, -1);
  EXPECT_EQ(warning, 0);
  EXPECT_NEAR(tpf_p_(&vVapour, &Tv, &fluid), p, 1e-9 * p);
  EXPECT_NEAR(tpf_ptov_(&p, &Tv, &flag, &fluid), vVapour, 1e-9 * vVapour);
}

TEST_F(WaterInversions, SaturatedMixtures) {
  const double p = 1e5;
  double rho_v = 0, rho_l = 0, Tsat = 0;
  tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &fluid);
  struct Case {
    double x, rho;
  };
  const double v_v = 1.0 / rho_v, v_l = 1.0 / rho_l;
  for (const Case c : {Case{0.0, rho_l}, Case{1.0, rho_v},
                       Case{1.5, 1.0 / (v_l + 1.5 * (v_v - v_l))}}) {
    SCOPED_TRACE(c.x);
    double rho = 0, T = 0;
    int unused = 9;
    EXPECT_NEAR(tpf_rhopti_(&p, &c.x, &rho, &T, &unused, &fluid), c.rho, 1e-14 * c.rho);
    EXPECT_NEAR(rho, c.rho, 1e-14 * c.rho);
    EXPECT_EQ(T, Tsat);
    EXPECT_EQ(unused, 0);
  }

  // The enthalpy of a mixture at (T, x) lies on the line between the
  // saturated phases' enthalpies.
  const double T = 373.15, ignored = 0;
  double h_v = 0, h_l = 0;
  const double xq = 0.4, zero = 0.0;
  tpf_h_2p_(&T, &zero, &h_v, &h_l, &fluid);
  EXPECT_NEAR(tpf_hpti_(&T, &xq, &ignored, &fluid), h_l + xq * (h_v - h_l), 1e-9 * h_v);

  // (p, h) at (T, rho): inside the dome the saturation pressure; close to the
  // liquid line the equation's pressure, never below psat.
  double psat = 0, rv = 0, rl = 0;
  tpf_sat3_t_(&T, &rv, &rl, &psat, &fluid);
  const double rhoMid = 1.0 / (1.0 / rl + 0.5 * (1.0 / rv - 1.0 / rl));
  double pm = 0, hm = 0;
  tpf_trho_to_ph_(&T, &rhoMid, &pm, &hm, &fluid);
  double rhoS = 0, rhoL = 0, pS = 0, x = 0;
  tpf_sat1_t_(&T, &rhoMid, &rhoS, &rhoL, &pS, &x, &fluid);
  EXPECT_EQ(pm, pS);
  const double rhoWet = 1.0 / (1.0 / rhoL + 0.005 * (1.0 / rhoS - 1.0 / rhoL));
  tpf_trho_to_ph_(&T, &rhoWet, &pm, &hm, &fluid);
  tpf_sat1_t_(&T, &rhoWet, &rhoS, &rhoL, &pS, &x, &fluid);
  ASSERT_NEAR(x, 0.005, 1e-9);
  EXPECT_GE(pm, pS);
  // Far in the liquid: the equation's pressure and u + p v.
  const double rhoDense = 1000.0;
  tpf_trho_to_ph_(&T, &rhoDense, &pm, &hm, &fluid);
  const double vDense = 1.0 / rhoDense;
  EXPECT_EQ(pm, tpf_p_(&vDense, &T, &fluid));
  EXPECT_EQ(hm, tpf_u_(&vDense, &T, &fluid) + pm * vDense);
}

// The simple model: the pressure of its own law and the saturation pressure
// of its Clausius-Clapeyron curve.
TEST(TpfInversions, SimpleModelPressureAndSaturationPressure) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int fluid = TpfRun::Register(0, 1);
  ASSERT_EQ(tpf_type_(&fluid), 35);
  const int rank = 0;
  for (double v : {1e-3, 0.5, 5.0}) {
    const double T = 380.0;
    double psat = 0, sv = 0, sl = 0, ps = 0;
    EXPECT_EQ(tpf_vt_to_p_(&psat, &v, &T, &fluid), tpf_simple_p_(&v, &T, &rank));
    tpf_simple_satt_(&T, &sv, &sl, &ps);
    EXPECT_EQ(psat, ps);
  }
  // The simple model clears the warning flag and leaves the phase flag.
  const double p = 1e5, T = 400.0;
  int phase = 5, warning = 5;
  tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
  EXPECT_EQ(phase, 5);
  EXPECT_EQ(warning, 0);
}

}  // namespace
