// Surface tension: the power law and the per-rank correlations with their own
// critical temperatures, the user laws, and what one run leaves to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "expressions/expr_store.h"
#include "../support/coefficient_files.h"
#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::TpfRun;
using qortest::WriteText;

double Sigma0(double T, int rank) { return sigma_0_(&T, &rank); }
double Sigma1(double T, int rank) { return sigma_1_(&T, &rank); }
void Init0(double Tc, int rank) { sigma0_init_(&Tc, &rank); }
void Init1(double Tc, int rank) { sigma1_init_(&Tc, &rank); }

int SetLawFile(int rank, const std::string &path) {
  return sigma1_user_init_(&rank, path.c_str(), nullptr, nullptr);
}

constexpr double kWaterTc = 647.096;  // K

double IapwsWater(double T) {
  const double tau = 1 - T / kWaterTc;
  return 0.2358 * std::pow(tau, 1.256) * (1 - 0.625 * tau);
}

// Water is rank 3 of the correlations: the IAPWS equation itself, and the
// values of the IAPWS surface-tension release's table (mN/m, two decimals).
TEST(TpfSurfaceTension, WaterFollowsTheIapwsEquationAndTable) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  Init1(kWaterTc, 3);
  for (double T : {273.16, 298.15, 373.15, 500.0, 600.0, 640.0}) {
    SCOPED_TRACE(T);
    EXPECT_NEAR(Sigma1(T, 3), IapwsWater(T), 1e-12 * IapwsWater(T));
  }
  EXPECT_EQ(Sigma1(kWaterTc, 3), 0.0);
  EXPECT_EQ(Sigma1(700.0, 3), 0.0);

  const struct {
    double celsius;
    double sigma;  // mN/m
  } table[] = {{0.01, 75.65}, {25, 71.97},  {50, 67.94},  {100, 58.91},
               {200, 37.67},  {300, 14.36}, {350, 3.67},  {370, 0.39}};
  for (const auto &row : table) {
    SCOPED_TRACE(row.celsius);
    EXPECT_NEAR(Sigma1(row.celsius + 273.15, 3) * 1e3, row.sigma, 0.0051);
  }
}

struct CorrelationRow {
  int rank;
  double Tc;     // K
  double T;      // K
  double sigma;  // N/m
};

// Each correlation with the coefficients of its fluid, evaluated by hand
// (Python, double precision) from the published forms.
constexpr CorrelationRow kCorrelations[] = {
    {0, 190.564, 120.0, 1.131773534513969e-02},  // methane
    {1, 407.81, 300.0, 9.891741293722483e-03},  // isobutane
    {2, 369.89, 300.0, 6.762675571045438e-03},  // propane
    {3, 647.096, 373.15, 5.891186858766408e-02},  // water
    {4, 412.44, 300.0, 1.168336013682576e-02},  // R236ea
    {5, 398.07, 300.0, 9.850094663193597e-03},  // R236fa
    {6, 427.16, 300.0, 1.380732639730995e-02},  // R245fa
    {7, 369.89, 250.0, 1.321226557867918e-02},  // propane
    {8, 5.1953, 4.0, 1.100514135096487e-04},  // helium
    {9, 405.4, 300.0, 2.423997683201550e-02},  // ammonia
    {10, 345.857, 250.0, 9.824411033878459e-03},  // R143a
    {11, 345.27, 250.0, 1.030301998986688e-02},  // R404A
    {12, 343.77, 250.0, 1.014821074268139e-02},  // R507A
    {13, 289.733, 200.0, 1.208320044113070e-02},  // xenon
};

TEST(TpfSurfaceTension, BuiltInCorrelationsByRank) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (const CorrelationRow &c : kCorrelations) {
    SCOPED_TRACE("rank " + std::to_string(c.rank));
    Init1(c.Tc, c.rank);
    EXPECT_NEAR(Sigma1(c.T, c.rank), c.sigma, 1e-12 * c.sigma);
    EXPECT_EQ(Sigma1(c.Tc, c.rank), 0.0);  // at Tc every correlation vanishes
    EXPECT_EQ(Sigma1(c.Tc + 1, c.rank), 0.0);
  }
  // Ranks 14 to 17 have no correlation (R407C, on rank 17, gets 0 everywhere).
  for (int rank = 14; rank <= 17; ++rank) {
    Init1(400.0, rank);
    EXPECT_EQ(Sigma1(300.0, rank), 0.0) << rank;
  }
}

