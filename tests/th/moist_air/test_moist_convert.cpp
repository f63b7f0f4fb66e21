// Moist-air conversions: specific enthalpy of a state, and relative and
// absolute humidity both ways, below and above saturation. Expected values
// are the library's laws worked by hand (double precision) from the gas data
// and the saturation curve.
#include <gtest/gtest.h>

#include <cmath>

#include "moist_test_support.h"

namespace {

using qortest::Enthalpy;
using qortest::Psat;
using qortest::Xsat;

struct MoistConvert : qortest::MoistRun {};

constexpr double kCstA = 0.6356205278345584;

struct Humidity {
  double x, h;
  int status;
};
Humidity FromRelative(double p, double T, double rh) {
  Humidity r{};
  th_ma_rh_to_ah_(&p, &T, &rh, &r.x, &r.h, &r.status);
  return r;
}

struct Relative {
  double rh, fog;
};
Relative ToRelative(double p, double T, double x) {
  Relative r{};
  moist_ah_to_rh_(&p, &T, &x, &r.rh, &r.fog);
  return r;
}
Relative ToRelative2(double p, double T, double x, int cap) {
  Relative r{};
  moist_ah_to_rh2_(&p, &T, &x, &r.rh, &r.fog, &cap);
  return r;
}

TEST_F(MoistConvert, EnthalpyIsZeroAtTheReferenceAndAddsTheVapour) {
  EXPECT_NEAR(Enthalpy(611, 273.16, 0.0), 0.0, 1e-9);
  EXPECT_NEAR(Enthalpy(101325, 293.15, 0.01), 44730.33663847404, 1e-12 * 44730);
  EXPECT_NEAR(Enthalpy(101325, 293.15, 0.0), 19798.398490921536, 1e-12 * 19798)
      << "dry air: h_a(T) - h_a(273.16 K)";
  double p = 101325, T = 293.15, x = 0.01;
  EXPECT_EQ(th_ma_temp_to_hspe_(&p, &T, &x), Enthalpy(p, T, x));
}

TEST_F(MoistConvert, RelativeToAbsoluteHumidity) {
  const Humidity half = FromRelative(101325, 293.15, 50);
  EXPECT_NEAR(half.x, 0.007423498370475472, 1e-12 * half.x);
  EXPECT_EQ(half.status, 0);
  EXPECT_NEAR(half.h, 38353.95377979757, 1e-12 * half.h);
  EXPECT_NEAR(ToRelative(101325, 293.15, half.x).rh, 50.0, 1e-12 * 50) << "round trip";
  EXPECT_EQ(ToRelative(101325, 293.15, half.x).fog, 0.0);

  const Humidity saturated = FromRelative(101325, 293.15, 100);
  EXPECT_EQ(saturated.x, Xsat(101325, 293.15)) << "100 % is the saturation humidity";
  EXPECT_EQ(saturated.status, 0);

  for (double rh : {0.0, -5.0}) {
    const Humidity dry = FromRelative(101325, 293.15, rh);
    EXPECT_EQ(dry.x, 0.0) << rh;
    EXPECT_EQ(dry.status, 0) << rh;
    EXPECT_NEAR(dry.h, 19798.398490921536, 1e-12 * 19798) << "dry air at " << rh;
  }

  // At 20000 Pa and 373.15 K, 30 % of psat exceeds the total pressure: the
  // dry-air pressure is taken as 1e-9 Pa and the status says so.
  const Humidity inconsistent = FromRelative(20000, 373.15, 30);
  EXPECT_EQ(inconsistent.status, 1);
  EXPECT_NEAR(inconsistent.x, kCstA * 0.3 * Psat(373.15) * 1e9, 1e-12 * inconsistent.x);

  // Above 100 % the vapour stays at psat and the rest is fog.
  const Humidity over = FromRelative(101325, 293.15, 120);
  EXPECT_NEAR(over.x, 1.2 * Xsat(101325, 293.15), 1e-12 * over.x);
  EXPECT_EQ(over.status, 0);
}

TEST_F(MoistConvert, SupersaturatedHumidityToRelative) {
  const double fog = 0.00497755407520473;  // 0.02 - xsat(101325 Pa, 293.15 K)
  const Relative capped = ToRelative(101325, 293.15, 0.02);
  EXPECT_EQ(capped.rh, 100.0);
  EXPECT_NEAR(capped.fog, fog, 1e-12);
  double p = 101325, T = 293.15, x = 0.02;
  Relative service{};
  th_ma_ah_to_rh_(&p, &T, &x, &service.rh, &service.fog);
  EXPECT_EQ(service.rh, capped.rh);
  EXPECT_EQ(service.fog, capped.fog);

  const Relative open = ToRelative2(101325, 293.15, 0.02, 0);
  EXPECT_NEAR(open.rh, 133.13411211545144, 1e-12 * 133);
  EXPECT_EQ(open.fog, 0.0);
  const Relative cap = ToRelative2(101325, 293.15, 0.02, 1);
  EXPECT_EQ(cap.rh, 100.0);
  EXPECT_NEAR(cap.fog, fog, 1e-12);
  int one = 1;
  th_ma_ah_to_rh2_(&p, &T, &x, &service.rh, &service.fog, &one);
  EXPECT_EQ(service.rh, 100.0);
  EXPECT_EQ(service.fog, cap.fog);

  // Below saturation both variants agree; no water gives 0 % and no fog.
  const double below = 0.9 * Xsat(101325, 293.15);
  EXPECT_NEAR(ToRelative2(101325, 293.15, below, 1).rh, ToRelative(101325, 293.15, below).rh,
              1e-12 * 100);
  for (double none : {0.0, -0.01}) {
    EXPECT_EQ(ToRelative(101325, 293.15, none).rh, 0.0);
    EXPECT_EQ(ToRelative2(101325, 293.15, none, 1).rh, 0.0);
  }
}

}  // namespace
