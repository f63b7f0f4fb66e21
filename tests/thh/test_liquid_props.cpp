// Liquid property evaluation by node and by pressure and temperature: the
// water of the moist-air library against worked values and thermodynamic
// identities, the order of the value sources, and the positivity guards.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

using PtForm = double (*)(double *, double *, int *);

// Passes the addresses of its own by-value copies of p, T and n, so the caller's variables are
// never written. Fluid 203 is the default because every water test here evaluates that fluid
// number.
double At(PtForm form, double p, double T, int n = 203) { return form(&p, &T, &n); }

struct LiquidProps : ::testing::Test, ThhRun {};

// At 1e5 Pa and 20 degC the enthalpy and entropy are exactly zero and vs is exactly 1/998.
TEST_F(LiquidProps, WaterAtTheReferenceStateGivesItsReferenceValues) {
  Water();
  const struct {
    const char *name;
    PtForm form;
    double expected;
  } rows[] = {
      {"rho", tfrhopti_, 998.0},     {"mu", tfmupti_, 0.001005}, {"cp", tfcppti_, 4183.0},
      {"lambda", tflampti_, 0.598},  {"h", tfhpti_, 0.0},        {"s", tfspti_, 0.0},
      {"vs", tfvspti_, 1.0 / 998.0},
  };
  // The tolerance is 1e-12 relative plus 1e-9 absolute, because a purely relative band would be
  // zero for the h and s rows that expect 0. For rho the band is about 1.998e-9.
  for (const auto &r : rows)
    EXPECT_NEAR(At(r.form, 1e5, 20.0), r.expected, 1e-12 * std::fabs(r.expected) + 1e-9) << r.name;
  // An empty error stream proves the reference state raised no range message.
  EXPECT_EQ(capture.err(), "");
}

