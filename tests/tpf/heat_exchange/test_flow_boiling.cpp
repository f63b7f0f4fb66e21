// Flow boiling of water in the heated pipe: the per-run constants on the path
// against the catalogue's published coefficients, Chen's correlation against
// its closed form, the two asymptotic superpositions against an independent
// bisection of their defining equations, the dry-out bound, the fade into
// the single-phase references near the saturation lines, a fluid without
// boiling data, and the not-a-number guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/wall_exchange_fixture.h"

namespace {

using qortest::DittusBoelter;
using qortest::Groups;
using qortest::Saturated;
using qortest::SmoothMax;
using qortest::WallSettings;

constexpr double kD = 0.02, kNuLam = 3.66, kGravity = 9.81;
// Water's boiling constants in the catalogue: q0 150000 W/m2, alpha0 25580
// W/(m2 K), exponent 0.8 - 0.1 10^(0.76 p*) and fluid factor 0.72 for the
// superposition; 0.8 - 0.13 10^(0.66 p*) and 1.0037 for the dry-out form.
constexpr double kQ0 = 150000.0, kAlpha0 = 25580.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double Cube(double v) { return v * v * v; }

class FlowBoiling : public qortest::WallExchangeTest {
 protected:
  void SetUp() override {
    WallExchangeTest::SetUp();
    double vc, Tc;
    tpf_crit_(&pc, &vc, &Tc, &fluid);
  }

  // A saturated mixture of vapour fraction x at 1e5 Pa in A, and the path
  // set up for boiling correlation `index` in this first evaluation.
  Saturated Start(double x, int index, double eps = kEps) {
    Prime(First, kP, MixtureDensity(kP, x));
    const Saturated s = SaturatedOf(A, kP);
    Exchange({.Tw = s.T, .boiling = index, .eps = eps});
    return s;
  }

  // The critical heat flux at a tenth of the critical pressure:
  // 2.79 x Kutateladze-Zuber 0.13 dh rho_v^0.5 (sigma g (rho_l - rho_v))^0.25.
  double CriticalHeatFluxAtATenth() const {
    const double p1 = 0.1 * 22.064e6;
    double rho_v, rho_l, T;
    tpf_dpdtsat_2_(&p1, &rho_v, &rho_l, &T, &fluid);
    const double dh = tpf_h_2_(&rho_v, &T, &fluid) - tpf_h_2_(&rho_l, &T, &fluid);
    const double sigma = tpf_sigma_(&rho_l, &T, &fluid);
    return 2.79 *
           (0.13 * dh * std::sqrt(rho_v) * std::pow(sigma * kGravity * (rho_l - rho_v), 0.25));
  }

  // The convective coefficient of correlations 2 and 3.
  static double Convective(const Saturated &s, const Groups &g, int index, double eps = kEps) {
    const double x = s.x, R = g.R;
    const double aLO = LiquidOnly(s, g, g.Re_lo, kNuLam, eps);
    const double aGO = VapourOnly(s, g, kNuLam, eps);
    const double b = index == 2 ? std::pow(1 - x, 1.5) + 1.9 * std::pow(x, 0.6) * std::pow(R, 0.35)
                                : (1 - x) + 1.2 * std::pow(x, 0.4) * std::pow(R, 0.37);
    const double c1 = std::pow(1 - x, 0.01) * std::pow(b, -2.2);
    const double c2 = std::pow(x, 0.01) /
                      std::pow(aGO / aLO * (1 + 8 * std::pow(1 - x, 0.7) * std::pow(R, 0.67)), 2);
    return aLO / std::sqrt(c1 + c2);
  }

