// Younglove ideal-gas part: cv of the built-in ranks, its integrals, and the
// user ranks with their coefficient files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "../../support/tpf_fixture.h"

namespace {

using qortest::kWaterSlot;
using qortest::TpfRun;

constexpr double kR = 8.31434;   // the correlations' gas constant (J/(mol K))
constexpr double kM = 18.01528;  // molar mass of slot 9 (kg/kmol)

double Cv(double T, int rank) {
  int slot = kWaterSlot;
  return young_cv_(&T, &rank, &slot);
}
double U(double T, int rank) {
  int slot = kWaterSlot;
  return young_u_(&T, &rank, &slot);
}
double S(double rho, double T, int rank) {
  int slot = kWaterSlot;
  return young_s_(&rho, &T, &rank, &slot);
}

std::string WriteValues(const TpfRun &tpf, const char *name, const std::string &values) {
  const std::string path = (tpf.run.directory() / name).string();
  std::ofstream(path) << "# Table format: 0D\n" << values;
  return path;
}

TEST(TpfYounglove, RankFourCvIsItsPolynomialLessTheGasConstant) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // (27.89465 + 0.09134686 T + 0.0002079961 T^2 - 2.317613e-07 T^3 - 8.31434) / M x 1000
  EXPECT_NEAR(Cv(300.0, 4), 3299.78007002944, 3299.78007002944 * 1e-12);
}

// u and s are the integrals of cv in T and in ln T; the density enters the
// entropy as -R ln(rho) only.
TEST(TpfYounglove, EnergyAndEntropyAreTheIntegralsOfCv) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank = 0; rank <= 5; ++rank) {
    for (double T : {150.0, 300.0, 600.0}) {
      SCOPED_TRACE("rank " + std::to_string(rank) + " T " + std::to_string(T));
      const double cv = Cv(T, rank);
      const double d = 1e-4 * T;
      EXPECT_NEAR((U(T + d, rank) - U(T - d, rank)) / (2 * d), cv, 1e-6 * std::fabs(cv));
      EXPECT_NEAR((S(2.0, T + d, rank) - S(2.0, T - d, rank)) / (2 * d), cv / T,
                  1e-6 * std::fabs(cv / T));
      EXPECT_NEAR(S(4.0, T, rank) - S(2.0, T, rank), -kR / kM * 1000 * std::log(2.0), 1e-9);
    }
  }
}

TEST(TpfYounglove, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(young_add_user_fluid_(), 6 + k);
  EXPECT_EQ(young_add_user_fluid_(), -1);
  EXPECT_NE(
      tpf.messages.err().find("\nReaching the maximum number of TPF Young user fluids (10).\n"),
      std::string::npos);
  // The next run hands out its user ranks from the first again.
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(young_add_user_fluid_(), 6);
}

TEST(TpfYounglove, UserCoefficientFilesAreCheckedBeforeUse) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = young_add_user_fluid_();
  const double factor = 1.0;

  const std::string ten = WriteValues(tpf, "ten.tab", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
  EXPECT_EQ(young_user_init_(&rank, &factor, nullptr, ten.c_str()), -1);
  EXPECT_NE(tpf.messages.err().find("Not enough coefficients (10) read in " + ten +
                                    ".\n11 coefficients are needed.\n "),
            std::string::npos);

  tpf.messages.clear();
  const std::string missing = (tpf.run.directory() / "missing.tab").string();
  EXPECT_EQ(young_user_init_(&rank, &factor, nullptr, missing.c_str()), -1);
  EXPECT_NE(tpf.messages.err().find("\nUnable to read user TPF Younglove coefficients.\n"),
            std::string::npos);

  tpf.messages.clear();
  const int builtIn = 4;
  EXPECT_EQ(young_user_init_(&builtIn, &factor, nullptr, ten.c_str()), -1);
  EXPECT_NE(tpf.messages.err().find("TPF Younglove user rank 4 is outside 6 to 15."),
            std::string::npos);
  EXPECT_NEAR(Cv(300.0, 4), 3299.78007002944, 1e-8);  // rank 4 untouched
}

// Rank 4's polynomial as a user file, with G10 = 5 (enthalpy constant), G11 =
// 7 (entropy constant) and a twelfth value that is not a coefficient.
TEST(TpfYounglove, UserRankTakesTheFirstElevenValues) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = young_add_user_fluid_();
  const double factor = 1.0;
  const std::string twelve =
      WriteValues(tpf, "twelve.tab",
                  "0\n0\n0\n27.89465\n0.09134686\n0.0002079961\n-2.317613e-07\n0\n1\n5\n7\n99\n");
  ASSERT_EQ(young_user_init_(&rank, &factor, nullptr, twelve.c_str()), 0);
  EXPECT_NEAR(Cv(300.0, rank), 3299.78007002944, 3299.78007002944 * 1e-12);
  EXPECT_NEAR(U(300.0, rank) - U(300.0, 4), 5.0 / kM * 1000, 1e-9);
  EXPECT_NEAR(S(2.0, 300.0, rank) - S(2.0, 300.0, 4), 7.0, 1e-9);
}

}  // namespace
