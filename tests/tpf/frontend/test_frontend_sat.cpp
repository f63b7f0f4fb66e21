// The saturation front end on water (slot 9, Helmholtz rank 0) and on the
// simple model of the fall-back slot: the saturation temperature and the
// Clapeyron slope at 1 bar, the critical answer above pc, the inversions
// between the engines' variables and the operations', the mixture rules, and
// a slot without an equation of state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../support/slot_copy.h"
#include "../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::TpfRun;

// Water's critical point on slot 9: 647.096 K, 17.87371609 mol/dm3 at
// 18.01528 kg/kmol (the critical density 322 kg/m3).
constexpr double kTc = 647.096;
constexpr double kRhoC = 17.87371609 * 18.01528;

struct Saturated {
  double vapour = 0, liquid = 0, T = 0, slope = 0;
};

class WaterSaturation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fluid = tpf.RegisterWater(), 1); }
  Saturated ByPressure2(double p) const {
    Saturated s;
    s.slope = tpf_dpdtsat_2_(&p, &s.vapour, &s.liquid, &s.T, &fluid);
    return s;
  }
  Saturated ByPressure(double p) const {
    Saturated s;
    s.slope = tpf_dpdtsat_(&p, &s.vapour, &s.liquid, &s.T, &fluid);
    return s;
  }
  double H2(double rho, double T) const { return tpf_h_2_(&rho, &T, &fluid); }
  TpfRun tpf;
  int fluid = 0;
};

// Answers by pressure are remembered for the run's curves only: water's
// curves laid out again with every saturation pressure 10 % higher boil at a
// lower temperature at the same pressure, and a pressure asked for before
// gets the new curves' answer, the one a pressure asked for the first time
// gets.
TEST_F(WaterSaturation, NewCurvesReplaceRememberedAnswers) {
  const Saturated before = ByPressure2(1e5);
  std::vector<double> T, p, rho_v, rho_l;
  for (double t = 300.0; t <= 640.0; t += 20.0) {
    double v = 0, l = 0, ps = 0;
    tpf_sat3_t_(&t, &v, &l, &ps, &fluid);
    T.push_back(t);
    p.push_back(1.1 * ps);
    rho_v.push_back(v);
    rho_l.push_back(l);
  }
  ASSERT_EQ(helmholtz_common_init_(0, static_cast<int>(T.size()), T.data(), p.data(), p.data(),
                                   rho_l.data(), rho_v.data()),
            0);
  const Saturated again = ByPressure2(1e5);
  EXPECT_LT(again.T, before.T - 1.0);
  const Saturated first = ByPressure2(1e5 * (1.0 + 1e-12));
  EXPECT_NEAR(again.T, first.T, 1e-6);
  EXPECT_NEAR(again.slope, first.slope, 1e-6 * first.slope);
}

