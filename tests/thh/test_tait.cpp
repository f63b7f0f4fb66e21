// The Tait liquid model: worked values of a Tait fluid, the thermodynamic
// identities between its density, enthalpy, entropy and specific heat, the
// constant-bulk-parameter model, the speed of sound of a speed-of-sound law,
// the exact re-expansion of the polynomial laws and the viscosity laws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

constexpr int kFluid = 4;

struct TaitSpec {
  std::array<double, 6> refAndLimits{1e5, 20.0, 0.0, 1e8, -20.0, 150.0};
  std::array<double, 7> tait{1100.0, 6.5e-4, 0.0894, 2e9, -4e6, 0.0, 0.0};
  std::array<double, 3> heatCap{2000.0, 4.0, 0.0};
  int heatCapKind = 1;
  int muUnitKind = 1;
  int muLawKind = 0;
  std::string muLaw;
  int lambdaLawKind = 0;
  std::string lambdaLaw;
  int taitModel = 2;
};

// Registers the characteristic (format as given) and lays the Tait model
// over it; the registration's result, 100 + status when the run ended.
int RegisterTait(const TaitSpec &s, double format = 200.0) {
  auto c = qortest::WaterCharacteristic();
  c[1] = format;
  if (ThhRun::Register(c, kFluid, "base") != 0) return -1;
  TaitSpec t = s;
  int n = kFluid;
  int result = -1;
  const int status = ThhRun::Status([&] {
    result = RegisterThFluidBdProp_(&n, "tait", t.refAndLimits.data(), t.tait.data(),
                                    t.heatCap.data(), &t.heatCapKind, &t.muUnitKind, &t.muLawKind,
                                    t.muLaw.c_str(), &t.lambdaLawKind, t.lambdaLaw.c_str(),
                                    &t.taitModel);
  });
  return status != 0 ? 100 + status : result;
}

double At(double (*form)(double *, double *, int *), double p, double T) {
  int n = kFluid;
  return form(&p, &T, &n);
}

struct TaitModel : ::testing::Test, ThhRun {};

TEST_F(TaitModel, WorkedValuesOfTheCubicBulkParameterFluid) {
  ASSERT_EQ(RegisterTait(TaitSpec{}), 0);
  const ThFluidProp &f = Fluid(kFluid);
  EXPECT_STREQ(f.name, "tait");
  // At p0 the Tait terms reduce: L = 1.
  for (double T : {0.0, 20.0, 90.0}) {
    const double TK = T + 273.15;
    const double Bc = 2e9 - 4e6 * TK;
    EXPECT_NEAR(At(tfrhopti_, 1e5, T), 1100.0 * (1 - 6.5e-4 * TK), 1e-12 * 1100.0) << T;
    EXPECT_NEAR(At(tfbmpti_, 1e5, T), Bc / 0.0894, 1e-12 * Bc / 0.0894) << T;
  }
  EXPECT_NEAR(At(tfhpti_, 1e5, 20.0), 0.0, 1e-9);
  EXPECT_NEAR(At(tfspti_, 1e5, 20.0), 0.0, 1e-12);
  // Worked values of the issue (relative 1e-9).
  const struct {
    double p, T, rho, cp, h, s, bm;
  } rows[] = {
      {5e7, 60.0, 867.3890708878957, 2138.4507092950703, 125329.44371662197, 219.05397402615142,
       7.9717693055904255e9},
      {2e7, 100.0, 836.0731879101817, 2308.9713870873065, 189127.85603312548, 499.509821782442,
       0.0},
  };
  for (const auto &r : rows) {
    EXPECT_NEAR(At(tfrhopti_, r.p, r.T), r.rho, 1e-9 * r.rho) << r.p;
    EXPECT_NEAR(At(tfcppti_, r.p, r.T), r.cp, 1e-9 * r.cp) << r.p;
    EXPECT_NEAR(At(tfhpti_, r.p, r.T), r.h, 1e-9 * r.h) << r.p;
    EXPECT_NEAR(At(tfspti_, r.p, r.T), r.s, 1e-9 * r.s) << r.p;
    if (r.bm != 0.0) {
      EXPECT_NEAR(At(tfbmpti_, r.p, r.T), r.bm, 1e-9 * r.bm) << r.p;
    }
  }
}

