// Gas properties: the temperature-law gases of the moist-air library against
// values worked by hand from their laws, the four regions of the two-range
// polynomial and its continuity correction, constant-property gases, the lower
// bounds and validity warnings inside the discontinuity protocol, the index
// check, and user-defined gases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gas_test_support.h"

namespace {

using qortest::At;
using qortest::EndStatus;
using qortest::Gas;

struct GasProps : qortest::GasRun {};

// ---- temperature-law gases -------------------------------------------------

// Expected values evaluated by hand (double precision) from the 18 reals of
// each gas: cp = cp0 (ca + cb dT + cc dT^2), h(T0) = cp0 ca T0, the viscosity
// and conductivity laws, the straight-line continuation of cp below Tmin and
// the conductivity held at the validity bounds.
TEST_F(GasProps, TemperatureLawGasesOfMoistAir) {
  DefineAir();
  DefineVapour();
  struct Row {
    qortest::GasProperty f;
    int gas;
    double T, expected;
    const char *why;
  };
  const Row rows[] = {
      {sagohr_, 201, 300, 1.161399718941268, "p / (r T)"},
      {sagpc_, 201, 300, 993.9817614999998, "cp0 ca at T0"},
      {sagh_, 201, 300, 298194.52845, "cp0 ca T0 at T0"},
      {sagum_, 201, 300, 1.9362922031437256e-05, "mu0 10^a at T0 (not the data's mu0)"},
      {sagmal_, 201, 300, 0.026695264, "lam0 a at T0"},
      {sagpc_, 201, 1000, 1136.6387442228, "quadratic law"},
      {sagmal_, 201, 2000, 0.09705863848959999, "at the upper validity bound"},
      {sagmal_, 201, 2500, 0.09705863848959999, "held at 2000 K above the bound"},
      {sagpc_, 201, 50, 940.4381953382, "tangent line of the law at Tmin = 100 K"},
      {sagmal_, 201, 50, 0.011846558105599998, "held at 100 K below the bound"},
      {sagum_, 201, 2500, 1.9071602074956718e-05, "the viscosity law is not held"},
      {sagpc_, 202, 300, 1859.6533037499998, "vapour cp0 ca"},
      {sagh_, 202, 300, 557895.9911250001, "vapour cp0 ca T0"},
      {sagum_, 202, 300, 9.522675601575153e-06, "vapour viscosity law at T0"},
      {sagmal_, 202, 300, 0.0180575, "vapour lam0 (a = 1)"},
  };
  for (const Row &r : rows)
    EXPECT_NEAR(At(r.f, 1e5, r.T, r.gas), r.expected, 1e-10 * r.expected)
        << r.gas << " at " << r.T << " K: " << r.why;
  int air = 201;
  EXPECT_EQ(sagr_(&air), 287.01);
  EXPECT_EQ(At(sags_, 1e3, 300, 201), At(sags_, 1e6, 300, 201)) << "no pressure term";
  EXPECT_EQ(capture.err(), "");
}

// ---- the two-range polynomial ----------------------------------------------

// A code-0 gas defined with a synthetic polynomial whose sets differ in every
// coefficient: cptmin 200 K, cptmid 1000 K, cptmax 3000 K.
struct Polynomial : GasProps {
  static constexpr int kGas = 50;
  static constexpr double kMolarMass = 0.028;
  static constexpr double kUpper[7] = {3.0, 1.0e-3, -2.0e-7, 3.0e-11, -1.0e-15, -900.0, 5.0};
  static constexpr double kLower[7] = {3.6, -4.0e-4, 1.5e-6, -1.2e-9, 3.0e-13, -1100.0, 2.0};

