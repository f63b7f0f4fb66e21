// The standard aeration and cavitation mixture: the worked example of water
// carrying 2 % gas, the bulk modulus and expansion coefficient against
// differences of the density, continuity of every law across psat, pvaph and
// pvapl, the mass-fraction form, the aeration rate, the composition
// derivatives and the positivity checks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

using PtForm = double (*)(double *, double *, int *);
using PtxForm = double (*)(double *, double *, int *, double *, double *);

constexpr int kFluid = 7;
constexpr double kPsat = 3e5;   // gas release below it
constexpr double kPvaph = 5e4;  // vaporisation below it (the characteristic's value)
constexpr double kPvapl = 4e4;  // all vaporised below it

// The water characteristic with 2 % gas (element 59) and the given
// cavitation model, as fluid 7 with psat 3e5 Pa and the given gas option;
// the polytropic index (element 60) is the characteristic's 1.4 unless given.
ThFluidProp &CavitatingWater(int model = 2, int aeropt = 1, double polytropicIndex = 0.0) {
  auto c = qortest::WaterCharacteristic();
  c[59] = 2.0;
  if (polytropicIndex > 0.0) c[60] = polytropicIndex;
  EXPECT_EQ(ThhRun::Register(c, kFluid, "water", model), 0);
  int n = kFluid;
  double psat = kPsat;
  thh_reset_psat_(&psat, &n);
  ThFluidProp &f = ThhRun::Fluid(kFluid);
  if (aeropt != 1) {
    double tau_a = 0.5, tau_c = 2.0;
    EXPECT_EQ(tfsetaerdyn_(&aeropt, &tau_a, &tau_c, &n), 0);
  }
  return f;
}

// A property at (p, T) with the fluid's default total gas fraction and an
// undissolved fraction of half of it (read under gas option 3 only).
double AtX(PtxForm form, double p, double T) {
  int n = kFluid;
  double xg = ThhRun::Fluid(kFluid).xgDefault;
  double xu = 0.5 * xg;
  return form(&p, &T, &n, &xg, &xu);
}

double At(PtForm form, double p, double T) {
  int n = kFluid;
  return form(&p, &T, &n);
}

// One state in each region at 20 degC.
const struct {
  const char *region;
  double p;
} kStates[] = {{"R1", 5e5}, {"R2", 2e5}, {"R3", 45000.0}, {"R4", 30000.0}};

struct StandardCavitation : ::testing::Test, ThhRun {};

TEST_F(StandardCavitation, WorkedExampleOfWaterWithTwoPercentGas) {
  const ThFluidProp &f = CavitatingWater();
  // Worked values of the issue (relative 1e-9 for the densities).
  EXPECT_NEAR(f.rhoRef, 1000.7000869730917, 1e-9);
  EXPECT_NEAR(f.xgDefault, 2.4472064029282e-5, 1e-17);
  EXPECT_NEAR(At(tfrhopti_, 2e5, 20.0), 994.5079536896433, 1e-9 * 994.5);
  EXPECT_NEAR(At(tfrhopti_, 45000.0, 20.0), 7.579640994108245, 1e-9 * 7.58);
  EXPECT_EQ(capture.err(), "");
}

