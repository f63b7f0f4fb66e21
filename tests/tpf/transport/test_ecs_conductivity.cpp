// Corresponding-states thermal conductivity: the internal-contribution
// factor, the cap of the critical enhancement on an analytic fluid behind the
// front-end seam, copies of water against water itself (where the conformal
// state is the fluid's own, f = h = 1, so every term has a closed form), the
// Lennard-Jones fallback, and mixtures of water copies whose one-fluid mixing
// reduces to pair means of the constituents' residual conductivities.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/fake_frontend.h"
#include "../support/slot_copy.h"
#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::CopySlot;
using qortest::FakeFluid;
using qortest::FakeFrontend;
using qortest::kWaterSlot;
using qortest::TpfRun;

constexpr int kMolarMassColumn = 5, kGasConstantColumn = 7;
constexpr int kCriticalTemperatureColumn = 19, kCriticalDensityColumn = 21;
constexpr int kTransportReferences = 30;
constexpr int kSigmaColumn = 43, kEpsColumn = 44;
constexpr int kCritNuColumn = 46, kCritNuOverGammaColumn = 53;

constexpr int kUnitPsiRank = 10;        // Halon 1301's rank: psi = 1
constexpr int kR134aComposite = 0;      // the reference term of the pure ranks
constexpr int kDefaultFactorSlot = 35;  // FINT_ has no row for a user slot
constexpr int kComponent = 7;

void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected));
}

double LamEcs(double T, double rho, int rank, int fluid, int slot) {
  return lam_ecs_(&T, &rho, &rank, &fluid, &slot);
}
double LamEcs2(double T, double rho, int rank, int fluid, int slot, int component = kComponent) {
  return lam_ecs_2_(&component, &T, &rho, &rank, &fluid, &slot);
}
double Fint(double T, int slot) { return FINT_(&T, &slot); }
double Residual(double T, double rho_m, int compositeRank, int fluid, int slot) {
  return thc_res1_(&T, &rho_m, &compositeRank, &fluid, &slot);
}
double Dilute(double T, int compositeRank, int slot) {
  return zero_dens_cal_(&T, &compositeRank, &slot);
}
double Crit(double T, double rho, int fluid, int slot) {
  return lam_crit_(&T, &rho, &fluid, &slot);
}

// A copy of water's row in a user slot, with `reference` as both transport
// references, conductivity code 6 at `rank`.
void WaterCopy(int slot, int reference, int rank = kUnitPsiRank) {
  CopySlot(kWaterSlot, slot);
  TpfRun::Pair(kTransportReferences, slot) = {reference, reference};
  TpfRun::Pair(3, slot) = {6, rank};
}

// The Chapman-Enskog viscosity (micro-pascal seconds) and the modified
// Eucken conductivity with the default internal factor 0.00132, of a slot
// that holds water's constants, with the gas constant R of the fluid.
double WaterEta0(double T) {
  const double M = TpfRun::Column(kMolarMassColumn, kWaterSlot);
  const double sigma = TpfRun::Column(kSigmaColumn, kWaterSlot);
  const double eps = TpfRun::Column(kEpsColumn, kWaterSlot);
  return 0.026692 * std::sqrt(M * T) / (sigma * sigma) / omegas_(2, 2, T / eps);
}
double WaterEucken(double T, int slot) {
  const double M = TpfRun::Column(kMolarMassColumn, kWaterSlot);
  const double R = TpfRun::Column(kGasConstantColumn, kWaterSlot);
  const double eta0 = WaterEta0(T);
  const double cp0 = tpf_cv_ideal_(&T, &slot) * M / 1000.0 + R;
  return 0.015 * R * eta0 / (4.0 * M) + 0.00132 * eta0 / M * (cp0 - 2.5 * R);
}

// ---- The internal-contribution factor. ----

TEST(TpfEcsConductivity, InternalFactorBySlot) {
  struct Case {
    const char *what;
    double T;
    int slot;
    double expected;
  } cases[] = {
      {"R1234yf is constant", 200.0, 11, 0.00115},
      {"R1234yf is constant", 450.0, 11, 0.00115},
      {"R134a takes the default", 300.0, 1, 0.00132},
      {"a user slot takes the default", 300.0, 44, 0.00132},
      // 0.00170267 - 4.91063e-7 x 300.
      {"R236ea", 300.0, 13, 0.0015553511},
      // Both propane slots share a + b T: 0.0010398 + 5.4024e-7 x 250.
      {"propane, slot 8", 250.0, 8, 0.00117486},
      {"propane, slot 19", 250.0, 19, 0.00117486},
      // 0.0010066 + 1.3729e-6 x 300.
      {"R143a", 300.0, 27, 0.00141847},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRelative(Fint(c.T, c.slot), c.expected, 1e-12);
  }
}

