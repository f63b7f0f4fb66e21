// The frictional correlations and the singular loss on a flow-record state
// set by the test: limits that reduce to single-phase drops, derivatives
// against central differences, the state-only factors kept through a solve,
// and the once-per-path message for an unknown index.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/tpf_fixture.h"

namespace {

using qortest::TpfRun;

constexpr double kL = 2.0, kD = 0.01, kEps = 1e-4;

struct Loss {
  double dp = 0, ddp = 0, f_l = 0, f_v = 0;
};

class PressureDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fluid = tpf.RegisterWater(), 1);
    path = Register(0, 1);
    Path().fluid = fluid;
    // Saturated water near 1 bar: liquid, vapour and a mixture of quality x.
    TPF_flow &f = Flow();
    f.mu = 1e-3;
    f.sv = 0.001;
    f.mu_l = 2.8e-4;
    f.mu_v = 1.2e-5;
    f.rho_l = 958.0;
    f.rho_v = 0.6;
    f.T = 373.0;
    SetQuality(0.3);
  }

  void SetQuality(double x) {
    TPF_flow &f = Flow();
    f.x = x;
    f.rho = 1.0 / (x / f.rho_v + (1.0 - x) / f.rho_l);
    f.nu_l = f.mu_l / f.rho_l;
    f.nu_v = f.mu_v / f.rho_v;
  }

  static int Register(int c1, int c2) { return tpf_init_adiab_(&c1, &c2); }
  static TPF_flow &Flow() { return *tpf::FlowRecord(); }
  TpfFlowPath &Path() const { return Flow().paths[path]; }

  Loss Regular(double G, int index, int iter = 0, int iterative = 1, int on = -1) const {
    Loss r;
    const double L = kL, D = kD, eps = kEps;
    const int p = on < 0 ? path : on;
    tpf_regular_dp_(&G, &r.dp, &r.ddp, &r.f_l, &r.f_v, &index, &L, &D, &eps, &iter, &iterative,
                    &p);
    return r;
  }

  // phi and its derivative at (G, mu), as the friction of one phase.
  static double Phi(double G, double mu) {
    double f, phi, dphi, D = kD, eps = kEps;
    tpf_iter_dp_(&G, &f, &phi, &dphi, &D, &mu, &eps);
    return phi;
  }

  TpfRun tpf;
  int fluid = 0, path = -1;
};

TEST_F(PressureDrop, StandingFluidHasTheLaminarSlopeOrTheLargeMultiplierSlope) {
  const Loss homogeneous = Regular(0.0, 0);
  EXPECT_EQ(homogeneous.dp, 0.0);
  // 64 mu sv L / (2 D^2) = 64e-3 * 1e-3 * 2 / 2e-4
  EXPECT_NEAR(homogeneous.ddp, 0.64, 1e-14);
  const Loss multiplier = Regular(0.0, 4);
  EXPECT_EQ(multiplier.dp, 0.0);
  EXPECT_EQ(multiplier.ddp, 1e30 * kL / (2.0 * kD));
}

TEST_F(PressureDrop, HomogeneousDropIsDarcyWeisbach) {
  const double G = 500.0;
  const Loss r = Regular(G, 0);
  double Re = G * kD / 1e-3, eps = kEps;
  const double f = ff_churchill_(&Re, &eps);
  EXPECT_NEAR(r.dp, f * (kL / kD) * G * G * 0.001 / 2.0, 1e-12 * r.dp);
  EXPECT_EQ(r.f_l, f);
  EXPECT_EQ(r.f_v, f);
}

TEST_F(PressureDrop, MixtureViscositiesOfTheHomogeneousForms) {
  const TPF_flow &f = Flow();
  const double x = f.x;
  const struct {
    int index;
    double mu;
  } rows[] = {
      {1, 1.0 / (x / f.mu_v + (1.0 - x) / f.mu_l)},
      {2, x * f.mu_v + (1.0 - x) * f.mu_l},
      {3, (x * f.nu_v + (1.0 - x) * f.nu_l) * f.rho},
  };
  for (const auto &row : rows) {
    Regular(500.0, row.index);
    EXPECT_NEAR(Flow().mu, row.mu, 1e-15 * row.mu) << "index " << row.index;
  }
}

TEST_F(PressureDrop, SeparatedFormsReduceToOnePhaseAtTheQualityLimits) {
  const double G = 500.0, scale = kL / (2.0 * kD);
  const double liquid = G * Phi(G, Flow().mu_l) / Flow().rho_l * scale;
  const double vapour = G * Phi(G, Flow().mu_v) / Flow().rho_v * scale;
  for (int index : {4, 5, 6}) {
    SetQuality(0.0);
    EXPECT_NEAR(Regular(G, index).dp, liquid, 1e-12 * liquid) << "index " << index << ", x = 0";
    SetQuality(1.0);
    EXPECT_NEAR(Regular(G, index).dp, vapour, 1e-12 * vapour) << "index " << index << ", x = 1";
  }
}

