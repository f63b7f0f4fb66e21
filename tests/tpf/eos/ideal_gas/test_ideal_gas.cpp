// Ideal-gas heat-capacity part: cp0 = R_r S_cp(T / T_r), with enthalpy and
// entropy its closed-form integrals and the slot's R_gp / M x 1000 as the
// specific gas constant.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/tpf_fixture.h"
#include "tpf/eos/ideal_gas/ideal_gas_cp.h"

namespace {

using qortest::kWaterSlot;
using qortest::TpfRun;

constexpr double kWaterRspec = 461.52332908508777;  // 8.314472 / 18.01528 x 1000, slot 9

double Cv(double T, int rank, int slot = kWaterSlot) {
  return cpexp_helmholtz_cv_(&T, &rank, &slot);
}
double H(double T, int rank, int slot = kWaterSlot) { return cpexp_helmholtz_h_(T, rank, slot); }
double U(double T, int rank, int slot = kWaterSlot) { return cpexp_helmholtz_u_(&T, &rank, &slot); }
double S(double rho, double T, int rank, int slot = kWaterSlot) {
  return cpexp_helmholtz_s_(&rho, &T, &rank, &slot);
}

double RelativeError(double got, double expected) { return std::fabs(got / expected - 1.0); }

// Water (rank 0) against IAPWS-95: the rank's own gas constant 8.31434 makes
// cp0 about 4.4e-6 lower than IAPWS-95's 8.314371 would; the terms are those of
// IAPWS-95.
TEST(TpfIdealGas, WaterCp0MatchesIapws95) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Row {
    double T;
    double cp0;
    double tolerance;
    const char *source;
  };
  const Row rows[] = {
      {300.0, 1864.8333172269404, 1e-9,
       "8.31434 S_cp(300) / 18.01528 x 1000 from the rank-0 terms"},
      {300.0, 1864.8416, 1e-5, "IAPWS-95 cp0, tools/oracles/water_iapws.py"},
      {500.0, 1955.3570, 1e-5, "IAPWS-95 cp0, tools/oracles/water_iapws.py"},
      {1000.0, 2290.6847, 1e-5, "IAPWS-95 cp0, tools/oracles/water_iapws.py"},
  };
  for (const Row &r : rows) {
    EXPECT_LT(RelativeError(Cv(r.T, 0) + kWaterRspec, r.cp0), r.tolerance)
        << "T = " << r.T << ": " << r.source;
  }
}

// cp0 = dh/dT, h - u = R T, ds/dT = cv / T at constant density and ds/drho =
// -R / rho at constant temperature, on the two ranks with data: water's
// Planck-Einstein terms and R134a's fractional powers with a t = 0 term, which
// enters the entropy as c ln tau.
TEST(TpfIdealGas, EnergiesAndEntropyAreTheIntegralsOfCp) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Row {
    int rank;
    double T;
    double rho;
  };
  const Row rows[] = {{0, 280.0, 0.01}, {0, 647.0, 322.0},   {0, 1300.0, 5.0},
                      {18, 250.0, 1.0}, {18, 374.18, 500.0}, {18, 600.0, 20.0}};
  for (const Row &r : rows) {
    SCOPED_TRACE("rank " + std::to_string(r.rank) + " T " + std::to_string(r.T));
    const double cv = Cv(r.T, r.rank);
    const double cp = cv + kWaterRspec;
    const double dT = 1e-5 * r.T;
    const double dhdT = (H(r.T + dT, r.rank) - H(r.T - dT, r.rank)) / (2 * dT);
    EXPECT_LT(RelativeError(dhdT, cp), 1e-7);
    EXPECT_LT(RelativeError(H(r.T, r.rank) - U(r.T, r.rank), kWaterRspec * r.T), 1e-12);
    const double dsdT = (S(r.rho, r.T + dT, r.rank) - S(r.rho, r.T - dT, r.rank)) / (2 * dT);
    EXPECT_NEAR(dsdT, cv / r.T, 1e-7 * std::fabs(cv / r.T));
    const double drho = 1e-4 * r.rho;
    const double dsdrho =
        (S(r.rho + drho, r.T, r.rank) - S(r.rho - drho, r.T, r.rank)) / (2 * drho);
    EXPECT_NEAR(dsdrho, -kWaterRspec / r.rho, 1e-7 * kWaterRspec / r.rho);
    // Helmholtz and Gibbs energies from the same u, h and s.
    const double s = S(r.rho, r.T, r.rank);
    EXPECT_NEAR(cpexp_helmholtz_f_(r.rho, r.T, r.rank, kWaterSlot), U(r.T, r.rank) - r.T * s,
                1e-9 * std::fabs(r.T * s));
    EXPECT_NEAR(cpexp_helmholtz_g_(r.rho, r.T, r.rank, kWaterSlot), H(r.T, r.rank) - r.T * s,
                1e-9 * std::fabs(r.T * s));
  }
}

