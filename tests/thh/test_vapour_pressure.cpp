// Vapour-pressure laws of cavitation model 3, the gas saturation pressure, the
// cavitation data of a callback fluid and the query of a user's property
// callback.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

struct VapourPressure : ::testing::Test, ThhRun {
  int n = 4;
  // The messages of the library, without the notice of the first expression
  // of a run that finds no global-parameter file.
  std::string Err() const {
    std::string text = capture.err();
    if (text.rfind("#######", 0) == 0) text.erase(0, text.find('\n') + 1);
    return text;
  }
  ThFluidProp &Cavitating(int model = 3) {
    EXPECT_EQ(Register(qortest::WaterCharacteristic(), n, "water", model), 0);
    return Fluid(n);
  }
  int SetLaws(const std::string &high, const std::string &low) {
    int result = -1;
    const int status = Status([&] { result = thh_set_pvap_laws_(high.c_str(), low.c_str(), &n); });
    return status != 0 ? 100 + status : result;
  }
};

// Vapour density at pvaph and 273.15 K of a vapour of 200 g/mol (fixture).
double VapourDensityAt(double pvaph) { return pvaph * 200.0 * 0.001 / (8.3145107 * 273.15); }

TEST_F(VapourPressure, LawsAsExpressionsOrTablesGiveThePressuresOfTheirTemperature) {
  const std::string dir = QOR_TEST_DATA_DIR "/";
  const struct {
    const char *why;
    std::string high, low;
  } laws[] = {
      {"expressions in T", "0.05+0.001*T", "0.04+0.001*T"},
      {"1-D table files (collinear points)", dir + "pvaph_linear.tab", dir + "pvapl_linear.tab"},
  };
  for (const auto &law : laws) {
    ThhRun run;
    ThFluidProp &f = Cavitating();
    ASSERT_EQ(SetLaws(law.high, law.low), 0) << law.why;
    // The values of 0 degC, in Pa, and the vapour density of that pvaph.
    EXPECT_NEAR(f.pvaph, 5000.0, 1e-9) << law.why;
    EXPECT_NEAR(f.pvapl, 4000.0, 1e-9) << law.why;
    EXPECT_NEAR(f.vapourDensity, VapourDensityAt(5000.0), 1e-15) << law.why;
    EXPECT_STREQ(f.pvaphLawText, law.high.c_str());
    EXPECT_STREQ(f.pvaplLawText, law.low.c_str());
    double T = 20.0;
    EXPECT_EQ(thh_reset_pvap_(&T, &n), 0);
    EXPECT_NEAR(f.pvaph, 7000.0, 1e-9) << law.why;
    EXPECT_NEAR(f.pvapl, 6000.0, 1e-9) << law.why;
    EXPECT_NEAR(f.vapourDensity, VapourDensityAt(5000.0), 1e-15);  // fixed at 0 degC
    EXPECT_EQ(run.capture.err().find("Error"), std::string::npos) << law.why;
  }
}

TEST_F(VapourPressure, InconsistentLawsEndTheRunWithTheirMessages) {
  Cavitating();
  EXPECT_EQ(SetLaws("0.05+0.001*T", "0.05+0.001*T"), 101);  // equal values are refused
  EXPECT_EQ(Err(),
            "Error in vapor pressure definition for fluid with thermal hydraulic index 4\n"
            "Expressions or databases given for pvapl and pvaph should guarantee pvapl <= pvaph "
            "for every temperature reachable in the system\n"
            "Though, for T = 0.000000 degC, pvapl (0.050000 barA) is greater than pvaph "
            "(0.050000 barA).\n"
            "Terminating the program.\n");

  capture.clear();
  double psat = 3000.0;
  thh_reset_psat_(&psat, &n);
  EXPECT_EQ(Fluid(n).psat, 3000.0);
  EXPECT_EQ(SetLaws("0.05+0.001*T", "0.04+0.001*T"), 101);
  EXPECT_EQ(Err(),
            "Error in vapor/saturation pressure definition for fluid with thermal hydraulic index "
            "4\n"
            "Expression or database given for pvaph should guarantee pvaph <= psat for every "
            "temperature reachable in the system\n"
            "Though, for T = 0.000000 degC, pvaph (0.050000 barA) is greater than psat (0.030000 "
            "barA).\n"
            "Terminating the program.\n");
}

