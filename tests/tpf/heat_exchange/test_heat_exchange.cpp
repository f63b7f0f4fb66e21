// Wall heat exchange of a water pipe: the path's set-up, the choice of regime,
// each condensation correlation against its published closed form fed with
// the exchanging volume's cached saturated properties, the fade into the
// single-phase references near the saturation lines, the switches inside the
// correlations at their Reynolds-number limits, single-phase convection with
// and without the pipe's stored friction factors, the variant that follows
// the flow direction, and the not-a-number guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/wall_exchange_fixture.h"

namespace {

using qortest::Colburn;
using qortest::DittusBoelter;
using qortest::Groups;
using qortest::Saturated;
using qortest::SmoothMax;
using qortest::WallSettings;

constexpr double kD = 0.02, kNuLam = 3.66, kGravity = 9.81;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Published condensation correlations, h in W/(m2 K). ----

double ShahCondensation(const Saturated &s, const Groups &g, double pc) {
  const double x = s.x;
  const double h_lo = SmoothMax(kNuLam, DittusBoelter(g.Re_lo, s.Pr_l)) * s.lam_l / kD;
  return h_lo * (std::pow(1 - x, 0.8) +
                 3.8 * std::pow(x, 0.76) * std::pow(1 - x, 0.04) * std::pow(pc / s.p, 0.38));
}

// Cavallini-Zecchin: 0.05 Re_eq^0.8 Pr_l^(1/3) written as the Colburn
// liquid-only value scaled by 0.05/0.023 and ((1 - x) + x R^0.5)^0.8.
double CavalliniZecchin(const Saturated &s, const Groups &g) {
  const double factor = std::pow((1 - s.x) + s.x * std::sqrt(g.R), 0.8);
  return factor * SmoothMax(kNuLam, 0.05 / 0.023 * Colburn(g.Re_lo, s.Pr_l)) * s.lam_l / kD;
}

// Traviss, Rohsenow and Baron's film resistance F_2 by Re_l.
double FilmResistance(double Re_l, double Pr) {
  if (Re_l < 50) return Pr * std::sqrt(Re_l / 2);
  if (Re_l < 1125) return 5 * Pr + 5 * std::log(1 + Pr * (0.09636 * std::pow(Re_l, 0.585) - 1));
  return 5 * Pr + 5 * std::log(1 + 5 * Pr) + 2.5 * std::log(0.00313 * std::pow(Re_l, 0.812));
}

// Nu = F_1 Pr_l Re_l^0.9 / F_2 on the laminar-floored liquid-only value.
double TravissRohsenowBaron(const Saturated &s, const Groups &g) {
  const double F1 = 0.15 * (1 / g.Xtt + 2.85 * std::pow(g.Xtt, -0.476));
  const double h9 =
      SmoothMax(kNuLam, 0.023 * std::pow(g.Re_lo, 0.9) * std::cbrt(s.Pr_l)) * s.lam_l / kD;
  return std::cbrt(s.Pr_l * s.Pr_l) * h9 * std::pow(1 - s.x, 0.9) * F1 / 0.023 /
         FilmResistance(g.Re_l, s.Pr_l);
}

double EquivalentReynolds(const Saturated &s, const Groups &g) {
  return ((1 - s.x) + s.x * std::sqrt(g.R)) * g.Re_lo;
}

double AkersDeansCrosser(const Saturated &s, const Groups &g) {
  const double Re_eq = EquivalentReynolds(s, g);
  const double C = Re_eq > 50000 ? 0.0265 : 5.03, n = Re_eq > 50000 ? 0.8 : 1.0 / 3.0;
  return C * std::pow(Re_eq, n) * std::cbrt(s.Pr_l) * s.lam_l / kD;
}

// Chato's stratified film with the subcooled latent heat.
double Chato(const Saturated &s, double Tw, int fluid) {
  const double dT = std::fabs(s.Tsat - Tw);
  const double latent = tpf_h_2_(&s.rho_v, &s.T, &fluid) - tpf_h_2_(&s.rho_l, &s.T, &fluid);
  const double film = s.rho_l * kGravity * (s.rho_l - s.rho_v) * std::pow(s.lam_l, 3) *
                      (latent + 0.375 * s.cp_l * dT) / (s.mu_l * dT * kD);
  return 0.555 * std::pow(film, 0.25);
}

double EquivalentReynoldsOrChato(const Saturated &s, const Groups &g, double Tw, int fluid) {
  if (g.Re_v < 35000) return Chato(s, Tw, fluid);
  return 0.026 * std::cbrt(s.Pr_l) * std::pow(std::sqrt(g.R) * g.Re_v + g.Re_l, 0.8) * s.lam_l / kD;
}

double SolimanSchusterBerenson(const Saturated &s, const Groups &g) {
  const double x = s.x;
  const double a = std::pow(s.mu_l / s.mu_v, 0.0523) * std::pow(1 - x, 0.47) *
                   std::pow(s.rho_v / s.rho_l, 0.261);
  const double Phi =
      std::pow(x, 1.8) + 5.7 * a * std::pow(x, 1.33333) + 8.11 * a * a * std::pow(x, 0.8666);
  return 0.332 * Colburn(g.Re_lo, s.Pr_l) * s.lam_l / kD * std::pow(g.Re_lo, 0.2) *
         std::pow(s.Pr_l, 0.317) * std::sqrt(g.R * Phi / std::pow(g.Re_vo, 0.2));
}

double Condensation(int index, const Saturated &s, const Groups &g, double Tw, double pc,
                    int fluid) {
  switch (index) {
    case 1: return ShahCondensation(s, g, pc);
    case 2: return CavalliniZecchin(s, g);
    case 3: return TravissRohsenowBaron(s, g);
    case 4: return AkersDeansCrosser(s, g);
    case 5: return EquivalentReynoldsOrChato(s, g, Tw, fluid);
    case 6: return SolimanSchusterBerenson(s, g);
    default: return 0.0;
  }
}

class HeatExchange : public qortest::WallExchangeTest {
 protected:
  void SetUp() override {
    WallExchangeTest::SetUp();
    double vc, Tc;
    tpf_crit_(&pc, &vc, &Tc, &fluid);
  }

