// The convective exchange called directly: geometry prepared at
// initialisation, the four calculation types, fluid properties from
// parameters or from moist air, and its checks.
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "circuit/submodels/submodels.h"
#include "qorwall_circuit.h"
#include "support/fixture_network.h"
#include "support/submodel_run.h"
#include "th/convection.h"
#include "th/moistair.h"

namespace {

using qortest::FatalLines;
using qortest::WarningLine;

// Real parameters (from 0), as the submodel numbers them.
enum {
  kArea, kCharLength, kTheta, kWidth, kLength, kRadius, kPressure, kHumidity, kRho, kCp, kMu, kLambda,
  kBeta, kImposedH, kVelocity, kRaTrans1, kRaTrans2, kReTrans1, kReTrans2, kGain
};

// One instance. Defaults: a plate of 1000 x 500 mm, horizontal, in a fluid
// of parameters close to air at 20 degC, still.
struct Convection {
  double RP[20] = {10000.0, 100.0, 0.0, 500.0, 1000.0, 50.0, 1.01325, 50.0, 1.2, 1005.0, 0.018, 0.025,
                   1.0 / 293.15, 12.0, 0.0, 1e3, 1e5, 1e3, 1e5, 1.0};
  int IP[2] = {1, 2};
  std::vector<std::string> texts = {"", "", "", ""};
  char *TP[4] = {};
  double RS[4] = {};
  int IS[4] = {};
  // Outputs: Q, Re, Pr, Gr, free and forced Nusselt numbers, h.
  double Q = -1, Re = -1, Pr = -1, Gr = -1, NuFree = -1, NuForced = -1, h = -1;
  int n = 1;

