// Blend branches of the Helmholtz engine on a synthetic blend whose answers
// are known exactly: a user rank (functional code 1 with no terms, so the
// engine is the ideal gas p = rho R T) on a user slot with two components,
// liquid 1000 kg/m3 and vapour 10 kg/m3 at every knot and the ideal gas's
// pressures there. The two-phase law is then a(T) = R T, b(T) = 0 at every
// knot but the last (the critical row), and a mixture of mean density rho has
// p = R T rho, v = R T / p. Also: a pure user fluid whose last knot is its
// critical point exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr double kR = 100.0;  // J/(kg K)
constexpr double kRhoL = 1000.0, kRhoV = 10.0;
const std::vector<double> kKnots = {300, 310, 320, 330, 340, 350};

struct Sat {
  double rho_v = 0, rho_l = 0, x = 0;
};

struct HelmholtzBlendTest : ::testing::Test {
  qortest::TpfRun tpf;
  int slot = TPF_FIRST_USER_SLOT + 1;
  int rank = 20;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    // Molar mass 1 g/mol, critical point above the knots, water's ideal-gas terms.
    FillSlot(slot, 2, 400.0, 1e5, 5.0);
    std::vector<double> pb, pd, rl(kKnots.size(), kRhoL), rv(kKnots.size(), kRhoV);
    for (double T : kKnots) {
      pb.push_back(kRhoL * kR * T);
      pd.push_back(kRhoV * kR * T);
    }
    ASSERT_EQ(helmholtz_common_init_(rank, static_cast<int>(kKnots.size()), kKnots.data(),
                                     pb.data(), pd.data(), rl.data(), rv.data()),
              0);
    tpf.run.free();
  }
  void FillSlot(int s, int components, double Tc, double pc_kPa, double rhoc) {
    tpf.Column(tpf::col::kMolarMassEos, s) = 1.0;
    tpf.Column(tpf::col::kMolarMass, s) = 1.0;
    tpf.Column(tpf::col::kGasConstantEos, s) = kR / 1000.0;
    tpf.Column(tpf::col::kGasConstantIdealGas, s) = kR / 1000.0;
    tpf.Column(tpf::col::kSpecificGasConstant, s) = kR;
    tpf.Column(tpf::col::kCriticalTemperature, s) = Tc;
    tpf.Column(tpf::col::kCriticalPressure, s) = pc_kPa;
    tpf.Column(tpf::col::kCriticalDensity, s) = rhoc;
    tpf.Table().nc[s] = components;
    tpf.Pair(tpf::col::kIdealGasModel, s) = tpf.Pair(tpf::col::kIdealGasModel, qortest::kWaterSlot);
  }
  // Rank 22: a narrow glide (liquid 120, vapour 100 kg/m3) whose bubble and
  // dew pressures overlap, for the saturation by pressure and enthalpy.
  void UseNarrowGlide() {
    rank = 22;
    std::vector<double> pb, pd, rl(kKnots.size(), 120.0), rv(kKnots.size(), 100.0);
    for (double T : kKnots) {
      pb.push_back(120.0 * kR * T);
      pd.push_back(100.0 * kR * T);
    }
    ASSERT_EQ(helmholtz_common_init_(rank, static_cast<int>(kKnots.size()), kKnots.data(),
                                     pb.data(), pd.data(), rl.data(), rv.data()),
              0);
  }
  using ByTwo = void (*)(const double *, const double *, double *, double *, double *, const int *,
                         const int *);
  Sat Two(ByTwo f, double a, double b) const {
    Sat s;
    f(&a, &b, &s.rho_v, &s.rho_l, &s.x, &rank, &slot);
    return s;
  }
  double Curve(int *handles, double x) const { return getspl_(&handles[rank], &x); }
};