  // Chen: F times the liquid part's Dittus-Boelter value (with the Prandtl
  // factor Pr_l^0.296) plus the suppressed Forster-Zuber nucleate part, the
  // latent heat from A's cached saturated energies or, for the variant, from
  // the front end.
  double Chen(const Saturated &s, const Groups &g, double Tw, bool frontEndLatent) const {
    const double F = std::fmax(1.0, 2.35 * std::pow(1 / g.Xtt + 0.213, 0.736));
    const double h_mac = F * SmoothMax(kNuLam, DittusBoelter(g.Re_l, s.Pr_l)) * s.lam_l / kD *
                         std::pow(s.Pr_l, 0.296);
    const double dT = std::fabs(Tw - s.Tsat);
    const TpfComponent &c = Record(A);
    const double latent = frontEndLatent
                              ? tpf_h_2_(&s.rho_v, &s.T, &fluid) - tpf_h_2_(&s.rho_l, &s.T, &fluid)
                              : (c.u_v + s.p / c.rho_v) - (c.u_l + s.p / c.rho_l);
    const double sigma = tpf_sigma_(&s.rho_l, &s.Tsat, &fluid);
    double v_v, v_l, Tsat;
    const double dP = tpf_dpdtsat_(&s.p, &v_v, &v_l, &Tsat, &fluid) * dT;
    const double h_nb = 0.00122 * std::pow(dT, 0.24) * std::pow(dP, 0.75) *
                        std::pow(s.lam_l, 0.79) * std::pow(s.cp_l, 0.45) * std::pow(s.rho_l, 0.49) /
                        (std::sqrt(sigma) * std::pow(s.mu_l, 0.29) * std::pow(latent, 0.24) *
                         std::pow(s.rho_v, 0.24));
    const double S = 1 / (1 + 2.56e-6 * std::pow(std::pow(F, 1.25) * g.Re_l, 1.17));
    return h_mac + S * h_nb;
  }

  // The nucleate part of correlation 2 at the coefficient alpha.
  double SuperposedNucleate(const Saturated &s, double Tw, double alpha, double eps = kEps) const {
    const double ps = s.p / pc;
    const double K0 = kAlpha0 * std::pow(0.01 / kD, 0.4) * 0.72 * std::pow(1e6 * eps, 0.133);
    const double F =
        2.816 * std::pow(ps, 0.45) + (3.4 + 1.7 / (1 - std::pow(ps, 7))) * std::pow(ps, 3.7);
    const double n = 0.8 - 0.1 * std::pow(10.0, 0.76 * ps);
    return K0 * F * std::pow((Tw - s.T) * alpha / kQ0, n);
  }

  // The nucleate part of correlation 3, reduced towards dry-out.
  double DryOutNucleate(const Saturated &s, const Groups &g, double Tw, double alpha,
                        double eps = kEps) const {
    const double ps = s.p / pc;
    const double K0 = kAlpha0 * std::sqrt(0.01 / kD) * 1.0037 * std::pow(1e6 * eps, 0.133);
    const double F = 2.692 * std::pow(ps, 0.43) + 1.6 * std::pow(ps, 6.5) / (1 - std::pow(ps, 4.4));
    const double K = K0 * std::pow(0.01 * g.G, 0.25) * F;
    const double n = 0.8 - 0.13 * std::pow(10.0, 0.66 * ps);
    const double q = alpha * (Tw - s.T);
    const double c = s.x * std::pow(ps, 0.1) * std::pow(q / CriticalHeatFlux(s.p), 0.3);
    return (1 - c) * K * std::pow(q / kQ0, n);
  }

  double CriticalHeatFlux(double p) const {
    const double ps = p / pc;
    return CriticalHeatFluxAtATenth() * std::pow(ps, 0.4) * (1 - ps);
  }