// A law the liquid cannot use, one that is no positive pressure somewhere in
// the fluid's 10 to 30 degC or at 0 degC, is refused when it is set, naming the
// law and the temperature; the laws that pass give a liquid whose derived
// splines build. The swinging table's natural cubic spline has the moment
// 0.000516 at 50 degC, so S(T) = 0.04 - 0.0033 T + 1.72e-6 T^3 barA: 0.00088 at
// 13 degC, below zero from 13.3 degC on (-0.01224 at 20 degC). The rising
// table stays above 0.04 barA on 10 to 30 degC.
TEST_F(VapourPressure, LawThatIsNoPositivePressureOverTheFluidIsRefusedWhenSet) {
  const std::string dir = QOR_TEST_DATA_DIR "/";
  const struct {
    const char *why;
    std::string high, low;
    const char *refusal;  // nullptr: the liquid is usable
  } laws[] = {
      {"expression", "0.05+0.001*T", "0.04+0.001*T", nullptr},
      {"table rising to 0.3 barA", "2+0.01*T", dir + "pvapl_rising.tab", nullptr},
      {"table swinging below zero", "2+0.01*T", dir + "pvapl_swinging.tab", "pvapl2T"},
      {"high law negative at 0 degC", "0.001*(T-5)", "0.0001", "pvaph2T"},
  };
  for (const auto &law : laws) {
    ThhRun run;
    auto c = qortest::WaterCharacteristic();
    c[9] = 1e6;    // pmax
    c[10] = 10.0;  // Tmin
    c[11] = 30.0;  // Tmax
    ASSERT_EQ(Register(c, n, "water", 3), 0) << law.why;
    const int result = SetLaws(law.high, law.low);
    const std::string err = run.capture.err();
    if (law.refusal == nullptr) {
      EXPECT_EQ(result, 0) << law.why << err;
      EXPECT_EQ(Status([&] { EXPECT_EQ(tfcreate_gamma_spline_(&n), 0); }), 0) << law.why;
      EXPECT_EQ(Status([&] { EXPECT_EQ(tfcreate_isentropic_temp_(&n), 0); }), 0) << law.why;
      EXPECT_NE(Fluid(n).gammaSplineId, -1) << law.why;
      EXPECT_EQ(run.capture.err().find("Error"), std::string::npos) << law.why;
      continue;
    }
    EXPECT_EQ(result, 2) << law.why;
    const std::string text = std::string(law.refusal) == "pvaph2T" ? law.high : law.low;
    EXPECT_NE(err.find("Error in vapor pressure definition for fluid with thermal hydraulic "
                       "index 4\nThe " + std::string(law.refusal) + " law \"" + text + "\" gives "),
              std::string::npos)
        << law.why << err;
  }
}

// The ends of the fluid's range are samples of the check. On -20 to 120.7 degC
// the evenly spaced samples reach -20 + 140.7 * 100 / 100 = 120.69999999999999,
// one ulp short of Tmax, where 0.01 * (120.7 - T) is still 1.4e-16 barA: the
// last sample must be Tmax itself. The sample before it is 119.293 degC.
TEST_F(VapourPressure, LawThatFailsOnlyAtAnEndOfTheRangeIsRefused) {
  const struct {
    const char *why;
    std::string high, low;
    const char *refusal;  // the law named, nullptr: accepted
    const char *value;    // its value where it fails, barA
    const char *T;        // that temperature, degC
  } laws[] = {
      {"pvapl zero at Tmax only", "2+0.01*T", "0.01*(120.7-T)", "pvapl2T", "0.000000",
       "120.700000"},
      // 0.01 * (120.6 - 120.7) = -0.001; 0.0013 at 119.293 degC.
      {"pvapl negative at Tmax only", "2+0.01*T", "0.01*(120.6-T)", "pvapl2T", "-0.001000",
       "120.700000"},
      {"pvaph zero at Tmax only", "0.01*(120.7-T)", "0.0001", "pvaph2T", "0.000000",
       "120.700000"},
      // e^(5.9 T) overflows from T = 709.78 / 5.9 = 120.3 degC on: 1.2e305 at
      // 119.293 degC, infinite at 120.7.
      {"pvaph infinite at Tmax only", "exp(5.9*T)", "0.0001", "pvaph2T", "inf", "120.700000"},
      {"pvapl zero at Tmin only", "2+0.01*T", "0.01*(T+20)", "pvapl2T", "0.000000",
       "-20.000000"},
      {"pvapl positive at Tmax by 1e-4 barA", "2+0.01*T", "0.01*(120.71-T)", nullptr, "", ""},
  };
  for (const auto &law : laws) {
    ThhRun run;
    auto c = qortest::WaterCharacteristic();
    c[10] = -20.0;  // Tmin
    c[11] = 120.7;  // Tmax
    ASSERT_EQ(Register(c, n, "water", 3), 0) << law.why;
    const int result = SetLaws(law.high, law.low);
    const std::string err = run.capture.err();
    if (law.refusal == nullptr) {
      EXPECT_EQ(result, 0) << law.why << err;
      EXPECT_EQ(err.find("Error"), std::string::npos) << law.why << err;
      continue;
    }
    EXPECT_EQ(result, 2) << law.why;
    const std::string text = std::string(law.refusal) == "pvaph2T" ? law.high : law.low;
    EXPECT_NE(err.find("Error in vapor pressure definition for fluid with thermal hydraulic "
                       "index 4\nThe " +
                       std::string(law.refusal) + " law \"" + text + "\" gives " + law.value +
                       " barA at T = " + law.T +
                       " degC; a vapor pressure must be positive at 0.000000 degC and from "
                       "-20.000000 to 120.700000 degC, the fluid's temperature range.\n"),
              std::string::npos)
        << law.why << err;
  }
}