// At the knots (a = R T exactly): the mixture's (dp/dv) at constant T, and the
// volume inside the glide, which the tracking flags do not concern.
TEST_F(HelmholtzBlendTest, GlideAtTheKnots) {
  for (size_t i = 0; i + 1 < kKnots.size(); ++i) {
    const double T = kKnots[i];
    SCOPED_TRACE(testing::Message() << "T " << T);
    for (double rho : {20.0, 100.0, 700.0}) {
      const double dpdv = helmholtz_sat1_t_dpdv_(&T, &rho, &rank, &slot);
      EXPECT_NEAR(dpdv, -kR * T * rho * rho, 1e-12 * kR * T * rho * rho);
    }
    for (const double p : {kRhoV * kR * T * 1.5, kRhoV * kR * T * 60.0, kRhoL * kR * T * 0.99}) {
      for (int before : {0, 1}) {
        int phase = before, warning = 5;
        const double v = helmholtz_pt_to_v2_(&p, &T, &phase, &warning, &rank, &slot);
        EXPECT_NEAR(v, kR * T / p, 1e-12 * kR * T / p);
        EXPECT_EQ(phase, before);
        EXPECT_EQ(warning, 0);
      }
    }
  }
  EXPECT_EQ(tpf.messages.err(), "");
}

// Saturation of the blend at a temperature: bubble or dew pressure outside the
// glide, the two-phase law inside, with the phase densities read at the
// mixture pressure (full variant) or at T (spline twin).
TEST_F(HelmholtzBlendTest, SaturationAtATemperature) {
  TPF_helmz &h = *tpf::HelmholtzRecord();
  const double T = 320.0;
  const Sat inside = Two(helmholtz_sat1_t_, T, 100.0);
  EXPECT_NEAR(inside.x, kR * T * 100.0, 1e-12 * kR * T * 100.0);
  EXPECT_EQ(inside.rho_v, Curve(h.rho_P_vap, inside.x));
  EXPECT_EQ(inside.rho_l, Curve(h.rho_P_liq, inside.x));
  const Sat opt = Two(helmholtz_sat1_t_opt_, T, 100.0);
  EXPECT_EQ(opt.x, inside.x);
  EXPECT_EQ(opt.rho_v, Curve(h.rho_T_vap, T));
  EXPECT_EQ(opt.rho_l, Curve(h.rho_T_liq, T));
  EXPECT_EQ(Two(helmholtz_sat1_t_, T, 1000.0).x, Curve(h.P_T_liq, T));
  EXPECT_EQ(Two(helmholtz_sat1_t_, T, 10.0).x, Curve(h.P_T_vap, T));
  // By quality: the mixture density of the spline densities on the law.
  const double x = 0.25, rho_m = kRhoV * kRhoL / (kRhoV + x * (kRhoL - kRhoV));
  EXPECT_NEAR(Two(helmholtz_sat2_t_, T, x).x, kR * T * rho_m, 1e-12 * kR * T * rho_m);
  EXPECT_EQ(Two(helmholtz_sat2_t_, T, 0.0).x, Curve(h.P_T_liq, T));
  EXPECT_EQ(Two(helmholtz_sat2_t_, T, 1.0).x, Curve(h.P_T_vap, T));
  // The mean pressure, at the spline densities, of the two phases' pressures.
  double rho_v = 0, rho_l = 0, p = 0;
  helmholtz_sat3_t_(&T, &rho_v, &rho_l, &p, &rank, &slot);
  EXPECT_NEAR(p, 0.5 * kR * T * (kRhoL + kRhoV), 1e-12 * kR * T * kRhoL);
  helmholtz_sat3_t_opt_(&T, &rho_v, &rho_l, &p, &rank, &slot);
  EXPECT_NEAR(p, 0.5 * kR * T * (kRhoL + kRhoV), 1e-12 * kR * T * kRhoL);
}