  void Init() {
    for (int k = 0; k < 4; ++k) TP[k] = texts[k].data();
    thgcv2in_(&n, RP, IP, TP, RS, IS);
  }
  void Run(double Tw, double Tf) {
    thgcv2_(&n, &Q, &Tw, &Tf, &Re, &Pr, &Gr, &NuFree, &NuForced, &h, RP, IP, TP, RS, IS);
  }
};

struct ConvectionTest : qortest::SubmodelRun {};

TEST_F(ConvectionTest, PlateGeometry) {
  struct Case {
    double theta, charLength, ratio;
  };
  const double horizontal = 0.5 / 3.0;  // area 0.5 m2 over perimeter 3 m
  const Case cases[] = {{0.0, horizontal, horizontal}, {180.0, horizontal, horizontal}, {45.0, 1.0, horizontal}};
  for (const Case &c : cases) {
    Convection cv;
    cv.RP[kTheta] = c.theta;
    cv.Init();
    EXPECT_EQ(cv.RS[0], 0.5) << c.theta;
    EXPECT_DOUBLE_EQ(cv.RS[1], c.charLength) << c.theta;
    EXPECT_DOUBLE_EQ(cv.RS[3], c.ratio) << c.theta;
    EXPECT_EQ(cv.RS[2], getgravity_());
  }
  Convection cv;
  cv.RP[kTheta] = 180.0;
  cv.Init();
  EXPECT_EQ(cv.RP[kTheta], 3.141592653589793);
  EXPECT_EQ(err(), "");
}

TEST_F(ConvectionTest, CylinderGeometryAndConversions) {
  Convection cv;
  cv.IP[0] = 2;
  cv.Init();
  EXPECT_DOUBLE_EQ(cv.RS[0], 2.0 * std::numbers::pi * 0.05 * 1.0);
  EXPECT_DOUBLE_EQ(cv.RS[1], 0.1);
  EXPECT_EQ(cv.RP[kPressure], 101325.0);
  EXPECT_DOUBLE_EQ(cv.RP[kMu], 1.8e-5);
  EXPECT_DOUBLE_EQ(cv.RP[kArea], 0.01);
  EXPECT_DOUBLE_EQ(cv.RP[kCharLength], 0.1);
}

// Free convection on a plate from the parameters: the numbers as the
// definitions give them, the Nusselt numbers from the correlations.
TEST_F(ConvectionTest, PlateFromParameters) {
  Convection cv;
  cv.RP[kVelocity] = 2.0;
  cv.RP[kGain] = 0.5;
  cv.Init();
  cv.Run(60.0, 20.0);
  const double L = 0.5 / 3.0, mu = 1.8e-5, rho = 1.2, cp = 1005.0, lambda = 0.025, beta = 1.0 / 293.15;
  EXPECT_DOUBLE_EQ(cv.Pr, mu * cp / lambda);
  EXPECT_DOUBLE_EQ(cv.Re, L * 2.0 * rho / mu);
  EXPECT_DOUBLE_EQ(cv.Gr, L * L * L * rho * rho * 9.80665 * beta * 40.0 / (mu * mu));
  double Pr = cv.Pr, Ra = cv.Gr * cv.Pr, Re = cv.Re, theta = 0.0, Tf = 20.0, Tw = 60.0, r = L, free = 0, forced = 0;
  th_Nu_extconv_free_plate_(&Pr, &Ra, &theta, &Tf, &Tw, &r, &free);
  th_Nu_extconv_forced_plate_(&Pr, &Re, &forced);
  EXPECT_EQ(cv.NuFree, free);
  EXPECT_EQ(cv.NuForced, forced);
  const double h = std::pow(free * free * free + forced * forced * forced, 1.0 / 3.0) * lambda / L;
  EXPECT_DOUBLE_EQ(cv.h, h);
  EXPECT_DOUBLE_EQ(cv.Q, h * 0.5 * 0.5 * (20.0 - 60.0));
  EXPECT_LT(cv.Q, 0.0) << "a hotter wall loses heat";
}

TEST_F(ConvectionTest, HeatFlowFollowsTheTemperatureDifference) {
  for (int type : {1, 2, 3}) {
    Convection cv;
    cv.IP[0] = type;
    cv.RP[kVelocity] = 1.0;
    cv.Init();
    cv.Run(30.0, 30.0);
    EXPECT_EQ(cv.Q, 0.0) << type;
    if (type != 3) {
      EXPECT_EQ(cv.Gr, 0.0) << type;
    }
    cv.Run(30.0, 50.0);
    EXPECT_GT(cv.Q, 0.0) << "a hotter fluid heats the wall, type " << type;
  }
}

TEST_F(ConvectionTest, ImposedCoefficient) {
  Convection cv;
  cv.IP[0] = 3;
  cv.RP[kGain] = 7.0;  // ignored
  cv.Init();
  cv.Run(20.0, 30.0);
  EXPECT_EQ(cv.h, 12.0);
  EXPECT_EQ(cv.NuFree, 0.0);
  EXPECT_EQ(cv.NuForced, 0.0);
  EXPECT_EQ(cv.Re, -1.0);
  EXPECT_EQ(cv.Pr, -1.0);
  EXPECT_EQ(cv.Gr, -1.0);
  EXPECT_DOUBLE_EQ(cv.Q, 12.0 * 0.01 * 10.0);
}

TEST_F(ConvectionTest, UserExpressionsBlendLaminarAndTurbulent) {
  Convection cv;
  cv.IP[0] = 4;
  cv.RP[kVelocity] = 0.5;
  cv.RP[kGain] = 3.0;  // ignored
  cv.texts = {"Pr*0+2", "Pr*0+4", "Re*0+cdim/1000", "mu/mus+1"};
  cv.Init();
  EXPECT_EQ(err(), "");
  cv.Run(40.0, 20.0);
  double Ra = cv.Gr * cv.Pr, two = 2.0, four = 4.0;
  EXPECT_EQ(cv.NuFree, smooth_(&two, &four, &Ra, &cv.RP[kRaTrans1], &cv.RP[kRaTrans2]));
  double laminar = 0.1, turbulent = 2.0, Re = cv.Re;  // the characteristic length 0.1 m; mus = mu
  EXPECT_EQ(cv.NuForced, smooth_(&laminar, &turbulent, &Re, &cv.RP[kReTrans1], &cv.RP[kReTrans2]));
  const double Nu = std::pow(std::pow(cv.NuFree, 3) + std::pow(cv.NuForced, 3), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(cv.Q, Nu * 0.025 / 0.1 * 0.01 * (20.0 - 40.0));
}

TEST_F(ConvectionTest, InvalidUserExpressionsAreFatal) {
  Convection cv;
  cv.IP[0] = 4;
  cv.texts = {"Pr+", "2", "2", "Gr"};
  EXPECT_EQ(ExitStatus([&] { cv.Init(); }), 1);
  const std::string &e = err();
  const size_t first = e.find("Invalid expression for the free Nusselt number in laminar flow\n");
  const size_t last = e.find("Invalid expression for the forced Nusselt number in turbulent flow\n");
  ASSERT_NE(first, std::string::npos) << e;
  ASSERT_NE(last, std::string::npos) << e;
  EXPECT_LT(first, last);
  EXPECT_TRUE(e.ends_with("Invalid expression for the forced Nusselt number in turbulent flow\n" +
                          FatalLines("THGCV2", 1)))
      << e;
}

TEST_F(ConvectionTest, TransitionsMustBeOrdered) {
  Convection equal;
  equal.IP[0] = 4;
  equal.texts = {"2", "4", "2", "4"};
  equal.RP[kRaTrans1] = equal.RP[kRaTrans2] = 1e5;
  equal.Init();
  EXPECT_EQ(err(), "");

  Convection cv;
  cv.IP[0] = 4;
  cv.n = 2;
  cv.texts = equal.texts;
  cv.RP[kRaTrans1] = 2e5;
  cv.RP[kRaTrans2] = 1e5;
  EXPECT_EQ(ExitStatus([&] { cv.Init(); }), 1);
  EXPECT_EQ(err(), "\nError in THGCV2 instance 2: parameter RaTrans1 (200000.000000) should be inferior to "
                   "parameter RaTrans2 (100000.000000).\n" +
                       FatalLines("THGCV2", 2));
}

// Range warnings print their texts; an instance with warnings only prints its
// warning line twice, and the run goes on.
TEST_F(ConvectionTest, RangeWarnings) {
  Convection cv;
  cv.IP[1] = 1;  // moist air
  cv.RP[kHumidity] = 150.0;
  cv.Init();
  EXPECT_EQ(err(), "moist air relative humidity (%) [null] (value = 1.500000e+02) is not in range [0 .. 100]\n" +
                       WarningLine("THGCV2", 1) + WarningLine("THGCV2", 1));

  capture.clear();
  Convection params;
  params.RP[kRho] = -1.0;
  params.RP[kVelocity] = -2.0;
  params.RP[kGain] = 2e30;
  params.RP[kWidth] = 2e9;
  params.Init();
  EXPECT_EQ(err(), "width [mm] (value = 2.000000e+09) is not in range [0 .. 1e+09]\n"
                   "density of the fluid [kg/m**3] (value = -1.000000e+00) is not in range [0 .. 1e+09]\n"
                   "velocity of the fluid [m/s] (value = -2.000000e+00) is not in range [0 .. 1e+09]\n"
                   "gain on heat exchange [null] (value = 2.000000e+30) is not in range [0 .. 1e+30]\n" +
                       WarningLine("THGCV2", 1) + WarningLine("THGCV2", 1));

  // The pressure is not checked for the cylinder, the fluid's parameters not
  // for an imposed coefficient.
  capture.clear();
  Convection cylinder;
  cylinder.IP[0] = 2;
  cylinder.RP[kPressure] = 0.0;
  cylinder.Init();
  Convection imposed;
  imposed.IP[0] = 3;
  imposed.RP[kRho] = -1.0;
  imposed.Init();
  EXPECT_EQ(err(), "");
}

TEST_F(ConvectionTest, TypeAndFluidChecks) {
  Convection cv;
  cv.IP[0] = 5;
  cv.IP[1] = 0;
  EXPECT_EQ(ExitStatus([&] { cv.Init(); }), 1);
  EXPECT_EQ(err(), "\ncalculation type must be in range [1..4].\n\nfluid properties must be in range [1..2].\n" +
                       FatalLines("THGCV2", 1));

  capture.clear();
  Convection plate;
  plate.RP[kTheta] = 190.0;
  EXPECT_EQ(ExitStatus([&] { plate.Init(); }), 1);
  EXPECT_EQ(err(), "\nError in THGCV2 instance 1: parameter theta (190.000000 degree) should be between 0 and 180 "
                   "degrees.\n"
                   "inclination angle with respect to horizontal (fluid is above port 1 if angle = 0) [degree] "
                   "(value = 1.900000e+02) is not in range [0 .. 180]\n" +
                       FatalLines("THGCV2", 1));
}

// Moist air: the properties of the moist-air service at the film
// temperature, with the humidity that the relative humidity gives there.
TEST_F(ConvectionTest, MoistAirProperties) {
  Convection cv;
  cv.IP[0] = 2;
  cv.IP[1] = 1;
  cv.Init();
  cv.Run(40.0, 20.0);
  double p = 101325.0, T = 30.0, Tk = 303.15, rh = 50.0, x = 0, h = 0, rho = 0, beta = 0, cp = 0, mu = 0, lam = 0;
  int status = -1;
  th_ma_rh_to_ah_(&p, &Tk, &rh, &x, &h, &status);
  th_ma_pxt_to_rhoalfa_(&p, &x, &Tk, &rho, &beta, &cp);
  th_ma_trans_(&p, &T, &x, &mu, &lam);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(cv.Pr, mu * cp / lam);
  EXPECT_NEAR(cv.Pr, 0.71, 0.02) << "air";
  const double Gr = 0.001 * rho * rho * 9.80665 * beta * 20.0 / (mu * mu);  // L = 2 r = 0.1 m
  EXPECT_NEAR(cv.Gr, Gr, 1e-12 * Gr);
  EXPECT_EQ(err(), "");
}

// A vapour pressure above the given pressure is no moist air: fatal in a
// printing evaluation only.
TEST_F(ConvectionTest, InconsistentMoistAirEndsTheRunWhenPrinting) {
  Convection cv;
  cv.IP[0] = 2;
  cv.IP[1] = 1;
  cv.RP[kPressure] = 0.01;
  cv.RP[kHumidity] = 100.0;
  cv.Init();
  NotPrinting();
  EXPECT_EQ(ExitStatus([&] { cv.Run(60.0, 60.0); }), -1);
  EXPECT_EQ(err(), "");
  Printing();
  EXPECT_EQ(ExitStatus([&] { cv.Run(60.0, 60.0); }), 1);
  EXPECT_EQ(err().find("\nInconsistent moist air definition at t = "), 0u) << err();
  EXPECT_NE(err().find("at temperature = 60.000 degC, relative humidity = 100.000 %, water vapour partial "
                       "pressure is superior to the supplied moist air pressure (0.010 barA).\n" +
                       FatalLines("THGCV2", 1)),
            std::string::npos)
      << err();
}

}  // namespace

namespace {

// The wall fixture with its air at 0.01 barA and 100 % relative humidity,
// everything at 60 degC: the vapour pressure (about 0.2 bar) exceeds the
// pressure. The start-up's trial evaluations go through; the first printing
// evaluation ends the run.
class WallInThinAir : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorwall_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorwall_circuit(); }
};

TEST_F(WallInThinAir, FirstPrintingEvaluationEndsTheRun) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_NE(Create(), nullptr);
  // entries of qorwall_: heat flow, air temperature, signal, air pressure and
  // humidity, the three start temperatures
  const std::pair<int, double> values[] = {{23, 0.0}, {24, 60.0}, {26, 0.0},  {63, 0.01},
                                           {64, 100.0}, {93, 60.0}, {99, 60.0}, {105, 60.0}};
  for (const auto &[entry, value] : values) ASSERT_EQ(QORSetParam_double(entry, value), 1) << entry;
  int status = Init();
  if (status == 0) status = Step(0.1);
  EXPECT_EQ(status, 1);
  STDSIMTerminate();  // as the host does after a failed run: the run's stores go
  const std::string text = err();
  const std::string head = "\nInconsistent moist air definition at t = ";
  const size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(head, at + 1), std::string::npos) << "once";
  EXPECT_NE(text.find("at temperature = 60.000 degC, relative humidity = 100.000 %, water vapour partial pressure "
                      "is superior to the supplied moist air pressure (0.010 barA).\n" +
                          FatalLines("THGCV2", 1)),
            std::string::npos)
      << text;
}

}  // namespace