  // A's state primed as a saturated mixture of vapour fraction x at 1e5 Pa.
  Saturated PrimeMixture(double x, Kind kind = First) {
    Prime(kind, kP, MixtureDensity(kP, x));
    return SaturatedOf(A, kP);
  }

  double ExpectedCondensation(int index, const Saturated &s, double m, double Tw) const {
    const Groups g = GroupsOf(s, m);
    const double h_tp = Condensation(index, s, g, Tw, pc, fluid);
    return Blended(s, h_tp, LiquidOnly(s, g, g.Re_lo), VapourOnly(s, g));
  }

  double pc = 0.0;
};

TEST_F(HeatExchange, SetUpStoresTheFluidAndItsConstantsOnThePipesPath) {
  PrimeMixture(0.5);
  const WallSettings settings{.Tw = 360.0, .boiling = 1, .eps = 2e-5};
  Exchange(settings);
  ASSERT_EQ(path, pipePath);  // the pipe and its wall exchange share one path
  const TpfFlowPath &p = PathAt(path);
  double vc, Tc, pc_;
  tpf_crit_(&pc_, &vc, &Tc, &fluid);
  EXPECT_EQ(p.fluid, fluid);
  EXPECT_EQ(p.slot, qortest::kWaterSlot);
  EXPECT_EQ(p.eps, 2e-5);
  EXPECT_EQ(p.eps_rel, 2e-5 / kD);
  EXPECT_EQ(p.pc, pc_);
  EXPECT_EQ(p.vc, vc);
  EXPECT_EQ(p.Tc, Tc);
  EXPECT_NEAR(p.pc, 22.064e6, 1.0);  // water's critical pressure
  EXPECT_EQ(p.boil_K0, 0.0);         // Chen needs no per-run constant

  // Later evaluations read the path and never store again.
  Prime(Free, kP, rhoA);
  Exchange({.Tw = 360.0, .eps = 5e-5});
  EXPECT_EQ(PathAt(path).eps, 2e-5);
}

// The regime follows the phase of A and the sign of T_w - T: an unknown
// index of the regime not chosen never matters.
TEST_F(HeatExchange, RegimeFollowsThePhaseAndTheWallTemperature) {
  const Saturated s = PrimeMixture(0.5);
  Exchange({.Tw = s.T});
  const double shah = ExpectedCondensation(1, s, 0.1, s.T);
  const double liquid = LiquidDensity(kP, 300.0);
  const struct {
    const char *why;
    double rho;  // 0: the mixture
    double Tw;
    int condensation, boiling;
    bool shah;
    int wall_hot;
  } rows[] = {
      {"equal temperatures condense", 0.0, s.T, 1, 4, true, 0},
      {"a colder wall condenses", 0.0, s.T - 30.0, 1, 4, true, 0},
      {"a wall temperature that is not a number condenses", 0.0, kNaN, 7, 1, false, 0},
      {"a warmer wall boils: unknown boiling index", 0.0, std::nextafter(s.T, 1e3), 1, 4, false, 1},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    Prime(Free, kP, row.rho > 0.0 ? row.rho : rhoA);
    const double h =
        Exchange({.Tw = row.Tw, .condensation = row.condensation, .boiling = row.boiling});
    EXPECT_EQ(Flow().is_tpf, 1);
    EXPECT_EQ(Flow().wall_hot, row.wall_hot);
    if (row.shah)
      EXPECT_NEAR(h, shah, 1e-12 * shah);
    else
      EXPECT_EQ(h, 0.0);
  }

  // A liquid volume under a much hotter wall convects as a single phase,
  // whatever the two-phase indices; the wall flag keeps the last two-phase
  // call's value.
  Prime(Free, kP, liquid);
  const double h = Exchange({.Tw = 400.0, .condensation = 7, .boiling = 7});
  EXPECT_EQ(Flow().is_tpf, 0);
  EXPECT_EQ(Flow().wall_hot, 1);
  EXPECT_GT(h, 1000.0);
}

TEST_F(HeatExchange, ShahAtHalfQualityFromTheCachedSaturatedProperties) {
  const Saturated s = PrimeMixture(0.5);
  const double h = Exchange({.Tw = s.T, .condensation = 1});
  const Groups g = GroupsOf(s, 0.1);
  const double expected = ShahCondensation(s, g, pc);
  EXPECT_NEAR(h, expected, 1e-12 * expected);
  // Saturated water at 1 bar condensing at 318 kg/(m2 s): tens of kW/(m2 K).
  EXPECT_GT(h, 1e4);
  EXPECT_LT(h, 1e5);
  // The state of the call stays in the flow record.
  const TPF_flow &f = Flow();
  EXPECT_EQ(f.p, kP);
  EXPECT_EQ(f.rho, rhoA);
  EXPECT_EQ(f.x, s.x);
  EXPECT_EQ(f.Tsat, s.Tsat);
  EXPECT_EQ(f.mu_l, s.mu_l);
  EXPECT_DOUBLE_EQ(f.Pr_l, s.Pr_l);
  EXPECT_DOUBLE_EQ(f.Pr_v, s.Pr_v);
  EXPECT_EQ(f.is_nan, 0);
}

// Every correlation in the middle of the dome and within the margins of both
// saturation lines, where it fades into the nearer phase's reference (about
// halfway at x = 0.995 and 0.005). The wall is 5 K colder, so correlation 5
// takes Chato's branch at x = 0.005 (Re_v about 2600).
TEST_F(HeatExchange, CondensationCorrelationsAndTheirFadeNearSaturation) {
  for (double x : {0.5, 0.995, 0.005}) {
    const Saturated s = PrimeMixture(x);
    for (int index = 1; index <= 6; ++index) {
      SCOPED_TRACE(testing::Message() << "x " << x << ", correlation " << index);
      const double Tw = s.T - 5.0;
      const double h = Exchange({.Tw = Tw, .condensation = index});
      const double expected = ExpectedCondensation(index, s, 0.1, Tw);
      EXPECT_NEAR(h, expected, 1e-12 * expected);
      EXPECT_EQ(Flow().is_nan, 0);
      if (x != 0.5) {
        // The fade is about halfway: the closed form's h_tp is not the result.
        const Groups g = GroupsOf(s, 0.1);
        const double h_tp = Condensation(index, s, g, Tw, pc, fluid);
        const double ref = x > 0.5 ? VapourOnly(s, g) : LiquidOnly(s, g, g.Re_lo);
        EXPECT_NEAR((h - ref) / (h_tp - ref), 0.5, 0.01);
      }
    }
  }
}

TEST_F(HeatExchange, UnknownCondensationIndicesGiveZeroWithoutBlending) {
  for (double x : {0.5, 0.995}) {
    const Saturated s = PrimeMixture(x);
    for (int index : {0, 7, -1}) {
      EXPECT_EQ(Exchange({.Tw = s.T, .condensation = index}), 0.0) << x << " " << index;
      EXPECT_EQ(Flow().is_nan, 0);
    }
  }
}

// The switches inside correlations 3 to 5 at their Reynolds-number limits,
// each hit exactly by the mass flow.
TEST_F(HeatExchange, CorrelationsSwitchAtTheirReynoldsLimits) {
  const Saturated s = PrimeMixture(0.5);
  const auto Re_l = [&](double m) { return (1.0 - s.x) * (std::fabs(m) / kArea * kD / s.mu_l); };
  const auto Re_eq = [&](double m) {
    return ((1.0 - s.x) + s.x * std::sqrt(s.rho_l / s.rho_v)) *
           (std::fabs(m) / kArea * kD / s.mu_l);
  };
  const auto Re_v = [&](double m) { return s.x * (std::fabs(m) / kArea * kD / s.mu_v); };
  const Straddle film50 = StraddleLimit(50.0, false, Re_l);
  const Straddle film1125 = StraddleLimit(1125.0, false, Re_l);
  const Straddle akers = StraddleLimit(50000.0, true, Re_eq);
  const Straddle chato = StraddleLimit(35000.0, false, Re_v);
  const struct {
    int index;
    double m;
    const char *why;
  } rows[] = {
      {3, 49.9 / Re_l(1.0), "laminar film at Re_l 49.9"},
      {3, film50.below, "laminar film just below Re_l 50"},
      {3, film50.above, "buffer layer from Re_l 50"},
      {3, 1124.9 / Re_l(1.0), "buffer layer at Re_l 1124.9"},
      {3, film1125.below, "buffer layer just below Re_l 1125"},
      {3, film1125.above, "turbulent film from Re_l 1125"},
      {4, akers.below, "laminar form up to Re_eq 50000"},
      {4, akers.above, "turbulent form just above"},
      {5, chato.below, "Chato just below Re_v 35000"},
      {5, chato.above, "equivalent Reynolds from Re_v 35000"},
  };
  const double Tw = s.T - 5.0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    const double h = Exchange({.Tw = Tw, .condensation = row.index, .m = row.m});
    const double expected = Condensation(row.index, s, GroupsOf(s, row.m), Tw, pc, fluid);
    EXPECT_NEAR(h, expected, 1e-12 * expected);
  }
  EXPECT_LT(Re_l(film50.below), 50.0);
  EXPECT_GE(Re_l(film50.above), 50.0);
  EXPECT_LE(Re_eq(akers.below), 50000.0);
  EXPECT_GT(Re_eq(akers.above), 50000.0);