// ---- The cap of the critical enhancement, on a van der Waals fluid. ----

// A copy of water against water, with crossover constants, behind a van der
// Waals fluid of water's critical temperature and pressure. The background
// is the result with the enhancement switched off (no crossover constants,
// and water has no closed form of its own).
class TpfEcsCriticalCap : public testing::Test {
 protected:
  static constexpr int kSlot = 40, kFluid = 3;
  TpfRun tpf;
  FakeFluid fluid = FakeFluid::VanDerWaals(461.52, 647.096, 22.064e6, 1400.0);

  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    WaterCopy(kSlot, kWaterSlot);
    // nu / gamma written as the by-density twin reads it, so that both
    // twins share one exponent.
    TpfRun::Column(kCritNuOverGammaColumn, kSlot) =
        TpfRun::Column(kCritNuColumn, kSlot) / TpfRun::Column(47, kSlot);
  }

  double Background(double T, double rho) {
    double &nu = TpfRun::Column(kCritNuColumn, kSlot);
    const double kept = nu;
    nu = -1.0;
    const double background = LamEcs(T, rho, kUnitPsiRank, kFluid, kSlot);
    nu = kept;
    return background;
  }
};

TEST_F(TpfEcsCriticalCap, AnEnhancementAboveTheBackgroundDoublesIt) {
  FakeFrontend fake(fluid);
  // Just above the van der Waals critical point on its critical isochore.
  const double T = 1.0005 * 647.096, rho = fluid.CriticalDensity();
  const double background = Background(T, rho);
  ASSERT_GT(background, 0.0);
  ASSERT_GT(Crit(T, rho, kFluid, kSlot), background);
  EXPECT_EQ(LamEcs(T, rho, kUnitPsiRank, kFluid, kSlot), 2.0 * background);
  EXPECT_EQ(LamEcs2(T, rho, kUnitPsiRank, kFluid, kSlot), 2.0 * background);
  EXPECT_EQ(tpf.messages.err(), "");
}

TEST_F(TpfEcsCriticalCap, AnEnhancementBelowTheBackgroundIsAdded) {
  FakeFrontend fake(fluid);
  const double T = 800.0, rho = 60.0;
  const double background = Background(T, rho);
  const double enhancement = Crit(T, rho, kFluid, kSlot);
  ASSERT_GT(enhancement, 1e-6 * background);
  ASSERT_LT(enhancement, background);
  EXPECT_EQ(LamEcs(T, rho, kUnitPsiRank, kFluid, kSlot), background + enhancement);
}

// The twin asks the enhancement with the component's cached viscosity: with
// the cache answering the fluid's own viscosity the twins agree (to the
// rounding of the two ways the enhancement forms its amplitude); with another
// cache the twin's enhancement follows the cache.
TEST_F(TpfEcsCriticalCap, TheTwinTakesTheComponentsCachedViscosity) {
  FakeFrontend fake(fluid);
  const double T = 800.0, rho = 60.0;
  const double background = Background(T, rho);
  ExpectRelative(LamEcs2(T, rho, kUnitPsiRank, kFluid, kSlot),
                 LamEcs(T, rho, kUnitPsiRank, kFluid, kSlot), 1e-12);
  EXPECT_EQ(fake.lastComponent, kComponent);

  fake.fluid.cachedViscosity = 3.0 * fluid.Viscosity(rho, T);
  int slot = kSlot, fluidIndex = kFluid, component = kComponent;
  double Tv = T, rhov = rho;
  const double cachedEnhancement = lam_crit_2_(&Tv, &rhov, &fluidIndex, &slot, &component);
  ASSERT_LT(cachedEnhancement, 0.5 * Crit(T, rho, kFluid, kSlot));
  EXPECT_EQ(LamEcs2(T, rho, kUnitPsiRank, kFluid, kSlot), background + cachedEnhancement);
}

// ---- Halon 1301 against R134a where no conformal solve is needed. ----