// dh/dT = cp, dh/dp = v - T_K dv/dT, T_K ds/dT = cp, and the bulk modulus
// and expansion coefficient from the density, on the registered fluid.
void ExpectThermodynamicIdentities() {
  for (double p : {1e5, 1e7, 5e7}) {
    for (double T : {0.0, 40.0, 100.0}) {
      const std::string at = std::to_string(p) + " Pa " + std::to_string(T) + " degC";
      const double TK = T + 273.15;
      const double dT = 1e-3, dp = 1.0;
      const double cp = At(tfcppti_, p, T);
      const double dhdT = (At(tfhpti_, p, T + dT) - At(tfhpti_, p, T - dT)) / (2 * dT);
      const double dsdT = (At(tfspti_, p, T + dT) - At(tfspti_, p, T - dT)) / (2 * dT);
      const double dhdp = (At(tfhpti_, p + dp, T) - At(tfhpti_, p - dp, T)) / (2 * dp);
      const double v = 1.0 / At(tfrhopti_, p, T);
      const double dvdT = (1.0 / At(tfrhopti_, p, T + dT) - 1.0 / At(tfrhopti_, p, T - dT)) / (2 * dT);
      const double rho = At(tfrhopti_, p, T);
      const double drhodp =
          (At(tfrhopti_, p + 100 * dp, T) - At(tfrhopti_, p - 100 * dp, T)) / (200 * dp);
      EXPECT_NEAR(dhdT, cp, 1e-6 * cp) << at;
      EXPECT_NEAR(TK * dsdT, cp, 1e-6 * cp) << at;
      EXPECT_NEAR(dhdp, v - TK * dvdT, 1e-6 * v) << at;
      EXPECT_NEAR(At(tfbmpti_, p, T), rho / drhodp, 1e-6 * rho / drhodp) << at;
      EXPECT_NEAR(At(tfalphapti_, p, T), dvdT / v, 1e-6 * std::fabs(dvdT / v)) << at;
    }
  }
}

TEST_F(TaitModel, ThermodynamicIdentities) {
  TaitSpec spec;
  spec.tait[5] = 2e3;   // B2: a curved bulk parameter
  spec.heatCap[2] = 0.01;
  ASSERT_EQ(RegisterTait(spec), 0);
  ExpectThermodynamicIdentities();
}

// A bulk parameter with a cubic term, B = 2e9 - 4e6 T_K + 2e3 T_K^2 - 5 T_K^3
// (7.04e8 Pa at 60 degC): the density is the Tait equation
// rho = rho0 (1 - a T_K) / (1 - Ct ln(1 + (p - p0) / B)) with that B, the bulk
// modulus (B + p - p0) L / Ct, and the cubic term's first and second
// derivatives enter the expansion, enthalpy and cp through the identities.
TEST_F(TaitModel, CubicTermOfTheBulkParameter) {
  TaitSpec spec;
  spec.tait[5] = 2e3;
  spec.tait[6] = -5.0;
  spec.heatCap[2] = 0.01;
  ASSERT_EQ(RegisterTait(spec), 0);
  const struct {
    double p, T, rho, bm;
  } rows[] = {
      // The Tait equation evaluated by hand (double precision).
      {5e7, 60.0, 867.1027293694352, 8386829989.408223},
      {2e7, 100.0, 835.9725570962707, 6087033589.280725},
  };
  for (const auto &r : rows) {
    EXPECT_NEAR(At(tfrhopti_, r.p, r.T), r.rho, 1e-12 * r.rho) << r.p;
    EXPECT_NEAR(At(tfbmpti_, r.p, r.T), r.bm, 1e-10 * r.bm) << r.p;
  }
  ExpectThermodynamicIdentities();
}

TEST_F(TaitModel, SpeedOfSoundLawGivesItsSpeedAtTheReferencePressure) {
  TaitSpec spec;
  spec.heatCapKind = 2;
  spec.heatCap = {1400.0, -3.0, 0.0};  // w in m/s
  ASSERT_EQ(RegisterTait(spec), 0);
  int n = kFluid;
  for (double T : {0.0, 20.0, 80.0}) {
    double p = 1e5;
    ThhNode node;
    tfnodepti_(&node, &p, &T, &n);
    EXPECT_NEAR(tfbdcnode_(&node), 1400.0 - 3.0 * (T - 20.0), 1e-9) << T;
  }
}

