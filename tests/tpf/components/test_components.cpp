// Components of water (slot 9, fluid 1, default reference) and their state
// cache: the phase from the saturated densities at p, the two-phase state at
// the saturation temperature, the single-phase state by inversion, the cache
// that re-solves only on a changed key, a non-positive state that asks for a
// smaller step, the derivatives the balances read, and the charge pass of the
// first evaluation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::Answer;
using qortest::TpfRun;

struct Saturated {
  double rho_v = 0, rho_l = 0, Tsat = 0, slope = 0;
};

class Components : public qortest::WaterVolumes {
 protected:
  Saturated SaturationAt(double p) const {
    Saturated s;
    s.slope = tpf_dpdtsat_2_(&p, &s.rho_v, &s.rho_l, &s.Tsat, &fluid);
    return s;
  }
  double PressureAt(double rho, double T) const { return tpf_p_2_(&rho, &T, &fluid); }
  double EnthalpyAt(double rho, double T) const { return tpf_h_2_(&rho, &T, &fluid); }
  // What tpf_cp_2p_ hands out, in its order: (dp/dT) vapour and liquid,
  // (dp/dv), cv, cp.
  static std::array<double, 8> SaturatedOutputs(int c) {
    std::array<double, 8> out{};
    const double unused = 0.0;
    tpf_cp_2p_(&unused, &unused, &unused, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
               &out[6], &out[7], &c);
    return out;
  }
  // The internal energy of a solved state, from its enthalpy.
  static double EnergyOf(const Answer &a) { return a.h - a.p / a.rho; }
};

// A single-phase state: its temperature inverts the equation at (p, rho), its
// enthalpy is the front end's, and its heat capacity follows from the three
// stored derivatives.
void ExpectSinglePhaseConsistent(const Answer &a, const TpfComponent &c, double pressure,
                                 double enthalpy) {
  EXPECT_NEAR(pressure, a.p, 1e-7 * a.p);
  EXPECT_NEAR(enthalpy, a.h, 1e-8 * std::fabs(a.h) + 1e-6);
  EXPECT_EQ(c.cp, c.dudT - c.T * c.dpdT * c.dpdT / c.dpdv);
  EXPECT_EQ(c.T_last, a.T);
}

// One row per region of the (p, rho) plane. The liquid and vapour rows are
// states of the rank-0 water equation evaluated independently of this code
// (the front end's anchors): the vapour at 500 K and 4.54587464589 kg/m3 is at
// 10 bar; the liquid at 300 K and 996.612903121 kg/m3 is taken at the
// equation's own pressure there.
struct SinglePhaseCase {
  const char *region;
  double p, rho;  // p <= 0: the equation's pressure at (rho, T)
  double x;
  int phase;    // expected phase; -1: the previous phase is kept
  double T;     // expected temperature, 0 when not checked
};

TEST_F(Components, SinglePhaseStatesByRegion) {
  const SinglePhaseCase cases[] = {
      {"liquid at 300 K", 0.0, 996.612903121, 0.0, TPF_PHASE_LIQUID, 300.0},
      {"vapour at 10 bar", 1e6, 4.54587464589, 1.0, TPF_PHASE_VAPOUR, 500.0},
      {"supercritical, dense", 2.5e7, 500.0, -1e-12, -1, 0.0},
      {"supercritical, light", 2.5e7, 100.0, 1.000000000001, -1, 0.0},
  };
  const int c = NewComponent();
  for (const SinglePhaseCase &k : cases) {
    SCOPED_TRACE(k.region);
    const int phaseBefore = Record(c).phase;
    const double p = k.p > 0 ? k.p : PressureAt(k.rho, k.T);
    const Answer a = Request(c, p, k.rho);
    const TpfComponent &r = Record(c);
    EXPECT_EQ(a.x, k.x);
    EXPECT_EQ(r.phase, k.phase < 0 ? phaseBefore : k.phase);
    if (k.T > 0) {
      EXPECT_NEAR(a.T, k.T, 1e-6);
    }
    EXPECT_EQ(a.state, TPF_STATE_NORMAL);
    ExpectSinglePhaseConsistent(a, r, PressureAt(k.rho, a.T), EnthalpyAt(k.rho, a.T));
  }
}