TEST_F(VapourPressure, NothingChangesWhileARegistrationEvaluates) {
  ThFluidProp &f = Cavitating();
  ASSERT_EQ(SetLaws("0.05+0.001*T", "0.04+0.001*T"), 0);
  InitGlobalThhPropsIfNecessary()->registering = 1;
  double T = 20.0;
  EXPECT_EQ(thh_reset_pvap_(&T, &n), 0);
  EXPECT_EQ(f.pvaph, 5000.0);
  EXPECT_EQ(f.pvapl, 4000.0);
  // Even laws that would be refused are not evaluated.
  double psat = 1000.0;
  thh_reset_psat_(&psat, &n);
  EXPECT_EQ(thh_reset_pvap_(&T, &n), 0);
  EXPECT_EQ(Err(), "");
}

TEST_F(VapourPressure, UnreadableLawIsReportedAndBothAreTried) {
  Cavitating();
  const std::string missing = "/nonexistent/pvap.tab";
  EXPECT_EQ(SetLaws(missing, "0.04+0.001*T"), 2);
  EXPECT_NE(capture.err().find("Error while loading pvaph2T string\n"), std::string::npos);
  EXPECT_EQ(capture.err().find("pvapl2T"), std::string::npos);
  capture.clear();
  EXPECT_EQ(SetLaws(missing, missing), 2);
  const std::string err = capture.err();
  const auto high = err.find("Error while loading pvaph2T string\n");
  ASSERT_NE(high, std::string::npos);
  EXPECT_NE(err.find("Error while loading pvapl2T string\n", high), std::string::npos);
}

TEST_F(VapourPressure, ResetWithoutLawsEndsTheRun) {
  Cavitating();
  double T = 20.0;
  EXPECT_EQ(Status([&] { (void)thh_reset_pvap_(&T, &n); }), 1);
  EXPECT_EQ(Err(),
            "\nNo pvaph2T law is installed for thermal hydraulic fluid 4.\nTerminating the "
            "program.\n");
}

TEST_F(VapourPressure, UndefinedFluidNumbersEndTheRun) {
  Cavitating();
  int other = 9;
  double T = 0.0, psat = 1e5;
  const std::string undefined =
      "\nThermoFluid 9 not set. You should define\nthis fluid in a TH FLUID submodel TFFDx.\n";
  const struct {
    const char *why;
    std::function<void()> call;
  } calls[] = {
      {"set laws", [&] { (void)thh_set_pvap_laws_("0.05", "0.04", &other); }},
      {"reset", [&] { (void)thh_reset_pvap_(&T, &other); }},
      {"psat", [&] { thh_reset_psat_(&psat, &other); }},
      {"user cavitation data", [&] { thhpusercav_(9, 2, 20, 5e4, 4e4, 18, 1e-5, 1e-5, 5, 1.4, 1.2); }},
  };
  for (const auto &c : calls) {
    capture.clear();
    EXPECT_EQ(Status(c.call), 1) << c.why;
    EXPECT_EQ(Err(), undefined) << c.why;
  }
}

// A callback fluid whose density is 990 kg/m3 everywhere.
int seenModel = -1;
double Density990(double *, double *, int *, int *cavModel) {
  seenModel = *cavModel;
  return 990.0;
}