// Saturation of the blend at a pressure: the glide's Newton iterations find the
// knot temperature whose law gives that pressure at the mean density (or at
// the density of the quality); outside, the bubble or dew temperature.
TEST_F(HelmholtzBlendTest, SaturationAtAPressure) {
  TPF_helmz &h = *tpf::HelmholtzRecord();
  for (double T : {310.0, 330.0}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const double rho = 200.0, p = kR * T * rho;
    EXPECT_NEAR(Two(helmholtz_sat1_p_opt_, p, rho).x, T, 1e-9 * T);
    EXPECT_EQ(Two(helmholtz_sat1_p_opt_, p, kRhoL).x, Curve(h.T_P_liq, p));
    EXPECT_EQ(Two(helmholtz_sat1_p_opt_, p, kRhoV).x, Curve(h.T_P_vap, p));
    const double x = 0.4, rho_m = kRhoV * kRhoL / (kRhoV + x * (kRhoL - kRhoV));
    const double pm = kR * T * rho_m;
    const Sat byX = Two(helmholtz_sat2_p_opt_, pm, x);
    EXPECT_NEAR(byX.x, T, 1e-9 * T);
    EXPECT_EQ(byX.rho_v, Curve(h.rho_T_vap, byX.x));
    EXPECT_EQ(Two(helmholtz_sat2_p_opt_, pm, 0.0).x, Curve(h.T_P_liq, pm));
    EXPECT_EQ(Two(helmholtz_sat2_p_opt_, pm, 1.0).x, Curve(h.T_P_vap, pm));
    double rho_v = 0, rho_l = 0, Ts = 0;
    helmholtz_sat3_p_opt_(&p, &rho_v, &rho_l, &Ts, &rank, &slot);
    EXPECT_EQ(Ts, 0.5 * (Curve(h.T_P_liq, p) + Curve(h.T_P_vap, p)));
  }
}

// By enthalpy: outside the phase enthalpies the bubble or dew temperature;
// between them a temperature kept within the glide, converged or not. A
// narrow glide (liquid 120, vapour 100 kg/m3) keeps it near the knots.
TEST_F(HelmholtzBlendTest, SaturationAtAnEnthalpyStaysInTheGlide) {
  UseNarrowGlide();
  TPF_helmz &h = *tpf::HelmholtzRecord();
  const double p = kR * 320.0 * 110.0;
  const double T_bub = Curve(h.T_P_liq, p), T_dew = Curve(h.T_P_vap, p);
  ASSERT_LT(T_bub, T_dew);
  EXPECT_EQ(Two(helmholtz_sat4_p_opt_, p, -1e9).x, T_bub);
  EXPECT_EQ(Two(helmholtz_sat4_p_opt_, p, 1e9).x, T_dew);
  // The ideal gas's enthalpy on the engine's scale rises with T.
  const int cpRank = tpf.Pair(tpf::col::kIdealGasModel, slot).rank;
  for (double T : {0.9 * T_bub + 0.1 * T_dew, 0.5 * (T_bub + T_dew)}) {
    const double h_mid = cpexp_helmholtz_u_(&T, &cpRank, &slot) + kR * T;
    const double got = Two(helmholtz_sat4_p_opt_, p, h_mid).x;
    EXPECT_GE(got, T_bub);
    EXPECT_LE(got, T_dew);
  }
}

// The front end's saturation by enthalpy hands the engine the enthalpy on the
// engine's own scale, the fluid's energy offset taken off first: with an
// offset of -2e12 J/kg, an enthalpy of -1e12 J/kg is the engine's 1e12, above
// the dew-point enthalpy, so the dew temperature, not the bubble temperature.
TEST_F(HelmholtzBlendTest, FrontEndTakesTheEnergyOffsetOffTheEnthalpy) {
  const int fluid = qortest::TpfRun::Register(qortest::kWaterSlot + 1, 1);
  ASSERT_EQ(fluid, 1);
  FillSlot(slot, 2, 400.0, 1e5, 5.0);  // the registration refilled the table
  UseNarrowGlide();
  tpf::Fluid(fluid).slot = slot;
  tpf.Pair(tpf::col::kEosModel, slot) = {tpf::code::kEosHelmholtz, rank};
  tpf::Fluid(fluid).energy_offset = -2e12;
  const double p = kR * 320.0 * 110.0, h = -1e12;
  const Sat dew = Two(helmholtz_sat4_p_opt_, p, 1e12);
  ASSERT_NE(dew.x, Two(helmholtz_sat4_p_opt_, p, h).x);
  Sat front;
  tpf_sat4_p_(&p, &h, &front.rho_v, &front.rho_l, &front.x, &fluid);
  EXPECT_EQ(front.x, dew.x);
  EXPECT_EQ(front.rho_v, dew.rho_v);
  EXPECT_EQ(front.rho_l, dew.rho_l);
}