// The property table is the library's memory, and a caller may rewrite a
// slot's row within a run: a pressure asked for before the rewrite gets the
// engine's answer for the new row. Rows: a critical pressure of 50 kPa puts
// 1 bar above the critical point (the critical answer: Tc, the critical
// density, no liquid); a critical temperature of 400 K moves the critical
// answer's temperature; a molar mass twice water's doubles its critical
// density; water's row put back gives water's first answer again.
TEST_F(WaterSaturation, ARewrittenRowGetsTheEnginesAnswerForTheNewRow) {
  double &pc = TpfRun::Column(tpf::col::kCriticalPressure, qortest::kWaterSlot);
  double &Tc = TpfRun::Column(tpf::col::kCriticalTemperature, qortest::kWaterSlot);
  double &M = TpfRun::Column(tpf::col::kMolarMassEos, qortest::kWaterSlot);
  const double pc0 = pc, Tc0 = Tc, M0 = M;
  const double p = 1e5;
  const Saturated water = ByPressure2(p);
  ASSERT_NEAR(water.T, 372.80574, 1e-4);

  struct Row {
    const char *what;
    double pc, Tc, M;
  };
  for (const Row &row : {Row{"critical pressure 50 kPa", 50.0, Tc0, M0},
                         Row{"and critical temperature 400 K", 50.0, 400.0, M0},
                         Row{"and twice the molar mass", 50.0, 400.0, 2.0 * M0},
                         Row{"water's row again", pc0, Tc0, M0}}) {
    SCOPED_TRACE(row.what);
    pc = row.pc;
    Tc = row.Tc;
    M = row.M;
    const Saturated again = ByPressure2(p);
    double rho_v = 0, rho_l = 0, T = 0;
    int rank = tpf::EosModel(*tpf::PropertyTable(), qortest::kWaterSlot).rank;
    const int slot = qortest::kWaterSlot;
    helmholtz_sat3_p_opt_(&p, &rho_v, &rho_l, &T, &rank, &slot);
    EXPECT_EQ(again.T, T);
    EXPECT_EQ(again.vapour, rho_v);
    EXPECT_EQ(again.liquid, rho_l);
    const Saturated volumes = ByPressure(p);
    EXPECT_EQ(volumes.T, T);
    EXPECT_EQ(volumes.slope, again.slope);
    if (row.pc < 100.0) {
      EXPECT_EQ(again.T, row.Tc);
      EXPECT_EQ(again.liquid, -1.0);
      EXPECT_EQ(again.slope, 0.0);
    }
  }
  const Saturated restored = ByPressure2(p);
  EXPECT_EQ(restored.T, water.T);
  EXPECT_EQ(restored.vapour, water.vapour);
  EXPECT_EQ(restored.slope, water.slope);
}

