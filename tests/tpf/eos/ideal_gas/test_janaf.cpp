// JANAF ideal-gas model: the built-in rank against its NASA polynomials with
// the slot's scale, the set switch at Tmid, the relations between cp, cv, h, u
// and s, the user ranks with their coefficient files, and the ranks outside
// the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/coefficient_files.h"
#include "../../support/tpf_fixture.h"

namespace {

using qortest::TpfRun;
using qortest::WriteCoefficients;

constexpr int kSlot = 32;  // M = 148.9099 g/mol, Rm = 8.314472 J/(mol K)
const double kF = 8.314472 / 148.9099 * 1000.0;

const std::vector<double> kHigh = {11.788997, 0.010127942, -4.3242826e-06, 8.2543702e-10,
                                   -5.7605133e-14};
const std::vector<double> kLow = {-0.21952401, 0.048986991, -5.350135e-05, 2.9784889e-08,
                                  -6.739354e-12};

double Poly(const std::vector<double> &c, double T) {
  return c[0] + c[1] * T + c[2] * T * T + c[3] * T * T * T + c[4] * T * T * T * T;
}

double Cv(double T, int rank, int slot = kSlot) { return janaf_cv_(&T, &rank, &slot); }
double U(double T, int rank, int slot = kSlot) { return janaf_u_(&T, &rank, &slot); }
double S(double rho, double T, int rank, int slot = kSlot) {
  return janaf_s_(&rho, &T, &rank, &slot);
}

TEST(TpfJanaf, BuiltInRankSwitchesToTheHighSetAtTmid) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // F times the high set at 1000 K, as published: 1025.16868098 J/(kg K).
  EXPECT_NEAR(janaf_cp_(1000.0, 0, kSlot), kF * Poly(kHigh, 1000.0), 1e-12 * 1025.0);
  EXPECT_NEAR(janaf_cp_(1000.0, 0, kSlot), 1025.16868098, 1e-11 * 1025.0);
  EXPECT_NEAR(janaf_cp_(999.9, 0, kSlot), kF * Poly(kLow, 999.9), 1e-12 * 1025.0);
  EXPECT_NEAR(janaf_cp_(300.0, 0, kSlot), kF * Poly(kLow, 300.0), 1e-12 * 1025.0);
  EXPECT_NEAR(janaf_cp_(3000.0, 0, kSlot), kF * Poly(kHigh, 3000.0), 1e-12 * 1025.0);
}

// cp - cv = F and h - u = F T; within a set dh/dT = cp and, at constant
// density, ds/dT = cv/T; the density enters s as -F ln(rho).
TEST(TpfJanaf, IdealGasRelations) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (double T : {300.0, 999.9, 1000.0, 3000.0}) {
    SCOPED_TRACE(T);
    const double cp = janaf_cp_(T, 0, kSlot);
    EXPECT_NEAR(cp - Cv(T, 0), kF, 1e-14 * cp * 10);
    const double h = janaf_h_(T, 0, kSlot);
    EXPECT_NEAR(h - U(T, 0), kF * T, 1e-14 * std::fabs(h) * 10);
    EXPECT_NEAR(S(4.0, T, 0) - S(2.0, T, 0), -kF * std::log(2.0), 1e-9);
  }
  for (double T : {500.0, 2000.0}) {
    const double d = 1e-3 * T;
    const double cp = janaf_cp_(T, 0, kSlot), cv = Cv(T, 0);
    EXPECT_NEAR((janaf_h_(T + d, 0, kSlot) - janaf_h_(T - d, 0, kSlot)) / (2 * d), cp, 1e-6 * cp);
    EXPECT_NEAR((S(2.0, T + d, 0) - S(2.0, T - d, 0)) / (2 * d), cv / T, 1e-6 * cv / T);
  }
}

TEST(TpfJanaf, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(janaf_add_user_fluid_(), k);
  EXPECT_EQ(janaf_add_user_fluid_(), -1);
  EXPECT_EQ(janaf_add_user_fluid_(), -1) << "the count stays at 10";
  EXPECT_EQ(tpf.messages.err(), "\nReaching the maximum number of TPF JANAF user fluids (10).\n"
                                "\nReaching the maximum number of TPF JANAF user fluids (10).\n");
  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(janaf_add_user_fluid_(), 1) << "the next run starts again";
}