// Above the critical pressure the phase is whatever the last subcritical
// solve left: liquid after a liquid, vapour after a vapour.
TEST_F(Components, PhaseIsKeptAboveTheCriticalPressure) {
  const int c = NewComponent();
  for (const auto &[rho, phase] : {std::pair{996.0, TPF_PHASE_LIQUID}, {0.5, TPF_PHASE_VAPOUR}}) {
    Request(c, 1e5, rho);
    ASSERT_EQ(Record(c).phase, phase);
    Request(c, 2.5e7, 300.0);
    EXPECT_EQ(Record(c).phase, phase);
  }
}

// The mixture at 1 bar and 500 kg/m3: the saturation temperature of the
// front end, the lever rule on densities and the mixture's energy.
TEST_F(Components, TwoPhaseStateSitsOnTheSaturationCurve) {
  const int c = NewComponent();
  const Saturated s = SaturationAt(1e5);
  const Answer a = Request(c, 1e5, 500.0);
  EXPECT_EQ(a.T, s.Tsat);
  EXPECT_EQ(a.Tsat, s.Tsat);
  EXPECT_EQ(a.rho_v, s.rho_v);
  EXPECT_EQ(a.rho_l, s.rho_l);
  EXPECT_EQ(Record(c).phase, TPF_PHASE_TWO_PHASE);
  const double x = s.rho_v * (s.rho_l - 500.0) / (500.0 * (s.rho_l - s.rho_v));
  EXPECT_NEAR(a.x, x, 1e-15);

  double u_v = 0, u_l = 0;
  tpf_u_2p_(&s.Tsat, &s.rho_v, &s.rho_l, &u_v, &u_l, &fluid);
  EXPECT_NEAR(a.h, 1e5 / 500.0 + u_l + x * (u_v - u_l), 1e-9 * a.h);
  EXPECT_EQ(Record(c).dpsatdT, s.slope);
  EXPECT_EQ(Record(c).v_v, 1.0 / s.rho_v);
  EXPECT_EQ(Record(c).v_l, 1.0 / s.rho_l);

  // The volume form hands out the saturated volumes of the same state.
  int cc = c;
  double p = 1e5, rho = 500.0, T = 0, h = 0, xv = 0, v_v = 0, v_l = 0, Tsat = 0;
  int state = -1;
  tpf_thermo_(&cc, &p, &rho, &T, &h, &xv, &v_v, &v_l, &Tsat, &state);
  EXPECT_EQ(v_v, 1.0 / s.rho_v);
  EXPECT_EQ(v_l, 1.0 / s.rho_l);
  EXPECT_EQ(h, a.h);
}

// The saturated densities themselves lie outside the open dome: the vapour
// side is vapour with x = 1, the liquid side liquid with x = 0.
TEST_F(Components, SaturatedDensitiesAreSinglePhase) {
  const Saturated s = SaturationAt(1e5);
  const struct {
    double rho, x;
    int phase;
  } sides[] = {{s.rho_v, 1.0, TPF_PHASE_VAPOUR}, {s.rho_l, 0.0, TPF_PHASE_LIQUID}};
  for (const auto &side : sides) {
    const int c = NewComponent();
    const Answer a = Request(c, 1e5, side.rho);
    EXPECT_EQ(a.x, side.x);
    EXPECT_EQ(Record(c).phase, side.phase);
    EXPECT_NEAR(a.T, s.Tsat, 1e-6);
  }
}

// A repeated request is served from the cache: same outputs, every byte of
// the component untouched.
TEST_F(Components, RepeatedRequestLeavesTheCacheUntouched) {
  const int c = NewComponent();
  for (double rho : {500.0, 996.0}) {
    const Answer first = Request(c, 1e5, rho);
    std::vector<unsigned char> before(sizeof(TpfComponent));
    std::memcpy(before.data(), &Record(c), sizeof(TpfComponent));
    const Answer second = Request(c, 1e5, rho);
    EXPECT_EQ(std::memcmp(before.data(), &Record(c), sizeof(TpfComponent)), 0);
    EXPECT_EQ(second.T, first.T);
    EXPECT_EQ(second.h, first.h);
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.rho_v, first.rho_v);
    EXPECT_EQ(second.Tsat, first.Tsat);
  }
}