// The bulk modulus (with gas transfer) is rho / (drho/dp)_T and the
// expansion coefficient -(1/rho)(drho/dT)_p, whatever the gas option, at
// fixed gas fractions: central differences of the density.
TEST(StandardCavitationIdentities, BulkModulusAndExpansionAreDensityDerivatives) {
  for (int aeropt : {1, 2, 3}) {
    ThhRun run;
    CavitatingWater(2, aeropt);
    for (const auto &s : kStates) {
      const std::string why = std::string(s.region) + " gas option " + std::to_string(aeropt);
      const double T = 20.0;
      const double dp = s.p * 1e-6;
      const double dT = 1e-3;
      const double rho = AtX(tfrhoptix_, s.p, T);
      const double drhodp = (AtX(tfrhoptix_, s.p + dp, T) - AtX(tfrhoptix_, s.p - dp, T)) / (2 * dp);
      const double drhodT = (AtX(tfrhoptix_, s.p, T + dT) - AtX(tfrhoptix_, s.p, T - dT)) / (2 * dT);
      const double bm = AtX(tfbmptix_, s.p, T);
      const double alpha = AtX(tfalphaptix_, s.p, T);
      EXPECT_NEAR(bm, rho / drhodp, 1e-5 * std::fabs(bm)) << why;
      EXPECT_NEAR(alpha, -drhodT / rho, 1e-5 * std::fabs(alpha)) << why;
      if (aeropt == 1) {  // the p,T forms of the fluid's default state
        EXPECT_DOUBLE_EQ(At(tfbmpti_, s.p, T), bm) << why;
        EXPECT_DOUBLE_EQ(At(tfalphapti_, s.p, T), alpha) << why;
      }
    }
  }
}

// Model 2: the vapour pressures do not depend on temperature, so the
// enthalpy's temperature derivative is the specific heat and T ds/dT = cp in
// every region.
TEST(StandardCavitationIdentities, SpecificHeatIsTheTemperatureDerivativeOfEnthalpyAndEntropy) {
  for (int aeropt : {1, 3}) {
    ThhRun run;
    CavitatingWater(2, aeropt);
    for (const auto &s : kStates) {
      const std::string why = std::string(s.region) + " gas option " + std::to_string(aeropt);
      const double T = 30.0;
      const double dT = 1e-3;
      const double cp = AtX(tfcpptix_, s.p, T);
      const double dhdT = (AtX(tfhptix_, s.p, T + dT) - AtX(tfhptix_, s.p, T - dT)) / (2 * dT);
      const double dsdT = (AtX(tfsptix_, s.p, T + dT) - AtX(tfsptix_, s.p, T - dT)) / (2 * dT);
      EXPECT_NEAR(dhdT, cp, 1e-6 * cp) << why;
      EXPECT_NEAR((T + 273.15) * dsdT, cp, 1e-6 * cp) << why;
    }
  }
}

// Model 3 with curved vapour-pressure laws: below pvapl the specific heat
// carries the temperature derivative of the vapour enthalpy's pressure term,
// second derivative of the pvaph law included.
TEST(StandardCavitationIdentities, ModelThreeVapourSpecificHeatFollowsTheEnthalpy) {
  ThhRun run;
  CavitatingWater(3);
  int n = kFluid;
  ASSERT_EQ(thh_set_pvap_laws_("0.05+0.001*T+0.00002*T*T", "0.04+0.001*T+0.00001*T*T", &n), 0);
  const double T = 20.0;
  const double p = 3000.0;  // pvapl is 6400 Pa at 20 degC
  const double dT = 1e-3;
  const double cp = At(tfcppti_, p, T);
  const double dhdT = (At(tfhpti_, p, T + dT) - At(tfhpti_, p, T - dT)) / (2 * dT);
  EXPECT_NEAR(dhdT, cp, 1e-6 * std::fabs(cp));
  // The pressure term is there: the model-2 value differs.
  ThFluidProp &f = ThhRun::Fluid(kFluid);
  const double withoutTerm = (1 - f.xgDefault) * f.vapourCp + f.xgDefault * f.gasCp;
  EXPECT_GT(std::fabs(cp - withoutTerm), 1.0);
}

