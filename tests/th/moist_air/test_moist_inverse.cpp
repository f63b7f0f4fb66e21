// Moist-air inversions: temperature from enthalpy on both sides of the dew
// point, wet bulb and back, and fog removal at equal enthalpy and at equal
// exchanged heat. The references are the library's own laws: each inversion
// must reproduce the state the forward law was given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "moist_test_support.h"
#include "runtime/discontinuities/discontinuity.h"

namespace {

using qortest::Enthalpy;
using qortest::Xsat;

struct MoistInverse : qortest::MoistRun {};

double TempFromEnthalpy(double p, double h, double x) {
  double T = 0.0;
  th_ma_hspe_to_temp_(&p, &h, &x, &T);
  return T;
}

double WetBulb(double p, double T, double x) {
  double Twb = 0.0;
  th_ma_ah_to_tempBulb_(&p, &T, &x, &Twb);
  return Twb;
}

double HumidityFromWetBulb(double p, double T, double &Twb, int &msgDone) {
  double x = 0.0;
  th_ma_tempBulb_to_ah_(&p, &T, &Twb, &x, &msgDone);
  return x;
}

const std::string kLiquidTooHot =
    "\nMaximum temperature has been reached for liquid water in environmental moist air\n";

// 44730.3366385 J/kg is the enthalpy at (101325 Pa, 293.15 K, 0.01): the
// reference of the conversion tests.
TEST_F(MoistInverse, TemperatureOfAKnownEnthalpy) {
  EXPECT_NEAR(TempFromEnthalpy(101325, 44730.3366385, 0.01), 293.15, 1e-10 * 293.15);
}

// Dry (x below xsat), just saturated and fog states at three pressures, from
// 275 K up to 5 K below the boiling point.
TEST_F(MoistInverse, TemperatureFromEnthalpyInvertsTheEnthalpyOnBothSidesOfTheDewPoint) {
  const double factors[] = {0.0, 0.3, 0.9, 0.999, 1.001, 1.1, 2.0, 3.0};
  for (double p : {0.5e5, 1e5, 5e5}) {
    const double top = qortest::Tsat(p) - 5.0;
    for (double T : {275.0, 0.5 * (275.0 + top), top}) {
      const double xs = Xsat(p, T);
      for (double f : factors) {
        const double x = f * xs;
        const double h = Enthalpy(p, T, x);
        const double back = TempFromEnthalpy(p, h, x);
        EXPECT_NEAR(back, T, 1e-9 * T) << "p " << p << " T " << T << " x/xsat " << f;
        EXPECT_NEAR(Enthalpy(p, back, x), h, 1e-9 * std::fabs(h) + 1e-6)
            << "p " << p << " T " << T << " x/xsat " << f;
      }
    }
  }
}

// The dew-point enthalpy itself belongs to the fog side, whose upper clamp
// lies 1e-6 K below the dew point.
TEST_F(MoistInverse, TheDewPointEnthalpyTakesTheFogBranch) {
  for (double T : {280.0, 300.0, 330.0}) {
    const double p = 101325, x = Xsat(p, T);
    EXPECT_NEAR(TempFromEnthalpy(p, Enthalpy(p, T, x), x), T - 1e-6, 1e-9) << T;
  }
}

TEST_F(MoistInverse, TheLiquidCheckSettingIsLeftAsItWasFound) {
  for (int setting : {0, 1}) {
    qortest::SetLiquidChecksOff(setting);
    TempFromEnthalpy(101325, Enthalpy(101325, 300, 0.05), 0.05);  // fog
    TempFromEnthalpy(101325, Enthalpy(101325, 300, 0.01), 0.01);  // dry
    EXPECT_EQ(qortest::SetLiquidChecksOff(0), setting);
  }
}

// 380 K is 106.85 degC: the fog lies above the liquid's 100 degC limit. The
// Newton passes are silent; the final check warns once.
TEST_F(MoistInverse, OnlyTheFinalFogTemperatureIsRangeChecked) {
  const double p = 5e5, T = 380, x = 2.0 * Xsat(p, T);
  qortest::SetLiquidChecksOff(1);
  const double h = Enthalpy(p, T, x);
  qortest::SetLiquidChecksOff(0);
  run.free();
  capture.clear();
  EXPECT_NEAR(TempFromEnthalpy(p, h, x), T, 1e-9 * T);
  EXPECT_EQ(capture.err(), kLiquidTooHot);
  EXPECT_EQ(qortest::SetLiquidChecksOff(0), 0) << "checks on afterwards";
}

TEST_F(MoistInverse, WetBulbOfASaturatedStateIsItsTemperature) {
  for (double p : {0.5e5, 101325.0, 5e5}) {
    for (double T : {280.0, 310.0, 340.0}) {
      double Twb = T;
      int msgDone = 0;
      EXPECT_NEAR(HumidityFromWetBulb(p, T, Twb, msgDone), Xsat(p, T), 1e-12 * Xsat(p, T))
          << p << " " << T;
      EXPECT_EQ(Twb, T);
    }
  }
}

// The humidity found for a wet bulb gives that wet bulb back; it is lower
// than the saturation humidity at the dry bulb.
TEST_F(MoistInverse, WetBulbAndHumidityInvertEachOther) {
  struct Case {
    double p, T, Twb;
  };
  const Case cases[] = {{101325, 303.15, 293.15}, {101325, 313.15, 290.15},
                        {101325, 283.15, 280.15}, {0.5e5, 330.0, 310.0},
                        {5e5, 400.0, 350.0},      {101325, 350.0, 320.0}};
  for (const Case &c : cases) {
    double Twb = c.Twb;
    int msgDone = 0;
    const double x = HumidityFromWetBulb(c.p, c.T, Twb, msgDone);
    EXPECT_GT(x, 0.0);
    EXPECT_LT(x, Xsat(c.p, c.T));
    EXPECT_NEAR(WetBulb(c.p, c.T, x), c.Twb, 1e-8 * c.Twb) << c.p << " " << c.T;
  }
}

TEST_F(MoistInverse, AWetBulbCannotLieAboveTheBoilingPoint) {
  for (double p : {0.5e5, 1e5}) {
    const double Tsat = qortest::Tsat(p);
    EXPECT_EQ(WetBulb(p, Tsat + 10.0, 0.01), Tsat);
    EXPECT_EQ(WetBulb(p, Tsat, 0.5), Tsat);
  }
}

TEST_F(MoistInverse, AWetBulbAboveTheBoilingPointIsLoweredOncePerFlag) {
  SetTimeAtThisStep(12.5);
  const double p = 1e5, T = 390;
  double Twb = 380;
  int msgDone = 0;
  const double x = HumidityFromWetBulb(p, T, Twb, msgDone);
  EXPECT_EQ(capture.err(),
            "At t=12.500000 s, wet-bulb temperature is higher than maximum allowed temperature "
            "(106.850000 degC > 99.646774 degC) considering P = 1.000000 barA! It has been "
            "reset to maximum allowed temperature (99.646774 degC).\n");
  EXPECT_NEAR(Twb, 372.796774, 5e-7);
  EXPECT_EQ(Twb, qortest::Tsat(p));
  EXPECT_EQ(msgDone, 1);
  // The vapour takes all but 1e-8 Pa of the pressure.
  const double cstA = qortest::LibraryZeros().cst_a;
  EXPECT_NEAR(x, cstA * (p - 1e-8) / 1e-8, 0.01 * cstA * p / 1e-8);

  capture.clear();
  Twb = 380;
  HumidityFromWetBulb(p, T, Twb, msgDone);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(Twb, qortest::Tsat(p));
}

TEST_F(MoistInverse, FogRemovalAtEqualEnthalpy) {
  const qortest::Zeros z = qortest::LibraryZeros();
  struct Case {
    double p, T, factor;
  };
  const Case cases[] = {{101325, 293.15, 0.5}, {101325, 293.15, 1.0}, {101325, 293.15, 1.5},
                        {101325, 330.0, 3.0},  {5e5, 360.0, 1.2},     {0.5e5, 280.0, 2.0}};
  for (const Case &c : cases) {
    const double x = c.factor * Xsat(c.p, c.T);
    const double H = Enthalpy(c.p, c.T, x) * (1.0 + x);  // per kg of dry air
    double Tout = 0.0, xout = 0.0;
    moist_fog_to_sat_(&c.p, &c.T, &x, &H, &Tout, &xout);
    if (c.factor <= 1.0) {
      EXPECT_EQ(Tout, c.T);
      EXPECT_EQ(xout, x);
      continue;
    }
    EXPECT_GT(Tout, c.T) << "the fog's enthalpy stays with the gas, which warms";
    EXPECT_NEAR(xout, Xsat(c.p, Tout), 1e-8 * xout) << c.T;
    const double Hs =
        qortest::Ha(c.p, Tout) + xout * (z.LvRef + qortest::Hv(c.p, Tout));
    EXPECT_NEAR(Hs, H, 1e-9 * std::fabs(H)) << c.T;
  }
}

TEST_F(MoistInverse, TheServiceEntryRestatesTheEnthalpyPerKgOfMoistAir) {
  const double p = 101325, T = 300;
  for (double x : {0.005, Xsat(p, T)}) {
    double h = Enthalpy(p, T, x), Tout = 0.0, xout = 0.0;
    const double h0 = h;
    th_ma_fog_to_sat_(&p, &T, &x, &h, &Tout, &xout);
    EXPECT_EQ(Tout, T);
    EXPECT_EQ(xout, x);
    EXPECT_NEAR(h, h0, 1e-14 * h0);
  }
  const double x = 0.05;
  double h = Enthalpy(p, T, x), Tout = 0.0, xout = 0.0;
  const double H = h * (1.0 + x);
  th_ma_fog_to_sat_(&p, &T, &x, &h, &Tout, &xout);
  EXPECT_NEAR(xout, Xsat(p, Tout), 1e-8 * xout);
  EXPECT_NEAR(h * (1.0 + xout), H, 1e-12 * H);
}

// A flow m from (Tin, xin) leaves at (T, x), its lost water as liquid at Tw;
// the heat it gave up is kept while the outlet moves to saturation.
TEST_F(MoistInverse, FogRemovalAtEqualExchangedHeat) {
  const double p = 101325, m = 0.2;
  struct Case {
    double Tin, xin, Tw, T, x;
  };
  const Case cases[] = {{313.15, 0.03, 283.15, 295.0, 0.025},
                        {330.0, 0.10, 290.0, 300.0, 0.08},
                        {303.15, 0.02, 278.15, 290.0, 0.018}};
  for (const Case &c : cases) {
    ASSERT_GT(c.x, Xsat(p, c.T));
    const double h1 = Enthalpy(p, c.Tin, c.xin), hw = qortest::Hl(p, c.Tw);
    const auto exchanged = [&](double T, double x) {
      return m * h1 - m * (1 + x) / (1 + c.xin) * Enthalpy(p, T, x) -
             m * (c.xin - x) / (1 + c.xin) * hw;
    };
    const double E0 = exchanged(c.T, c.x);
    double T = c.T, x = c.x;
    moist_fog_to_sat_isodh_(&p, &m, &c.Tin, &c.xin, &c.Tw, &T, &x);
    EXPECT_NEAR(x, Xsat(p, T), 1e-8 * x);
    EXPECT_NEAR(exchanged(T, x), E0, 1e-8 * std::fabs(E0));
    EXPECT_GT(T, c.T) << "dropping the fog raises the outlet temperature";
  }
}

// Without a flow every saturated state exchanges nothing: the state stays
// put instead of dividing by zero.
TEST_F(MoistInverse, FogRemovalWithoutAFlowStaysFinite) {
  const double p = 101325, m = 0, Tin = 300, xin = 0.03, Tw = 280;
  double T = 290, x = 0.03;
  moist_fog_to_sat_isodh_(&p, &m, &Tin, &xin, &Tw, &T, &x);
  EXPECT_EQ(T, 290);
  EXPECT_EQ(x, Xsat(p, 290));
}

}  // namespace