// Only a changed key re-solves: a field changed behind the cache's back
// survives an unchanged request and goes with a changed one, a not-a-number
// key included.
TEST_F(Components, OnlyAnExactKeyChangeReSolves) {
  const int c = NewComponent();
  const double p = 1e5, rho = 500.0;
  const Answer a = Request(c, p, rho);
  const struct {
    const char *what;
    double p, rho;
    bool solves;
  } steps[] = {
      {"same keys", p, rho, false},
      {"pressure one ulp up", std::nextafter(p, 2 * p), rho, true},
      {"back to the first pressure", p, rho, true},
      {"density one ulp down", p, std::nextafter(rho, 0.0), true},
      {"back to the first density", p, rho, true},
      {"same keys again", p, rho, false},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    Record(c).h = -1.0;
    EXPECT_EQ(Request(c, step.p, step.rho).h != -1.0, step.solves);
  }
  EXPECT_EQ(Request(c, p, rho).T, a.T);

  Record(c).p = std::numeric_limits<double>::quiet_NaN();  // a not-a-number key never matches
  Record(c).h = -1.0;
  EXPECT_EQ(Request(c, p, rho).h, a.h);
}

// A non-positive pressure or density asks the integrator for a smaller step
// and hands back the previous state.
TEST_F(Components, NonPositiveStateKeepsTheCacheAndAsksForASmallerStep) {
  const int c = NewComponent();
  const Answer a = Request(c, 1e5, 500.0);
  ASSERT_EQ(tpf.run.panicRequested(), 0);
  for (const auto &[p, rho] : {std::pair{0.0, 500.0}, {1e5, 0.0}, {-1.0, 500.0}, {1e5, -2.0}}) {
    const Answer b = Request(c, p, rho);
    EXPECT_EQ(b.T, a.T);
    EXPECT_EQ(b.h, a.h);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(Record(c).p, 1e5);
    EXPECT_EQ(Record(c).rho, 500.0);
    EXPECT_EQ(tpf.run.panicRequested(), 1) << p << " " << rho;
  }
}

// The requests name the current component; a pressure source's does not,
// and stores its temperature guess before the request.
TEST_F(Components, CurrentComponentAndPressureSource) {
  EXPECT_EQ(tpf_get_current_com_(), -1);
  EXPECT_EQ(tpf_get_current_cnum_(), nullptr);
  const int a = NewComponent();
  const int b = NewComponent();
  Request(b, 1e5, 500.0);
  EXPECT_EQ(tpf_get_current_com_(), b);
  EXPECT_EQ(tpf_get_current_cnum_(), &Record(b));

  int src = a, state = -1;
  double p = 0.0, rho = 0.5;
  const double guess = 450.0;
  tpf_psource_(&src, &p, &rho, &guess, &state);  // p = 0: no solve
  EXPECT_EQ(Record(a).is_psource, 1);
  EXPECT_EQ(Record(a).T_last, guess);
  EXPECT_EQ(tpf_get_current_com_(), b);

  p = 1e5;
  tpf_psource_(&src, &p, &rho, &guess, &state);
  EXPECT_EQ(state, TPF_STATE_NORMAL);
  EXPECT_EQ(Record(a).phase, TPF_PHASE_VAPOUR);
  EXPECT_NEAR(PressureAt(0.5, Record(a).T), 1e5, 1e-3);
  EXPECT_EQ(tpf_get_current_com_(), b);
}

// The third request form gives the saturation slope and the fluid index.
TEST_F(Components, SlopeAndFluidFromTheThirdForm) {
  int c = NewComponent();
  double p = 1e5, rho = 500.0, T = 0, h = 0, x = 0, v_v = 0, v_l = 0, slope = 0;
  int of = 0, state = -1;
  tpf_thermo2_(&c, &p, &rho, &T, &h, &x, &v_v, &v_l, &slope, &of, &state);
  EXPECT_EQ(slope, SaturationAt(1e5).slope);
  EXPECT_EQ(of, fluid);
  EXPECT_EQ(tpf_get_current_com_(), c);
}

// A new component is fully defined: not-computed keys, nothing cached.
TEST_F(Components, NewComponentStartsNotComputed) {
  const int first = NewComponent();
  const int second = NewComponent();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  const TpfComponent &c = Record(second);
  for (double key : {c.p, c.rho, c.mu_T, c.mu_rho, c.mu_sat_T, c.lam_T, c.lam_rho, c.lam_sat_T,
                     c.T_last})
    EXPECT_EQ(key, -1000.0);
  EXPECT_EQ(c.volume, 0.0);
  EXPECT_EQ(c.cp_v, 0.0);
  EXPECT_EQ(c.phase, 0);
  EXPECT_EQ(c.is_volume + c.is_level_chamber + c.is_psource + c.is_tank, 0);
  EXPECT_EQ(c.state, 0);
  EXPECT_EQ(c.noticed, 0);
  EXPECT_EQ(c.fluid, fluid);
}