// Behind an ideal gas (Z = 1) of Halon 1301's gas constant, 50 kg/m3 at
// 300 K starts below R134a's critical density and 1.1 times its critical
// pressure, so the critical ratios are kept: f = Tc / Tc_r, h = rho_c,r /
// rho_c, T0 = T / f. Rank 3 reads propane's temperature-dependent residual
// term (composite rank 5) with psi = 1.29424 - 0.0924549 rho_m / rho_c:
//   thc_res1_(T0, rho_m h psi, 5) sqrt(f M_r / M) h^(-2/3)
//   + 0.015 R eta0 / (4 M) + 0.00132 eta0 / M (cp0 - 2.5 R)
//   + the capped enhancement,
// with Halon 1301's own Lennard-Jones parameters and cp0 = cv M / 1000 + R.
TEST(TpfEcsConductivity, HalonAgainstR134aOnTheCriticalRatios) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  constexpr int kHalon = 32, kR134a = 10, kPropaneRank = 3, kFluid = 2;
  const double cv = 450.0;
  const double M = TpfRun::Column(kMolarMassColumn, kHalon);
  const double R = TpfRun::Column(kGasConstantColumn, kHalon);
  FakeFrontend fake(FakeFluid::IdealGas(1000.0 * R / M, cv));
  ASSERT_EQ(TpfRun::Pair(kTransportReferences, kHalon).rank, kR134a);

  const double T = 300.0, rho = 50.0, rho_m = rho / M;
  const double rhoc = TpfRun::Column(kCriticalDensityColumn, kHalon);
  const double f = TpfRun::Column(kCriticalTemperatureColumn, kHalon) /
                   TpfRun::Column(kCriticalTemperatureColumn, kR134a);
  const double h = TpfRun::Column(kCriticalDensityColumn, kR134a) / rhoc;
  const double psi = 1.29424 - 0.0924549 * rho_m / rhoc;
  const double reference = Residual(T / f, rho_m * h * psi, 5, kFluid, kHalon) *
                           std::sqrt(f * TpfRun::Column(kMolarMassColumn, kR134a) / M) *
                           std::pow(h, -2.0 / 3.0);
  const double sigma = TpfRun::Column(kSigmaColumn, kHalon);
  const double eps = TpfRun::Column(kEpsColumn, kHalon);
  const double eta0 = 0.026692 * std::sqrt(M * T) / (sigma * sigma) / omegas_(2, 2, T / eps);
  const double cp0 = cv * M / 1000.0 + R;
  const double background =
      reference + 0.015 * R * eta0 / (4.0 * M) + 0.00132 * eta0 / M * (cp0 - 2.5 * R);
  ASSERT_GT(std::fabs(reference), 1e-3 * background);
  const double expected = background + std::fmin(Crit(T, rho, kFluid, kHalon), background);
  ExpectRelative(LamEcs(T, rho, kPropaneRank, kFluid, kHalon), expected, 1e-12);
}

// ---- Copies of water against water. ----

class TpfEcsOnWater : public testing::Test {
 protected:
  TpfRun tpf;
  int fluid = -1;

  void SetUp() override {
    fluid = tpf.RegisterWater();
    ASSERT_GT(fluid, 0);
  }
};

// The conformal state of a copy of water on water is its own state, so with
// rho_m = rho / M the conductivity is
//   thc_res1_(T, rho_m psi(rho_m / rho_c), 0) + 0.015 R eta0 / (4 M)
//   + 0.00132 eta0 / M (cp0 - 2.5 R) + min(lam_crit_, background),
// eta0 = 0.026692 sqrt(M T) / sigma^2 / Omega(T / (eps/k)) with water's
// constants and cp0 = tpf_cv_ideal_ M / 1000 + R: a vapour kept at its
// critical ratios without a solve, a compressed liquid and a state near the
// critical point found again by the solve, with the density correction of
// ranks 10 (psi = 1), 1 (linear) and 7 (cubic).
TEST_F(TpfEcsOnWater, ACopyOfWaterAgainstWaterHasItsClosedForm) {
  WaterCopy(kDefaultFactorSlot, kWaterSlot);
  const double M = TpfRun::Column(kMolarMassColumn, kWaterSlot);
  const double rhoc = TpfRun::Column(kCriticalDensityColumn, kWaterSlot);
  struct Rank {
    int rank;
    double c[4];  // psi = c0 + c1 r + c2 r^2 + c3 r^3
  } ranks[] = {
      {kUnitPsiRank, {1.0, 0, 0, 0}},
      {1, {0.961712, 0.0337897, 0, 0}},
      {7, {1.1779, -0.20541, 0.06487, -0.006473}},
  };
  struct State {
    const char *what;
    double T, rho;
  } states[] = {
      {"vapour", 500.0, 2.0},
      {"compressed liquid", 400.0, 940.0},
      {"near the critical point", 650.0, 322.0},
  };
  for (const Rank &r : ranks) {
    for (const State &s : states) {
      SCOPED_TRACE(std::string(s.what) + ", rank " + std::to_string(r.rank));
      TpfRun::Pair(3, kDefaultFactorSlot).rank = r.rank;
      const double rho_m = s.rho / M, x = rho_m / rhoc;
      const double psi = r.c[0] + r.c[1] * x + r.c[2] * x * x + r.c[3] * x * x * x;
      const double background =
          Residual(s.T, rho_m * psi, kR134aComposite, fluid, kDefaultFactorSlot) +
          WaterEucken(s.T, kDefaultFactorSlot);
      const double enhancement = std::fmin(Crit(s.T, s.rho, fluid, kDefaultFactorSlot), background);
      ASSERT_GT(enhancement, 0.0);
      ExpectRelative(LamEcs(s.T, s.rho, r.rank, fluid, kDefaultFactorSlot),
                     background + enhancement, 1e-9);
    }
  }
  EXPECT_EQ(tpf.messages.err(), "");
}