bool SameBits(const Saturated &a, const Saturated &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The saturated state by pressure of three fluids at one pressure, asked in
// the given order within one run: water (slot 9, rank 0), slot 10 (rank 1),
// and a user slot that holds a copy of one of their rows.
enum Asked { kWater, kRankOne, kUser };
std::vector<Saturated> AskInOrder(const std::vector<Asked> &order, int userCopies) {
  constexpr int kUserSlot = 35;
  TpfRun tpf;
  EXPECT_EQ(tpf.Start(), 0);
  EXPECT_EQ(tpf_add_user_fluid_(), kUserSlot);  // reserved, else a fall-back slot
  qortest::CopySlot(userCopies, kUserSlot);
  const int fluids[] = {TpfRun::Register(qortest::kWaterSlot + 1, 1), TpfRun::Register(11, 2),
                        TpfRun::Register(kUserSlot + 1, 3)};
  EXPECT_EQ(tpf.messages.err(), "");
  std::vector<Saturated> answers(3);
  const double p = 5e5;
  for (Asked a : order) {
    Saturated &s = answers[a];
    s.slope = tpf_dpdtsat_2_(&p, &s.vapour, &s.liquid, &s.T, &fluids[a]);
  }
  return answers;
}

// An answer remembered by pressure belongs to the fluid that asked for it:
// whichever fluid asked first at that pressure, and in whichever run, each
// gets bit for bit what it gets when it asks first, and a slot that holds
// another fluid's row in the next run answers as that fluid.
TEST(TpfSaturationMemo, EachFluidGetsItsOwnAnswerAtAPressureAnotherAskedFor) {
  const std::vector<Saturated> forward = AskInOrder({kWater, kRankOne, kUser}, qortest::kWaterSlot);
  const std::vector<Saturated> backward = AskInOrder({kUser, kRankOne, kWater}, qortest::kWaterSlot);
  for (int f : {kWater, kRankOne, kUser}) EXPECT_TRUE(SameBits(forward[f], backward[f])) << "fluid " << f;
  EXPECT_NE(forward[kWater].T, forward[kRankOne].T);
  EXPECT_NE(forward[kWater].slope, forward[kRankOne].slope);
  EXPECT_TRUE(SameBits(forward[kUser], forward[kWater]));

  // The user slot takes rank 1's row in the next run; asked first, it is
  // still answered as rank 1, not from what it answered the run before.
  const std::vector<Saturated> next = AskInOrder({kUser, kWater, kRankOne}, 10);
  EXPECT_TRUE(SameBits(next[kUser], forward[kRankOne]));
  EXPECT_TRUE(SameBits(next[kWater], forward[kWater]));
  EXPECT_TRUE(SameBits(next[kRankOne], forward[kRankOne]));
}

// Two ranks on one slot within a run: water's row given rank 1's equation
// (laid out by the fluid on slot 10) and then rank 0 again. Asked at a
// pressure it was asked at before, water's slot gets the engine's answer for
// the rank its row names now.
TEST(TpfSaturationMemo, ASlotGivenAnotherRankGetsThatRanksAnswer) {
  TpfRun tpf;
  const int water = tpf.RegisterWater();
  const int rankOne = TpfRun::Register(11, 2);
  ASSERT_EQ(tpf.messages.err(), "");
  const double p = 5e5;
  Saturated s0, s1, again;
  s0.slope = tpf_dpdtsat_2_(&p, &s0.vapour, &s0.liquid, &s0.T, &water);
  TpfModelPair &eos = TpfRun::Pair(tpf::col::kEosModel, qortest::kWaterSlot);
  ASSERT_EQ(eos.rank, 0);
  eos.rank = 1;
  s1.slope = tpf_dpdtsat_2_(&p, &s1.vapour, &s1.liquid, &s1.T, &water);
  double rho_v = 0, rho_l = 0, T = 0;
  const int rank = 1, slot = qortest::kWaterSlot;
  helmholtz_sat3_p_opt_(&p, &rho_v, &rho_l, &T, &rank, &slot);
  EXPECT_EQ(s1.T, T);
  EXPECT_EQ(s1.vapour, rho_v);
  EXPECT_EQ(s1.liquid, rho_l);
  EXPECT_NE(s1.T, s0.T);
  eos.rank = 0;
  again.slope = tpf_dpdtsat_2_(&p, &again.vapour, &again.liquid, &again.T, &water);
  EXPECT_TRUE(SameBits(again, s0));
  (void)rankOne;
}

// At 1 bar the rank-0 equation boils at 372.80574 K, and the slope of the
// saturation curve is the Clapeyron slope of the two saturated phases.
TEST_F(WaterSaturation, SlopeAtOneBarIsTheClapeyronSlope) {
  const Saturated s = ByPressure2(1e5);
  EXPECT_NEAR(s.T, 372.80574, 1e-4);
  EXPECT_LT(s.vapour, s.liquid);
  const double hfg = H2(s.vapour, s.T) - H2(s.liquid, s.T);
  const double clapeyron = hfg / (s.T * (1.0 / s.vapour - 1.0 / s.liquid));
  EXPECT_NEAR(s.slope, clapeyron, 1e-6 * clapeyron);

  // The volume form hands back the inverted densities of the same state.
  const Saturated v = ByPressure(1e5);
  EXPECT_EQ(v.slope, s.slope);
  EXPECT_EQ(v.T, s.T);
  EXPECT_EQ(v.vapour, 1.0 / s.vapour);
  EXPECT_EQ(v.liquid, 1.0 / s.liquid);
}

TEST_F(WaterSaturation, AtOrAboveTheCriticalPressureTheLiquidIsMinusOne) {
  for (double p : {22.064e6, 23e6}) {
    SCOPED_TRACE(p);
    const Saturated s = ByPressure2(p);
    EXPECT_EQ(s.slope, 0.0);
    EXPECT_NEAR(s.T, kTc, 1e-12 * kTc);
    EXPECT_NEAR(s.vapour, kRhoC, 1e-12 * kRhoC);
    EXPECT_EQ(s.liquid, -1.0);
    const Saturated v = ByPressure(p);
    EXPECT_EQ(v.slope, 0.0);
    EXPECT_EQ(v.vapour, 1.0 / s.vapour);
    EXPECT_EQ(v.liquid, -1.0);
  }
}

// By temperature: the density and volume forms are inversions of one
// engine answer, and the pressure at the boiling point of 1 bar is 1 bar.
TEST_F(WaterSaturation, ByTemperatureDensityAndVolumeFormsAgree) {
  const Saturated atOneBar = ByPressure2(1e5);
  double rho_v = 0, rho_l = 0, psat = 0;
  tpf_sat3_t_(&atOneBar.T, &rho_v, &rho_l, &psat, &fluid);
  EXPECT_NEAR(psat, 1e5, 1e-5 * 1e5);
  EXPECT_NEAR(rho_v, atOneBar.vapour, 1e-5 * rho_v);
  EXPECT_NEAR(rho_l, atOneBar.liquid, 1e-5 * rho_l);
  double v_v = 0, v_l = 0, p3 = 0;
  tpf_sat3_(&atOneBar.T, &v_v, &v_l, &p3, &fluid);
  EXPECT_EQ(p3, psat);
  EXPECT_EQ(v_v, 1.0 / rho_v);
  EXPECT_EQ(v_l, 1.0 / rho_l);

  // Above Tc the critical answer.
  const double T = kTc + 1.0;
  tpf_sat3_t_(&T, &rho_v, &rho_l, &psat, &fluid);
  EXPECT_NEAR(psat, 22.064e6, 1e-9 * 22.064e6);
  EXPECT_EQ(rho_l, -1.0);
  tpf_sat3_(&T, &v_v, &v_l, &p3, &fluid);
  EXPECT_NEAR(v_v, 1.0 / kRhoC, 1e-12 / kRhoC);
  EXPECT_EQ(v_l, -1.0);
}

// The vapour fraction of a mixture from its mean density, unclamped.
TEST_F(WaterSaturation, VapourFractionOfAMixture) {
  const double T = 400.0;
  double rho_v = 0, rho_l = 0, psat = 0;
  tpf_sat3_t_(&T, &rho_v, &rho_l, &psat, &fluid);
  struct Case {
    double x;
  };
  for (const Case c : {Case{0.3}, Case{0.0}, Case{1.0}, Case{-0.1}, Case{1.2}}) {
    SCOPED_TRACE(c.x);
    const double rho = 1.0 / (1.0 / rho_l + c.x * (1.0 / rho_v - 1.0 / rho_l));
    double rv = 0, rl = 0, p = 0, x = 7;
    tpf_sat1_t_(&T, &rho, &rv, &rl, &p, &x, &fluid);
    EXPECT_EQ(rv, rho_v);
    EXPECT_EQ(rl, rho_l);
    EXPECT_NEAR(x, c.x, 1e-12);
  }

  // By pressure: the saturated liquid is x = 0, the saturated vapour x = 1.
  const double p = 1e5;
  const Saturated s = ByPressure2(p);
  double rv = 0, rl = 0, Tsat = 0, x = 7;
  tpf_sat1_p_(&p, &s.liquid, &rv, &rl, &Tsat, &x, &fluid);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(rv, s.vapour);
  EXPECT_EQ(rl, s.liquid);
  EXPECT_EQ(Tsat, s.T);
  tpf_sat1_p_(&p, &s.vapour, &rv, &rl, &Tsat, &x, &fluid);
  EXPECT_EQ(x, 1.0);
}

// The (p, x) mixture: the liquid below x = 0, the vapour above x = 1, the
// mass-weighted volume between; above pc the critical volume for every x.
TEST_F(WaterSaturation, MixtureByPressureAndVapourFraction) {
  const double p = 1e5;
  const Saturated s = ByPressure(p);
  const double v_l = s.liquid, v_v = s.vapour;
  struct Case {
    double x, v;
  };
  for (const Case c : {Case{-0.2, v_l}, Case{1.3, v_v}, Case{0.5, v_l + 0.5 * (v_v - v_l)}}) {
    SCOPED_TRACE(c.x);
    double v = 0, T = 0;
    tpf_px_to_vt_(&p, &c.x, &v, &T, &fluid);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(T, s.T);
    double rho = 0, Th = 0;
    const int unused = 0;
    tpf_px_h_(&p, &c.x, &rho, &Th, &unused, &fluid);
    EXPECT_EQ(rho, 1.0 / c.v);
    EXPECT_EQ(Th, s.T);
  }
  const double pHigh = 2.3e7;
  for (double x : {-0.5, 0.5, 2.0}) {
    SCOPED_TRACE(x);
    double v = 0, T = 0, rho = 0, Th = 0;
    const int unused = 0;
    tpf_px_to_vt_(&pHigh, &x, &v, &T, &fluid);
    EXPECT_NEAR(v, 1.0 / 322.0, 1e-9 / 322.0);
    EXPECT_NEAR(T, kTc, 1e-12 * kTc);
    tpf_px_h_(&pHigh, &x, &rho, &Th, &unused, &fluid);
    EXPECT_NEAR(rho, 322.0, 1e-9 * 322.0);
  }
}

// The mixture's enthalpy is mass-weighted between the saturated phases, and
// each phase's is u + p v at the saturation pressure.
TEST_F(WaterSaturation, MixtureEnthalpyIsMassWeighted) {
  const double p = 1e5;
  const int unused = 0;
  double h[3];
  const double xs[3] = {0.0, 0.5, 1.0};
  for (int k = 0; k < 3; ++k) {
    double rho = 0, T = 0;
    h[k] = tpf_px_h_(&p, &xs[k], &rho, &T, &unused, &fluid);
  }
  EXPECT_NEAR(h[1], 0.5 * (h[0] + h[2]), 1e-12 * h[2]);
  // The liquid and vapour ends agree with the enthalpy of the equation at the
  // saturated states, whose pressure is the spline's within its accuracy.
  const Saturated s = ByPressure(p);
  EXPECT_NEAR(h[0], tpf_h_(&s.liquid, &s.T, &fluid), 1e-6 * h[2]);
  EXPECT_NEAR(h[2], tpf_h_(&s.vapour, &s.T, &fluid), 1e-6 * h[2]);
  // A step into the vapour adds exactly p (v_v - v_l) beyond the latent u.
  double rho = 0, T = 0;
  const double beyond = 1.5;
  EXPECT_EQ(tpf_px_h_(&p, &beyond, &rho, &T, &unused, &fluid),
            tpf_u_(&s.vapour, &s.T, &fluid) + p * s.vapour);
}

// Saturated-phase energies and heat capacities: the pairs are the front
// end's single-state values at each phase.
TEST_F(WaterSaturation, PhasePairsAreTheSingleStateValues) {
  tpf::Fluid(fluid).energy_offset = 1234.5;
  const double T = 373.15, x = 0.0;
  double rho_v = 0, rho_l = 0, psat = 0;
  tpf_sat2_t_(&T, &x, &rho_v, &rho_l, &psat, &fluid);
  double u_v = 0, u_l = 0;
  tpf_u_2p_(&T, &rho_v, &rho_l, &u_v, &u_l, &fluid);
  EXPECT_EQ(u_v, tpf_u_2_(&rho_v, &T, &fluid));
  EXPECT_EQ(u_l, tpf_u_2_(&rho_l, &T, &fluid));

  double h_v = 0, h_l = 0;
  tpf_h_2p_(&T, &x, &h_v, &h_l, &fluid);
  EXPECT_EQ(h_v, u_v + psat / rho_v);
  EXPECT_EQ(h_l, u_l + psat / rho_l);
  // psat is the equation's pressure at both phases after the equal-area pass.
  EXPECT_NEAR(h_v, H2(rho_v, T), 1e-7 * h_v);
  EXPECT_NEAR(h_l, H2(rho_l, T), 1e-7 * h_v);

  const double v_v = 1.0 / rho_v, v_l = 1.0 / rho_l, ignored = 0;
  double cp_v = 0, cp_l = 0;
  tpf_cp2p_(&ignored, &T, &v_v, &v_l, &cp_v, &cp_l, &fluid);
  EXPECT_EQ(cp_v, tpf_cp_(&v_v, &T, &fluid));
  EXPECT_EQ(cp_l, tpf_cp_(&v_l, &T, &fluid));
}

// For a pure fluid the Helmholtz engine ignores h; the front end still hands
// it the enthalpy on the engine's own scale.
TEST_F(WaterSaturation, SaturationForAnEnthalpyIsTheSaturationAtThePressure) {
  tpf::Fluid(fluid).energy_offset = 5e5;
  const double p = 5e5, h = 1.5e6;
  double rho_v = 0, rho_l = 0, Tsat = 0;
  tpf_sat4_p_(&p, &h, &rho_v, &rho_l, &Tsat, &fluid);
  const Saturated s = ByPressure2(p);
  EXPECT_EQ(Tsat, s.T);
  EXPECT_EQ(rho_v, s.vapour);
  EXPECT_EQ(rho_l, s.liquid);
}

// The simple model answers in specific volumes; the density operations
// invert them, and the vapour fraction is formed on volumes.
TEST(TpfSaturationFrontEnd, TheSimpleModelAnswersInVolumes) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int fluid = TpfRun::Register(0, 1);
  ASSERT_EQ(tpf_type_(&fluid), 35);

  const double p = 2e5;
  double v_v = 0, v_l = 0, T = 0;
  const double slope = tpf_simple_satp_(&p, &v_v, &v_l, &T);
  double rho_v = 0, rho_l = 0, Tsat = 0;
  EXPECT_EQ(tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &fluid), slope);
  EXPECT_EQ(rho_v, 1.0 / v_v);
  EXPECT_EQ(rho_l, 1.0 / v_l);
  EXPECT_EQ(Tsat, T);
  double vv = 0, vl = 0;
  EXPECT_EQ(tpf_dpdtsat_(&p, &vv, &vl, &Tsat, &fluid), slope);
  EXPECT_EQ(vv, v_v);
  EXPECT_EQ(vl, v_l);

  double sv = 0, sl = 0, psat = 0;
  tpf_simple_satt_(&T, &sv, &sl, &psat);
  const double rho = 1.0 / (sl + 0.25 * (sv - sl));
  double x = 0, ps = 0;
  tpf_sat1_t_(&T, &rho, &rho_v, &rho_l, &ps, &x, &fluid);
  EXPECT_NEAR(x, 0.25, 1e-12);
  EXPECT_EQ(ps, psat);
  EXPECT_EQ(rho_v, 1.0 / sv);
  tpf_sat3_(&T, &vv, &vl, &ps, &fluid);
  EXPECT_EQ(vv, sv);
  EXPECT_EQ(vl, sl);
}