// Worked values of the water characteristic (relative 1e-8).
TEST_F(LiquidProps, WaterAtWorkedStates) {
  Water();
  const struct {
    double p, T;
    const char *name;
    PtForm form;
    double expected;
  } rows[] = {
      {1e5, 60.0, "rho", tfrhopti_, 983.648955},
      {1e5, 60.0, "mu", tfmupti_, 4.47628842e-4},
      {1e5, 60.0, "cp", tfcppti_, 4173.84425},
      {1e5, 60.0, "lambda", tflampti_, 0.654757376},
      {1e5, 60.0, "h", tfhpti_, 166983.531},
      {1e5, 60.0, "s", tfspti_, 533.977718},
      {1e5, 60.0, "alpha", tfalphapti_, 5.10531549e-4},
      {1e5, 60.0, "bm2", tfbm2pti_, 2.20562957e9},
      {2e7, 50.0, "rho", tfrhopti_, 997.321026},
      {2e7, 50.0, "h", tfhpti_, 142457.833},
      {3e7, 80.0, "rho", tfrhopti_, 985.365460532848},
      {3e7, 80.0, "h", tfhpti_, 274014.46828010096},
      {3e7, 80.0, "s", tfspti_, 757.5133769176233},
      {1.1e7, 20.0, "h", tfhpti_, 10217.34070025658},
      {1.1e7, 20.0, "s", tfspti_, -2.309969939879759},
  };
  // The pressure and temperature are streamed after the member name so a failing row can be told
  // apart among the 15.
  for (const auto &r : rows)
    EXPECT_NEAR(At(r.form, r.p, r.T), r.expected, 1e-8 * std::fabs(r.expected))
        << r.name << " at " << r.p << " Pa, " << r.T << " degC";
  // These three take only the fluid number. tfrho0_ differs from the 998.0 of the first test by
  // about 6e-4, which is far outside the 1e-9 band, so it is not that same evaluation. tfnu0_
  // equals 0.001005 / 998.0005968, about 1.00701e-6.
  int n = 203;
  EXPECT_NEAR(tfrho0_(&n), 998.0005968041786, 1e-12 * 998.0);
  EXPECT_NEAR(tfnu0_(&n), 1.0070148124658516e-6, 1e-12 * 1.007e-6);
  EXPECT_NEAR(tfbm0_(&n), 2.173913043478649e9, 1e-12 * 2.17e9);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(LiquidProps, DerivedMembersAndAliasesAgreeWithTheirParts) {
  Water();
  // A 3 by 3 grid from 1e5 to 4.5e7 Pa and 2 to 88 degC exercises the pressure and temperature
  // terms together.
  for (double p : {1e5, 3e6, 4.5e7}) {
    for (double T : {2.0, 37.0, 88.0}) {
      const double rho = At(tfrhopti_, p, T), mu = At(tfmupti_, p, T), cp = At(tfcppti_, p, T),
                   lam = At(tflampti_, p, T), alpha = At(tfalphapti_, p, T),
                   bm2 = At(tfbm2pti_, p, T);
      // EXPECT_EQ demands bit-identical results, so the library must form each derived member with
      // the same operations as written here. Regrouping lam/(cp*rho) as lam/cp/rho would fail the
      // check.
      EXPECT_EQ(At(tfvspti_, p, T), 1.0 / rho);
      EXPECT_EQ(At(tfnupti_, p, T), mu / rho);
      EXPECT_EQ(At(tfalpha2pti_, p, T), lam / (cp * rho));
      // The names without the tf prefix must return exactly what their tf counterparts return.
      EXPECT_EQ(At(cppti_, p, T), cp);
      EXPECT_EQ(At(lampti_, p, T), lam);
      EXPECT_EQ(At(alphapti_, p, T), alpha);
      EXPECT_EQ(At(alpha2pti_, p, T), lam / (cp * rho));
      EXPECT_EQ(At(hpti_, p, T), At(tfhpti_, p, T));
      // No cavitation and no gas transfer: the bulk moduli coincide.
      EXPECT_EQ(At(tfbmpti_, p, T), bm2);
      // cv = cp - T alpha^2 bm2 / rho with T in kelvin, and gamma = cp / cv. With the 60 degC row
      // of the worked table: 574.9 * 333.15 / 983.65 is about 194.7, so gamma is about 4173.8 /
      // 3979.1, or 1.049.
      const double gamma = cp / (cp - alpha * alpha * bm2 * (T + 273.15) / rho);
      // DOUBLE_EQ allows four ulps, so the library may group this product differently from the
      // test.
      EXPECT_DOUBLE_EQ(At(tfgammapti_, p, T), gamma);
      EXPECT_DOUBLE_EQ(At(tfbms2pti_, p, T), gamma * bm2);
      EXPECT_DOUBLE_EQ(At(tfbmspti_, p, T), gamma * bm2);  // no spline: from the state
      int n = 203;
      EXPECT_EQ(tfbmliqonlypti_(&p, &T, &n), bm2);
      // Nonzero fractions show that the x forms ignore them when no cavitation model applies.
      double xg = 0.4, xu = 0.1;
      EXPECT_EQ(tfrhoptix_(&p, &T, &n, &xg, &xu), rho);  // no cavitation: fractions unused
      EXPECT_EQ(tfhptix_(&p, &T, &n, &xg, &xu), At(tfhpti_, p, T));
    }
  }
}

// Thermodynamic identities of the laws, by central differences: the
// enthalpy and entropy coefficients are derived from the volume and cp laws.
void CheckIdentities(int n, double pRef) {
  // Central differences err by O(h^2). Steps of 1e-3 K and 100 Pa keep that error well inside the
  // 1e-6 relative band used by near.
  const double hT = 1e-3, hp = 100.0;
  // inT selects the temperature derivative at fixed p, and otherwise the pressure derivative at
  // fixed T.
  auto d = [&](PtForm form, double p, double T, bool inT) {
    return inT ? (At(form, p, T + hT, n) - At(form, p, T - hT, n)) / (2 * hT)
               : (At(form, p + hp, T, n) - At(form, p - hp, T, n)) / (2 * hp);
  };
  // The band is purely relative, so a want of exactly 0 would allow no error at all.
  auto near = [](double got, double want, const std::string &what) {
    EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << what;
  };
  for (double T : {1.0, 20.0, 45.0, 70.0, 95.0}) {
    const std::string at = " at T = " + std::to_string(T) + ", fluid " + std::to_string(n);
    // cp and the two temperature identities are checked only at pRef. The pressure identities run
    // over the inner grid.
    const double cp = At(tfcppti_, pRef, T, n);
    near(d(tfhpti_, pRef, T, true), cp, "dh/dT" + at);
    // T ds/dT = cp needs the absolute temperature, hence the shift of 273.15.
    near((T + 273.15) * d(tfspti_, pRef, T, true), cp, "T ds/dT" + at);
    for (double p : {2e5, 1e7, 4e7}) {
      const std::string state = at + ", p = " + std::to_string(p);
      const double rho = At(tfrhopti_, p, T, n);
      // The isothermal modulus is rho / (drho/dp), and alpha is -(1/rho) drho/dT. Both must match
      // the library's own members.
      near(At(tfbm2pti_, p, T, n), rho / d(tfrhopti_, p, T, false), "bm2" + state);
      near(At(tfalphapti_, p, T, n), -d(tfrhopti_, p, T, true) / rho, "alpha" + state);
      // dh/dp = v (1 - T alpha) and ds/dp = -v alpha.
      const double v = 1.0 / rho, alpha = At(tfalphapti_, p, T, n);
      near(d(tfhpti_, p, T, false), v * (1.0 - (T + 273.15) * alpha), "dh/dp" + state);
      near(d(tfspti_, p, T, false), -v * alpha, "ds/dp" + state);
    }
  }
}

TEST_F(LiquidProps, WaterSatisfiesTheThermodynamicIdentities) {
  Water();
  // This is water at 1e5 Pa, the same state as the reference rows.
  CheckIdentities(203, 1e5);
}

// A format-20 liquid with every coefficient of the full laws in play.
TEST_F(LiquidProps, FullLawsSatisfyTheThermodynamicIdentities) {
  auto c = qortest::WaterCharacteristic();
  c[1] = 20.0;
  c[9] = 1e9;                                                          // no range message
  const double volume[] = {5e-22, 2e-24, 3e-15, 4e-30, 1e-32, 2e-34};  // a6..a11
  // The six volume coefficients go to elements 26 to 31 in order.
  for (int k = 0; k < 6; ++k) c[26 + k] = volume[k];
  c[15] = 1e-12;                                                     // a4
  const double heat[] = {1e-18, 2e-19, 3e-26, 4e-27, 5e-34, 6e-35};  // c5..c10
  // The six heat coefficients go to elements 53 to 58 in order.
  for (int k = 0; k < 6; ++k) c[53 + k] = heat[k];
  // Register returns 0 when the characteristic is accepted. The identities below then run with
  // every added term nonzero.
  ASSERT_EQ(Register(c, 20), 0);
  CheckIdentities(20, 1e5);
  // The full viscosity and conductivity differ from the reduced ones only
  // by their pressure and cubic terms: at p0 the reduced values remain.
  auto reduced = qortest::WaterCharacteristic();
  // The untouched characteristic is registered as fluid 2, giving the reduced values to compare
  // against at 1e5 Pa and 60 degC.
  ASSERT_EQ(Register(reduced, 2), 0);
  EXPECT_DOUBLE_EQ(At(tfmupti_, 1e5, 60.0, 20), At(tfmupti_, 1e5, 60.0, 2));
  EXPECT_DOUBLE_EQ(At(tflampti_, 1e5, 60.0, 20), At(tflampti_, 1e5, 60.0, 2));
}

TEST_F(LiquidProps, FullViscosityAndConductivityLaws) {
  // Value-initialised to zero, so every coefficient not set below adds nothing to either law.
  std::array<double, 71> c{};
  c[1] = 20.0;
  c[2] = 1e5;
  c[3] = 20.0;
  c[4] = 1e-3;
  c[5] = 1e-3;
  c[6] = 4000.0;
  c[7] = 0.5;
  c[8] = -1e30;
  c[9] = 1e30;
  c[10] = -1e30;
  c[11] = 1e30;
  c[60] = 1.4;
  // m1..m15 and k1..k11 at their element positions.
  const int mElement[] = {19, 32, 17, 18, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
  const int kElement[] = {24, 25, 44, 45, 46, 47, 48, 49, 50, 51, 52};
  // Sizes that make every term count at 2 MPa and 35 degC.
  const double m[15] = {2e-9,  1e-11, -0.01, 4e-5, 1e-16, 1e-18, 1e-20, 1e-13,
                        1e-23, 1e-25, 1e-27, 1e-7, 1e-15, 1e-22, 1e-29};
  const double k[11] = {3e-3, -1e-5, 1e-10, 1e-12, 1e-17, 1e-19, 1e-21, 1e-14, 1e-24, 1e-26, 1e-28};
  for (int i = 0; i < 15; ++i) c[mElement[i]] = m[i];
  for (int i = 0; i < 11; ++i) c[kElement[i]] = k[i];
  ASSERT_EQ(Register(c, 5), 0);
  // For the values used here, dp = 1.9e6 Pa and dT = 15 K.
  const double p = 2e6, T = 35.0, dp = p - 1e5, dT = T - 20.0;
  // z is the base-10 exponent that scales 1e-3. The part in dT alone is 15 * (-0.01 + 15 * (4e-5 +
  // 15 * 1e-7)), about -0.1407. The three blocks of the formula carry the linear, squared and
  // cubic terms in dp.
  const double z = dp * (m[0] + dT * (m[1] + dT * (m[7] + dT * m[12]))) +
                   dp * dp * (m[4] + dT * (m[5] + dT * (m[6] + dT * m[13]))) +
                   dp * dp * dp * (m[8] + dT * (m[9] + dT * (m[10] + dT * m[14]))) +
                   dT * (m[2] + dT * (m[3] + dT * m[11]));
  EXPECT_NEAR(At(tfmupti_, p, T, 5), 1e-3 * std::pow(10.0, z), 1e-12 * 1e-3 * std::pow(10.0, z));
  // The factor 0.5 matches c[7]. The part in dT alone is 15 * (3e-3 - 15e-5) = 0.04275, so lambda
  // starts from about 0.5 * 1.04275 before the pressure terms are added.
  const double lambda = 0.5 * (1 + dT * (k[0] + dT * k[1]) + dp * (k[2] + dT * (k[3] + dT * k[7])) +
                               dp * dp * (k[4] + dT * (k[5] + dT * k[6])) +
                               dp * dp * dp * (k[8] + dT * (k[9] + dT * k[10])));
  EXPECT_NEAR(At(tflampti_, p, T, 5), lambda, 1e-12 * std::fabs(lambda));
}

TEST_F(LiquidProps, StubFluidGivesOneForEveryStubbedMember) {
  // Status runs the call and returns the run's exit status. A return of 0 means switching fluid 3
  // to stub mode did not end the run.
  ASSERT_EQ(Status([] { tfsetuserd_(3); }), 0);
  const struct {
    const char *name;
    PtForm form;
  } rows[] = {{"rho", tfrhopti_},     {"mu", tfmupti_},        {"cp", tfcppti_}, {"lam", tflampti_},
              {"alpha", tfalphapti_}, {"h", tfhpti_},          {"s", tfspti_},   {"vs", tfvspti_},
              {"nu", tfnupti_},       {"alpha2", tfalpha2pti_}};
  // Each stubbed member, the derived vs, nu and alpha2 included, must return exactly 1.0, even at
  // 150 degC.
  for (const auto &r : rows) EXPECT_EQ(At(r.form, 5e5, 150.0, 3), 1.0) << r.name;
  EXPECT_EQ(capture.err(), "");
}

// Holds the last arguments the density callback received. While no call has been made, model stays
// -1 and calls stays 0.
struct CallbackArgs {
  double p = 0, T = 0;
  int n = 0, model = -1, calls = 0;
};
// A function-local static is needed because the callback must be a captureless lambda to convert
// to ThPtCavCallback, so it cannot capture a test local.
CallbackArgs &Seen() {
  static CallbackArgs seen;
  return seen;
}

TEST_F(LiquidProps, DensityCallbackIsCalledWithItsArgumentsAndAnsweredAsItIs) {
  ThPtCavCallback rho = [](double *p, double *T, int *n, int *model) {
    // Overwrites the whole record while counting the calls made so far.
    Seen() = {*p, *T, *n, *model, Seen().calls + 1};
    return 123.5;
  };
  // Installs rho as fluid 6's density callback and leaves the six other slots null.
  ASSERT_EQ(
      Status([&] { thhpuserd2_(6, rho, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }),
      0);
  // Beyond Tmax (100 degC): a range check would print; the cavitation model
  // (2) would mix: neither happens.
  EXPECT_EQ(At(tfrhopti_, 7e5, 150.0, 6), 123.5);
  EXPECT_EQ(Seen().p, 7e5);
  EXPECT_EQ(Seen().T, 150.0);
  EXPECT_EQ(Seen().n, 6);
  // The callback is told model 2, yet its answer is returned unmixed.
  EXPECT_EQ(Seen().model, 2);
  // vs is derived from the callback's density, so it is exactly 1/123.5.
  EXPECT_EQ(At(tfvspti_, 7e5, 150.0, 6), 1.0 / 123.5);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(LiquidProps, SourcesAreTakenInTheirOrder) {
  ThFluidProp &w = Water();
  double p = 1e5, T = 150.0;  // beyond Tmax: only the laws check the range
  int n = 203;
  ThhNode node;
  // Fills the node from the state, which here is 150 degC, beyond Tmax.
  tfnodepti_(&node, &p, &T, &n);
  // The cached values are ones no law gives at this state, so each result shows which source
  // answered.
  node.rhoValid = 1;
  node.rhoCached = 500.0;
  node.hValid = 1;
  node.hCached = 42.0;
  node.muValid = 1;
  node.muCached = 0.5;
  // With no stub, hook or callback set, the cache answers. No range message appears because the
  // laws are never evaluated.
  EXPECT_EQ(tfrhonode_(&node), 500.0);
  EXPECT_EQ(tfhnode_(&node), 42.0);
  // The liquid-only enthalpy reads the same hValid/hCached pair.
  EXPECT_EQ(tfhliqonlynode_(&node), 42.0);
  EXPECT_EQ(tfmunode_(&node), 0.5);
  EXPECT_EQ(capture.err(), "");
  w.rhoCallback = [](double *, double *, int *, int *) { return 700.0; };
  EXPECT_EQ(tfrhonode_(&node), 700.0);  // the callback before the cache
  w.nodeHooks[THH_HOOK_RHO] = [](ThhNode *) { return 800.0; };
  EXPECT_EQ(tfrhonode_(&node), 800.0);  // the hook before the callback
  w.userMode = 1;
  // The stub's fixed 1.0 is returned ahead of both the hook and the callback.
  EXPECT_EQ(tfrhonode_(&node), 1.0);  // the stub before everything
  EXPECT_EQ(capture.err(), "");
}

TEST_F(LiquidProps, ConductivityHookWinsAndBulkModulusHookServesBothModuli) {
  ThFluidProp &w = Water();
  // Hooks take a ThhNode, yet the pressure-temperature forms below still consult them.
  w.nodeHooks[THH_HOOK_LAMBDA] = [](ThhNode *) { return 0.25; };
  w.nodeHooks[THH_HOOK_BM] = [](ThhNode *) { return 3e9; };
  w.nodeHooks[THH_HOOK_GAMMA] = [](ThhNode *) { return 1.01; };
  w.nodeHooks[THH_HOOK_BMS] = [](ThhNode *) { return 4e9; };
  EXPECT_EQ(At(tflampti_, 1e5, 20.0), 0.25);
  // The single BM hook answers both tfbm2pti_ and tfbmpti_. Likewise the BMS hook answers both
  // tfbmspti_ and tfbms2pti_.
  EXPECT_EQ(At(tfbm2pti_, 1e5, 20.0), 3e9);
  EXPECT_EQ(At(tfbmpti_, 1e5, 20.0), 3e9);
  EXPECT_EQ(At(tfgammapti_, 1e5, 20.0), 1.01);
  EXPECT_EQ(At(tfbmspti_, 1e5, 20.0), 4e9);
  EXPECT_EQ(At(tfbms2pti_, 1e5, 20.0), 4e9);
}

// A characteristic whose laws turn non-positive at 90 degC; the member's
// first message, then the owner line.
struct Fatal {
  const char *what;
  int element;
  double value;
  PtForm form;
  const char *first;
};
const Fatal kFatal[] = {
    {"cp", 20, -0.02, tfcppti_, "\nspecific heat should be greater than zero.\n"},
    {"lambda", 24, -0.02, tflampti_, "\nThermal conductivity should be greater than zero.\n"},
    {"bm2", 15, 1e-11, tfbm2pti_, "\nBulk modulus should be greater than zero.\n"},
    {"volume", 12, -0.02, tfrhopti_, "\nspecific volume should be greater than zero.\n"},
};

// Returns a copy of the water characteristic with only the row's element replaced.
std::array<double, 71> Broken(const Fatal &k) {
  auto c = qortest::WaterCharacteristic();
  c[k.element] = k.value;
  return c;
}

TEST(LiquidPropsFatal, NonPositiveValuesEndAFreeEvaluationWithTheOwnerLine) {
  for (const Fatal &k : kFatal) {
    for (int n : {7, 203}) {
      // A new ThhRun on each pass starts with an empty capture, so each comparison sees one
      // evaluation's text.
      ThhRun run;
      ASSERT_EQ(ThhRun::Register(Broken(k), n), 0) << k.what;
      // The run ends with exit status 1 rather than returning a value.
      EXPECT_EQ(ThhRun::Status([&] { (void)At(k.form, 1e5, 90.0, n); }), 1) << k.what;
      // Only the cp row on fluid 203 names the moist-air water. The three other rows on 203, and
      // every row on fluid 7, name the fluid by number.
      const std::string owner =
          n == 203 && std::string(k.what) == "cp"
              ? "\nError in liquid water of environmental moist air\n"
              : "\nError in Thermal-Hydraulic Fluid " + std::to_string(n) + "\n";
      EXPECT_EQ(run.capture.err(), k.first + owner) << k.what << " fluid " << n;
    }
  }
}

TEST(LiquidPropsFatal, CheckingEvaluationReturnsTheValueAndReportsTheCrossing) {
  for (const Fatal &k : kFatal) {
    ThhRun run;
    ASSERT_EQ(ThhRun::Register(Broken(k), 7), 0);
    // In checking mode the evaluation does not end the run. It returns the non-positive value,
    // reports QOR_DISCON_LOCATE and prints nothing.
    run.run.checking();
    const double value = At(k.form, 1e5, 90.0, 7);
    EXPECT_LT(value, 0.0) << k.what;
    EXPECT_EQ(run.run.reported(), QOR_DISCON_LOCATE) << k.what;
    EXPECT_EQ(run.capture.err(), "") << k.what;
  }
}

TEST(LiquidPropsFatal, ANamedNodeGivesItsOwnerAndZeroItselfIsFatal) {
  ThhRun run;
  auto c = qortest::WaterCharacteristic();
  // The guard rejects zero as well as negative values, so an exactly zero conductivity is fatal.
  c[7] = 0.0;  // lambda0 = 0: the conductivity is exactly 0 everywhere
  ASSERT_EQ(ThhRun::Register(c, 203), 0);
  double p = 1e5, T = 20.0;
  int n = 203;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  // snprintf stays within the name buffer. The owner line then names the submodel and instance
  // instead of the fluid.
  std::snprintf(node.name, sizeof node.name, "PIPE");
  node.instance = 2;
  EXPECT_EQ(ThhRun::Status([&] { (void)tflamnode_(&node); }), 1);
  EXPECT_EQ(
      run.capture.err(),
      "\nThermal conductivity should be greater than zero.\nError in submodel PIPE instance 2\n");
}

TEST(LiquidPropsFatal, UndefinedFluidEndsTheRun) {
  ThhRun run;
  ThhRun::Water();
  // Fluid 204 was never set, so the evaluation ends the run with the TFFDx message.
  EXPECT_EQ(ThhRun::Status([] { (void)At(tfhpti_, 1e5, 20.0, 204); }), 1);
  EXPECT_EQ(
      run.capture.err(),
      "\nThermoFluid 204 not set. You should define\nthis fluid in a TH FLUID submodel TFFDx.\n");
}

}  // namespace

namespace {

// A model-3 fluid resets its vapour pressures before its mixture laws: with
// no laws installed that reset ends the run.
TEST(LiquidPropsDispatch, ModelThreeResetsItsVapourPressuresFirst) {
  ThhRun run;
  ThFluidProp &w = ThhRun::Water(7);
  // cavModel 3 makes the evaluation reset the vapour pressures first. Fluid 7 has no pvaph2T law
  // installed, so the run ends with status 1.
  w.cavModel = 3;
  EXPECT_EQ(ThhRun::Status([&] { (void)At(tfmupti_, 1e5, 20.0, 7); }), 1);
  EXPECT_EQ(run.capture.err(),
            "\nNo pvaph2T law is installed for thermal hydraulic fluid 7.\nTerminating the "
            "program.\n");
}

}  // namespace