// Model 3 below pvapl, where all liquid is vapour: the specific heat is the
// temperature derivative of the enthalpy at constant pressure for every
// polytropic index, the index exactly 1 (the vapour enthalpy's pressure term
// is then logarithmic in p) as well as indices above and below it. The
// pressure term's share is several J/(kg K), far above the 1e-6 tolerance.
TEST(StandardCavitationIdentities, ModelThreeVapourSpecificHeatForEveryPolytropicIndex) {
  for (double index : {1.0, 1.4, 0.8}) {
    SCOPED_TRACE(index);
    ThhRun run;
    const ThFluidProp &f = CavitatingWater(3, 1, index);
    ASSERT_EQ(f.polytropicIndex, index);
    int n = kFluid;
    ASSERT_EQ(thh_set_pvap_laws_("0.05+0.001*T+0.00002*T*T", "0.04+0.001*T+0.00001*T*T", &n), 0);
    for (double p : {3000.0, 500.0}) {  // pvapl is 6400 Pa at 20 degC
      const double T = 20.0;
      const double dT = 1e-3;
      const double cp = At(tfcppti_, p, T);
      const double dhdT = (At(tfhpti_, p, T + dT) - At(tfhpti_, p, T - dT)) / (2 * dT);
      EXPECT_NEAR(dhdT, cp, 1e-6 * std::fabs(cp)) << "p = " << p;
      const double withoutTerm = (1 - f.xgDefault) * f.vapourCp + f.xgDefault * f.gasCp;
      EXPECT_GT(std::fabs(cp - withoutTerm), 1.0) << "p = " << p;
    }
  }
}

// Model 3 between the vapour pressures, where part of the liquid has turned
// to vapour: the specific heat is the enthalpy's temperature derivative at a
// fixed vapour fraction phi, the vapour's share carrying its pressure term.
// The enthalpy's full derivative at constant pressure adds the latent term
// (1 - xg)(h_v - h_l) dphi/dT, phi moving with the vapour-pressure laws.
TEST(StandardCavitationIdentities, ModelThreeSpecificHeatBetweenTheVapourPressures) {
  for (double index : {1.0, 1.4}) {
    SCOPED_TRACE(index);
    ThhRun run;
    const ThFluidProp &f = CavitatingWater(3, 1, index);
    int n = kFluid;
    ASSERT_EQ(thh_set_pvap_laws_("0.05+0.001*T+0.00002*T*T", "0.04+0.001*T+0.00001*T*T", &n), 0);
    double p = 7000.0;  // between pvapl 6400 Pa and pvaph 7800 Pa at 20 degC
    double T = 20.0, below = T - 1e-3, above = T + 1e-3;
    const double cp = At(tfcppti_, p, T);
    const double dhdT = (At(tfhpti_, p, above) - At(tfhpti_, p, below)) / 2e-3;
    // Each node resets the vapour pressures to its own temperature.
    ThhNode node;
    tfnodepti_(&node, &p, &below, &n);
    const double phiBelow = tfphivap_(&node);
    tfnodepti_(&node, &p, &above, &n);
    const double phiAbove = tfphivap_(&node);
    tfnodepti_(&node, &p, &T, &n);
    const double phi = tfphivap_(&node);
    ASSERT_GT(phi, 0.0);
    ASSERT_LT(phi, 1.0);
    const double latent = (1.0 - f.xgDefault) * (tfhvapcavnode_(&node) - tfhliqonlynode_(&node)) *
                          (phiAbove - phiBelow) / 2e-3;
    EXPECT_NEAR(cp, dhdT - latent, 1e-6 * std::fabs(dhdT));
    // The vapour's pressure term is there: the model-2 form differs.
    const double cpL = (At(tfcppti_, 5e5, T) - f.xgDefault * f.gasCp) / (1.0 - f.xgDefault);
    const double withoutTerm = (1.0 - phi) * (1.0 - f.xgDefault) * cpL + f.xgDefault * f.gasCp +
                               phi * (1.0 - f.xgDefault) * f.vapourCp;
    EXPECT_GT(std::fabs(cp - withoutTerm), 1e-3 * std::fabs(dhdT - latent));
  }
}