// (dp/dT) at constant mean density and (dv/dT) at constant pressure follow
// the law's splines: differences of p = a rho + b and of v = a / (p - b).
TEST_F(HelmholtzBlendTest, DerivativesOfTheLaw) {
  TPF_helmz &h = *tpf::HelmholtzRecord();
  const auto law = [&](double T, double rho) {
    return Curve(h.a_T_Pv_Sat, T) * rho + Curve(h.b_T_Pv_Sat, T);
  };
  for (double T : {305.0, 322.5, 345.0}) {
    const double rho = 150.0, dT = 1e-4, p = law(T, rho);
    const double dpdt = helmholtz_sat1_t_dpdt_(&T, &rho, &rank, &slot);
    EXPECT_NEAR(dpdt, (law(T + dT, rho) - law(T - dT, rho)) / (2 * dT), 1e-7 * std::fabs(dpdt));
    const auto volume = [&](double t) {
      return Curve(h.a_T_Pv_Sat, t) / (p - Curve(h.b_T_Pv_Sat, t));
    };
    const double dvdt = helmholtz_sat1_t_dvdt_(&T, &rho, &rank, &slot);
    EXPECT_NEAR(dvdt, (volume(T + dT) - volume(T - dT)) / (2 * dT), 1e-7 * std::fabs(dvdt));
  }
}

// A pure fluid whose last knot is its critical point (both densities 100
// kg/m3 at Tc = 400 K): there is no two-phase state to correct there, so the
// full temperature variants give the critical answer instead of dividing by
// the vanishing volume difference.
TEST_F(HelmholtzBlendTest, CriticalKnotOfAPureFluid) {
  slot = TPF_FIRST_USER_SLOT + 2;
  rank = 21;
  FillSlot(slot, 1, 400.0, 5000.0, 100.0);
  const std::vector<double> T = {350, 360, 370, 380, 390, 400};
  const std::vector<double> p = {1e6, 1.5e6, 2.2e6, 3e6, 4e6, 5e6};
  const std::vector<double> rl = {600, 500, 400, 300, 200, 100}, rv = {5, 10, 20, 40, 70, 100};
  ASSERT_EQ(helmholtz_common_init_(rank, 6, T.data(), p.data(), p.data(), rl.data(), rv.data()), 0);
  const Sat answers[] = {Two(helmholtz_sat1_t_, 400.0, 100.0), Two(helmholtz_sat2_t_, 400.0, 0.5)};
  double rho_v = 0, rho_l = 0, ps = 0, Tc = 400.0;
  helmholtz_sat3_t_(&Tc, &rho_v, &rho_l, &ps, &rank, &slot);
  for (const Sat &s : {answers[0], answers[1], Sat{rho_v, rho_l, ps}}) {
    EXPECT_EQ(s.x, 5.0e6);
    EXPECT_EQ(s.rho_v, 100.0);
    EXPECT_EQ(s.rho_l, -1.0);
  }
  // Below the critical knot the pass still runs.
  const Sat below = Two(helmholtz_sat1_t_, 395.0, 150.0);
  EXPECT_TRUE(std::isfinite(below.x) && std::isfinite(below.rho_v) && std::isfinite(below.rho_l));
  EXPECT_GT(below.rho_l, below.rho_v);
}

}  // namespace