// The last sum of each kind is remembered: an answer must not depend on what
// was asked before it (another rank at the same temperature, another kind
// of sum at the same rank and temperature, the same rank elsewhere).
TEST(TpfIdealGas, AnswersDoNotDependOnTheRequestsBefore) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  struct Answer {
    double cv, h, u, s;
  };
  const auto ask = [](int rank, double T) {
    return Answer{Cv(T, rank), H(T, rank), U(T, rank), S(2.0, T, rank)};
  };
  const int ranks[] = {0, 18, 0, 33};
  const double temperatures[] = {300.0, 300.0, 450.0, 300.0};
  Answer first[4];
  for (int i = 0; i < 4; ++i) first[i] = ask(ranks[i], temperatures[i]);
  EXPECT_NE(first[0].cv, first[1].cv) << "two ranks at one temperature";
  EXPECT_NE(first[0].cv, first[2].cv) << "one rank at two temperatures";
  for (int i : {3, 1, 0, 2, 0, 1, 3}) {
    SCOPED_TRACE("rank " + std::to_string(ranks[i]) + " T " + std::to_string(temperatures[i]));
    const Answer again = ask(ranks[i], temperatures[i]);
    EXPECT_EQ(again.cv, first[i].cv);
    EXPECT_EQ(again.h, first[i].h);
    EXPECT_EQ(again.u, first[i].u);
    EXPECT_EQ(again.s, first[i].s);
    // One kind after another at the same rank and temperature.
    EXPECT_EQ(Cv(temperatures[i], ranks[i]), first[i].cv);
    EXPECT_EQ(S(2.0, temperatures[i], ranks[i]), first[i].s);
    EXPECT_EQ(Cv(temperatures[i], ranks[i]), first[i].cv);
  }
}

// A rank without terms answers with the gas constant alone.
TEST(TpfIdealGas, EmptyRankGivesMinusTheGasConstantAndNoEnthalpy) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int rank : {33, 42}) {
    EXPECT_NEAR(Cv(300.0, rank), -kWaterRspec, 1e-12) << "rank " << rank;
    EXPECT_EQ(H(300.0, rank), 0.0) << "rank " << rank;
    EXPECT_TRUE(std::isfinite(S(1.0, 300.0, rank))) << "rank " << rank;
  }
}

// The special exponents on a synthetic term list: t = -1 integrates to c ln tau
// in the enthalpy sum, t = 0 to c ln tau in the entropy sum; every sum is the
// antiderivative the model needs (S_h' = S_cp, S_s' = S_cp / tau).
TEST(TpfIdealGas, SpecialExponentsIntegrateToLogarithms) {
  using tpf::IdealGasSum;
  const tpf::IdealGasRank list = {
      5, 4, {2.0, 3.0, 0.5, -0.25, 1.5}, {-1.0, 0.0, 0.5, 2.0, 4.0}, 100.0, 1.0};
  const tpf::IdealGasRank minusOne = {1, 1, {2.0}, {-1.0}, 1.0, 1.0};
  const tpf::IdealGasRank zero = {1, 1, {3.0}, {0.0}, 1.0, 1.0};
  for (double tau : {0.3, 1.0, 2.7}) {
    SCOPED_TRACE("tau " + std::to_string(tau));
    EXPECT_DOUBLE_EQ(tpf::SumIdealGasTerms(IdealGasSum::Enthalpy, minusOne, tau),
                     2.0 * std::log(tau));
    EXPECT_DOUBLE_EQ(tpf::SumIdealGasTerms(IdealGasSum::Entropy, zero, tau), 3.0 * std::log(tau));
    const double d = 1e-5 * tau;
    auto slope = [&](IdealGasSum which) {
      return (tpf::SumIdealGasTerms(which, list, tau + d) -
              tpf::SumIdealGasTerms(which, list, tau - d)) /
             (2 * d);
    };
    const double cp = tpf::SumIdealGasTerms(IdealGasSum::Cp, list, tau);
    EXPECT_NEAR(slope(IdealGasSum::Enthalpy), cp, 1e-8 * std::fabs(cp));
    EXPECT_NEAR(slope(IdealGasSum::Entropy), cp / tau, 1e-8 * std::fabs(cp / tau));
  }
}

}  // namespace