// A component index that names no component ends the run with a message
// instead of reading outside the list.
TEST_F(Components, UndeclaredComponentEndsTheRun) {
  NewComponent();
  int status = 0;
  Request(5, 1e5, 500.0, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(tpf.messages.err().find("component index 5 is not declared"), std::string::npos);
}

// ---- Derivatives.

// In single phase the stored cp is the isobaric heat capacity of the stored
// derivatives, and tpf_cp_1p_ hands out all four.
TEST_F(Components, SinglePhaseDerivativesAndHeatCapacity) {
  int c = NewComponent();
  const double rho = 996.612903121, T = 300.0;
  const Answer a = Request(c, PressureAt(rho, T), rho);
  const TpfComponent &r = Record(c);
  EXPECT_EQ(r.dpdT, tpf_dpdt_2_(&a.rho, &a.T, &fluid));
  EXPECT_EQ(r.dpdv, tpf_dpdv_2_(&a.rho, &a.T, &fluid));
  EXPECT_EQ(r.dudT, tpf_dudt_2_(&a.rho, &a.T, &fluid));
  EXPECT_EQ(r.dudv, tpf_dudv_2_(&a.rho, &a.T, &fluid));
  double dpdT = 0, dpdv = 0, dudT = 0;
  const double cp = tpf_cp_1p_(&a.rho, &a.T, &dpdT, &dpdv, &dudT, &c);
  EXPECT_EQ(cp, r.dudT - a.T * r.dpdT * r.dpdT / r.dpdv);
  EXPECT_EQ(dpdT, r.dpdT);
  EXPECT_EQ(dpdv, r.dpdv);
  EXPECT_EQ(dudT, r.dudT);
  // The rank-0 equation's cp at 300 K and 996.612903121 kg/m3, evaluated
  // independently of this code (the front end's anchor).
  EXPECT_NEAR(cp, 4388.286249, 1e-6 * 4388.286249);
}

TEST_F(Components, TwoPhaseDerivatives) {
  int c = NewComponent();
  const Answer a = Request(c, 1e5, 500.0);
  const TpfComponent &r = Record(c);
  EXPECT_EQ(r.dpdT, r.dpsatdT);
  EXPECT_EQ(r.dpdv, 0.0);
  EXPECT_NEAR(r.dudv, (r.u_v - r.u_l) / (1.0 / r.rho_v - 1.0 / r.rho_l), 1e-9 * r.dudv);
  EXPECT_NEAR(r.cp, a.x * r.cp_v + (1.0 - a.x) * r.cp_l, 1e-12 * r.cp);
  for (const auto &[rho, dpdT, dpdv, cv, cp] :
       {std::tuple{r.rho_v, r.dpdT_v, r.dpdv_v, r.cv_v, r.cp_v},
        {r.rho_l, r.dpdT_l, r.dpdv_l, r.cv_l, r.cp_l}}) {
    EXPECT_EQ(dpdT, tpf_dpdt_2_(&rho, &a.T, &fluid));
    EXPECT_EQ(dpdv, tpf_dpdv_2_(&rho, &a.T, &fluid));
    EXPECT_EQ(cv, tpf_dudt_2_(&rho, &a.T, &fluid));
    EXPECT_EQ(cp, cv - a.T * dpdT * dpdT / dpdv);
  }

  const std::array<double, 8> expected = {r.dpdT_v, r.dpdT_l, r.dpdv_v, r.dpdv_l,
                                          r.cv_v,   r.cv_l,   r.cp_v,   r.cp_l};
  EXPECT_EQ(SaturatedOutputs(c), expected);

  // A later single-phase solve keeps the saturated values of the mixture.
  Request(c, 1e5, 996.0);
  EXPECT_EQ(SaturatedOutputs(c), expected);
}

// Inside the dome a closed volume heated at constant density follows the
// saturation curve: dp/dT is the curve's slope and du/dT the two-phase heat
// capacity. Both against central differences of states solved at 1 bar
// +- 0.1 %, the same density.
TEST_F(Components, TwoPhaseDerivativesMatchDifferencesAlongTheDome) {
  const double rho = 500.0, p = 1e5, dp = 100.0;
  const int mid = NewComponent(), low = NewComponent(), high = NewComponent();
  Request(mid, p, rho);
  const Answer a = Request(low, p - dp, rho);
  const Answer b = Request(high, p + dp, rho);
  ASSERT_EQ(Record(low).phase, TPF_PHASE_TWO_PHASE);
  ASSERT_EQ(Record(high).phase, TPF_PHASE_TWO_PHASE);
  const double dT = b.T - a.T;
  EXPECT_NEAR(Record(mid).dpdT, 2.0 * dp / dT, 1e-5 * Record(mid).dpdT);
  const double dudT = (EnergyOf(b) - EnergyOf(a)) / dT;
  EXPECT_NEAR(Record(mid).dudT, dudT, 1e-4 * dudT);
}

TEST_F(Components, SaturatedHeatCapacitiesAreZeroBeforeAnyTwoPhaseSolve) {
  int c = NewComponent();
  Request(c, 1e5, 996.0);
  EXPECT_EQ(SaturatedOutputs(c), (std::array<double, 8>{}));
}

// ---- Charge pass: the first evaluation of a charge-initialised run gives
// every ordinary volume the charge's mean state and every level chamber its
// share of the charge, and writes them into the callers' variables.

class ChargePass : public qortest::WaterVolumes {
 protected:
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    int status = 0;
    const int useCharge = 2;  // initialise from charge and temperature
    ASSERT_EQ(fluid = TpfRun::Register(qortest::kWaterSlot + 1, 1, 0, &status, useCharge, 10.0),
              1);
    TpfRun::DefaultReference(fluid);
  }
  static const TpfFluid &Charged() { return tpf_get_first_fluid_()[1]; }
};

