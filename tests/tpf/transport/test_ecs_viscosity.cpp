// Corresponding-states viscosity: the collision integrals, the dilute path of
// Halon 1301 (slot 32) against R134a (slot 10) where no conformal solve is
// needed, the Lennard-Jones fallback, a copy of water against water itself,
// and the kinetic-theory dilute viscosity and one-fluid mixing of mixtures
// whose constituents are copies of one fluid (which must give the pure
// fluid's values back).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/slot_copy.h"
#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::CopySlot;
using qortest::TpfRun;
using qortest::kWaterSlot;

constexpr int kHalon = 32;
constexpr int kUnitPsiRank = 10;  // Halon 1301's rank: psi = 1
constexpr int kSigmaColumn = 43, kEpsColumn = 44;

void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected));
}

double MuEcs(double T, double rho, int rank, int slot) { return mu_ecs_(&T, &rho, &rank, &slot); }
double Etamix(double T, int rank, int slot) { return etamix_(&T, &rank, &slot); }

TEST(TpfEcsViscosity, CollisionIntegralsAtUnitReducedTemperature) {
  // The Neufeld-Janzen-Aziz forms evaluated by hand at T* = 1.
  EXPECT_NEAR(omegas_(1, 1, 1.0), 1.4404664, 1e-7 * 1.4404664);
  EXPECT_NEAR(omegas_(2, 2, 1.0), 1.5925196, 1e-7 * 1.5925196);
  // Any pair other than (1, 1) is Omega(2,2)*.
  EXPECT_EQ(omegas_(1, 2, 1.7), omegas_(2, 2, 1.7));
}

// At 300 K and 1e-6 kg/m3 Halon 1301 is an ideal gas (Z > 0.3, no solve), the
// reference part vanishes and the dilute term is all:
// 0.026692 sqrt(M T) / sigma^2 / Omega(T / (eps/k)) 1e-6 with the slot's own
// sigma 0.5014 nm and eps/k 246.7 K, or, with both zeroed, R134a's scaled:
// eps/k = 299.363 x 340.15 / 374.21, sigma = 0.468932 x (5.017053 / 5)^(1/3)
// (values by hand from the collision-integral form).
TEST(TpfEcsViscosity, DiluteHalonWithItsOwnAndWithBorrowedLennardJonesParameters) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  constexpr int kNoLennardJones = 35;
  CopySlot(kHalon, kNoLennardJones);
  TpfRun::Column(kSigmaColumn, kNoLennardJones) = 0.0;
  TpfRun::Column(kEpsColumn, kNoLennardJones) = 0.0;
  struct Case {
    const char *what;
    int slot;
    double expected;
  } cases[] = {
      {"own parameters", kHalon, 1.5533803344e-5},
      {"parameters of the reference", kNoLennardJones, 1.6889431368e-5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRelative(MuEcs(300.0, 1e-6, kUnitPsiRank, c.slot), c.expected, 1e-6);
  }
  EXPECT_EQ(tpf.messages.err(), "");
}

// A slot holding water's row with itself as the reference: the conformal solve
// lands on the fluid's own state (f = h = 1) and psi = 1, so the viscosity is
// water's composite density part plus the Chapman-Enskog term. The composite
// rank is R134a's correlation, so the state lies below the pole of its
// free-volume term (delta = 2.2 against delta0 = 2.7; 400 K and 940 kg/m3
// lie far beyond it, at delta = 10.4), where the engine reads the reference
// at the pole's edge instead.
TEST(TpfEcsViscosity, ACopyOfWaterAgainstWaterIsWatersOwnDensityPartPlusItsDiluteTerm) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  constexpr int kWaterCopy = 35;
  CopySlot(kWaterSlot, kWaterCopy);
  TpfRun::Pair(2, kWaterCopy) = {5, kUnitPsiRank};
  TpfRun::Pair(30, kWaterCopy) = {kWaterSlot, kWaterSlot};
  const double T = 700.0, rho = 200.0;
  const double M = TpfRun::Column(5, kWaterSlot);
  const double sigma = TpfRun::Column(kSigmaColumn, kWaterSlot);
  const double eps = TpfRun::Column(kEpsColumn, kWaterSlot);
  const double rho_m = rho / M;
  const int compositeRank = 0;
  const double density = compo1_muB_(&T, &rho_m, &compositeRank, &kWaterCopy);
  const double dilute =
      0.026692 * std::sqrt(M * T) / (sigma * sigma) / omegas_(2, 2, T / eps) * 1e-6;
  ASSERT_GT(density, 0.0);
  ExpectRelative(MuEcs(T, rho, kUnitPsiRank, kWaterCopy), density + dilute, 1e-9);
}