TEST_F(VapourPressure, CallbackFluidCompletedWithItsCavitationData) {
  ASSERT_EQ(Status([&] {
              thhpuserd2_(n, Density990, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }),
            0);
  thhpusercav_(n, 2, 25.0, 6e4, 3e4, 18.0, 1.8e-5, 1.2e-5, 5.0, 1.3, 1.2);
  const ThFluidProp &f = Fluid(n);
  EXPECT_EQ(seenModel, 2);
  EXPECT_EQ(f.format, 20.0);
  EXPECT_EQ(f.cavModel, 2);
  EXPECT_EQ(f.ambientTemperature, 25.0);
  EXPECT_EQ(f.pvaph, 6e4);
  EXPECT_EQ(f.pvapl, 3e4);
  EXPECT_EQ(f.gasContent, 0.05);
  EXPECT_EQ(f.polytropicIndex, 1.3);
  EXPECT_DOUBLE_EQ(f.invPolytropicIndex, 1.0 / 1.3);
  EXPECT_EQ(f.psat, 2.5e8);  // not set here
  EXPECT_NEAR(f.vapourDensity, 6e4 * 0.018 / (8.3145107 * 273.15), 1e-15);
  EXPECT_EQ(f.rhoRef, 990.0);
  EXPECT_EQ(f.rhoRefPending, 1);  // only the diesel density law consumes it
  EXPECT_NEAR(f.xgDefault, 0.05 * 1.2 / (0.95 * 990 + 0.05 * 1.2), 1e-17);
  const THH_Fluid *registry = InitGlobalThhPropsIfNecessary();
  EXPECT_EQ(registry->checksOff, 0);
  EXPECT_EQ(registry->registering, 0);
  EXPECT_EQ(Err(), "");
}

TEST_F(VapourPressure, QueryOfAnUncompletedCallbackFluidGivesZeros) {
  ASSERT_EQ(Status([&] {
              thhpuserd2_(n, Density990, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }),
            0);
  double p = -5.0, T = 20.0, rho = 990.0;
  ThhNode node;
  tfnodepti_(&node, &p, &T, &n);
  double out[10];
  for (double &v : out) v = 7.0;
  cavitationparam_(&node, &rho, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6],
                   &out[7], &out[8], &out[9]);
  for (double v : out) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(p, 0.0);  // the node's pressure variable
  EXPECT_EQ(run.panicRequested(), 1);
}

TEST_F(VapourPressure, QueryGivesTheReferenceVolumesOfTheMixture) {
  auto c = qortest::WaterCharacteristic();
  c[59] = 2.0;  // 2 % gas
  ASSERT_EQ(Register(c, n, "water", 2), 0);
  ThFluidProp &f = Fluid(n);
  double psat = 3e5;
  thh_reset_psat_(&psat, &n);
  const double p = 1e5, T = 20.0, rho = 998.0;
  const double u = 0.02, TK = 293.15, m = 1.0 / 1.4;
  double pv = p, Tv = T, rhoLiquid = rho;
  ThhNode node;
  tfnodepti_(&node, &pv, &Tv, &n);
  double theta, dtheta, phi, dphi, rhoL0, rhoV0, vL, vG, vV, rhoRef;
  cavitationparam_(&node, &rhoLiquid, &theta, &dtheta, &phi, &dphi, &rhoL0, &rhoV0, &vL, &vG, &vV,
                   &rhoRef);
  const double s = (p - 5e4) / (psat - 5e4);  // smooth step of the released gas
  EXPECT_NEAR(theta, (1 + s * (5 + s * (15 + s * (35 + 70 * s)))) * std::pow(1 - s, 5), 1e-14);
  EXPECT_NEAR(dtheta, -630 * std::pow(s * (1 - s), 4) / (psat - 5e4), 1e-18);
  EXPECT_EQ(phi, 0.0);
  EXPECT_EQ(dphi, 0.0);
  EXPECT_EQ(rhoL0, f.rhoRef);
  EXPECT_EQ(rhoV0, f.vapourDensity);
  EXPECT_NEAR(vL, f.rhoRef * (1 - u) / rho, 1e-14);
  EXPECT_NEAR(vG, u * (TK / 273.15) * std::pow(101300.0 / p, m), 1e-15);
  EXPECT_NEAR(vV, f.rhoRef * (1 - u) / f.vapourDensity * (TK / 273.15) * std::pow(5e4 / p, m),
              1e-9 * vV);
  EXPECT_NEAR(rhoRef, f.rhoRef * (1 - u) + 1.2 * u, 1e-12);
}

}  // namespace
