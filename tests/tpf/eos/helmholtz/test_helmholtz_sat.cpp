// Saturated states of water (slot 9, Helmholtz rank 0) from the engine's
// splines: anchors of the rank's own equation, IAPWS-95 saturation tables
// within the deviations of the rank's 16-term equation, phase equilibrium
// and Clausius-Clapeyron, the critical answers, and the two-phase derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "../../support/tpf_fixture.h"
#include "tables/spline_services.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr double kWaterM = 18.01528;
constexpr double kTc = 647.096, kPc = 22.064e6, kRhoc = 17.87371609 * kWaterM;

struct Sat {
  double rho_v = 0, rho_l = 0, x = 0;  // x: the pressure or the temperature
};

struct HelmholtzSatTest : ::testing::Test {
  qortest::TpfRun tpf;
  int slot = qortest::kWaterSlot;
  int rank = 0;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    ASSERT_EQ(qortest::TpfRun::Guard([&] { helmholtz_init_(&rank, &slot); }), 0);
  }
  using ByOne = void (*)(const double *, double *, double *, double *, const int *, const int *);
  using ByTwo = void (*)(const double *, const double *, double *, double *, double *, const int *,
                         const int *);
  Sat One(ByOne f, double in) const {
    Sat s;
    f(&in, &s.rho_v, &s.rho_l, &s.x, &rank, &slot);
    return s;
  }
  Sat Two(ByTwo f, double in, double second) const {
    Sat s;
    f(&in, &second, &s.rho_v, &s.rho_l, &s.x, &rank, &slot);
    return s;
  }
  using Op = double (*)(const double *, const double *, const int *, const int *);
  double At(Op f, double a, double b) const { return f(&a, &b, &rank, &slot); }
  double PSpline(double T) const {
    return getspl_(&tpf::HelmholtzRecord()->P_T_liq[rank], &T);
  }
  double PSlope(double T) const { return getspd_(&tpf::HelmholtzRecord()->P_T_liq[rank], &T); }
};

// Anchors from an independent equal-area solve of the rank's own equation,
// then IAPWS-95 (tools/oracles/water_iapws.py) within the band the 16-term
// equation keeps from it.
TEST_F(HelmholtzSatTest, NormalBoilingPointOfTheRanksEquation) {
  const Sat s = One(helmholtz_sat3_t_, 373.15);
  EXPECT_NEAR(s.x, 101235.995, 1e-6 * 101235.995);
  EXPECT_NEAR(s.rho_l, 958.1055, 1e-7 * 958.1055);
  EXPECT_NEAR(s.rho_v, 0.5985469, 1e-7 * 0.5985469);
  EXPECT_NEAR(s.x, 101418.0, 0.005 * 101418.0);  // IAPWS-95
  const Sat t = One(helmholtz_sat3_p_opt_, 1e5);
  EXPECT_NEAR(t.x, 372.80574, 1e-4);
  EXPECT_NEAR(t.x, 372.755929, 0.1);  // IAPWS-95
}

// IAPWS-95 saturation pressure and saturated-liquid density (python3-iapws
// 1.5.2, tools/oracles/water_iapws.py). The rank's equation keeps psat within
// 0.6 % and the liquid density within 0.3 % of them; its vapour density
// strays furthest as the dome narrows (2.2 % at 600 K).
TEST_F(HelmholtzSatTest, SaturationTableOfIapws95) {
  struct Row {
    double T, p, rho_l, rho_v;
  };
  const Row rows[] = {
      {273.5, 626.93303, 999.81458, 0.0049696957}, {300.0, 3536.8068, 996.51303, 0.025589674},
      {350.0, 41681.73, 973.70184, 0.26028867},    {373.15, 101418, 958.34905, 0.59816979},
      {400.0, 245769.35, 937.48604, 1.3694075},    {450.0, 932203.56, 890.34125, 4.8120036},
      {500.0, 2639195.9, 831.31345, 13.198907},    {550.0, 6117183.6, 755.80792, 31.47413},
      {600.0, 12344824, 649.41141, 72.842317},     {640.0, 20265209, 481.52615, 177.14545},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "T " << r.T);
    const Sat s = One(helmholtz_sat3_t_, r.T);
    EXPECT_NEAR(s.x, r.p, 0.006 * r.p);
    EXPECT_NEAR(s.rho_l, r.rho_l, 0.003 * r.rho_l);
    EXPECT_NEAR(s.rho_v, r.rho_v, 0.03 * r.rho_v);
  }
}

