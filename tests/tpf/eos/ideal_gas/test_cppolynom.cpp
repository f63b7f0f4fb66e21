// Polynomial ideal-gas model: the built-in rank at theta = 1 against its
// published row, the hold above 6000 K, the relations between cv, h, u, s, f
// and g, the user ranks with their coefficient files and their reset at the
// end of a run, and the ranks outside the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "../../support/coefficient_files.h"
#include "../../support/tpf_fixture.h"

namespace {

using qortest::kWaterSlot;
using qortest::TpfRun;
using qortest::WriteCoefficients;

constexpr double kM = 18.01528;  // molar mass of slot 9 (g/mol)
const double kRs = 8.314472 / kM * 1000.0;

// Rank 0's published row in calories, C0 to C9.
const std::vector<double> kRow0 = {-0.018580286, 0.2931799,  -1.8620331, 6.0353692, -10.333258,
                                   8.3262807,    -0.88087448, 6.7733019, 0.033797,  57.169691};

double Cv(double T, int rank) {
  int slot = kWaterSlot;
  return cppoly_cv_(&T, &rank, &slot);
}
double U(double T, int rank) {
  int slot = kWaterSlot;
  return cppoly_u_(&T, &rank, &slot);
}
double S(double rho, double T, int rank) {
  int slot = kWaterSlot;
  return cppoly_s_(&rho, &T, &rank, &slot);
}
double H(double T, int rank) { return cppoly_h_(T, rank, kWaterSlot); }

// At theta = 1 every power is 1: cpm = 4.18386 (C0 + ... + C7) = 34.8657196554.
TEST(TpfCppolynom, RankZeroAtOneThousandKelvin) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double cpm = 4.18386 * std::accumulate(kRow0.begin(), kRow0.begin() + 8, 0.0);
  EXPECT_NEAR(cpm, 34.8657196554, 1e-9);
  EXPECT_NEAR(Cv(1000.0, 0), 1000.0 / kM * cpm - kRs, 1e-9);
  // h at theta = 1: 1000/M x 1000 x 4.18386 (sum of C_k / (8 - k) + C8).
  double h = kRow0[8];
  for (int k = 0; k <= 7; ++k) h += kRow0[k] / (8 - k);
  EXPECT_NEAR(H(1000.0, 0), 1000.0 / kM * 1000.0 * 4.18386 * h, 1e-6);
}

TEST(TpfCppolynom, HeldAboveSixThousandKelvin) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank = 0; rank <= 3; ++rank) {
    EXPECT_EQ(Cv(7000.0, rank), Cv(6000.0, rank)) << rank;
    EXPECT_EQ(H(7000.0, rank), H(6000.0, rank)) << rank;
    EXPECT_NE(U(7000.0, rank), U(6000.0, rank)) << "u keeps its explicit T term";
  }
}

// h - u = Rs T, g - f = h - u; below 6000 K dh/dT = cv + Rs and ds/dT = cv/T;
// the density enters s as -Rs ln(rho).
TEST(TpfCppolynom, IdealGasRelations) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank = 0; rank <= 3; ++rank) {
    for (double T : {300.0, 1500.0, 4000.0}) {
      for (double rho : {0.5, 20.0}) {
        SCOPED_TRACE("rank " + std::to_string(rank) + " T " + std::to_string(T));
        const double h = H(T, rank), u = U(T, rank);
        EXPECT_NEAR(h - u, kRs * T, 1e-9 * std::fabs(h));
        const double f = cppoly_f_(rho, T, rank, kWaterSlot);
        const double g = cppoly_g_(rho, T, rank, kWaterSlot);
        EXPECT_NEAR(g - f, h - u, 1e-9 * std::fabs(g));
        EXPECT_NEAR(f, u - T * S(rho, T, rank), 1e-9 * std::fabs(f));
      }
      const double d = 1e-4 * T, cv = Cv(T, rank);
      EXPECT_NEAR((H(T + d, rank) - H(T - d, rank)) / (2 * d), cv + kRs, 1e-6 * (cv + kRs));
      EXPECT_NEAR((S(2.0, T + d, rank) - S(2.0, T - d, rank)) / (2 * d), cv / T, 1e-6 * cv / T);
      EXPECT_NEAR(S(4.0, T, rank) - S(2.0, T, rank), -kRs * std::log(2.0), 1e-9);
    }
  }
}