TEST_F(TaitModel, ConstantBulkParameterForcesACpLaw) {
  TaitSpec spec;
  spec.taitModel = 1;
  spec.tait[1] = 0.0;  // a = 0
  spec.heatCap[2] = 5.0;
  spec.heatCapKind = 2;
  ASSERT_EQ(RegisterTait(spec), 0);
  const ThFluidProp &f = Fluid(kFluid);
  EXPECT_EQ(f.heatCapCoeff[2], 0.0);
  EXPECT_EQ(f.heatCapKind, 1);
  EXPECT_EQ(f.taitModel, 1);
  EXPECT_EQ(At(tfalphapti_, 3e7, 50.0), 0.0);
  EXPECT_EQ(At(tfgammapti_, 3e7, 50.0), 1.0);
  EXPECT_DOUBLE_EQ(At(tfcppti_, 3e7, 50.0), 2000.0 + 4.0 * 30.0);
  int n = kFluid;
  double p = 3e7, T = 50.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  EXPECT_EQ(tfbdd2rhodt2node_(&node), 0.0);
  EXPECT_EQ(tfbddrhodtnode_(&node), 0.0);
}

// With B1 = B2 = B3 = 0 both models are the same fluid.
TEST(TaitModels, CubicWithConstantCoefficientsEqualsTheConstantModel) {
  double values[2][6];
  for (int model : {1, 2}) {
    ThhRun run;
    TaitSpec spec;
    spec.taitModel = model;
    spec.tait[4] = 0.0;
    ASSERT_EQ(RegisterTait(spec), 0);
    int k = 0;
    for (auto form : {tfrhopti_, tfcppti_, tfhpti_, tfspti_, tfbmpti_, tfalphapti_})
      values[model - 1][k++] = At(form, 4e7, 70.0);
  }
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(values[0][k], values[1][k], 1e-12 * std::fabs(values[1][k])) << k;
}

// The polynomial laws of the characteristic give the same values about the
// Tait reference as before about their own.
TEST(TaitReexpansion, PolynomialLawsKeepTheirValues) {
  const struct {
    const char *why;
    double format;
  } formats[] = {{"format 20", 20.0}, {"format 2", 2.0}};
  const double states[5][2] = {{1e5, 20.0}, {2e6, 5.0}, {1e7, 60.0}, {3e7, 95.0}, {4.5e7, 30.0}};
  for (const auto &fmt : formats) {
    ThhRun run;
    auto c = qortest::WaterCharacteristic();
    c[1] = fmt.format;
    if (fmt.format == 20.0) {
      // Every term of the full laws, each worth about 1e-3 of its law over
      // the states below: viscosity exponent m2, m5..m15, conductivity
      // k3..k11 (relative to lambda0).
      const double mu[12] = {1e-12, 1e-18, 1e-20, 1e-22, 1e-14, 1e-26,
                             1e-28, 1e-30, 1e-8,  1e-16, 1e-23, 1e-31};
      c[32] = mu[0];
      for (int i = 1; i < 12; ++i) c[32 + i] = mu[i];
      const double k[9] = {1e-10, 1e-12, 1e-18, 1e-20, 1e-22, 1e-14, 1e-26, 1e-28, 1e-30};
      for (int i = 0; i < 9; ++i) c[44 + i] = k[i];
    }
    ASSERT_EQ(ThhRun::Register(c, kFluid, "base"), 0);
    double before[5][2];
    for (int k = 0; k < 5; ++k) {
      before[k][0] = At(tfmupti_, states[k][0], states[k][1]);
      before[k][1] = At(tflampti_, states[k][0], states[k][1]);
    }
    TaitSpec spec;
    spec.refAndLimits = {3e6, 45.0, 0.0, 5e7, -1.0, 100.0};
    int n = kFluid;
    int result = -1;
    ASSERT_EQ(ThhRun::Status([&] {
                result = RegisterThFluidBdProp_(
                    &n, "tait", spec.refAndLimits.data(), spec.tait.data(), spec.heatCap.data(),
                    &spec.heatCapKind, &spec.muUnitKind, &spec.muLawKind, "", &spec.lambdaLawKind,
                    "", &spec.taitModel);
              }),
              0);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ThhRun::Fluid(kFluid).p0, 3e6);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(At(tfmupti_, states[k][0], states[k][1]), before[k][0], 1e-12 * before[k][0])
          << fmt.why << " state " << k;
      EXPECT_NEAR(At(tflampti_, states[k][0], states[k][1]), before[k][1], 1e-12 * before[k][1])
          << fmt.why << " state " << k;
    }
  }
}

