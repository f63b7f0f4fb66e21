// Fluid constants: the tabulated engines' points converted from kPa and
// mol/dm3, the simple model's own constants, and zeros for a slot without an
// equation.
#include <gtest/gtest.h>

#include <string>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

struct Point {
  double p, v, T;
};

using ConstantFn = void (*)(double *, double *, double *, const int *);

Point Read(ConstantFn fn, int fluid) {
  Point x{-1, -1, -1};
  fn(&x.p, &x.v, &x.T, &fluid);
  return x;
}

void ExpectPoint(const Point &got, const Point &want) {
  EXPECT_DOUBLE_EQ(got.p, want.p);
  EXPECT_DOUBLE_EQ(got.v, want.v);
  EXPECT_DOUBLE_EQ(got.T, want.T);
}

constexpr double kWaterM = 18.01528;

// IAPWS-95: critical point 22.064 MPa, 647.096 K, 322 kg/m3 (17.87371609
// mol/dm3); triple point 611.655 Pa (611.66 in the catalogue), 273.16 K,
// 55.497 mol/dm3; range to 1000 MPa and 73.96 mol/dm3, the catalogue's 1350 K.
TEST(TpfFluidConstants, WaterFromTheTableWhicheverTabulatedEngine) {
  TpfRun tpf;
  ASSERT_EQ(tpf.RegisterWater(), 1);
  for (int code : {3, 1, 5}) {
    SCOPED_TRACE("equation code " + std::to_string(code));
    TpfRun::Pair(0, 9).code = code;
    ExpectPoint(Read(&tpf_crit_, 1), {22.064e6, 1.0 / (kWaterM * 17.87371609), 647.096});
    ExpectPoint(Read(&tpf_trip_, 1), {611.66, 1.0 / (kWaterM * 55.497), 273.16});
    ExpectPoint(Read(&tpf_max_, 1), {1e9, 1.0 / (kWaterM * 73.96), 1350.0});
  }
  double M = 0.0;
  const int fluid = 1;
  tpf_molar_mass_(&M, &fluid);
  EXPECT_EQ(M, kWaterM);
}

TEST(TpfFluidConstants, TheSimpleModelHasItsOwn) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  ASSERT_EQ(TpfRun::Register(0, 1), 1);  // the fall-back slot 35
  ExpectPoint(Read(&tpf_crit_, 1), {3.0e7, 0.002, 600.0});
  ExpectPoint(Read(&tpf_trip_, 1), {1.0, 0.001, 173.15});
  ExpectPoint(Read(&tpf_max_, 1), {1e6, 1.0 / 1200.0, 1007.0});
  EXPECT_DOUBLE_EQ(tpf::Fluid(1).pmax, 1e6);
  EXPECT_DOUBLE_EQ(tpf::Fluid(1).rhomax, 1200.0);
  // The user row's molar mass, whatever the equation.
  double M = -1.0;
  const int fluid = 1;
  tpf_molar_mass_(&M, &fluid);
  EXPECT_EQ(M, 0.0);
}

TEST(TpfFluidConstants, ASlotWithoutAnEquationGivesZeros) {
  TpfRun tpf;
  ASSERT_EQ(tpf.RegisterWater(), 1);
  for (int code : {0, 4, 9}) {
    TpfRun::Pair(0, 9).code = code;
    for (ConstantFn fn : {&tpf_crit_, &tpf_trip_, &tpf_max_}) ExpectPoint(Read(fn, 1), {0, 0, 0});
  }
}

}  // namespace