TEST(TpfCppolynom, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(cppoly_add_user_fluid_(), 4 + k);
  EXPECT_EQ(cppoly_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(),
            "\nReaching the maximum number of TPF CP polynomial user fluids (10).\n");
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(cppoly_add_user_fluid_(), 4);
}

// A user row is rank 0's row shifted by C7 + 1 (cpm one calorie higher).
TEST(TpfCppolynom, UserRanksFromCoefficientFiles) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  std::vector<double> row = kRow0;
  row[7] += 1.0;
  const std::string ten = WriteCoefficients(tpf, "ten.tab", row);
  const int four = 4;
  ASSERT_EQ(cppoly_user_init_(&four, nullptr, ten.c_str()), 0);
  EXPECT_NEAR(Cv(500.0, 4) - Cv(500.0, 0), 1000.0 / kM * 4.18386, 1e-9);

  std::vector<double> nine(row.begin(), row.begin() + 9);
  const std::string short9 = WriteCoefficients(tpf, "nine.tab", nine);
  const int five = 5;
  EXPECT_EQ(cppoly_user_init_(&five, nullptr, short9.c_str()), -1);
  EXPECT_EQ(tpf.messages.err(),
            "Not enough coefficients (9) read in " + short9 + ".\n10 coefficients are needed.\n ");
  EXPECT_EQ(Cv(500.0, 5), -kRs) << "rank 5 stays empty";

  tpf.messages.clear();
  const std::string missing = (tpf.run.directory() / "missing.tab").string();
  EXPECT_EQ(cppoly_user_init_(&five, nullptr, missing.c_str()), -1);
  EXPECT_NE(tpf.messages.err().find("\nUnable to read user TPF CP polynomial coefficients.\n"),
            std::string::npos);

  // Twenty numbers: the first ten reach rank 6; rank 7 stays empty.
  std::vector<double> twenty = row;
  twenty.resize(20, 1e6);
  const std::string longer = WriteCoefficients(tpf, "twenty.tab", twenty);
  const int six = 6;
  ASSERT_EQ(cppoly_user_init_(&six, nullptr, longer.c_str()), 0);
  EXPECT_EQ(Cv(500.0, 6), Cv(500.0, 4));
  EXPECT_EQ(Cv(500.0, 7), -kRs);

  // The end of the run empties the record's user rows; the loaded calorie
  // row stays and a new conversion brings it back.
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(Cv(500.0, 4), -kRs);
  cppoly_init_(&four);
  EXPECT_NEAR(Cv(500.0, 4) - Cv(500.0, 0), 1000.0 / kM * 4.18386, 1e-9);
}

TEST(TpfCppolynom, RanksOutsideTheTables) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const std::string file = WriteCoefficients(tpf, "zeros.tab", std::vector<double>(10, 0.0));
  const double before = Cv(500.0, 3);
  for (int rank : {3, 14, 0}) {
    tpf.messages.clear();
    EXPECT_EQ(cppoly_user_init_(&rank, nullptr, file.c_str()), -1) << rank;
    EXPECT_EQ(tpf.messages.err(), "\nUser rank " + std::to_string(rank) +
                                      " is outside the user ranks of this model.\n");
  }
  EXPECT_EQ(Cv(500.0, 3), before) << "built-in rank untouched";

  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([] { Cv(300.0, 14); }), 1);
  EXPECT_EQ(tpf.messages.err(), "\nRank 14 is outside the tables of this model.\n");
}

}  // namespace
