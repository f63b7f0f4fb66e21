// Moist-air set-up and the saturation of water: the closed-form curve before
// any set-up, the saturation temperature by Newton passes, the saturation
// humidity with its floor, and the once-per-run set-up with its recovery after
// a failed run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "moist_test_support.h"
#include "tables/string_objects.h"
#include "th/gas.h"

namespace {

using qortest::AirRecord;
using qortest::Psat;
using qortest::Xsat;

struct MoistSetup : qortest::MoistRun {};

// The curve 133.32 10^(29.8605 - 3152.2/T - 7.3037 log10 T + 2.4247e-9 T +
// 1.809e-6 T^2) evaluated by hand (double precision).
TEST_F(MoistSetup, SaturationPressureWorksBeforeAnySetUp) {
  struct Row {
    double T, psat;
  };
  const Row rows[] = {{273.16, 610.6051838780504},
                      {373.15, 101269.04420854771},
                      {647.13, 21942192.910816092},
                      {253.15, 124.70048973589545}};
  for (const Row &r : rows) EXPECT_NEAR(Psat(r.T), r.psat, 1e-12 * r.psat) << r.T;
  // Published triple-point pressure 611.657 Pa: within 0.3 %.
  EXPECT_NEAR(Psat(273.16), 611.657, 0.003 * 611.657);
  for (double T : {260.0, 300.0, 373.15, 500.0, 640.0}) {
    double dpsat = 0.0;
    EXPECT_EQ(moist_dpressWvSatA_(&T, &dpsat), 1);
    const double h = 1e-3;
    const double central = (Psat(T + h) - Psat(T - h)) / (2 * h);
    EXPECT_NEAR(dpsat, central, 1e-7 * central) << T;
  }
  EXPECT_EQ(AirRecord(), nullptr) << "no set-up was needed";
  EXPECT_EQ(sagval_(std::data({201})), 0);
}

// Newton iterates worked by hand from the curve; inside and outside the
// tabulated range (124.7 Pa to 2.194e7 Pa) the result inverts the curve.
TEST_F(MoistSetup, SaturationTemperatureInvertsTheCurve) {
  struct Row {
    double p, T;
    const char *why;
  };
  const Row rows[] = {
      {101325, 373.16549020147346, "normal boiling point of the curve"},
      {611, 273.1688778989064, "near the triple point"},
      {50, 243.06125382883388, "below the table: the spline extrapolates the start"},
      {3e7, 675.3885830285456, "above the table"},
  };
  for (const Row &r : rows) {
    double p = r.p, T = 0.0;
    EXPECT_EQ(moist_tempSatK_(&p, &T), 1);
    EXPECT_NEAR(T, r.T, 1e-12 * r.T) << r.why;
    EXPECT_NEAR(Psat(T), r.p, 1e-12 * r.p) << r.why;
  }
  double p = 101325, T = 0.0;
  moist_tempSatK_(&p, &T);
  EXPECT_NEAR(T, 373.124, 0.003 * 373.124) << "published normal boiling point, within 0.3 %";
}

TEST_F(MoistSetup, SaturationHumidityAndItsFloor) {
  const double cstA = 287.01 / 451.543;
  int status = -1;
  EXPECT_NEAR(Xsat(101325, 293.15, &status), 0.01502244592479527, 1e-12 * 0.015);
  EXPECT_EQ(status, 1);

  // At 380 K the vapour pressure exceeds 1e5 Pa: 1e-9 Pa replaces p - psat.
  double p = 1e5, T = 380.0, value = 0.0, dps = 0.0;
  const double ps = Psat(T);
  moist_dpressWvSatA_(&T, &dps);
  EXPECT_EQ(moist_ahsat_(&p, &T, &value), 0);
  EXPECT_NEAR(value, 81768330091727.55, 1e-9 * value);
  EXPECT_EQ(th_ma_ahsat_(&p, &T, &value), 0);
  EXPECT_NEAR(value, 81768330091727.55, 1e-9 * value);
  EXPECT_EQ(moist_dahsatdt_(&p, &T, &value), 0);
  EXPECT_NEAR(value, cstA * p * dps * 1e18, 1e-9 * value);
  EXPECT_EQ(moist_dahsatdp_(&p, &T, &value), 0);
  EXPECT_NEAR(value, -cstA * ps * 1e18, 1e-9 * std::fabs(value));

  p = 101325, T = 330.0;
  EXPECT_EQ(moist_dahsatdt_(&p, &T, &value), 1);
  EXPECT_NEAR(value, 0.007405249252441759, 1e-9 * value);
  EXPECT_EQ(moist_dahsatdp_(&p, &T, &value), 1);
  EXPECT_NEAR(value, -1.5461994352489365e-06, 1e-9 * std::fabs(value));
  // The derivatives are those of the saturation humidity.
  const double dT = 1e-3, dp = 1.0;
  EXPECT_NEAR((Xsat(p, T + dT) - Xsat(p, T - dT)) / (2 * dT), 0.007405249252441759, 1e-7 * 0.0074);
  EXPECT_NEAR((Xsat(p + dp, T) - Xsat(p - dp, T)) / (2 * dp), -1.5461994352489365e-06,
              1e-7 * 1.5e-6);
}

struct Retrieved {
  double h0_da, h0_wv, h0_lw, cst_a, pRefA, tRefK, LvRef;
  int expr, da, wv, lw;
};

Retrieved Retrieve() {
  Retrieved r{};
  retrieve_data2_(&r.h0_da, &r.h0_wv, &r.h0_lw, &r.cst_a, &r.pRefA, &r.tRefK, &r.LvRef, &r.expr,
                  &r.da, &r.wv, &r.lw);
  return r;
}

void ExpectLibraryValues(const Retrieved &r) {
  // Enthalpies of the temperature-law gases at (611 Pa, 273.16 K), by hand.
  EXPECT_NEAR(r.h0_da, 271592.31870293483, 1e-12 * r.h0_da);
  EXPECT_NEAR(r.h0_wv, 508143.7680324819, 1e-12 * r.h0_wv);
  EXPECT_NEAR(r.cst_a, 0.6356205278345584, 1e-12);
  EXPECT_EQ(r.pRefA, 611.0);
  EXPECT_EQ(r.tRefK, 273.16);
  EXPECT_EQ(r.LvRef, 2500900.0);
  EXPECT_EQ(r.da, 201);
  EXPECT_EQ(r.wv, 202);
  EXPECT_EQ(r.lw, 203);
  double T = 373.15, psat = 0.0;
  int id = r.expr;
  EXPECT_EQ(streval_(&id, &T, &psat), 1);
  EXPECT_NEAR(psat, 101269.044208548, 1e-12 * psat) << "the saturation curve as text";
}

TEST_F(MoistSetup, SetUpRunsOncePerRunAndAgainInTheNextRun) {
  const Retrieved first = Retrieve();
  ASSERT_NE(AirRecord(), nullptr);
  EXPECT_EQ(AirRecord()->initFlag, 0);
  EXPECT_EQ(sagval_(std::data({201})), 1);
  EXPECT_EQ(sagval_(std::data({202})), 1);
  ExpectLibraryValues(first);
  Retrieve();  // a second guarded call defines nothing again
  EXPECT_EQ(capture.err(), "");

  qortest::EndRun();
  EXPECT_EQ(AirRecord()->initFlag, 1) << "the record stays, armed for the next run";
  EXPECT_EQ(sagval_(std::data({201})), 0);

  double p = 101325, T = 0.0;
  EXPECT_EQ(moist_tempSatK_(&p, &T), 1) << "the next run's first guarded call sets up again";
  EXPECT_EQ(sagval_(std::data({201})), 1);
  ExpectLibraryValues(Retrieve());
  EXPECT_EQ(capture.err(), "");
}

// A run ended inside the set-up (gas 201 already defined) still leaves the
// next run to set up again.
TEST_F(MoistSetup, ARunEndedInsideTheSetUpDoesNotDisarmTheNextRun) {
  sagrgp_(MoistAirDryAirData, "air", 201);
  const int status = qortest::EndStatus([] { Retrieve(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(capture.err(), "Warning: gas with index 201 is already defined\nFatal Error\n");
  qortest::EndRun();
  capture.clear();
  ExpectLibraryValues(Retrieve());
  EXPECT_EQ(capture.err(), "");
}

}  // namespace
