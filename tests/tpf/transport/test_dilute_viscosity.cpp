// The dilute-gas viscosity of the composite ranks: the three collision
// integrals and the Chapman-Enskog forms by rank, against the worked values
// of the correlations and published zero-density viscosities.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

double Eta0(double T, int rank, int slot) { return chapman_enskog1_(&T, &rank, &slot); }

// Omega(1) = 1.16145 + 0.52487 e^-0.7732 + 2.16178 e^-2.43787; the integral
// falls as the reduced temperature rises.
TEST(TpfDiluteViscosity, ThreeTermCollisionIntegral) {
  const double one = 1.0;
  EXPECT_LT(Relative(omega3_(&one), 1.5925196), 1e-7);
  double previous = 1e300;
  for (double Tstar : {0.3, 0.7, 1.0, 2.5, 10.0, 100.0}) {
    const double omega = omega3_(&Tstar);
    EXPECT_LT(omega, previous) << Tstar;
    previous = omega;
  }
}

// At 300 K. Rank 14 (xenon, slot 33) at T* = 1: Omega = 1/8.18150 and
// eta0 = 0.305864975918623 x 8.18150 / 0.3297^2 x 1e-6; rank 9 is a
// polynomial in T whatever the slot. The others against published dilute
// viscosities at 300 K (methane 11.18, nitrogen 17.88, carbon dioxide 15.01,
// R134a 11.92 uPa s), which the correlations meet within 1 %.
TEST(TpfDiluteViscosity, ChapmanEnskogByRankAt300K) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Row {
    int rank, slot;
    double eta0, published;
  };
  const Row rows[] = {
      {14, 33, 2.302104e-5, 0},     {9, 4, 8.834972e-6, 0},         {9, 33, 8.834972e-6, 0},
      {6, 4, 1.118128e-5, 11.18e-6}, {3, 5, 1.787706e-5, 17.88e-6}, {1, 2, 1.501392e-5, 15.01e-6},
      {0, 1, 1.192142e-5, 11.92e-6},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "rank " << r.rank << " slot " << r.slot);
    const double eta0 = Eta0(300.0, r.rank, r.slot);
    EXPECT_LT(Relative(eta0, r.eta0), 1e-6);
    if (r.published > 0) {
      EXPECT_LT(Relative(eta0, r.published), 0.01);
    }
  }
  EXPECT_LT(Relative(Eta0(300.0, 14, 33), 0.305864975918623 * 8.18150 / (0.3297 * 0.3297) * 1e-6),
            1e-5);
  EXPECT_LT(Relative(Eta0(300.0, 9, 4), (10.45137 - 1.03116 - 0.58524) * 1e-6), 1e-6);
}

// Ranks 12 and 13 leave the whole viscosity to their residual forms.
TEST(TpfDiluteViscosity, HeliumAndEthyleneHaveNoDiluteTerm) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (double T : {5.0, 50.0, 300.0, 1000.0}) {
    EXPECT_EQ(Eta0(T, 12, 23), 0.0) << T;
    EXPECT_EQ(Eta0(T, 13, 25), 0.0) << T;
  }
}

// The temperature enters as the forms say: sqrt(T)/Omega for the ordinary
// ranks (here kinds 1, 2 and 3), Omega alone for rank 14.
TEST(TpfDiluteViscosity, TemperatureDependenceOfTheForms) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (double T : {150.0, 300.0, 700.0}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const double ref = 300.0;
    EXPECT_LT(Relative(Eta0(T, 3, 5) * omega1_(T, 3, 5) / std::sqrt(T),
                       Eta0(ref, 3, 5) * omega1_(ref, 3, 5) / std::sqrt(ref)),
              1e-13);
    EXPECT_LT(Relative(Eta0(T, 6, 4) * omega2_(T, 6, 4) / std::sqrt(T),
                       Eta0(ref, 6, 4) * omega2_(ref, 6, 4) / std::sqrt(ref)),
              1e-13);
    EXPECT_LT(Relative(Eta0(T, 14, 33) * omega2_(T, 14, 33), Eta0(ref, 14, 33) * omega2_(ref, 14, 33)),
              1e-13);
    // Ranks 25 to 31 have the three-term integral.
    const double Tstar = T / tpf.Column(44, 5);
    EXPECT_LT(Relative(Eta0(T, 31, 5) * omega3_(&Tstar) / std::sqrt(T),
                       tpf.Column(45, 5) / (tpf.Column(43, 5) * tpf.Column(43, 5))),
              1e-13);
  }
}

TEST(TpfDiluteViscosity, RankOutsideTheTablesEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank : {32, -1}) {
    tpf.messages.clear();
    EXPECT_EQ(TpfRun::Guard([&] { Eta0(300.0, rank, 5); }), 1);
    EXPECT_EQ(tpf.messages.err(), "\nComposite viscosity rank " + std::to_string(rank) +
                                      " is outside the tables.\n");
  }
}

}  // namespace