// The two-factor blend and the separated phases at x = 0.25, worked by hand.
// At G = 0.1 kg/(m2 s) every phase flows laminar (Re = G D / mu: liquid 3.6,
// vapour 83 at its full flux, 21 at its share), so phi = 64 mu / D:
// phi_l = 64 * 2.8e-4 / 0.01 = 1.792 and phi_v = 64 * 1.2e-5 / 0.01 = 0.0768,
// and dp is proportional to G, so ddp = dp / G. Scale L / (2 D) = 100.
// Two-factor (index 5): l = G phi_l / rho_l = 0.1792 / 958 = 1.8705637e-4,
//   g = G phi_v / rho_v = 0.00768 / 0.6 = 0.0128;
//   (l + 2 x (g - l)) (1 - x)^(1/3) + g x^3
//   = 0.5 (l + g) * 0.75^(1/3) + 0.0128 / 64
//   = 0.0064935282 * 0.9085603 + 0.0002 = 0.0060997619; dp = 0.60997619.
// Separated (index 6): l6 = G (1 - x) phi_l / rho_l = 0.1344 / 958 = 1.4029228e-4,
//   g6 = G x phi_v / rho_v = 0.00192 / 0.6 = 0.0032;
//   l6 + g6 + 10 sqrt(l6 g6) = 0.0033402923 + 10 * 6.7002633e-4 = 0.010040556;
//   dp = 1.0040556.
TEST_F(PressureDrop, BlendsBetweenThePhasesWorkedByHand) {
  SetQuality(0.25);
  const struct {
    int index;
    double dp;
    double liquidFlux;  // the flux the liquid's friction factor is taken at
  } rows[] = {{5, 0.6099761891383181, 0.1}, {6, 1.004055556769302, 0.075}};
  for (const auto &row : rows) {
    const Loss r = Regular(0.1, row.index);
    EXPECT_NEAR(r.dp, row.dp, 1e-12 * row.dp) << "index " << row.index;
    EXPECT_NEAR(r.ddp, row.dp / 0.1, 1e-12 * row.dp / 0.1) << "index " << row.index;
    const double laminar = 64.0 / (row.liquidFlux * kD / Flow().mu_l);  // 64 / Re
    EXPECT_NEAR(r.f_l, laminar, 1e-14 * laminar) << "index " << row.index;
  }
}

// The liquid-only multiplier (index 4) at x = 0.25 and G = 0.1, worked by
// hand with the laminar phi_l = 1.792 and phi_v = 0.0768 of the test above:
//   rho = 1 / (0.25 / 0.6 + 0.75 / 958) = 2.3954991 kg/m3;
//   sigma(373 K) = 0.2358 tau^1.256 (1 - 0.625 tau), tau = 1 - 373 / 647.096:
//     0.058940773 N/m (IAPWS 1994);
//   groups = (1 / (0.01 * 9.81 rho^2))^0.045 (0.01 / (rho sigma))^0.035 = 0.93537518;
//   K = 3.24 * 0.25^0.78 * 0.75^0.24 * (958 / 0.6)^0.91 * (1.2e-5 / 2.8e-4)^0.19
//       * (1 - 1.2e-5 / 2.8e-4)^0.7 / 958 / groups = 0.50152743;
//   S = 0.75^2 * 1.792 / 958 + 0.25^2 * 0.0768 / 0.6 = 0.0090521921;
//   dp* = G (S + K phi_l G^-0.16) = 0.13081226, dp = 100 dp* = 13.081226;
//   laminar phi' = 0: ddp = 100 (S + 0.84 K phi_l G^-0.16) = 110.02714.
TEST_F(PressureDrop, MultiplierAtAQualityBetweenThePhasesWorkedByHand) {
  SetQuality(0.25);
  const double unused = 0.0, T = 373.0;
  ASSERT_NEAR(tpf_sigma_(&unused, &T, &fluid), 0.05894077286700513, 1e-7 * 0.0589);
  const Loss r = Regular(0.1, 4);
  EXPECT_NEAR(r.dp, 13.081226194768739, 1e-9 * 13.08);
  EXPECT_NEAR(r.ddp, 110.02713510912629, 1e-9 * 110.0);
}