  // Each switch is a jump the wrong branch could not hide behind the
  // tolerance: the neighbouring forms differ at the limit.
  const double Pr = s.Pr_l;
  EXPECT_GT(std::fabs(FilmResistance(50.0, Pr) / (Pr * 5.0) - 1.0), 1e-3);
  EXPECT_GT(
      std::fabs(FilmResistance(1125.0, Pr) /
                    (5 * Pr + 5 * std::log(1 + Pr * (0.09636 * std::pow(1125.0, 0.585) - 1))) -
                1.0),
      1e-3);
  EXPECT_GT(std::fabs(5.03 * std::cbrt(50000.0) / (0.0265 * std::pow(50000.0, 0.8)) - 1.0), 1e-3);
}

// Chato's branch at equal saturation and wall temperatures: no driving
// difference, no condensate, and 0 rather than an unbounded coefficient.
TEST_F(HeatExchange, ChatoAtEqualTemperaturesGivesZero) {
  const Saturated s = PrimeMixture(0.5);
  ASSERT_LT(GroupsOf(s, 0.01).Re_v, 35000.0);
  EXPECT_EQ(Exchange({.Tw = s.Tsat, .condensation = 5, .m = 0.01}), 0.0);
  EXPECT_EQ(Flow().is_nan, 0);
  // A kelvin colder it condenses by Chato's form.
  const double h = Exchange({.Tw = s.Tsat - 1.0, .condensation = 5, .m = 0.01});
  const double expected = Chato(s, s.Tsat - 1.0, fluid);
  EXPECT_NEAR(h, expected, 1e-12 * expected);
}