TEST_F(TaitModel, FormatTwoHundredKeepsItsPolynomialFields) {
  auto c = qortest::WaterCharacteristic();
  c[1] = 200.0;
  ASSERT_EQ(Register(c, kFluid, "base"), 0);
  ThFluidProp &f = Fluid(kFluid);
  f.mu0 = 0.002;
  f.muCoeff[0] = 1e-9;
  f.lambda0 = 0.5;
  f.lambdaCoeff[0] = 1e-3;
  TaitSpec spec;
  spec.refAndLimits[0] = 5e6;
  spec.refAndLimits[1] = 60.0;
  int n = kFluid;
  ASSERT_EQ(RegisterThFluidBdProp_(&n, "tait", spec.refAndLimits.data(), spec.tait.data(),
                                   spec.heatCap.data(), &spec.heatCapKind, &spec.muUnitKind,
                                   &spec.muLawKind, "", &spec.lambdaLawKind, "", &spec.taitModel),
            0);
  EXPECT_EQ(f.mu0, 0.002);
  EXPECT_EQ(f.muCoeff[0], 1e-9);
  EXPECT_EQ(f.lambda0, 0.5);
  EXPECT_EQ(f.lambdaCoeff[0], 1e-3);
}

TEST_F(TaitModel, KinematicViscosityLawIsTurnedIntoDynamicViscosity) {
  TaitSpec spec;
  spec.muUnitKind = 2;
  spec.muLawKind = 2;
  spec.muLaw = "10";
  spec.lambdaLawKind = 2;
  spec.lambdaLaw = "0.1+0.001*T+0.01*P";
  ASSERT_EQ(RegisterTait(spec), 0);
  const ThFluidProp &f = Fluid(kFluid);
  EXPECT_NE(f.muLawId, -1);
  EXPECT_STREQ(f.muLawText, "10");
  for (double p : {1e5, 2e7}) {
    const double rho = At(tfrhopti_, p, 40.0);
    EXPECT_NEAR(At(tfmupti_, p, 40.0), 10.0 * rho * 1e-6, 1e-15) << p;
    EXPECT_NEAR(At(tflampti_, p, 40.0), 0.1 + 0.04 + 0.01 * p / 1e5, 1e-12) << p;
  }
}

TEST_F(TaitModel, UnreadableLawLeavesItsIdAndStoresTheRest) {
  TaitSpec spec;
  spec.muLawKind = 2;
  spec.muLaw = "no_such_table_file.txt";
  EXPECT_EQ(RegisterTait(spec), 2);
  const ThFluidProp &f = Fluid(kFluid);
  EXPECT_EQ(f.muLawId, -1);
  EXPECT_NE(capture.err().find("Error while interpreting expression or table "
                               "no_such_table_file.txt\n"),
            std::string::npos);
  EXPECT_EQ(f.taitModel, 2);
  EXPECT_EQ(f.p0, 1e5);
  EXPECT_EQ(f.pmax, 1e8);
  EXPECT_EQ(f.taitCoeff[0], 1100.0);
  EXPECT_NEAR(f.rhoRef, 1100.0 * (1 - 6.5e-4 * 273.15) / (1 - 0.0894 * std::log(1 + 1300.0 / (2e9 - 4e6 * 273.15))), 1e-9);
}

TEST_F(TaitModel, RegistrationNeedsAnExistingRecord) {
  Water(1);
  TaitSpec spec;
  int n = 9;
  EXPECT_EQ(Status([&] {
              (void)RegisterThFluidBdProp_(&n, "tait", spec.refAndLimits.data(), spec.tait.data(),
                                           spec.heatCap.data(), &spec.heatCapKind,
                                           &spec.muUnitKind, &spec.muLawKind, "",
                                           &spec.lambdaLawKind, "", &spec.taitModel);
            }),
            1);
  EXPECT_EQ(capture.err(),
            "\nThermoFluid 9 not set. You should define\nthis fluid in a TH FLUID submodel TFFDx.\n");
}

}  // namespace
