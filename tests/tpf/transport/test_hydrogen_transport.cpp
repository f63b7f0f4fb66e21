// Transport properties of parahydrogen (rank 0) and normal hydrogen (rank 1):
// the conductivity's low- and high-temperature forms and their blend, the
// viscosity's dilute and excess terms, the stand-alone conductivity by
// volume, the undefined ranks, and the splines a run must build first.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;

double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

constexpr double kM = 2.01594;

struct HydrogenTest : ::testing::Test {
  TpfRun tpf;
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    const int rank = 0;
    ASSERT_EQ(TpfRun::Guard([&] { spec_lam_init_(&rank); }), 0);
  }
  static double Lambda(double T, double rho, int rank) { return spec_lam_(&T, &rho, &rank); }
  static double Mu(double T, double rho, int rank) { return spec_mu_(&T, &rho, &rank); }
  using Term = double (*)(const double *, const double *, const int *);
  static double At(Term f, double T, double rho_m, int rank) { return f(&T, &rho_m, &rank); }
};

// The correlations' values at 0.001 kg/m3: below 70 K the low form, at 70 K
// its end of the blend, from 90 K the high form, the same for both ranks.
TEST_F(HydrogenTest, ConductivityOfTheDiluteGas) {
  struct Row {
    double T, rank0, rank1;
  };
  const Row rows[] = {
      {50, 0.03820512, 0.03802368},
      {70, 0.05296623, 0.05050982},
      {90, 0.07147690, 0.07147690},
      {300, 0.1935110, 0.1935110},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "T " << r.T);
    EXPECT_LT(Relative(Lambda(r.T, 0.001, 0), r.rank0), 1e-6);
    EXPECT_LT(Relative(Lambda(r.T, 0.001, 1), r.rank1), 1e-6);
  }
  // At 50 K the excess term gives about 1.93e-5 and the critical term about
  // 2.40e-5 W/(m K) of it.
  const double rho_m = 0.001 / kM;
  EXPECT_NEAR(At(excsh2_, 50, rho_m, 0), 1.93e-5, 0.01e-5);
  EXPECT_NEAR(At(rcrit_, 50, rho_m, 0) / 1000, 2.40e-5, 0.01e-5);
}

// Between 70 and 90 K the two forms blend linearly: no jump at either end.
TEST_F(HydrogenTest, BlendIsContinuous) {
  for (int rank : {0, 1}) {
    for (double rho : {0.001, 5.0, 60.0}) {
      SCOPED_TRACE(testing::Message() << "rank " << rank << " rho " << rho);
      for (double T : {70.0, 90.0}) {
        const double below = Lambda(std::nextafter(T, 0.0), rho, rank);
        const double above = Lambda(std::nextafter(T, 1e3), rho, rank);
        EXPECT_NEAR(below, above, 1e-9 * above) << T;
      }
      const double rho_m = rho / kM;
      const double w = 0.25;  // at 75 K
      const double T75 = 75;
      const double low = (dil_thc_(&T75, &rank) + 1000 * At(excsh2_, 75, rho_m, rank) +
                          At(rcrit_, 75, rho_m, rank)) /
                         1000;
      EXPECT_NEAR(Lambda(75, rho, rank), (1 - w) * low + w * At(rtherm_, 75, rho_m, rank),
                  1e-14);
    }
  }
}

// Above 410 K table B gives way to its straight continuation.
TEST_F(HydrogenTest, HighTemperatureLine) {
  const double rho_m = 0.5;
  const double excess =
      (std::exp(2.1 * std::pow(rho_m, 0.36)) - 1) * (3.861103193e-5 + 1.066433014e-7 * 500) +
      0.001584312604 * rho_m;
  EXPECT_NEAR(At(rtherm_, 500, rho_m, 0), 0.237 + 0.0004 * 90 + excess, 1e-15);
  EXPECT_NEAR(At(rtherm_, 410, rho_m, 1) - At(rtherm_, 409.999999, rho_m, 1), 0.0, 1e-8);
  EXPECT_EQ(At(rtherm_, 300, rho_m, 0), At(rtherm_, 300, rho_m, 1));
}

// The critical terms: crith2_ lives strictly between 77 and 108.35658 K,
// rcrit_ is clipped at zero wherever its numerator changes sign.
TEST_F(HydrogenTest, CriticalTerms) {
  for (double rho_m : {0.0, 15.556, 40.0}) {
    EXPECT_EQ(At(crith2_, 77.0, rho_m, 0), 0.0);
    EXPECT_EQ(At(crith2_, 108.35658, rho_m, 1), 0.0);
    EXPECT_GT(At(crith2_, 90.0, rho_m, 0), 0.0);
    for (double T = 14.0; T <= 400.0; T += 7.3) EXPECT_GE(At(rcrit_, T, rho_m, 0), 0.0) << T;
  }
  EXPECT_EQ(At(rcrit_, 120.0, 15.556, 0), 0.0);  // numerator negative above 108.37 K
  // Zero density gives no excess conductivity (above 18.7 K).
  EXPECT_EQ(At(excsh2_, 50.0, 0.0, 0), 0.0);
  EXPECT_EQ(At(excsh2_, 300.0, 0.0, 1), 0.0);
}