  // The root of alpha = (alpha_conv^3 + nucleate(alpha)^3)^(1/3) above
  // alpha_conv, by bisection: an answer that does not depend on how the
  // library iterates.
  template <class Nucleate>
  static double SolveSuperposition(double conv, Nucleate &&nucleate) {
    const auto F = [&](double a) { return a - std::cbrt(Cube(conv) + Cube(nucleate(a))); };
    double lo = conv, hi = 2 * conv;
    while (F(hi) < 0) hi *= 2;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (F(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }

  double ExpectedBoiling(int index, const Saturated &s, double m, double Tw) const {
    const Groups g = GroupsOf(s, m);
    double h_tp = 0.0;
    if (index == 1) h_tp = Chen(s, g, Tw, false);
    if (index == 2)
      h_tp = SolveSuperposition(Convective(s, g, 2),
                                [&](double a) { return SuperposedNucleate(s, Tw, a); });
    if (index == 3)
      h_tp = SolveSuperposition(Convective(s, g, 3),
                                [&](double a) { return DryOutNucleate(s, g, Tw, a); });
    // Chen's liquid reference takes its friction factor at Re_l.
    const double h_L = LiquidOnly(s, g, index == 1 ? g.Re_l : g.Re_lo);
    return Blended(s, h_tp, h_L, VapourOnly(s, g));
  }

  double pc = 0.0;
};

TEST_F(FlowBoiling, SetUpStoresTheNucleateReferenceAndTheCriticalHeatFlux) {
  // 10^6 eps = 10 um for eps = 1e-5 m.
  const double tenMicrometres = std::pow(10.0, 0.133);
  Start(0.5, 2);
  EXPECT_NEAR(PathAt(path).boil_K0, 25580 * std::pow(0.01 / 0.02, 0.4) * 0.72 * tenMicrometres,
              1e-12 * PathAt(path).boil_K0);
  Start(0.5, 3);
  EXPECT_NEAR(PathAt(path).boil_K0, 25580 * std::pow(0.01 / 0.02, 0.5) * 1.0037 * tenMicrometres,
              1e-12 * PathAt(path).boil_K0);
  const double qcr = CriticalHeatFluxAtATenth();
  EXPECT_NEAR(PathAt(path).boil_qcr, qcr, 1e-12 * qcr);
  // Kutateladze-Zuber for water at 2.2 MPa: some 3.3 MW/m2 before the
  // factor 2.79.
  EXPECT_NEAR(qcr / 2.79, 3.3e6, 0.3e6);
  EXPECT_EQ(pc, 22.064e6);
}

// Every correlation in the middle of the dome and within the margins of both
// saturation lines, 10 K of wall superheat at 0.1 kg/s.
TEST_F(FlowBoiling, CorrelationsAndTheirFadeNearSaturation) {
  for (int index = 1; index <= 3; ++index) {
    for (double x : {0.5, 0.995, 0.005}) {
      SCOPED_TRACE(testing::Message() << "correlation " << index << ", x " << x);
      const Saturated s = Start(x, index);
      const double Tw = s.T + 10.0;
      const double h = Exchange({.Tw = Tw, .boiling = index});
      const double expected = ExpectedBoiling(index, s, 0.1, Tw);
      EXPECT_NEAR(h, expected, 1e-10 * expected);
      EXPECT_EQ(Flow().wall_hot, 1);
      EXPECT_EQ(Flow().is_nan, 0);
    }
  }
}

// With no roughness the nucleate reference vanishes and both superpositions
// settle on their convective coefficient.
TEST_F(FlowBoiling, SmoothTubeLeavesTheConvectiveCoefficient) {
  for (int index : {2, 3}) {
    SCOPED_TRACE(index);
    const Saturated s = Start(0.5, index, 0.0);
    EXPECT_EQ(PathAt(path).boil_K0, 0.0);
    const double h = Exchange({.Tw = s.T + 10.0, .boiling = index, .eps = 0.0});
    const double conv = Convective(s, GroupsOf(s, 0.1), index, 0.0);
    EXPECT_NEAR(h, conv, 1e-10 * conv);
  }
}

// At a large superheat the dry-out bound falls below the convective
// coefficient, which then stands without an iteration.
TEST_F(FlowBoiling, ConvectionAboveTheDryOutBoundStandsAlone) {
  const Saturated s = Start(0.98, 3);
  const double Tw = s.T + 200.0;
  const double conv = Convective(s, GroupsOf(s, 0.1), 3);
  const double ps = kP / pc;
  const double alpha_DO =
      std::pow(1 / (s.x * std::pow(ps, 0.1)), 10.0 / 3.0) * CriticalHeatFlux(kP) / (Tw - s.T);
  ASSERT_GT(conv, alpha_DO);
  Flow().alpha_b = -1.0;  // the bracketing coefficient is not even formed
  const double h = Exchange({.Tw = Tw, .boiling = 3});
  EXPECT_NEAR(h, conv, 1e-10 * conv);
  EXPECT_NEAR(Flow().alpha_do, alpha_DO, 1e-10 * alpha_DO);
  EXPECT_EQ(Flow().alpha_b, -1.0);

  // At 10 K the bound is far above: the iteration runs from the secant
  // start, and the bracketing coefficient is q_B / dT.
  const double dT = 10.0;
  Exchange({.Tw = s.T + dT, .boiling = 3});
  const double n = 0.8 - 0.13 * std::pow(10.0, 0.66 * ps);
  const double e = n / (n + 0.3);
  const double alpha_B =
      std::pow(e / (s.x * std::pow(ps, 0.1)), 10.0 / 3.0) * CriticalHeatFlux(kP) / dT;
  EXPECT_NEAR(Flow().alpha_b, alpha_B, 1e-10 * alpha_B);
}

// Chen's multiplier F is 1 once 2.35 (1/X_tt + 0.213)^0.736 <= 1, here at
// x = 0.001 (X_tt about 20); the value then fades towards the liquid-only
// reference, whose friction factor Chen's form takes at Re_l and the
// variant at Re_lo, the variant also taking its latent heat from the front
// end.
TEST_F(FlowBoiling, ChenWithoutTwoPhaseEnhancementFadesIntoTheLiquid) {
  const Saturated s = Start(0.001, 1);
  const Groups g = GroupsOf(s, 0.1);
  ASSERT_LE(2.35 * std::pow(1 / g.Xtt + 0.213, 0.736), 1.0);
  const double Tw = s.T + 10.0;
  const double h_V = VapourOnly(s, g);

  const double h = Exchange({.Tw = Tw, .boiling = 1});
  const double expected = Blended(s, Chen(s, g, Tw, false), LiquidOnly(s, g, g.Re_l), h_V);
  EXPECT_NEAR(h, expected, 1e-12 * expected);

  const double variant = ExchangeByDirection({.Tw = Tw, .boiling = 1});
  const double expectedVariant = Blended(s, Chen(s, g, Tw, true), LiquidOnly(s, g, g.Re_lo), h_V);
  EXPECT_NEAR(variant, expectedVariant, 1e-12 * expectedVariant);
  // The two liquid references differ by more than the tolerance.
  EXPECT_GT(std::fabs(LiquidOnly(s, g, g.Re_l) / LiquidOnly(s, g, g.Re_lo) - 1), 1e-9);
}

// A fluid without boiling data (zeros, as in a user slot) has no nucleate
// part: correlations 2 and 3 give their convective coefficient and no
// not-a-number.
TEST_F(FlowBoiling, FluidWithoutBoilingDataKeepsTheConvectiveCoefficient) {
  for (int zeroed : {0, 1}) {
    for (int index : {2, 3}) {
      SCOPED_TRACE(testing::Message() << "constant " << zeroed << " zero, correlation " << index);
      const double kept = qortest::TpfRun::Table().coeff_boil_v[qortest::kWaterSlot][zeroed];
      qortest::TpfRun::Table().coeff_boil_v[qortest::kWaterSlot][zeroed] = 0.0;
      const Saturated s = Start(0.5, index);
      const double h = Exchange({.Tw = s.T + 10.0, .boiling = index});
      const double conv = Convective(s, GroupsOf(s, 0.1), index);
      EXPECT_NEAR(h, conv, 1e-10 * conv);
      EXPECT_EQ(Flow().is_nan, 0);
      qortest::TpfRun::Table().coeff_boil_v[qortest::kWaterSlot][zeroed] = kept;
    }
  }
}

// Unknown indices give 0 without blending. A mass flow that is not a number
// spoils Chen's liquid-part value and the dry-out form's mass-flux factor:
// 0 with the flag. Correlation 2 reads the mass flux only through Gnielinski,
// which gives 0 for a Reynolds number that is not a number, so it answers
// with its laminar-floored coefficient.
TEST_F(FlowBoiling, UnknownIndexAndNotANumber) {
  const Saturated s = Start(0.995, 4);
  const double Tw = s.T + 10.0;
  EXPECT_EQ(Exchange({.Tw = Tw, .boiling = 4}), 0.0);
  EXPECT_EQ(Exchange({.Tw = Tw, .boiling = 0}), 0.0);
  EXPECT_EQ(Flow().is_nan, 0);
  for (int index : {1, 3}) {
    SCOPED_TRACE(index);
    Start(0.5, index);
    EXPECT_EQ(Exchange({.Tw = Tw, .boiling = index, .m = kNaN}), 0.0);
    EXPECT_EQ(Flow().is_nan, 1);
  }
  const Saturated half = Start(0.5, 2);
  const double h = Exchange({.Tw = Tw, .boiling = 2, .m = kNaN});
  const double expected = ExpectedBoiling(2, half, kNaN, Tw);
  EXPECT_NEAR(h, expected, 1e-10 * expected);
  EXPECT_EQ(Flow().is_nan, 0);
}

}  // namespace