// A slot without Lennard-Jones parameters takes the reference's, scaled by
// Tc / Tc_r and (rho_c,r / rho_c)^(1/3): the same conductivity as a slot that
// holds the scaled values. The copies get a critical temperature 10 % above
// water's so that the scaling is not the identity; a thin vapour keeps the
// critical ratios without a solve.
TEST_F(TpfEcsOnWater, ASlotWithoutLennardJonesParametersScalesTheReferences) {
  constexpr int kWithout = 36, kScaled = 37;
  const double Tc = 1.1 * TpfRun::Column(kCriticalTemperatureColumn, kWaterSlot);
  for (int slot : {kWithout, kScaled}) {
    WaterCopy(slot, kWaterSlot);
    TpfRun::Column(kCriticalTemperatureColumn, slot) = Tc;
  }
  TpfRun::Column(kSigmaColumn, kWithout) = 0.0;
  TpfRun::Column(kEpsColumn, kWithout) = 0.0;
  TpfRun::Column(kEpsColumn, kScaled) = TpfRun::Column(kEpsColumn, kWaterSlot) * 1.1;

  const double T = 600.0, rho = 1.0;
  const double scaled = LamEcs(T, rho, kUnitPsiRank, fluid, kScaled);
  ExpectRelative(LamEcs(T, rho, kUnitPsiRank, fluid, kWithout), scaled, 1e-12);
  // The dilute part does depend on the parameters.
  TpfRun::Column(kEpsColumn, kScaled) = TpfRun::Column(kEpsColumn, kWaterSlot);
  EXPECT_GT(std::fabs(LamEcs(T, rho, kUnitPsiRank, fluid, kScaled) - scaled), 1e-6 * scaled);
}

// ---- Mixtures of water copies. ----

// Every constituent and the mixture hold water's row, and the mixture's
// reference is water, so every stage maps a state onto itself: f_i = h_i = 1
// and each constituent is read at (T, rho_m). One-fluid mixing then reduces to
//   sign(lambda_r) sum_ij x_i x_j sqrt(1 - kf_ij) (1 - kh_ij)^(4/3)
//                  sqrt((lambda_i^2 + lambda_j^2) / 2)
// with lambda_i the constituents' residual conductivities (floored at 1e-16),
// and, the constituents' molar masses and dilute viscosities being equal,
// the dilute mixing to sum_i x_i lambda0_i / sum_j x_j (1 - kl_ij). The
// mixture has no critical enhancement.
class TpfEcsWaterMixture : public TpfEcsOnWater {
 protected:
  static constexpr int kMixture = 38;
  static constexpr int kFirst = 39;  // slots of the constituents: 39, 40, 41

  struct Constituent {
    bool ownReference;
    int rank;  // composite rank, or the rank of a constituent in this engine
    double x;
    // Factors on water's molar mass and sigma; they reach only the dilute
    // viscosity of a constituent that is its own reference.
    double massFactor = 1.0, sigmaFactor = 1.0;
  };
  struct Pair {
    int i, j;
    double flam, hlam, lam;
  };