struct ChargeCase {
  const char *what;
  int runType;         // run-type bits
  int kind;            // 0 ordinary volume, 1 level chamber, 2 undeclared
  bool firstEvaluation;
  double p, rho;       // what the caller's variables hold afterwards; p < 0: the charge's state
};

TEST_F(ChargePass, StateFromTheChargeInTheFirstEvaluationOnly) {
  const ChargeCase cases[] = {
      {"volume, first evaluation", QOR_RUN_DYNAMIC, 0, true, -1, 0},
      {"level chamber, first evaluation", QOR_RUN_DYNAMIC, 1, true, -1, 0},
      {"undeclared volume", QOR_RUN_DYNAMIC, 2, true, 2e5, 500.0},
      {"volume, later evaluation", QOR_RUN_DYNAMIC, 0, false, 2e5, 500.0},
      {"continuation run", QOR_RUN_DYNAMIC | QOR_RUN_CONTINUATION, 0, true, 2e5, 500.0},
      {"old final values", QOR_RUN_DYNAMIC | QOR_RUN_USE_FINAL_VALUES, 1, true, 2e5, 500.0},
  };
  for (const ChargeCase &k : cases) {
    SCOPED_TRACE(k.what);
    ValidateRuntype(k.runType);
    int c = NewComponent();
    const double V = 0.1;
    if (k.kind == 0) tpf_vol_sum_(&c, &V);
    if (k.kind == 1) tpf_vol_rd_(&c, &V);
    if (k.firstEvaluation) tpf.run.firstCall();
    else tpf.run.free();
    ASSERT_EQ(Bookkeep(1), 0) << tpf.messages.err();
    EXPECT_EQ(Registry().charge_pass, k.firstEvaluation ? 1 : 0);

    // The state the charge initialisation found for this kind of volume.
    const double p = k.p >= 0 ? k.p : Charged().p0;
    const double rho = k.p >= 0       ? k.rho
                       : k.kind == 0 ? Charged().rho_mean
                                     : Charged().level_mass / Charged().level_volume;
    const Answer a = Request(c, 2e5, 500.0);
    EXPECT_EQ(a.p, p);
    EXPECT_EQ(a.rho, rho);
    EXPECT_EQ(Record(c).p, p);
    EXPECT_EQ(Record(c).rho, rho);
    const Answer same = Request(NewComponent(), p, rho);
    EXPECT_EQ(a.T, same.T);
    EXPECT_EQ(a.h, same.h);
  }
}

}  // namespace
