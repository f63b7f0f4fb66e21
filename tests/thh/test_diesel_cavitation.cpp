// The diesel cavitation model: the reference state fixed by the first density
// evaluation, the liquid-vapour laws without air, the vapour reference
// temperature, the bulk modulus and expansion coefficient against
// differences of the density, the phase-change terms against differences of
// the vapour mass fraction, and the positivity checks with their messages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

constexpr int kFluid = 7;

// The water characteristic as fluid 7 with cavitation model 1: pvaph 5e4 Pa,
// pvapl 4e4 Pa, polytropic index 1.4, the given gas content (percent).
ThFluidProp &DieselWater(double gasPercent = 2.0, double pvaph = 5e4, double pvapl = 4e4) {
  auto c = qortest::WaterCharacteristic();
  c[59] = gasPercent;
  c[62] = pvaph;
  c[63] = pvapl;
  EXPECT_EQ(ThhRun::Register(c, kFluid, "diesel", 1), 0);
  return ThhRun::Fluid(kFluid);
}

double At(double (*form)(double *, double *, int *), double p, double T) {
  int n = kFluid;
  return form(&p, &T, &n);
}

// One state in each region at 20 degC.
const struct {
  const char *region;
  double p;
} kStates[] = {{"liquid", 2e5}, {"mixture", 45000.0}, {"vapour", 30000.0}};

struct DieselCavitation : ::testing::Test, ThhRun {
  int n = kFluid;
  ThhNode node{};
  double p = 0.0, T = 20.0;
  ThhNode *NodeAt(double pressure, double temperature = 20.0) {
    p = pressure;
    T = temperature;
    return tfnodepti_(&node, &p, &T, &n);
  }
};

TEST_F(DieselCavitation, FirstDensityEvaluationFixesTheReferenceState) {
  ThFluidProp &f = DieselWater();
  // The water's liquid density at 101300 Pa and 0 degC, as for the standard
  // model; the air mass fraction of 2 % air by volume at that state.
  EXPECT_NEAR(f.rhoRef, 1000.7000869730917, 1e-9);
  EXPECT_DOUBLE_EQ(f.xgDefault, 0.02 * 1.293 / (0.98 * f.rhoRef + 0.02 * 1.293));
  EXPECT_EQ(f.rhoRefPending, 0);
  const double rhoRef = f.rhoRef;
  const double x0 = f.xgDefault;
  (void)At(tfrhopti_, 2e5, 40.0);
  EXPECT_EQ(f.rhoRef, rhoRef);
  EXPECT_EQ(f.xgDefault, x0);
  // A pending request is served by the next density evaluation only.
  f.rhoRefPending = 1;
  const double rho = zwtfrhocavnode_(NodeAt(2e5, 40.0), 990.0);
  EXPECT_EQ(f.rhoRef, 990.0);
  EXPECT_EQ(f.rhoRefPending, 0);
  EXPECT_GT(rho, 0.0);
  EXPECT_EQ(capture.err(), "");
}

// Without air the laws give the liquid-vapour mixture of phi by volume.
TEST_F(DieselCavitation, WithoutAirTheLawsAreThoseOfLiquidAndVapour) {
  ThFluidProp &f = DieselWater(0.0);
  for (const auto &s : kStates) {
    ThhNode *nd = NodeAt(s.p);
    const double phi = tfphivap_(nd);
    const double rhoV = zwrhovapor_(nd);
    const double rhoL = 990.0;
    const double TK = T + 273.15;
    const double rhoLV = (1 - phi) * rhoL + phi * rhoV;
    EXPECT_DOUBLE_EQ(zwtfrhocavnode_(nd, rhoL), rhoLV) << s.region;
    EXPECT_DOUBLE_EQ(zwtfmucavnode_(nd, rhoL, 1e-3), (1 - phi) * 1e-3 + phi * f.vapourViscosity)
        << s.region;
    EXPECT_DOUBLE_EQ(zwtflamcavnode_(nd, 0.6), (1 - phi) * 0.6 + phi * f.vapourLambda) << s.region;
    EXPECT_DOUBLE_EQ(zwtfalphacavnode_(nd, rhoL, 2e-4),
                     ((1 - phi) * rhoL * 2e-4 + phi * rhoV / TK) / rhoLV)
        << s.region;
  }
  EXPECT_DOUBLE_EQ(zwtfrhocavnode_(NodeAt(2e5), 990.0), 990.0);  // liquid: rho_l itself
}