// Between knots the one equal-area pass from the spline densities lands on
// phase equilibrium of the equation: equal pressures and equal Gibbs energies
// (R T ln rho plus the residual g, a route the pass does not use), and the
// spline slope of psat obeys Clausius-Clapeyron with the equation's enthalpy
// of vaporisation.
TEST_F(HelmholtzSatTest, PassReachesPhaseEquilibrium) {
  const double R = tpf.Column(8, slot);
  for (double T : {280.27, 321.33, 373.15, 455.55, 523.71, 601.13, 633.37}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const Sat s = One(helmholtz_sat3_t_, T);
    const double p_l = At(helmholtz_pressure_, s.rho_l, T);
    const double p_v = At(helmholtz_pressure_, s.rho_v, T);
    EXPECT_NEAR(p_v, s.x, 1e-8 * s.x);
    EXPECT_NEAR(p_l, s.x, 1e-6 * s.x);  // a dense liquid's pressure cancels large terms
    const double g_l = R * T * std::log(s.rho_l) + At(helmholtz_g_, s.rho_l, T);
    const double g_v = R * T * std::log(s.rho_v) + At(helmholtz_g_, s.rho_v, T);
    EXPECT_NEAR(g_l, g_v, 1e-11 * R * T);
    // dp/dT = (h_v - h_l) / (T (v_v - v_l)); the ideal-gas parts cancel at one T.
    const double dh = At(helmholtz_h_, s.rho_v, T) - At(helmholtz_h_, s.rho_l, T);
    const double clapeyron = dh / (T * (1 / s.rho_v - 1 / s.rho_l));
    EXPECT_NEAR(PSlope(T), clapeyron, 1e-6 * clapeyron);
    // The pure fluid's two-phase derivatives: no volume dependence, the slope of psat.
    EXPECT_EQ(At(helmholtz_sat1_t_dpdv_, T, 500.0), 0.0);
    EXPECT_EQ(At(helmholtz_sat1_t_dpdt_, T, 500.0), PSlope(T));
  }
}

// The variants agree: a mean density of quality x gives the pressure of that
// quality; the spline twins give the spline pressure; all pressure variants of
// a pure fluid are the inverse spline, which maps back onto the pressure.
TEST_F(HelmholtzSatTest, VariantsAgreeForAPureFluid) {
  for (double T : {300.3, 420.7, 610.2}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const Sat s3 = One(helmholtz_sat3_t_, T);
    for (double x : {0.0, 0.3, 1.0}) {
      const Sat s2 = Two(helmholtz_sat2_t_, T, x);
      const double rho = s2.rho_v * s2.rho_l / (s2.rho_v + x * (s2.rho_l - s2.rho_v));
      const Sat s1 = Two(helmholtz_sat1_t_, T, rho);
      EXPECT_NEAR(s1.x, s2.x, 1e-9 * s2.x);
      EXPECT_NEAR(s2.x, s3.x, 1e-6 * s3.x);
      EXPECT_EQ(s1.rho_l, s3.rho_l);
      EXPECT_EQ(s2.rho_v, s3.rho_v);
    }
    const Sat opt = Two(helmholtz_sat1_t_opt_, T, 500.0);
    EXPECT_EQ(opt.x, PSpline(T));
    EXPECT_EQ(One(helmholtz_sat3_t_opt_, T).x, PSpline(T));
    EXPECT_EQ(Two(helmholtz_sat2_t_opt_, T, 0.4).x, PSpline(T));
    EXPECT_NEAR(opt.x, s3.x, 1e-7 * s3.x);  // the spline is the refined table
    const double p = opt.x;
    const Sat byP = One(helmholtz_sat3_p_opt_, p);
    EXPECT_NEAR(byP.x, T, 1e-8 * T);
    EXPECT_NEAR(byP.rho_l, opt.rho_l, 1e-8 * opt.rho_l);
    for (const Sat &other : {Two(helmholtz_sat1_p_opt_, p, 100.0), Two(helmholtz_sat2_p_opt_, p, 0.5),
                             Two(helmholtz_sat4_p_opt_, p, 1e6)}) {
      EXPECT_EQ(other.x, byP.x);
      EXPECT_EQ(other.rho_v, byP.rho_v);
      EXPECT_EQ(other.rho_l, byP.rho_l);
    }
  }
}