  void SetUp() override {
    const double critical[6] = {kMolarMass, 126.2, 3.3958e6, 0.0372, 100.0, 4000.0};
    double polynomial[19] = {1e5, 298.15, 200.0, 3000.0, 1000.0};
    for (int k = 0; k < 7; ++k) {
      polynomial[5 + k] = kUpper[k];
      polynomial[12 + k] = kLower[k];
    }
    const double laws[18] = {0, 1e5, 300, 1040, 0, 1.78e-5, 0.026, 100, 4000};
    const int eos = 0, n = kGas;
    sagrrgp_("synthetic", critical, polynomial, laws, &eos, &n);
  }
  static double R() { return 8.3145 / kMolarMass; }
  static double P(const double *a, double T) {
    return a[0] + T * (a[1] + T * (a[2] + T * (a[3] + T * a[4])));
  }
  static double DP(const double *a, double T) {
    return a[1] + T * (2 * a[2] + T * (3 * a[3] + T * 4 * a[4]));
  }
  static double H(const double *a, double T) {
    return a[5] + T * (a[0] + T * (a[1] / 2 + T * (a[2] / 3 + T * (a[3] / 4 + T * a[4] / 5))));
  }
};

TEST_F(Polynomial, CorrectedSetsAgreeInCpAndEnthalpyAtTheSwitch) {
  const double *upper = Gas(kGas).cpcoef;
  const double *lower = upper + 7;
  EXPECT_NEAR(P(upper, 1000.0), P(lower, 1000.0), 1e-12 * P(lower, 1000.0));
  EXPECT_NEAR(H(upper, 1000.0), H(lower, 1000.0), 1e-12 * std::fabs(H(lower, 1000.0)));
  for (int k = 0; k < 7; ++k) EXPECT_EQ(lower[k], kLower[k]) << "the lower set is kept";
  for (int k : {1, 2, 3, 4, 6}) EXPECT_EQ(upper[k], kUpper[k]) << "only a1 and a6 move";
  // Across the switch the functions are continuous too.
  const double below = At(sagpc_, 1e5, 1000.0, kGas);
  const double above = At(sagpc_, 1e5, std::nextafter(1000.0, 2000.0), kGas);
  EXPECT_NEAR(below, above, 1e-12 * below);
}

TEST_F(Polynomial, EnthalpyIsTheIntegralOfCpInEveryRegion) {
  for (double T : {150.0, 600.0, 1500.0, 3500.0}) {
    const double dT = 1e-3;
    const double slope = (At(sagh_, 1e5, T + dT, kGas) - At(sagh_, 1e5, T - dT, kGas)) / (2 * dT);
    const double cp = At(sagpc_, 1e5, T, kGas);
    EXPECT_NEAR(slope, cp, 1e-7 * cp) << T;
  }
}

TEST_F(Polynomial, EntropyRisesAsCpOverTInRangeAndIsContinuousAtTheEnds) {
  for (double T : {600.0, 1500.0}) {
    const double dT = 1e-3;
    const double slope = (At(sags_, 1e5, T + dT, kGas) - At(sags_, 1e5, T - dT, kGas)) / (2 * dT);
    EXPECT_NEAR(slope, At(sagpc_, 1e5, T, kGas) / T, 1e-7 * slope) << T;
  }
  for (double end : {200.0, 3000.0}) {
    const double s = At(sags_, 1e5, end, kGas);
    const double outside = At(sags_, 1e5, end < 1000 ? end - 1e-9 : end + 1e-9, kGas);
    EXPECT_NEAR(outside, s, 1e-12 * std::fabs(s)) << end;
  }
}

TEST_F(Polynomial, BelowTheRangeCpIsTheTangentOfTheFullLowerPolynomial) {
  for (double T : {50.0, 150.0, 199.0}) {
    const double expected = R() * (P(kLower, 200.0) + DP(kLower, 200.0) * (T - 200.0));
    EXPECT_NEAR(At(sagpc_, 1e5, T, kGas), expected, 1e-12 * expected) << T;
  }
  // Above the range the upper set continues the same way from 3000 K.
  const double *upper = Gas(kGas).cpcoef;
  const double expected = R() * (P(upper, 3000.0) + DP(upper, 3000.0) * 500.0);
  EXPECT_NEAR(At(sagpc_, 1e5, 3500.0, kGas), expected, 1e-12 * expected);
  // The ends themselves take the in-range sums.
  EXPECT_NEAR(At(sagpc_, 1e5, 200.0, kGas), R() * P(kLower, 200.0), 1e-12 * R() * 4);
  EXPECT_NEAR(At(sagpc_, 1e5, 3000.0, kGas), R() * P(upper, 3000.0), 1e-12 * R() * 5);
}

// Replacing the polynomial of a created gas: a lower a1 larger by 2 moves the
// upper a1 by 2 and warns; a lower a1 smaller by 2 moves it silently (the
// thresholds are signed). In both the enthalpy offset is 0: it is computed
// after the cp correction.
TEST_F(GasProps, ReplacedPolynomialIsMadeContinuousAndWarnsOnLargePositiveOffsets) {
  sagrpgp_(1000, 700, 1.8e-5, 0.026, "const", 31);
  for (double offset : {2.0, -2.0}) {
    capture.clear();
    double polynomial[19] = {0, 0, 200.0, 3000.0, 1000.0};
    for (int k = 0; k < 7; ++k) polynomial[5 + k] = polynomial[12 + k] = Polynomial::kUpper[k];
    polynomial[12] += offset;
    sagrjf_(polynomial, 31);
    const GasStruct &g = Gas(31);
    EXPECT_EQ(g.cpcoef[0], g.cpcoef[7]) << offset;
    EXPECT_EQ(g.cpcoef[5], g.cpcoef[12]) << offset;
    EXPECT_EQ(g.cpdeg, 4);
    EXPECT_EQ(g.defkind, 3);
    EXPECT_EQ(*g.r, 300.0) << "the gas constant stays";
    if (offset > 0) {
      EXPECT_EQ(capture.err(),
                "\nWarning for gas index 31\n"
                "Continuity was not ensured for Cp and h over the 2 temperature range\n"
                "Correction for upper temperature constant coefficients\n"
                "Cp offset = 2.000000\n"
                "h offset = 0.000000\n");
    } else {
      EXPECT_EQ(capture.err(), "");
    }
  }
}

TEST_F(GasProps, ReplacedPolynomialDegreeFollowsTheUpperSetOnly) {
  sagrpgp_(1000, 700, 1.8e-5, 0.026, "const", 31);
  // Upper a4 2e-12 and a5 1e-31 (below the 1e-30 threshold); lower a5 5.
  double polynomial[19] = {0, 0, 200.0, 3000.0, 1000.0, 3.5, 0, 0, 2e-12, 1e-31, 0, 0,
                           3.5, 0, 0, 0, 5.0, 0, 0};
  sagrjf_(polynomial, 31);
  EXPECT_EQ(Gas(31).cpdeg, 3);
  polynomial[8] = 0.0;  // nothing above a1 in the upper set
  sagrjf_(polynomial, 31);
  EXPECT_EQ(Gas(31).cpdeg, 0);
}

// ---- constant-property gases -------------------------------------------------

TEST_F(GasProps, ConstantPropertiesHoldOutsideTheirRange) {
  sagrpgp_(1000, 700, 1.8e-5, 0.026, "const", 9);
  for (double T : {50.0, 500.0, 1500.0}) {
    EXPECT_NEAR(At(sagpc_, 1e5, T, 9), 1000.0, 1e-12 * 1000) << T;
    EXPECT_NEAR(At(sagh_, 1e5, T, 9), 1000.0 * T, 1e-12 * 1000 * T) << "h = cp T at " << T;
    EXPECT_EQ(At(sagum_, 1e5, T, 9), 1.8e-5) << T;
    EXPECT_EQ(At(sagmal_, 1e5, T, 9), 0.026) << T;
  }
  EXPECT_NEAR(At(sagohr_, 2e5, 400, 9), 2e5 / (300.0 * 400), 1e-15);
}

// ---- the index check -----------------------------------------------------------

TEST_F(GasProps, IndicesAreCheckedInTheFirstCallAndWhenOutsideTheTable) {
  DefineAir();
  int first = -1;
  EXPECT_EQ(sagpc_(std::data({1e5}), std::data({300.0}), &first), At(sagpc_, 1e5, 300, 201));
  EXPECT_EQ(first, 201) << "-1 is replaced in the caller's variable";
  for (bool window : {true, false}) {
    if (window) run.firstCall(); else run.free();
    for (int n : {5, 0, 202, 100000}) {
      capture.clear();
      EXPECT_EQ(EndStatus([&] { At(sagh_, 1e5, 300, n); }), 1) << n;
      EXPECT_EQ(capture.err(),
                "\nPneumatic gas type index " + std::to_string(n) +
                    " is not set.\nYou should define this gas in a PNGD00x submodel of gas "
                    "properties.\n")
          << n;
    }
  }
}

// ---- lower bounds and validity warnings ----------------------------------------

TEST_F(GasProps, NonPositiveCpAsksForAStepReductionAndGoesOnWithTheBound) {
  // cp = 1000 (1 - 0.01 (T - 300)) is negative at 410 K.
  std::array<double, 18> data = qortest::kAirData;
  data[3] = 1000, data[9] = 1, data[10] = -0.01, data[11] = 0, data[2] = 300;
  data[7] = 100, data[8] = 2000;
  sagrgp_(data.data(), "falling", 9);
  run.free();
  EXPECT_EQ(At(sagpc_, 1e5, 410, 9), 1e-10);
  EXPECT_EQ(capture.err(),
            "\nError in pneumatic data of gas 9.\n"
            "\nSpecific heat at constant pressure should be greater than zero.\n");
  EXPECT_EQ(run.panicRequested(), 1);
  EXPECT_EQ(run.panicRequested(), 0) << "the request was consumed";
  capture.clear();
  EXPECT_EQ(At(sagpc_, 1e5, 410, 9), 1e-10);
  EXPECT_NE(capture.err(), "") << "printed on every such call";
}

TEST_F(GasProps, NonPositiveConductivityAsksForAStepReductionAndGoesOnWithTheBound) {
  std::array<double, 18> data = qortest::kAirData;
  data[15] = -1.0, data[16] = 0.0, data[17] = 0.0;
  sagrgp_(data.data(), "insulating", 9);
  run.free();
  EXPECT_EQ(At(sagmal_, 1e5, 300, 9), 1e-10);
  EXPECT_EQ(capture.err(),
            "\nError in pneumatic data of gas 9.\n"
            "\nThermal conductivity should be greater than zero.\n");
  EXPECT_EQ(run.panicRequested(), 1);
}

TEST_F(GasProps, ValidityWarningsAreCountedOverAllGases) {
  DefineAir();
  DefineVapour();
  const std::string minimum = "\nWarning: minimum temperature of validity domain has been reached";
  const std::string maximum = "\nWarning: maximum temperature of validity domain has been reached";
  auto check = [](double T, int gas) { sagptck_(std::data({1e5}), &T, &gas); };

  check(0.0, 201);  // first call: a warning, no step reduction
  EXPECT_EQ(capture.err(), minimum + "\nusing pneumatic gas 201.\n");
  EXPECT_EQ(run.panicRequested(), 0);

  run.free();
  capture.clear();
  check(0.0, 201);
  EXPECT_EQ(capture.err(), "") << "a non-positive T after the first call only steps down";
  EXPECT_EQ(run.panicRequested(), 1);

  for (int i = 0; i < 4; ++i) check(50.0, 202);
  std::string three;
  for (int i = 0; i < 3; ++i) three += minimum + "\nusing pneumatic gas 202.\n";
  EXPECT_EQ(capture.err(), three) << "four minimum warnings in all";
  EXPECT_EQ(get_gas_struct_()->nwarntmin, 4);

  capture.clear();
  check(2500.0, 201);
  EXPECT_EQ(capture.err(), maximum + "\nusing pneumatic gas 201.\n");
  check(500.0, 201);
  EXPECT_EQ(capture.err(), maximum + "\nusing pneumatic gas 201.\n") << "inside: nothing";
  EXPECT_EQ(run.panicRequested(), 0);
}

// ---- user-defined gases ------------------------------------------------------------

TEST_F(GasProps, UserDefinedGasAnswersFromTheHooks) {
  sagsetuserd_(7);
  int gas = 7;
  EXPECT_EQ(sagr_(&gas), 1.0);
  for (qortest::GasProperty f : {sagohr_, sagpc_, sagh_, sags_, sagum_, sagmal_})
    EXPECT_EQ(At(f, 1e5, 300, 7), 1.0);
  sagseteosuserd_(7);
  EXPECT_EQ(At(sagpc_, 1e5, 300, 7), 1.0) << "the hooks come before the equation of state";
  EXPECT_EQ(EndStatus([] { sagsetuserd_(7); }), 1) << "created once per run";
}

}  // namespace