TEST_F(DieselCavitation, VapourReferenceTemperatureAtTheReferencePressure) {
  ThFluidProp &f = DieselWater(2.0, 101300.0, 80000.0);
  // At pvaph = 101300 Pa both correction terms vanish: T_s = 273.15 K.
  ThhNode *nd = NodeAt(90000.0, 35.0);
  EXPECT_EQ(zwrhovapor_(nd),
            f.vapourDensity * 273.15 / (35.0 + 273.15) * std::pow(90000.0 / 101300.0, 1 / 1.4));
  // The vapour region is all void; outside the mixture region there is no
  // gas transfer, and the phase-change terms leave their outputs alone.
  EXPECT_EQ(zwtfvoidcontentcavnode_(NodeAt(50000.0)), 1.0);
  for (double pressure : {2e5, 101300.0, 80000.0, 50000.0}) {
    ThhNode *at = NodeAt(pressure);
    EXPECT_EQ(zwtfgasmtransfernode_(at), 0.0) << pressure;
    double outputs[3] = {-1.0, -2.0, -3.0};
    zwtfaddcav_(at, &outputs[0], &outputs[1], &outputs[2]);
    EXPECT_EQ(outputs[0], -1.0) << pressure;
    EXPECT_EQ(outputs[1], -2.0) << pressure;
    EXPECT_EQ(outputs[2], -3.0) << pressure;
  }
  EXPECT_NE(zwtfgasmtransfernode_(NodeAt(90000.0)), 0.0);
}

// The node bulk modulus (with the gas transfer) is rho / (drho/dp)_T and
// the expansion coefficient -(1/rho)(drho/dT)_p in every region.
TEST_F(DieselCavitation, BulkModulusAndExpansionAreDensityDerivatives) {
  DieselWater();
  for (const auto &s : kStates) {
    const double dp = s.p * 1e-6;
    const double dT = 1e-3;
    const double rho = At(tfrhopti_, s.p, 20.0);
    const double drhodp = (At(tfrhopti_, s.p + dp, 20.0) - At(tfrhopti_, s.p - dp, 20.0)) / (2 * dp);
    const double drhodT = (At(tfrhopti_, s.p, 20.0 + dT) - At(tfrhopti_, s.p, 20.0 - dT)) / (2 * dT);
    const double bm = At(tfbmpti_, s.p, 20.0);
    const double alpha = At(tfalphapti_, s.p, 20.0);
    EXPECT_NEAR(bm, rho / drhodp, 1e-5 * bm) << s.region;
    EXPECT_NEAR(alpha, -drhodT / rho, 1e-5 * std::fabs(alpha)) << s.region;
  }
  // Outside the mixture the specific heat is the enthalpy's slope.
  for (double pressure : {2e5, 30000.0}) {
    const double dT = 1e-3;
    const double dhdT = (At(tfhpti_, pressure, 20.0 + dT) - At(tfhpti_, pressure, 20.0 - dT)) / (2 * dT);
    EXPECT_NEAR(At(tfcppti_, pressure, 20.0), dhdT, 1e-6 * dhdT) << pressure;
  }
}

TEST_F(DieselCavitation, PhaseChangeTermsFollowTheVapourMassFraction) {
  DieselWater();
  for (double pressure : {42000.0, 45000.0, 48000.0}) {
    ThhNode *nd = NodeAt(pressure, 30.0);
    double tdvdt = 0.0, dhdp = 0.0, dhdT = 0.0;
    zwtfaddcav_(nd, &tdvdt, &dhdp, &dhdT);
    const double latent = (1 - *nd->xg) * (zwtfhvapcav_(nd) - tfhliqonlynode_(nd));
    auto y = [&](double pp, double TT) {
      ThhNode probe;
      int fl = kFluid;
      return zwtfmassphivap_(tfnodepti_(&probe, &pp, &TT, &fl));
    };
    const double e = pressure * 1e-6;
    const double dydp = (y(pressure + e, 30.0) - y(pressure - e, 30.0)) / (2 * e);
    const double dydT = (y(pressure, 30.0 + 1e-3) - y(pressure, 30.0 - 1e-3)) / 2e-3;
    EXPECT_NEAR(dhdp, latent * dydp, 1e-6 * std::fabs(latent * dydp)) << pressure;
    EXPECT_NEAR(dhdT, latent * dydT, 1e-6 * std::fabs(latent * dydT)) << pressure;
    // T times the slope of the specific volume at fixed vapour fraction y.
    EXPECT_GT(tdvdt, 0.0);
    // The entropy's pressure derivative from vaporisation.
    EXPECT_NEAR(zwtftscav_(nd),
                (1 - *nd->xg) * (zwtfsvapcav_(nd) - tfsliqonlynode_(nd)) * dydp,
                1e-6 * std::fabs(zwtftscav_(nd)))
        << pressure;
  }
}