// A slot whose equation code has no engine: zeros, the slope operations
// leave their outputs, and the phase energies are the offset alone.
TEST(TpfSaturationFrontEnd, ASlotWithoutAnEquationGivesZeros) {
  TpfRun tpf;
  const int fluid = tpf.RegisterWater();
  ASSERT_EQ(fluid, 1);
  TpfRun::Pair(tpf::col::kEosModel, qortest::kWaterSlot) = {0, 0};
  tpf::Fluid(fluid).energy_offset = 42.0;
  const double p = 1e5, T = 373.0, rho = 10.0, x = 0.5;

  double a = 7, b = 8, c = 9, d = 10;
  EXPECT_EQ(tpf_dpdtsat_(&p, &a, &b, &c, &fluid), 0.0);
  EXPECT_EQ(tpf_dpdtsat_2_(&p, &a, &b, &c, &fluid), 0.0);
  EXPECT_EQ(a, 7.0);
  EXPECT_EQ(b, 8.0);
  EXPECT_EQ(c, 9.0);

  using Four = void (*)(const double *, const double *, double *, double *, double *, double *,
                        const int *);
  for (Four f : {tpf_sat1_t_, tpf_sat1_p_}) {
    a = b = c = d = 1;
    f(&T, &rho, &a, &b, &c, &d, &fluid);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, 0.0);
  }
  a = b = c = 1;
  tpf_sat2_t_(&T, &x, &a, &b, &c, &fluid);
  EXPECT_EQ(a + b + c, 0.0);
  a = b = c = 1;
  tpf_sat3_t_(&T, &a, &b, &c, &fluid);
  EXPECT_EQ(a + b + c, 0.0);
  a = b = c = 1;
  tpf_sat4_p_(&p, &x, &a, &b, &c, &fluid);
  EXPECT_EQ(a + b + c, 0.0);
  a = b = 1;
  tpf_px_to_vt_(&p, &x, &a, &b, &fluid);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);

  const double rho_l = 900.0;
  tpf_u_2p_(&T, &rho, &rho_l, &a, &b, &fluid);
  EXPECT_EQ(a, 42.0);
  EXPECT_EQ(b, 42.0);
}

}  // namespace