// Viscosity of the dilute gas at 300 K; above 100 K the excess term is frozen
// at 100 K, and at 27 mol/dm3 the two excess forms join.
TEST_F(HydrogenTest, Viscosity) {
  EXPECT_LT(Relative(Mu(300, 0.001, 0), 8.950727e-6), 1e-6);
  EXPECT_LT(Relative(Mu(300, 0.001, 1), 8.950727e-6), 1e-6);
  for (double rho : {0.5, 30.0, 70.0}) {
    double res = 0;
    for (double T : {100.5, 200.0, 400.0}) {
      const int rank = 0;
      const double r = visc_res2_(&T, &rho, &rank);
      if (T > 101) {
        EXPECT_EQ(r, res) << rho;
      }
      res = r;
    }
  }
  const double rho27 = 27.0 * kM;
  const double below = std::nextafter(rho27, 0.0), above = std::nextafter(rho27, 1e3);
  const int rank = 0;
  const double T = 150.0;
  EXPECT_NEAR(visc_res2_(&T, &below, &rank), visc_res2_(&T, &above, &rank),
              1e-12 * visc_res2_(&T, &above, &rank));
  // Below 100 K the liquid line at 49 - 0.2204 T joins the forms.
  const double T50 = 50.0, line = (49 - 0.2204 * 50) * kM;
  const double justBelow = std::nextafter(line, 0.0), justAbove = std::nextafter(line, 1e3);
  EXPECT_NEAR(visc_res2_(&T50, &justBelow, &rank), visc_res2_(&T50, &justAbove, &rank),
              1e-12 * visc_res2_(&T50, &justAbove, &rank));
}

// The stand-alone conductivity by volume: its two forms blend without a jump
// at 150 and 250 K, and at zero density above 250 K the power term vanishes.
TEST_F(HydrogenTest, StandAloneConductivity) {
  for (double v : {0.05, 1.0, 100.0}) {
    for (double T : {150.0, 250.0}) {
      const double a = std::nextafter(T, 0.0), b = std::nextafter(T, 1e3);
      EXPECT_NEAR(H2_lam_(&v, &a), H2_lam_(&v, &b), 1e-9 * H2_lam_(&v, &b)) << v << " " << T;
    }
  }
  const double infinite = INFINITY, T = 300.0;
  const double lambda = H2_lam_(&infinite, &T);
  EXPECT_TRUE(std::isfinite(lambda));
  EXPECT_NEAR(lambda, 100 * 3.383e-5 * std::pow(300.0, 0.72872), 1e-12);
}

// Only ranks 0 and 1 are hydrogen: anything else is 0.
TEST_F(HydrogenTest, OtherRanksGiveZero) {
  const int rank = 2;
  const double T = 80, rho = 10, rho_m = 5;
  EXPECT_EQ(spec_lam_(&T, &rho, &rank), 0.0);
  EXPECT_EQ(spec_mu_(&T, &rho, &rank), 0.0);
  EXPECT_EQ(dil_thc_(&T, &rank), 0.0);
  EXPECT_EQ(dil_visc_(&T, &rank), 0.0);
  for (Term f : {excsh2_, rexces_, rcrit_, rtherm_, crith2_, exvdil_visc_, exc_visc_})
    EXPECT_EQ(f(&T, &rho_m, &rank), 0.0);
  EXPECT_EQ(visc_res2_(&T, &rho, &rank), 0.0);
  EXPECT_EQ(TpfRun::Guard([&] { spec_lam_init_(&rank); }), 0);
}

// Without spec_lam_init_ in the run, table B has no spline: the run ends
// rather than reading another owner's spline 0.
TEST(HydrogenWithoutSplines, EndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double T = 300, rho = 0.001;
  const int rank = 0;
  EXPECT_EQ(TpfRun::Guard([&] { spec_lam_(&T, &rho, &rank); }), 1);
  EXPECT_EQ(tpf.messages.err(),
            "\nNo hydrogen conductivity splines: spec_lam_init_ was not called in this run.\n");
  // Above 410 K the line needs no spline; a later run must build its own.
  const double hot = 500;
  EXPECT_EQ(TpfRun::Guard([&] { spec_lam_(&hot, &rho, &rank); }), 0);
  ASSERT_EQ(TpfRun::Guard([&] { spec_lam_init_(&rank); }), 0);
  EXPECT_EQ(TpfRun::Guard([&] { spec_lam_(&T, &rho, &rank); }), 0);
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(TpfRun::Guard([&] { spec_lam_(&T, &rho, &rank); }), 1);
}

}  // namespace