// Residual (du/dT) of a mixture at constant mean density against a central
// difference of x u_v + (1 - x) u_l over the spline phase densities.
TEST_F(HelmholtzSatTest, MixtureHeatCapacityIsTheDerivativeOfItsEnergy) {
  const auto energy = [&](double T, double rho) {
    const Sat s = Two(helmholtz_sat1_t_opt_, T, rho);
    const double x = s.rho_v / rho * (s.rho_l - rho) / (s.rho_l - s.rho_v);
    return x * At(helmholtz_u_, s.rho_v, T) + (1 - x) * At(helmholtz_u_, s.rho_l, T);
  };
  for (const auto &[T, rho] : {std::pair{320.3, 50.0}, {450.4, 300.0}, {600.2, 600.0}}) {
    SCOPED_TRACE(testing::Message() << "T " << T << " rho " << rho);
    const double dT = 1e-3;
    const double fd = (energy(T + dT, rho) - energy(T - dT, rho)) / (2 * dT);
    const double cv = At(helmholtz_sat1_t_dudt_, T, rho);
    EXPECT_NEAR(cv, fd, 1e-5 * std::fabs(fd));
  }
}

// Outside the two-phase range: the critical answer. At Tc exactly the full
// variants still read the splines (water's splines end at 647.14 K, so their
// densities still differ) while the spline twins and the derivatives do not.
TEST_F(HelmholtzSatTest, CriticalAnswers) {
  const auto critical = [](const Sat &s, double x) {
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.rho_v, kRhoc);
    EXPECT_EQ(s.rho_l, -1.0);
  };
  for (double T : {647.1, 700.0}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    critical(One(helmholtz_sat3_t_, T), kPc);
    critical(Two(helmholtz_sat1_t_, T, 300.0), kPc);
    critical(Two(helmholtz_sat2_t_, T, 0.5), kPc);
  }
  for (const Sat &s : {One(helmholtz_sat3_t_opt_, kTc), Two(helmholtz_sat1_t_opt_, kTc, 300.0),
                       Two(helmholtz_sat2_t_opt_, kTc, 0.5)})
    critical(s, kPc);
  for (Op d : {helmholtz_sat1_t_dpdv_, helmholtz_sat1_t_dpdt_, helmholtz_sat1_t_dvdt_,
               helmholtz_sat1_t_dudt_})
    EXPECT_EQ(At(d, kTc, 300.0), 0.0);
  for (const Sat &s : {One(helmholtz_sat3_t_, kTc), Two(helmholtz_sat1_t_, kTc, 300.0),
                       Two(helmholtz_sat2_t_, kTc, 0.5)}) {
    EXPECT_GT(s.rho_l, s.rho_v);
    EXPECT_NEAR(s.x, kPc, 1e-4 * kPc);
  }
  // Only the saturation pressure proper is capped at pc.
  EXPECT_LE(One(helmholtz_sat3_t_, kTc).x, kPc);
  // By pressure: at and above pc the critical answer; just below it a
  // temperature between the slot's Tc and the splines' top, 647.14 K.
  for (double p : {kPc, 22.1e6}) {
    critical(One(helmholtz_sat3_p_opt_, p), kTc);
    critical(Two(helmholtz_sat1_p_opt_, p, 300.0), kTc);
    critical(Two(helmholtz_sat2_p_opt_, p, 0.5), kTc);
    critical(Two(helmholtz_sat4_p_opt_, p, 2e6), kTc);
  }
  const Sat near = One(helmholtz_sat3_p_opt_, 22.06e6);
  EXPECT_GT(near.x, kTc);
  EXPECT_LT(near.x, 647.14);
  EXPECT_NE(near.rho_l, -1.0);
}

}  // namespace
