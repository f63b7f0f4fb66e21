// Younglove thermal conductivity: the dilute Eucken term against its formula
// on the dilute viscosity and ideal-gas cv it is built on, the density term,
// the slot's collision constants, the user ranks with their coefficient
// files, and the ranks outside the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/coefficient_files.h"
#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;
using qortest::WriteCoefficients;

// Row 0: G0, G1, epsilon/k and E0 to E7.
constexpr double kG0 = 1.449797353, kG1 = -0.1685643887, kEps = 418.0;
constexpr double kE[8] = {0.004307008989, -1.509010974, 469.3712392, -0.0003554280979,
                          0.1841552874,   -38.92338766, -0.09354624917, 7.11433059};

double Lam(double T, double rho, int rank, int slot) { return young_lam_(&T, &rho, &rank, &slot); }

// The dilute part with row 0's Eucken factor, from the two engines it rests on.
double Dilute(double T, int slot, double g0 = kG0, double g1 = kG1, double eps = kEps) {
  const int viscosityRank = 7, idealRank = 3;
  const double eta0 = chapman_enskog1_(&T, &viscosityRank, &slot);
  const double cv0 = young_cv_(&T, &idealRank, &slot);
  const double M = TpfRun::Column(6, slot);
  const double R = 8.31434 / M * 1000.0;
  return eta0 * (3.75 * R + (cv0 - 1.5 * R) * (g0 + g1 * eps / T));
}

TEST(TpfYoungLam, DiluteTermIsTheModifiedEucken) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double expected = Dilute(300.0, 7);
  EXPECT_GT(expected, 0.0);
  EXPECT_NEAR(Lam(300.0, 0.0, 0, 7), expected, 1e-12 * expected);
  EXPECT_NEAR(TpfRun::Column(6, 7), 58.1222, 0.0);
  // Another slot's collision constants change the dilute viscosity and with
  // it the conductivity of the same rank.
  EXPECT_NEAR(Lam(300.0, 0.0, 0, 8), Dilute(300.0, 8), 1e-12 * Dilute(300.0, 8));
  EXPECT_GT(std::fabs(Lam(300.0, 0.0, 0, 8) - expected), 1e-3 * expected);
}

// lambda - lambda0 is the rational density term in the molar density rho / M.
TEST(TpfYoungLam, DensityTerm) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (double T : {250.0, 400.0}) {
    for (double rho : {1.0, 300.0}) {
      const double m = rho / 58.1222, x = 1.0 / T;
      const double d = m * (kE[0] + kE[1] * x + kE[2] * x * x + m * (kE[3] + kE[4] * x + kE[5] * x * x)) /
                       (1.0 + m * (kE[6] + kE[7] * x));
      EXPECT_NEAR(Lam(T, rho, 0, 7) - Lam(T, 0.0, 0, 7), d, 1e-12 * std::fabs(d) + 1e-15)
          << T << " K, " << rho << " kg/m3";
    }
  }
}

TEST(TpfYoungLam, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(young_lam_add_user_fluid_(), k);
  EXPECT_EQ(young_lam_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(),
            "\nReaching the maximum number of TPF Younglove thermal conductivity user fluids "
            "(10).\n");
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(young_lam_add_user_fluid_(), 1);
}

struct UserRank {
  double tmin = 100, tmax = 500, pmax = 1e4, rhomax = 15, sigma = 0.5, eps = 300;
  int Init(int rank, const std::string &file, double epsilon) const {
    return young_lam_user_init_(&rank, &tmin, &tmax, &pmax, &rhomax, nullptr, &sigma, &epsilon,
                                file.c_str());
  }
};

TEST(TpfYoungLam, UserRanksFromCoefficientFiles) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const UserRank u;
  // G0 = 1.2, G1 = 0.3, no density term.
  std::vector<double> ten = {1.2, 0.3, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string file = WriteCoefficients(tpf, "ten.tab", ten);
  ASSERT_EQ(u.Init(1, file, 300.0), 0);
  EXPECT_NEAR(Lam(350.0, 100.0, 1, 7), Dilute(350.0, 7, 1.2, 0.3, 300.0), 1e-12);

  // Nine numbers are refused, but epsilon/k was written first.
  const std::string nine = WriteCoefficients(tpf, "nine.tab", std::vector<double>(9, 1.0));
  EXPECT_EQ(u.Init(1, nine, 600.0), -1);
  EXPECT_EQ(tpf.messages.err(), "\nNeed 10 coefficient for TPF Younglove lambda.\n");
  EXPECT_NEAR(Lam(350.0, 100.0, 1, 7), Dilute(350.0, 7, 1.2, 0.3, 600.0), 1e-12);

  tpf.messages.clear();
  const std::string missing = (tpf.run.directory() / "missing.tab").string();
  EXPECT_EQ(u.Init(2, missing, 300.0), -1);
  EXPECT_NE(tpf.messages.err().find("\nUnable to read user TPF Younglove lambda coefficients.\n"),
            std::string::npos);

  // Twenty numbers: G and E of rank 3 from the first ten only; rank 4 stays empty.
  std::vector<double> twenty = ten;
  twenty[2] = 0.01;  // E0: a density term linear in rho_m
  twenty.resize(20, 1e6);
  const std::string longer = WriteCoefficients(tpf, "twenty.tab", twenty);
  ASSERT_EQ(u.Init(3, longer, 300.0), 0);
  EXPECT_NEAR(Lam(350.0, 58.1222, 3, 7) - Lam(350.0, 0.0, 3, 7), 0.01, 1e-12);
  EXPECT_EQ(Lam(350.0, 100.0, 4, 7), Dilute(350.0, 7, 0.0, 0.0, 0.0));
}

TEST(TpfYoungLam, RanksOutsideTheTables) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double before = Lam(300.0, 10.0, 0, 7);
  const std::string file = WriteCoefficients(tpf, "zeros.tab", std::vector<double>(10, 0.0));
  const UserRank u;
  for (int rank : {0, 11}) {
    tpf.messages.clear();
    EXPECT_EQ(u.Init(rank, file, 300.0), -1) << rank;
    EXPECT_EQ(tpf.messages.err(), "\nUser rank " + std::to_string(rank) +
                                      " is outside the user ranks of this model.\n");
  }
  EXPECT_EQ(Lam(300.0, 10.0, 0, 7), before) << "row 0 untouched";

  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([] { Lam(300.0, 0.0, 11, 7); }), 1);
  EXPECT_EQ(tpf.messages.err(), "\nRank 11 is outside the tables of this model.\n");
}

}  // namespace