  void MakeMixture(const std::vector<Constituent> &constituents) {
    WaterCopy(kMixture, kWaterSlot);
    TpfRun::Column(kCritNuColumn, kMixture) = -1.0;
    TpfPropertyTable &t = TpfRun::Table();
    t.nc[kMixture] = static_cast<int>(constituents.size());
    for (size_t i = 0; i < constituents.size(); ++i) {
      const int slot = kFirst + static_cast<int>(i);
      WaterCopy(slot, constituents[i].ownReference ? slot : kWaterSlot);
      TpfRun::Column(kMolarMassColumn, slot) *= constituents[i].massFactor;
      TpfRun::Column(kSigmaColumn, slot) *= constituents[i].sigmaFactor;
      t.constituants[kMixture][i] = slot;
      t.composition[kMixture][i] = constituents[i].x;
    }
  }

  // The closed form above at (T, rho); LAM_MODEL's entry 0 is nitrogen's
  // composite rank 3 for every mixture. Constituents of unlike molar masses
  // M_i and dilute viscosities eta_i mix their dilute conductivities with
  //   Phi_ij = (1 - kl_ij) (1 + sqrt(eta_i / eta_j) (M_i / M_j)^(1/4))^2
  //            / sqrt(8 (M_i / M_j + 1)),
  // both ratios i over j, which is 1 - kl_ij for like ones.
  double Expected(double T, double rho, const std::vector<Constituent> &constituents,
                  const std::vector<Pair> &pairs) {
    const double rho_m = rho / TpfRun::Column(kMolarMassColumn, kWaterSlot);
    const double reference = Residual(T, rho_m, 3, fluid, kMixture);
    const size_t n = constituents.size();
    std::vector<double> lambda(n), lambda0(n), M(n), eta(n);
    for (size_t i = 0; i < n; ++i) {
      const Constituent &c = constituents[i];
      const int slot = kFirst + static_cast<int>(i);
      M[i] = c.massFactor;
      eta[i] = std::sqrt(c.massFactor) / (c.sigmaFactor * c.sigmaFactor);
      if (c.ownReference) {
        lambda[i] = Residual(T, rho_m, c.rank, fluid, kMixture);
        lambda0[i] = Dilute(T, c.rank, slot);
      } else {
        // psi = 1 at rank 10 reads R134a's residual term at rho_m; the
        // mixtures' own rows hold psi = 0, a residual of 0.
        lambda[i] = c.rank == kUnitPsiRank ? Residual(T, rho_m, kR134aComposite, fluid, slot) : 0.0;
        lambda0[i] = WaterEucken(T, slot);
      }
      lambda[i] = std::fmax(lambda[i], 1e-16);
    }
    auto k = [&](size_t i, size_t j, double Pair::*member) {
      for (const Pair &p : pairs) {
        if ((p.i == int(i) && p.j == int(j)) || (p.i == int(j) && p.j == int(i))) {
          return p.*member;
        }
      }
      return 0.0;
    };
    double density = 0.0, dilute = 0.0;
    for (size_t i = 0; i < n; ++i) {
      double phi = 0.0;
      for (size_t j = 0; j < n; ++j) {
        const double xx = constituents[i].x * constituents[j].x;
        density += xx * std::sqrt(1.0 - k(i, j, &Pair::flam)) *
                   std::pow(1.0 - k(i, j, &Pair::hlam), 4.0 / 3.0) *
                   std::sqrt((lambda[i] * lambda[i] + lambda[j] * lambda[j]) / 2.0);
        const double g = 1.0 + std::sqrt(eta[i] / eta[j]) * std::pow(M[i] / M[j], 0.25);
        phi += constituents[j].x * (1.0 - k(i, j, &Pair::lam)) * g * g /
               std::sqrt(8.0 * (M[i] / M[j] + 1.0));
      }
      dilute += constituents[i].x * lambda0[i] / phi;
    }
    return std::copysign(density, reference) + dilute;
  }
};