// Under gas option 2 the composition derivative of the density is the
// relative density rate that the rate of xg causes.
TEST_F(DieselCavitation, CompositionDerivativeOfDensity) {
  DieselWater();
  int option = 2;
  double tau = 1.0;
  ASSERT_EQ(tfsetaerdyn_(&option, &tau, &tau, &n), 0);
  for (const auto &s : kStates) {
    double pp = s.p, TT = 20.0, xg = 0.002, xu = 0.0, rate = 0.3;
    ThhNode owner;
    tfnodeptix_(&owner, &pp, &TT, &n, &xg, &xu);
    owner.kind = 0;
    owner.dxg = &rate;
    auto rhoAt = [&](double g) {
      ThhNode probe;
      tfnodeptix_(&probe, &pp, &TT, &n, &g, &xu);
      return tfrhonode_(&probe);
    };
    const double e = 1e-7;
    const double expected = (rhoAt(xg + e) - rhoAt(xg - e)) / (2 * e) * rate / rhoAt(xg);
    EXPECT_NEAR(tfdrhodx_(&owner), expected, 1e-5 * std::fabs(expected)) << s.region;
    EXPECT_EQ(tfdhdx_(&owner), zwtfdhdx_(&owner)) << s.region;
  }
}

TEST_F(DieselCavitation, DensityMustStayPositive) {
  DieselWater(0.0);  // without air the liquid value reaches the check unchanged
  EXPECT_EQ(Status([&] { (void)zwtfrhocavnode_(NodeAt(2e5), -990.0); }), 1);
  EXPECT_EQ(capture.err(),
            "\nError in thermal hydraulic fluid 7\n\ndensity should be greater than zero.\n");
}

TEST_F(DieselCavitation, SpecificHeatIsCheckedEvenWithTheChecksOff) {
  for (int checksOff : {0, 1}) {
    ThhRun run;
    DieselWater(0.0);
    InitGlobalThhPropsIfNecessary()->checksOff = checksOff;
    double pp = 2e5, TT = 20.0;
    int fl = kFluid;
    ThhNode nd;
    tfnodepti_(&nd, &pp, &TT, &fl);
    EXPECT_EQ(ThhRun::Status([&] { (void)zwtfcpcavnode_(&nd, -100.0); }), 1) << checksOff;
    EXPECT_EQ(run.capture.err(),
              "\nError in ThermoFluid 7\n\nspecific heat should be greater than zero\n")
        << checksOff;
  }
}

TEST_F(DieselCavitation, HeldEvaluationReportsTheCrossingSilently) {
  DieselWater(0.0);
  run.checking();
  EXPECT_EQ(zwtfrhocavnode_(NodeAt(2e5), -990.0), -990.0);
  EXPECT_EQ(zwtfcpcavnode_(NodeAt(2e5), -100.0), -100.0);
  EXPECT_EQ(run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(DieselCavitation, NonPositivePressureIsSetToZeroWithAStepReduction) {
  DieselWater();
  ThhNode *nd = NodeAt(-5.0);
  (void)run.panicRequested();
  (void)zwtfhcavnode_(nd, 1000.0);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(run.panicRequested(), 1);
}

TEST_F(DieselCavitation, ByValueFormsMatchTheNodeForms) {
  DieselWater();
  ThhNode *nd = NodeAt(45000.0);
  double pp = 45000.0, TT = 20.0;
  EXPECT_EQ(zwtfrhocav_(&pp, &TT, &n, 990.0), zwtfrhocavnode_(nd, 990.0));
  EXPECT_EQ(zwtfscav_(&pp, &TT, &n, 12.0), zwtfscavnode_(nd, 12.0));
  EXPECT_EQ(zwtfbmcav_(&pp, &TT, &n, 990.0, 2e9), zwtfbmcavnode_(nd, 990.0, 2e9));
}

}  // namespace