// Two-sided values at each bound agree; in R4 the bulk modulus is n p and the
// void content 1.
TEST(StandardCavitationIdentities, EveryLawIsContinuousAcrossTheRegionBounds) {
  const struct {
    const char *name;
    PtxForm form;
  } laws[] = {{"rho", tfrhoptix_}, {"mu", tfmuptix_}, {"lambda", tflamptix_},
              {"cp", tfcpptix_},   {"bm2", tfbm2ptix_}, {"h", tfhptix_},
              {"s", tfsptix_}};
  for (int aeropt : {1, 2, 3}) {
    ThhRun run;
    CavitatingWater(2, aeropt);
    for (double bound : {kPsat, kPvaph, kPvapl}) {
      for (const auto &law : laws) {
        const double at = AtX(law.form, bound, 20.0);
        const double below = AtX(law.form, bound * (1.0 - 1e-13), 20.0);
        const double above = AtX(law.form, bound * (1.0 + 1e-13), 20.0);
        const std::string why = std::string(law.name) + " at " + std::to_string(bound) +
                                " gas option " + std::to_string(aeropt);
        EXPECT_NEAR(below, at, 1e-9 * std::fabs(at)) << why;
        EXPECT_NEAR(above, at, 1e-9 * std::fabs(at)) << why;
      }
    }
    double p = 30000.0, T = 20.0;
    int n = kFluid;
    ThhNode node;
    tfnodepti_(&node, &p, &T, &n);
    if (aeropt != 3) {
      EXPECT_EQ(tfbm2pti_(&p, &T, &n), 1.4 * p);
      EXPECT_EQ(tfvoidcontentnode_(&node), 1.0);
    }
  }
}

TEST_F(StandardCavitation, MassFractionFormWithoutFreeGasAboveVaporisation) {
  CavitatingWater(2, 3);
  int n = kFluid;
  double T = 20.0;
  double xg = 0.01;
  double xu = 0.0;
  for (double p : {5e5, 2e5, kPvaph}) {
    const double rhoL = tfrholiqonlypti_(&p, &T, &n);
    EXPECT_NEAR(tfrhoptix_(&p, &T, &n, &xg, &xu), rhoL / (1.0 - xg), 1e-12 * rhoL) << p;
  }
}

TEST_F(StandardCavitation, RateOfUndissolvedGas) {
  ThFluidProp &f = CavitatingWater(2, 3);  // tau_a 0.5 s, tau_c 2 s
  int n = kFluid;
  double T = 20.0;
  const struct {
    const char *why;
    double p, xg, xu, expected;
  } rows[] = {
      // Below pvaph the liquid left is (1 - phi)(1 - xg): at pvapl phi is 1.
      {"all vaporised: the dissolved gas leaves in 1e-4 s", kPvapl, 0.3, 0.1, 0.2 * 10000.0},
      // Above pvaph xu_eq = theta xg.
      {"release towards equilibrium with tau_a", 2e5, 0.01, 0.0, 0.0},  // filled below
      {"dissolution with tau_c", 5e5, 0.01, 0.004, -0.004 / 2.0},
      {"at equilibrium", 5e5, 0.01, 0.0, 0.0},
  };
  for (const auto &r : rows) {
    double p = r.p, xg = r.xg, xu = r.xu;
    ThhNode node;
    tfnodeptix_(&node, &p, &T, &n, &xg, &xu);
    double expected = r.expected;
    if (std::string(r.why).find("tau_a") != std::string::npos) {
      expected = tftheta_(&node) * xg / 0.5;
      EXPECT_GT(expected, 0.0);
    }
    EXPECT_NEAR(tfdxunode_(&node), expected, 1e-12 * std::fabs(expected) + 1e-15) << r.why;
  }
  // The excess release does not depend on the time constants.
  f.aerationTimeConstant = 1e6;
  f.cavitationTimeConstant = 1e6;
  double p = kPvapl, xg = 0.3, xu = 0.1;
  ThhNode node;
  tfnodeptix_(&node, &p, &T, &n, &xg, &xu);
  EXPECT_NEAR(tfdxunode_(&node), 2000.0, 1e-9);
}