TEST(TpfJanaf, UserRanksFromCoefficientFiles) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double tlow = 100, thigh = 4000, tmid = 700;
  // Rank 1: the built-in sets with their own switch at 700 K and constants.
  std::vector<double> row = kHigh;
  row.insert(row.end(), {1000.0, 20.0});
  row.insert(row.end(), kLow.begin(), kLow.end());
  row.insert(row.end(), {-500.0, 30.0});
  const std::string fourteen = WriteCoefficients(tpf, "fourteen.tab", row);
  const int one = 1;
  ASSERT_EQ(janaf_user_init_(&one, &tlow, &thigh, &tmid, nullptr, fourteen.c_str()), 0);
  EXPECT_NEAR(janaf_cp_(700.0, 1, kSlot), kF * Poly(kHigh, 700.0), 1e-9);
  EXPECT_NEAR(janaf_cp_(699.0, 1, kSlot), kF * Poly(kLow, 699.0), 1e-9);
  // Both ranks on the high set at 1500 K and on the low set at 500 K: the
  // enthalpy and entropy constants are the only difference, and the loaded
  // rank refers its entropy to the same gas constant as rank 0.
  EXPECT_NEAR(janaf_h_(1500.0, 1, kSlot) - janaf_h_(1500.0, 0, kSlot), kF * 1000.0, 1e-6);
  EXPECT_NEAR(janaf_h_(500.0, 1, kSlot) - janaf_h_(500.0, 0, kSlot), kF * -500.0, 1e-6);
  EXPECT_NEAR(S(2.0, 1500.0, 1) - S(2.0, 1500.0, 0), kF * 20.0, 1e-9);
  EXPECT_NEAR(S(2.0, 500.0, 1) - S(2.0, 500.0, 0), kF * 30.0, 1e-9);

  // Thirteen numbers are refused with their count; the row stays.
  row.pop_back();
  const std::string thirteen = WriteCoefficients(tpf, "thirteen.tab", row);
  EXPECT_EQ(janaf_user_init_(&one, &tlow, &thigh, &tmid, nullptr, thirteen.c_str()), -1);
  EXPECT_EQ(tpf.messages.err(), "Not enough coefficients (13) read in " + thirteen +
                                    ".\n14 coefficients are needed.\n ");
  EXPECT_NEAR(janaf_cp_(700.0, 1, kSlot), kF * Poly(kHigh, 700.0), 1e-9);

  tpf.messages.clear();
  const std::string missing = (tpf.run.directory() / "missing.tab").string();
  EXPECT_EQ(janaf_user_init_(&one, &tlow, &thigh, &tmid, nullptr, missing.c_str()), -1);
  EXPECT_NE(tpf.messages.err().find("\nUnable to read user TPF Janaf coefficients.\n"),
            std::string::npos);

  // Twenty numbers: only the first fourteen reach rank 2's row; rank 3 stays zero.
  std::vector<double> twenty(20, 0.0);
  twenty[0] = 3.5;
  for (int k = 14; k < 20; ++k) twenty[k] = 1e6;
  const std::string longer = WriteCoefficients(tpf, "twenty.tab", twenty);
  const int two = 2;
  ASSERT_EQ(janaf_user_init_(&two, &tlow, &thigh, &tmid, nullptr, longer.c_str()), 0);
  EXPECT_NEAR(janaf_cp_(800.0, 2, kSlot), kF * 3.5, 1e-9);
  EXPECT_EQ(janaf_cp_(800.0, 3, kSlot), 0.0);
  EXPECT_EQ(janaf_cp_(300.0, 3, kSlot), 0.0);
}

// Loaders refuse rank 0 and ranks past 10 without writing; evaluators end
// the run on a rank outside the tables.
TEST(TpfJanaf, RanksOutsideTheTables) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  std::vector<double> zeros(14, 0.0);
  const std::string file = WriteCoefficients(tpf, "zeros.tab", zeros);
  const double tlow = 100, thigh = 4000, tmid = 700;
  for (int rank : {0, 11, -1}) {
    tpf.messages.clear();
    EXPECT_EQ(janaf_user_init_(&rank, &tlow, &thigh, &tmid, nullptr, file.c_str()), -1) << rank;
    EXPECT_EQ(tpf.messages.err(), "\nUser rank " + std::to_string(rank) +
                                      " is outside the user ranks of this model.\n");
  }
  EXPECT_NEAR(janaf_cp_(1000.0, 0, kSlot), 1025.16868098, 1e-11 * 1025.0) << "rank 0 untouched";

  tpf.messages.clear();
  EXPECT_EQ(TpfRun::Guard([] { janaf_cp_(300.0, 11, kSlot); }), 1);
  EXPECT_EQ(tpf.messages.err(), "\nRank 11 is outside the tables of this model.\n");
}

}  // namespace