TEST_F(HeatExchange, SinglePhaseLiquidTakesGnielinskiOverTheLaminarFloor) {
  const double rho = LiquidDensity(kP, 300.0);
  Prime(First, kP, rho);
  const double mu = tpf_mu_1p_(&rho, &Record(A).T, &A);
  const double lam = tpf_lam_1p_(&rho, &Record(A).T, &A);
  double dpdT, dpdv, dudT;
  const double cp = tpf_cp_1p_(&rho, &Record(A).T, &dpdT, &dpdv, &dudT, &A);
  const double Pr = mu * cp / lam;

  const struct {
    double m, Nu_lam;
    double expected;  // times lambda / D
    const char *why;
  } rows[] = {
      {0.1, kNuLam, 0.0, "turbulent: Re about 7500"},
      {-0.1, kNuLam, 0.0, "the magnitude of the mass flow counts"},
      {0.0, kNuLam, 3.6605153991, "standing liquid: S(3.66, 0), computed by hand"},
      {0.0, 0.0, 0.0, "standing liquid without a laminar floor"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    const double h = Exchange({.Tw = 400.0, .m = row.m, .Nu_lam = row.Nu_lam});
    const double G = std::fabs(row.m) / kArea, Re = G * kD / mu;
    const double Nu =
        row.m == 0.0
            ? row.expected
            : SmoothMax(row.Nu_lam, qortest::Gnielinski(Re, Pr, qortest::Churchill(Re, kEps / kD)));
    EXPECT_NEAR(h, Nu * lam / kD, 1e-10 * (Nu * lam / kD) + 1e-300);
    EXPECT_EQ(Flow().is_tpf, 0);
    EXPECT_EQ(Flow().is_nan, 0);
  }
  // Liquid water at 300 K: lambda 0.61 W/(m K) (steam tables).
  EXPECT_NEAR(lam, 0.61, 0.01);
}

// With a friction correlation that keeps liquid-only and vapour-only
// factors, the pipe's factor replaces Churchill's: the roughness the
// exchange was set up with no longer matters.
TEST_F(HeatExchange, StoredFrictionFactorsOverrideTheRoughness) {
  const double liquid = LiquidDensity(kP, 300.0);
  const double mixture = MixtureDensity(1.2e5, 0.3);
  const auto Run = [&](int frictionIndex, double eps) {
    // B, the upstream two-phase volume, drives the pipe's flow into A.
    Prime(First, kP, liquid, 1.2e5, mixture, frictionIndex);
    return Exchange({.Tw = 400.0, .m = 0.1, .eps = eps});
  };
  const double smoothStored = Run(5, 1e-6);
  ASSERT_EQ(PathAt(path).has_lo_vo, 1);
  const double roughStored = Run(5, 1e-3);
  EXPECT_EQ(smoothStored, roughStored);
  const double rho = liquid;
  const double mu = tpf_mu_1p_(&rho, &Record(A).T, &A);
  const double lam = tpf_lam_1p_(&rho, &Record(A).T, &A);
  double dpdT, dpdv, dudT;
  const double Pr = mu * tpf_cp_1p_(&rho, &Record(A).T, &dpdT, &dpdv, &dudT, &A) / lam;
  const double Re = 0.1 / kArea * kD / mu;
  const double expected =
      SmoothMax(kNuLam, qortest::Gnielinski(Re, Pr, PathAt(path).f_l)) * lam / kD;
  EXPECT_NEAR(roughStored, expected, 1e-12 * expected);
}

TEST_F(HeatExchange, WithoutStoredFactorsTheRoughnessCounts) {
  const double liquid = LiquidDensity(kP, 300.0);
  Prime(First, kP, liquid);
  const double smooth = Exchange({.Tw = 400.0, .eps = 1e-6});
  Prime(First, kP, liquid);
  const double rough = Exchange({.Tw = 400.0, .eps = 1e-3});
  EXPECT_EQ(PathAt(path).has_lo_vo, 0);
  EXPECT_GT(rough, smooth * 1.05);
}

// The variant by flow direction: A's state for a mass flow from A, B's for a
// flow from B or a mass flow that is not a number.
TEST_F(HeatExchange, VariantTakesTheUpstreamVolumesState) {
  const double liquid = LiquidDensity(kP, 300.0);
  Prime(First, kP, MixtureDensity(kP, 0.5), kP, liquid);
  const Saturated s = SaturatedOf(A, kP);

  const double fromA = ExchangeByDirection({.Tw = s.T, .condensation = 1, .m = 0.1});
  const double shah = ShahCondensation(s, GroupsOf(s, 0.1), pc);
  EXPECT_NEAR(fromA, shah, 1e-12 * shah);
  EXPECT_EQ(Flow().is_tpf, 1);

  const double mu = tpf_mu_1p_(&liquid, &Record(B).T, &B);
  const double lam = tpf_lam_1p_(&liquid, &Record(B).T, &B);
  double dpdT, dpdv, dudT;
  const double Pr = mu * tpf_cp_1p_(&liquid, &Record(B).T, &dpdT, &dpdv, &dudT, &B) / lam;
  const double Re = 0.1 / kArea * kD / mu;
  const double fromB =
      SmoothMax(kNuLam, qortest::Gnielinski(Re, Pr, qortest::Churchill(Re, kEps / kD))) * lam / kD;
  EXPECT_NEAR(ExchangeByDirection({.Tw = s.T, .m = -0.1}), fromB, 1e-12 * fromB);
  EXPECT_EQ(Flow().is_tpf, 0);
  EXPECT_EQ(Flow().rho, liquid);
  EXPECT_EQ(Flow().T, Record(B).T);

  // A mass flow that is not a number picks B; its coefficient is the
  // standing-liquid floor (Gnielinski gives 0 for a Reynolds number that is
  // not a number).
  const double h = ExchangeByDirection({.Tw = s.T, .m = kNaN});
  EXPECT_EQ(Flow().T, Record(B).T);
  EXPECT_NEAR(h, 3.6605153991 * lam / kD, 1e-9 * h);
}

// A coefficient that is not a number becomes 0 and raises the flow module's
// flag, which the pipe's next friction evaluation clears. (Correlation 5
// takes Chato's branch for a vapour Reynolds number that is not a number,
// and Chato's form does not read the mass flow.)
TEST_F(HeatExchange, NotANumberBecomesZeroAndRaisesTheFlag) {
  const Saturated s = PrimeMixture(0.5);
  Exchange({.Tw = s.T});
  for (int index : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(index);
    Prime(Free, kP, rhoA);
    ASSERT_EQ(Flow().is_nan, 0);
    EXPECT_EQ(Exchange({.Tw = s.T - 5.0, .condensation = index, .m = kNaN}), 0.0);
    EXPECT_EQ(Flow().is_nan, 1);
    EXPECT_EQ(tpf_flow_getis_nan_(), 1);
  }
  Prime(Free, kP, rhoA);
  EXPECT_EQ(Flow().is_nan, 0);
}

}  // namespace