TEST_F(PressureDrop, OnlyTheLiquidOnlyAndVapourOnlyFormsMarkThePath) {
  const struct {
    int index, has_lo_vo;
  } rows[] = {{0, 0}, {3, 0}, {6, 0}, {5, 1}, {4, 1}};
  for (const auto &row : rows) {
    Regular(500.0, row.index);
    EXPECT_EQ(Path().has_lo_vo, row.has_lo_vo) << "after index " << row.index;
  }
}

TEST_F(PressureDrop, DerivativeOfEveryIndexEqualsACentralDifference) {
  // Turbulent, transitional and laminar phase Reynolds numbers at x = 0.3.
  for (double G : {2000.0, 500.0, 40.0}) {
    for (int index = 0; index <= 6; ++index) {
      Flow().mu = 1e-3;
      const Loss at = Regular(G, index, 0);  // the first iteration fixes the state factors
      const double h = 1e-6 * G;
      const double central = (Regular(G + h, index, 1).dp - Regular(G - h, index, 1).dp) / (2 * h);
      EXPECT_NEAR(at.ddp, central, 1e-6 * std::fabs(central)) << "G " << G << ", index " << index;
      EXPECT_GT(at.dp, 0.0);
    }
  }
}

TEST_F(PressureDrop, SingleEvaluationGivesTheSameDropWithoutDerivative) {
  for (int index = 0; index <= 6; ++index) {
    Flow().mu = 1e-3;
    const Loss newton = Regular(800.0, index, 0, 1);
    Flow().mu = 1e-3;
    const Loss single = Regular(800.0, index, 3, 0);
    EXPECT_NEAR(single.dp, newton.dp, 1e-12 * newton.dp) << "index " << index;
    EXPECT_EQ(single.ddp, 0.0) << "index " << index;
  }
}

TEST_F(PressureDrop, StateFactorsAreKeptForTheRestOfTheSolve) {
  Regular(500.0, 2, 0);
  const double mixture = Flow().mu;
  const double dp4 = Regular(500.0, 4, 0).dp;
  // A later iteration of the same solve keeps the mixture viscosity and the
  // multiplier constant of its first iteration.
  Flow().mu_l *= 2.0;
  Regular(500.0, 2, 1);
  EXPECT_EQ(Flow().mu, mixture);
  Flow().mu_l /= 2.0;
  Flow().rho *= 2.0;  // K depends on rho; the liquid-only drop does not
  EXPECT_EQ(Regular(500.0, 4, 1).dp, dp4);
  EXPECT_NE(Regular(500.0, 4, 0).dp, dp4);
}

TEST_F(PressureDrop, SingularLossByType) {
  Path().zeta = 2.5;
  const double G = 300.0, sv = Flow().sv;
  const struct {
    int type, want;
    double dp, ddp;
  } rows[] = {
      {0, 1, 0.0, 0.0},
      {1, 1, 0.5 * 2.5 * sv * G * G, 2.5 * sv * G},
      {1, 0, 0.5 * 2.5 * sv * G * G, 0.0},
      {2, 1, 0.5 * sv * G * G, sv * G},
  };
  for (const auto &row : rows) {
    double dp = -1, ddp = -1;
    tpf_singular_dp_(G, &dp, &ddp, row.type, kD, 0, row.want, path, fluid);
    EXPECT_DOUBLE_EQ(dp, row.dp) << "type " << row.type;
    EXPECT_DOUBLE_EQ(ddp, row.ddp) << "type " << row.type << ", want " << row.want;
  }
}

TEST_F(PressureDrop, UnknownIndicesGiveNoLossAndOneMessagePerPath) {
  const std::string before = tpf.messages.err();
  const std::string regular = "\n Two-Phase pressure correlation index unknown \n";
  const std::string singular = "\n Singular pressure correlation index unknown \n";
  for (int i = 0; i < 2; ++i) {
    const Loss r = Regular(500.0, 7);
    EXPECT_EQ(r.dp, 0.0);
    EXPECT_EQ(r.ddp, 0.0);
  }
  EXPECT_EQ(tpf.messages.err(), before + regular);
  double dp = -1, ddp = -1;
  tpf_singular_dp_(500.0, &dp, &ddp, 3, kD, 0, 1, path, fluid);
  EXPECT_EQ(dp, 0.0);
  EXPECT_EQ(ddp, 0.0);
  EXPECT_EQ(tpf.messages.err(), before + regular);  // the path's one message is spent

  const int other = Register(1, 2);
  tpf_singular_dp_(500.0, &dp, &ddp, 3, kD, 0, 1, other, fluid);
  tpf_singular_dp_(500.0, &dp, &ddp, 3, kD, 0, 1, other, fluid);
  EXPECT_EQ(tpf.messages.err(), before + regular + singular);
}

}  // namespace