TEST_F(TpfEcsWaterMixture, OneFluidMixingOfWaterCopies) {
  struct Case {
    const char *what;
    int rank;
    std::vector<Constituent> constituents;
    std::vector<Pair> pairs;  // positions from 0, the mixture's binary pairs
  } cases[] = {
      // R410A's layout: R125 (composite 9) and a constituent of rank 10.
      {"rank 6", 6, {{true, 9, 0.45}, {false, kUnitPsiRank, 0.55}}, {{0, 1, -0.15, 0.16, 0.0}}},
      // R407C's layout: R125, R32 and R134a (composite 9, 10, 0), all their
      // own references; the only pair with a dilute parameter.
      {"rank 11",
       11,
       {{true, 9, 0.2}, {true, 10, 0.3}, {true, 0, 0.5}},
       {{0, 1, -0.15, 0.16, 0.0}, {1, 2, -0.09, 0.1, 0.08}}},
      // The same with unlike molecules: the dilute viscosities and molar
      // masses enter the dilute mixing.
      {"rank 11, unlike molecules",
       11,
       {{true, 9, 0.2, 1.6, 1.2}, {true, 10, 0.3, 1.0, 0.8}, {true, 0, 0.5, 0.7, 1.0}},
       {{0, 1, -0.15, 0.16, 0.0}, {1, 2, -0.09, 0.1, 0.08}}},
      // Rank 8's second entry names rank 9, whose density correction is 0:
      // that constituent's residual is 0 and enters through the floor.
      {"rank 8, floored constituent", 8, {{true, 0, 0.4}, {false, 9, 0.6}}, {}},
  };
  struct State {
    double T, rho;
  } states[] = {{400.0, 940.0}, {500.0, 2.0}};
  for (const Case &c : cases) {
    for (const State &s : states) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(s.T) + " K");
      MakeMixture(c.constituents);
      const double lambda = LamEcs(s.T, s.rho, c.rank, fluid, kMixture);
      ASSERT_TRUE(std::isfinite(lambda));
      ExpectRelative(lambda, Expected(s.T, s.rho, c.constituents, c.pairs), 1e-9);
      EXPECT_EQ(LamEcs2(s.T, s.rho, c.rank, fluid, kMixture), lambda);
    }
  }
  EXPECT_EQ(tpf.messages.err(), "");
}

// The density-dependent part of a constituent that is not its own
// reference: water's copy on water, read through the density correction of
// its rank (ranks 10, 7) at rho_m psi, or 0 through a mixture's zero row.
TEST_F(TpfEcsOnWater, ConstituentDensityPartReadsTheReferenceThroughPsi) {
  constexpr int kConstituent = 36;
  WaterCopy(kConstituent, kWaterSlot);
  const double M = TpfRun::Column(kMolarMassColumn, kWaterSlot);
  const double rhoc = TpfRun::Column(kCriticalDensityColumn, kWaterSlot);
  const double T = 400.0, rho = 940.0, rho_m = rho / M, x = rho_m / rhoc;
  const double cubic = 1.1779 + x * (-0.20541 + x * (0.06487 + x * -0.006473));
  struct Case {
    int rank;
    double expected;
  } cases[] = {
      {kUnitPsiRank, Residual(T, rho_m, kR134aComposite, fluid, kConstituent)},
      {7, Residual(T, rho_m * cubic, kR134aComposite, fluid, kConstituent)},
      {9, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rank);
    double Tv = T, rhov = rho;
    int rank = c.rank, slot = kConstituent;
    EXPECT_NEAR(lam_ecs_mix_(&Tv, &rhov, &rank, &fluid, &slot), c.expected,
                1e-9 * std::fabs(c.expected));
  }
}

// ---- Ranks outside the tables. ----

TEST(TpfEcsConductivity, ARankOutsideTheTablesEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  WaterCopy(kDefaultFactorSlot, kWaterSlot);
  const int fluid = 1, slot = kDefaultFactorSlot;
  const double T = 500.0, rho = 2.0;
  struct Entry {
    const char *what;
    double (*call)(int rank, int fluid, int slot, double T, double rho);
  } entries[] = {
      {"lam_ecs_", [](int q, int f, int s, double t, double r) { return LamEcs(t, r, q, f, s); }},
      {"lam_ecs_2_",
       [](int q, int f, int s, double t, double r) { return LamEcs2(t, r, q, f, s); }},
      {"lam_ecs_mix_",
       [](int q, int f, int s, double t, double r) { return lam_ecs_mix_(&t, &r, &q, &f, &s); }},
  };
  for (const Entry &e : entries) {
    for (int rank : {-1, 22}) {
      SCOPED_TRACE(std::string(e.what) + ", rank " + std::to_string(rank));
      tpf.messages.clear();
      const int status = TpfRun::Guard([&] { e.call(rank, fluid, slot, T, rho); });
      EXPECT_EQ(status, 1);
      EXPECT_NE(tpf.messages.err().find("Corresponding-states conductivity rank " +
                                        std::to_string(rank) + " is outside 0 to 21."),
                std::string::npos)
          << tpf.messages.err();
    }
  }
}

}  // namespace