// For a node of the owner's states the composition derivatives are the
// rates of density and enthalpy that the rates of xg and xu cause, the
// density's relative to the density (-rho dv/dt = (drho/dt) / rho).
TEST(StandardCavitationIdentities, CompositionDerivativesFollowTheDensityAndEnthalpy) {
  for (int aeropt : {2, 3}) {
    ThhRun run;
    CavitatingWater(2, aeropt);
    int n = kFluid;
    for (const auto &s : kStates) {
      const std::string why = std::string(s.region) + " gas option " + std::to_string(aeropt);
      double p = s.p, T = 20.0, xg = 0.002, xu = 0.0005;
      double xgRate = 0.3, xuRate = 0.1;
      ThhNode node;
      tfnodeptix_(&node, &p, &T, &n, &xg, &xu);
      node.kind = 0;
      node.dxg = &xgRate;
      node.dxu = &xuRate;
      auto rhoAt = [&](double g, double u) {
        ThhNode probe;
        tfnodeptix_(&probe, &p, &T, &n, &g, &u);
        return tfrhonode_(&probe);
      };
      const double e = 1e-7;
      // Under gas option 2 xu is not a state: only xg moves.
      const double dRhoDxg = (rhoAt(xg + e, xu) - rhoAt(xg - e, xu)) / (2 * e);
      const double dRhoDxu = (rhoAt(xg, xu + e) - rhoAt(xg, xu - e)) / (2 * e);
      const double expected =
          (dRhoDxg * xgRate + (aeropt == 3 ? dRhoDxu * xuRate : 0.0)) / rhoAt(xg, xu);
      EXPECT_NEAR(tfdrhodx_(&node), expected, 1e-5 * std::fabs(expected)) << why;
      // Only xg enters the enthalpy.
      auto hAt = [&](double g) {
        ThhNode probe;
        tfnodeptix_(&probe, &p, &T, &n, &g, &xu);
        return tfhnode_(&probe);
      };
      const double dh = (hAt(xg + e) - hAt(xg - e)) / (2 * e) * xgRate;
      EXPECT_NEAR(tfdhdx_(&node), dh, 1e-5 * std::fabs(dh)) << why;
    }
  }
}

TEST(StandardCavitationIdentities, CompositionDerivativesVanishForTemporaryNodesAndConstantGas) {
  for (int aeropt : {1, 3}) {
    ThhRun run;
    CavitatingWater(2, aeropt);
    int n = kFluid;
    double p = 2e5, T = 20.0, xg = 0.002, xu = 0.0005, rate = 0.3;
    ThhNode node;
    tfnodeptix_(&node, &p, &T, &n, &xg, &xu);
    node.dxg = node.dxu = &rate;
    EXPECT_EQ(tfdrhodx_(&node), 0.0) << "temporary, option " << aeropt;
    EXPECT_EQ(tfdhdx_(&node), 0.0) << "temporary, option " << aeropt;
    node.kind = 0;
    if (aeropt == 1) {
      EXPECT_EQ(tfdrhodx_(&node), 0.0);
      EXPECT_EQ(tfdhdx_(&node), 0.0);
    } else {
      EXPECT_NE(tfdrhodx_(&node), 0.0);
    }
  }
}

TEST_F(StandardCavitation, VoidContentByRegion) {
  CavitatingWater();
  int n = kFluid;
  double T = 20.0;
  for (const auto &s : kStates) {
    double p = s.p;
    ThhNode node;
    tfnodepti_(&node, &p, &T, &n);
    const double alpha = tfvoidcontentnode_(&node);
    // The gas and vapour volume over the whole, from the mixture density:
    // the liquid's share of the volume is (mass of liquid / rho_l) / v.
    const double rho = tfrhonode_(&node);
    const double xg = node.fluid->xgDefault;
    const double liquid = (1.0 - xg) * (1.0 - tfphivap_(&node)) / tfrholiqonlypti_(&p, &T, &n);
    EXPECT_NEAR(alpha, 1.0 - liquid * rho, 1e-12) << s.region;
  }
}