// ---- Mixtures of two copies of Halon 1301 (not their own references). ----

class TpfEcsMixture : public testing::Test {
 protected:
  static constexpr int kMixture = 36, kFirst = 37, kSecond = 38;
  static constexpr int kPlainMixtureRank = 6;  // no pair parameters

  TpfRun tpf;

  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    CopySlot(kHalon, kFirst);
    CopySlot(kHalon, kSecond);
    CopySlot(kHalon, kMixture);
    TpfPropertyTable &t = TpfRun::Table();
    t.nc[kMixture] = 2;
    t.constituants[kMixture][0] = kFirst;
    t.constituants[kMixture][1] = kSecond;
    t.composition[kMixture][0] = 0.3;
    t.composition[kMixture][1] = 0.7;
  }
};

TEST_F(TpfEcsMixture, DiluteViscosityOfCopiesIsThePureFluidsAndZeroWithoutEnergy) {
  // The pure dilute viscosity of Halon 1301 at 300 K (see above).
  ExpectRelative(Etamix(300.0, kPlainMixtureRank, kMixture), 1.5533803344e-5, 1e-10);
  TpfRun::Column(kEpsColumn, kSecond) = 0.0;
  EXPECT_EQ(Etamix(300.0, kPlainMixtureRank, kMixture), 0.0);
}

// A constituent without a molar mass makes the first pivot 0/0; the result is
// then the mole-fraction mean of the constituents' dilute viscosities (0 for
// the massless one), not a NaN.
TEST_F(TpfEcsMixture, ADegeneratePivotGivesTheMeanOfTheDiluteViscosities) {
  TpfRun::Column(5, kFirst) = 0.0;
  const double mu = Etamix(300.0, kPlainMixtureRank, kMixture);
  ExpectRelative(mu, 0.7 * 1.5533803344e-5, 1e-10);
}

// One-fluid mixing reduces to the constituent itself when only one is
// present: rank 6 takes its first constituent with Halon 1301's own rank 10,
// so the mixture's viscosity is the pure fluid's at the same state, with a
// density part that does not vanish. 150 kg/m3 at 450 K is still dilute
// enough that every stage keeps its critical ratios, so no functional is
// needed.
TEST_F(TpfEcsMixture, MixtureOfOneConstituentHasThePureFluidsViscosity) {
  TpfRun::Table().composition[kMixture][0] = 1.0;
  TpfRun::Table().composition[kMixture][1] = 0.0;
  const double T = 450.0, rho = 150.0;
  const double pure = MuEcs(T, rho, kUnitPsiRank, kHalon);
  const double dilute = MuEcs(T, 1e-9, kUnitPsiRank, kHalon);
  ASSERT_GT(pure - dilute, 1e-2 * dilute);
  ExpectRelative(MuEcs(T, rho, kPlainMixtureRank, kMixture), pure, 1e-10);
  EXPECT_EQ(tpf.messages.err(), "");
}

// Pair parameters change the result: rank 8 holds them for constituents 1 and 2.
TEST_F(TpfEcsMixture, PairParametersOfTheRankEnterTheDiluteViscosity) {
  const double plain = Etamix(300.0, kPlainMixtureRank, kMixture);
  const double paired = Etamix(300.0, 8, kMixture);
  EXPECT_GT(std::fabs(paired - plain), 1e-4 * plain);
}

TEST(TpfEcsViscosity, ARankOutsideTheTablesEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank : {-1, 23}) {
    SCOPED_TRACE(rank);
    tpf.messages.clear();
    const int status = TpfRun::Guard([&] { MuEcs(300.0, 1.0, rank, kHalon); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(tpf.messages.err().find("Corresponding-states viscosity rank " +
                                      std::to_string(rank) + " is outside 0 to 22."),
              std::string::npos)
        << tpf.messages.err();
  }
}

}  // namespace