TEST(TpfSurfaceTension, PowerLawKeepsItsOwnCriticalTemperatures) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // R134a: 0.06016 (1 - 300/374.18)^1.26.
  Init0(374.18, 0);
  EXPECT_NEAR(Sigma0(300.0, 0), 0.0078304678914333, 0.0078304678914333 * 1e-12);
  EXPECT_EQ(Sigma0(374.18, 0), 0.0);
  EXPECT_EQ(Sigma0(400.0, 0), 0.0);

  // Rank 3 is para-hydrogen for the power law and water for the
  // correlations: storing one critical temperature leaves the other alone.
  Init0(32.938, 3);
  Init1(kWaterTc, 3);
  EXPECT_NEAR(Sigma0(20.0, 3), 0.001969496360771262, 0.001969496360771262 * 1e-12);
  EXPECT_NEAR(Sigma1(300.0, 3), IapwsWater(300.0), 1e-12 * IapwsWater(300.0));

  // A rank whose critical temperature was never stored gives 0.
  EXPECT_EQ(Sigma0(100.0, 5), 0.0);
  EXPECT_EQ(Sigma1(100.0, 5), 0.0);
}

TEST(TpfSurfaceTension, TenUserRanksPerRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(sigma_add_user_fluid_(), 18 + k);
  EXPECT_EQ(sigma_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(), "\nReaching the maximum number of TPF fluids (10).\n");
  EXPECT_EQ(sigma_add_user_fluid_(), -1);  // the count stays at 10
  EXPECT_NE(tpf.messages.err().rfind("(10).\n"), std::string::npos);
}

TEST(TpfSurfaceTension, UserPowerLaw) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = sigma_add_user_fluid_();
  const double pair[2] = {0.05, 1.2};
  ASSERT_EQ(sigma0_user_init_(&rank, pair), 0);
  Init0(400.0, rank);
  EXPECT_NEAR(Sigma0(300.0, rank), 0.00947322854068999, 0.00947322854068999 * 1e-12);
}

// A law file written as an ordinary text line, with either line end.
TEST(TpfSurfaceTension, UserExpressionLawFromTheFirstLineOfAFile) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int lf = sigma_add_user_fluid_();
  const int crlf = sigma_add_user_fluid_();
  ASSERT_EQ(SetLawFile(lf, WriteText(tpf, "law.txt", "0.07*(1-T/500)\nnot read\n")), 0);
  ASSERT_EQ(SetLawFile(crlf, WriteText(tpf, "law_crlf.txt", "0.07*(1-T/500)\r\n")), 0);
  EXPECT_EQ(tpf.messages.err().find("Unable"), std::string::npos);
  for (int rank : {lf, crlf}) {
    Init1(500.0, rank);
    EXPECT_NEAR(Sigma1(300.0, rank), 0.028, 1e-15) << rank;
    EXPECT_EQ(Sigma1(600.0, rank), 0.0) << rank;
  }
}

double ConstantLaw(int *datum, double *T) { return *datum * 1e-3 + *T * 1e-6; }

// A callback law is evaluated at Tc itself (only above it does the engine
// answer 0) and receives its datum and the temperature.
TEST(TpfSurfaceTension, UserCallbackLawReceivesItsDatumAndTheTemperature) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = sigma_add_user_fluid_();
  const int datum = 7;
  ASSERT_EQ(sigma1_user_init_(&rank, nullptr, &ConstantLaw, &datum), 0);
  Init1(400.0, rank);
  EXPECT_DOUBLE_EQ(Sigma1(300.0, rank), 7e-3 + 300e-6);
  EXPECT_DOUBLE_EQ(Sigma1(400.0, rank), 7e-3 + 400e-6);
  EXPECT_EQ(Sigma1(400.5, rank), 0.0);
}