TEST_F(StandardCavitation, ViscosityMustStayPositive) {
  CavitatingWater();
  int n = kFluid;
  double p = 5e5, T = 20.0;  // R1: the liquid value itself
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  EXPECT_EQ(Status([&] { (void)tfmucavnode_(&node, 998.0, -1e-3); }), 1);
  EXPECT_EQ(capture.err(),
            "\nabsolute viscosity should be greater than zero.\n"
            "\nError in Thermal-Hydraulic Fluid 7\n");
}

TEST_F(StandardCavitation, HeldEvaluationReportsTheCrossingSilently) {
  CavitatingWater();
  int n = kFluid;
  double p = 5e5, T = 20.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  run.checking();
  EXPECT_EQ(tfmucavnode_(&node, 998.0, -1e-3), -1e-3);
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(StandardCavitation, NamedOwnerAndDensityMessage) {
  CavitatingWater();
  int n = kFluid;
  double p = 5e5, T = 20.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  std::snprintf(node.name, sizeof node.name, "TANK");
  node.instance = 3;
  EXPECT_EQ(Status([&] { (void)tfrhocavnode_(&node, -998.0); }), 1);
  EXPECT_EQ(capture.err(),
            "\ndensity should be greater than zero.\nError in submodel TANK instance 3\n");
}

TEST_F(StandardCavitation, ModelThreeReturnsANonPositiveSpecificHeat) {
  CavitatingWater(3);
  int n = kFluid;
  ASSERT_EQ(thh_set_pvap_laws_("0.05+0.001*T", "0.04+0.001*T", &n), 0);
  capture.clear();
  double p = 2e5, T = 20.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  const double xg = node.fluid->xgDefault;
  EXPECT_DOUBLE_EQ(tfcpcavnode_(&node, -100.0), (1 - xg) * -100.0 + xg * node.fluid->gasCp);
  EXPECT_EQ(capture.err().find("specific heat"), std::string::npos);
}

TEST_F(StandardCavitation, SpecificHeatOfModelTwoMustStayPositive) {
  CavitatingWater();
  int n = kFluid;
  double p = 2e5, T = 20.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  EXPECT_EQ(Status([&] { (void)tfcpcavnode_(&node, -100.0); }), 1);
  EXPECT_EQ(capture.err(),
            "\nspecific heat should be greater than zero\n\nError in Thermal-Hydraulic Fluid 7\n");
}

TEST_F(StandardCavitation, NonPositivePressureIsSetToZeroWithAStepReduction) {
  CavitatingWater();
  int n = kFluid;
  double p = -5.0, T = 20.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  (void)run.panicRequested();
  // At p = 0 (R4) the bulk modulus without transfer is n p = 0.
  EXPECT_EQ(tfbmcavnode_(&node, 998.0, 2e9), 0.0);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(run.panicRequested(), 1);
}

TEST_F(StandardCavitation, ByValueAndIndexFormsMatchTheNodeForms) {
  CavitatingWater(2, 2);
  int n = kFluid;
  double p = 2e5, T = 20.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  EXPECT_EQ(tfrhocav_(&p, &T, &n, 990.0), tfrhocavnode_(&node, 990.0));
  EXPECT_EQ(tfhcav_(&p, &T, &n, 1234.0), tfhcavnode_(&node, 1234.0));
  EXPECT_EQ(tfgetxmgas_(&n), node.fluid->xgDefault);
  // u* of gas option 2 is the volume fraction of the node's xg at the
  // reference state: the given gas content for the default xg.
  EXPECT_NEAR(tfgetxgas_(&node), 0.02, 1e-15);
}

}  // namespace