TEST(TpfSurfaceTension, UserLawFilesThatCannotServeAreRefused) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = sigma_add_user_fluid_();

  const std::string missing = (tpf.run.directory() / "absent.txt").string();
  EXPECT_EQ(SetLawFile(rank, missing), -1);
  EXPECT_EQ(tpf.messages.err(), "\nUnable to open '" + missing +
                                    "'.\n\nUnable to initialize surface tension expression.\n");

  tpf.messages.clear();
  const std::string empty = WriteText(tpf, "empty.txt", "");
  EXPECT_EQ(SetLawFile(rank, empty), -1);
  EXPECT_EQ(tpf.messages.err(), "\nUnable to read '" + empty +
                                    "'.\n\nUnable to initialize surface tension expression.\n");

  tpf.messages.clear();
  const std::string bad = WriteText(tpf, "bad.txt", "0.07*(1-T/\n");
  EXPECT_EQ(SetLawFile(rank, bad), -1);
  EXPECT_NE(tpf.messages.err().find("\nUnable to initialize surface tension expression from " +
                                    bad + ".\n"),
            std::string::npos);
}

TEST(TpfSurfaceTension, RanksOutsideTheTablesAreRefused) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const std::string law = WriteText(tpf, "law.txt", "0.01\n");
  const double pair[2] = {0.05, 1.2};
  for (int rank : {30, 28, -1}) {
    SCOPED_TRACE(rank);
    tpf.messages.clear();
    EXPECT_EQ(SetLawFile(rank, law), -1);
    EXPECT_EQ(sigma0_user_init_(&rank, pair), -1);
    const std::string line =
        "\nSurface tension rank " + std::to_string(rank) + " is outside 0 to 27.\n";
    EXPECT_EQ(tpf.messages.err(), line + line);
  }
  // The library's own calls with such a rank end the run.
  struct {
    const char *what;
    void (*call)();
  } fatal[] = {
      {"sigma_0_", [] { Sigma0(300.0, 28); }},
      {"sigma_1_", [] { Sigma1(300.0, -1); }},
      {"sigma0_init_", [] { Init0(400.0, 100); }},
      {"sigma1_init_", [] { Init1(400.0, 28); }},
  };
  for (const auto &f : fatal) {
    SCOPED_TRACE(f.what);
    tpf.messages.clear();
    EXPECT_EQ(TpfRun::Guard(f.call), 1);
    EXPECT_NE(tpf.messages.err().find("is outside 0 to 27."), std::string::npos);
  }
}

// A reserved user rank whose law was never given ends the run with the
// expression store's message rather than evaluating any stored expression.
TEST(TpfSurfaceTension, UnsetUserLawEndsTheRun) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  char name[] = "T";
  char *names[] = {name};
  ASSERT_EQ(CheckExpression("1", 1, names), 0);  // an expression with id 0 exists
  const int rank = sigma_add_user_fluid_();
  Init1(500.0, rank);
  EXPECT_EQ(TpfRun::Guard([&] { Sigma1(300.0, rank); }), 1);
  EXPECT_NE(tpf.messages.err().find("Call to EvaluateExpression with invalid index -1\n"),
            std::string::npos);
}

// The second run of a process starts as the first: user ranks from 18, no
// critical temperature, no user law, even where the new expression store
// hands out the old law's id to another expression.
TEST(TpfSurfaceTension, NextRunStartsWithoutTheLastRunsLawsAndTemperatures) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const int rank = sigma_add_user_fluid_();
  ASSERT_EQ(rank, 18);
  ASSERT_EQ(SetLawFile(rank, WriteText(tpf, "law.txt", "0.07*(1-T/500)\n")), 0);
  Init1(500.0, rank);
  Init1(kWaterTc, 3);
  Init0(374.18, 0);
  ASSERT_NEAR(Sigma1(300.0, rank), 0.028, 1e-15);

  ASSERT_EQ(tpf.EndRun(), 0);
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(Sigma1(300.0, 3), 0.0);
  EXPECT_EQ(Sigma0(300.0, 0), 0.0);
  EXPECT_EQ(Sigma1(300.0, rank), 0.0);
  char name[] = "T";
  char *names[] = {name};
  ASSERT_EQ(CheckExpression("1000", 1, names), 0);  // the old law's id, another law
  EXPECT_EQ(sigma_add_user_fluid_(), 18);
  Init1(500.0, rank);
  EXPECT_EQ(TpfRun::Guard([&] { Sigma1(300.0, rank); }), 1);
  EXPECT_NE(tpf.messages.err().find("Call to EvaluateExpression with invalid index -1\n"),
            std::string::npos);
}

}  // namespace
