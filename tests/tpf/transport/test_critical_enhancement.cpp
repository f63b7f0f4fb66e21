// Critical enhancement of the thermal conductivity: the closed forms of
// ammonia and R123 on their catalogue slots, the crossover, methane and
// helium forms on analytic fluids behind the front-end seam, the agreement of
// the twins, and the crossover form on water through the real front end.
//
// Reference values marked "oracle" come from tools/oracles/critical_enhancement.py,
// an independent evaluation of the forms with the same analytic fluids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/fake_frontend.h"
#include "../support/tpf_fixture.h"
#include "tpf/tpf_transport.h"

namespace {

using qortest::FakeFluid;
using qortest::FakeFrontend;
using qortest::TpfRun;

constexpr int kAmmonia = 22, kHelium = 23, kR123 = 26, kMethane = 4;
constexpr int kTestSlot = 40;  // a user slot the tests fill
constexpr int kFluid = 3, kComponent = 5;

double Crit(double T, double rho, int slot, int fluid = kFluid) {
  return lam_crit_(&T, &rho, &fluid, &slot);
}
double Crit2(double T, double rho, int slot, int fluid = kFluid, int component = kComponent) {
  return lam_crit_2_(&T, &rho, &fluid, &slot, &component);
}

// Methane's van der Waals stand-in: its critical temperature and pressure,
// and a specific gas constant close to methane's.
FakeFluid MethaneLike() { return FakeFluid::VanDerWaals(518.3, 190.53, 4.59797e6, 1700.0); }
// Helium-4's, with its monatomic cv.
FakeFluid HeliumLike() { return FakeFluid::VanDerWaals(2077.2, 5.1953, 227460.0, 3116.0); }

// A crossover slot matched to the fluid: methane's molar mass and critical
// point with the van der Waals critical density, the usual universal
// constants, and a reference temperature of 1.5 Tc.
void WriteCrossoverSlot(const FakeFluid &f) {
  const double M = 16.0428;
  const double values[][2] = {{6, M},
                              {7, 8.314472},
                              {19, 190.53},
                              {20, 4597.97},
                              {21, f.CriticalDensity() / M},
                              {46, 0.63},
                              {47, 1.239},
                              {48, 1.03},
                              {49, 1.94e-10},
                              {50, 1.0 / 0.0496},
                              {51, 2e9},
                              {52, 1.5 * 190.53},
                              {53, 0.63 / 1.239}};
  for (const auto &v : values) TpfRun::Column(static_cast<int>(v[0]), kTestSlot) = v[1];
}

void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected));
}

// ---- Closed forms on the catalogue slots (no front-end call is needed). ----

struct FormCase {
  const char *what;
  int slot;
  double T, rho, expected;
};

TEST(TpfCriticalEnhancement, ClosedFormsOfAmmoniaAndR123) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const double Mnh3 = TpfRun::Column(6, kAmmonia), rhocNh3 = TpfRun::Column(21, kAmmonia);
  const FormCase cases[] = {
      // The form's own amplitude at R123's critical point.
      {"R123 at its critical point", kR123, 456.831, 3.596417 * 152.931, 0.00486742},
      // T exactly at 405.4 K and rho_m inside 9.6 to 18 mol/dm3: A = 100,
      // B = -100, and at 225.6 kg/m3 the Lorentzian is A.
      {"ammonia at the critical temperature", kAmmonia, 405.4, 225.6, 100.0},
      // t = 0.002 in the powers and the logarithm, dT = 0.4/405.4 elsewhere,
      // (rho/141)^2 branch: 0.0229798348 to nine figures (oracle for the rest).
      {"ammonia clamped", kAmmonia, 405.0, 5.0 * Mnh3, 0.022979834766610092},
      // oracle: below and at 0.6 rhoc the two branches.
      {"ammonia below 0.6 rhoc", kAmmonia, 420.0, 0.3 * rhocNh3 * Mnh3, 0.00765396209782117},
      {"ammonia at 0.6 rhoc", kAmmonia, 420.0, 0.6 * rhocNh3 * Mnh3, 0.03120921226331945},
      {"ammonia above 0.6 rhoc", kAmmonia, 420.0, 1.2 * rhocNh3 * Mnh3, 0.051062027716386994},
  };
  for (const FormCase &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRelative(Crit(c.T, c.rho, c.slot), c.expected, 1e-9);
    EXPECT_EQ(Crit2(c.T, c.rho, c.slot), Crit(c.T, c.rho, c.slot));
  }
}

// Outside helium's range, and for a slot without crossover constants whose
// fluid has no form of its own, there is no enhancement; the front end is
// not asked.
TEST(TpfCriticalEnhancement, NoEnhancementOutsideTheForms) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FakeFrontend fake(HeliumLike());
  TpfRun::Column(46, kTestSlot) = -1.0;
  TpfRun::Table().constituants[kTestSlot][0] = 7;
  const FormCase cases[] = {
      {"helium below 3.5 K", kHelium, 3.4999, 20.0, 0.0},
      {"helium above 12 K", kHelium, 12.0001, 20.0, 0.0},
      {"a fluid without a form", kTestSlot, 300.0, 100.0, 0.0},
  };
  for (const FormCase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Crit(c.T, c.rho, c.slot), 0.0);
    EXPECT_EQ(Crit2(c.T, c.rho, c.slot), 0.0);
  }
  EXPECT_EQ(fake.calls.dpdrho + fake.calls.dpdrho_2 + fake.calls.dpdt + fake.calls.dpdt_2 +
                fake.calls.Viscosities(),
            0);
}

// ---- Closed forms on analytic fluids. ----

TEST(TpfCriticalEnhancement, MethaneAndHeliumFormsOnAnalyticFluids) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const FakeFluid methane = MethaneLike(), helium = HeliumLike();
  struct Case {
    const char *what;
    const FakeFluid &fluid;
    int slot;
    double T, rho, expected;  // oracle
  } cases[] = {
      {"methane, dense gas", methane, kMethane, 200.0, 100.0, 0.005331031125613715},
      {"methane, dilute gas", methane, kMethane, 300.0, 50.0, 0.00020826070138466258},
      // Inside the spinodal (dp/drho)_T < 0: K is replaced by 100000.
      {"methane, negative K", methane, kMethane, 171.477, methane.CriticalDensity(),
       0.9878776648737247},
      {"helium, compressibility of the equation", helium, kHelium, 10.0, 20.0,
       2.8099147521387486e-11},
      {"helium at 3.5 K", helium, kHelium, 3.5, 20.0, 3.393684322936887e-05},
      {"helium at 12 K", helium, kHelium, 12.0, 20.0, 3.340821085121165e-18},
      {"helium, compressed liquid", helium, kHelium, 4.0, 120.0, 0.00014057709870213966},
      // F < 1: the scaled compressibility is blended in.
      {"helium, blended near its critical point", helium, kHelium, 5.3, 60.0,
       0.011327890803546485},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeFrontend fake(c.fluid);
    ExpectRelative(Crit(c.T, c.rho, c.slot), c.expected, 1e-10);
    ExpectRelative(Crit2(c.T, c.rho, c.slot), c.expected, 1e-10);
    EXPECT_EQ(fake.lastFluid, kFluid);
    EXPECT_EQ(fake.lastComponent, kComponent);
  }
}

// At helium's scaled critical density the blend has no value (0/0 in the
// scaled compressibility); the test kappa >= 0 fails and the result is 0.
TEST(TpfCriticalEnhancement, HeliumBlendWithoutValueGivesZero) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FakeFrontend fake(HeliumLike());
  EXPECT_EQ(Crit(5.19, 69.158, kHelium), 0.0);
  EXPECT_EQ(Crit2(5.19, 69.158, kHelium), 0.0);
}

// ---- The crossover form through the seam. ----

// An ideal gas has no excess susceptibility over its reference: chi_T =
// chi_ref = 1 / (Rs T) at every state, up to rounding. The density twin forms
// chi_T from -(dp/dv)_T / rho^2 and chi_ref from (dp/drho)_T, so a last-bit
// difference can leave dchi a rounding error above 0; the correlation length
// grows as dchi^(nu/gamma), about its square root, which lifts that rounding
// to some 1e-11 W/(m K) - still nine orders below the enhancement near a
// critical point.
TEST(TpfCriticalEnhancement, IdealGasHasNoCrossoverEnhancement) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  WriteCrossoverSlot(MethaneLike());
  FakeFrontend fake(FakeFluid::IdealGas(518.3));
  for (double T : {120.0, 190.53, 250.0, 600.0}) {
    for (double rho : {1e-3, 1.0, 124.0, 400.0}) {
      SCOPED_TRACE(std::to_string(T) + " K, " + std::to_string(rho) + " kg/m3");
      EXPECT_NEAR(Crit(T, rho, kTestSlot), 0.0, 1e-15);
      EXPECT_NEAR(Crit2(T, rho, kTestSlot), 0.0, 1e-10);
    }
  }
}

TEST(TpfCriticalEnhancement, CrossoverNearTheCriticalPointOfAVanDerWaalsFluid) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const FakeFluid f = MethaneLike();
  WriteCrossoverSlot(f);
  const double rhoc = f.CriticalDensity();
  struct Case {
    double T, rho, expected;  // oracle
  } cases[] = {
      {1.05 * 190.53, rhoc, 0.008311298352866247},
      {1.2 * 190.53, 0.5 * rhoc, 0.0008316364158782652},
      {1.01 * 190.53, 1.3 * rhoc, 0.006906443109595735},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.T) + " K");
    FakeFrontend fake(f);
    const double byVolume = Crit(c.T, c.rho, kTestSlot);
    EXPECT_GT(byVolume, 0.0);
    ExpectRelative(byVolume, c.expected, 1e-10);
    // The cached viscosity is the fluid's: the twins agree.
    ExpectRelative(Crit2(c.T, c.rho, kTestSlot), byVolume, 1e-12);
    EXPECT_EQ(fake.calls.mu, 1);
    EXPECT_EQ(fake.calls.mu_1p, 1);
    EXPECT_EQ(fake.calls.dpdv_2, 1);  // the density twin's derivative at the state
  }
}

// The density twin takes the viscosity from the component's cache, not from
// the fluid: the enhancement scales as 1/eta.
TEST(TpfCriticalEnhancement, DensityTwinUsesTheComponentsCachedViscosity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FakeFluid f = MethaneLike();
  WriteCrossoverSlot(f);
  const double T = 1.05 * 190.53, rho = f.CriticalDensity();
  f.cachedViscosity = 2.0 * f.Viscosity(rho, T);
  FakeFrontend fake(f);
  ExpectRelative(Crit2(T, rho, kTestSlot), 0.5 * Crit(T, rho, kTestSlot), 1e-12);
  EXPECT_EQ(fake.lastComponent, kComponent);
}

// Above the reference temperature a van der Waals fluid is less susceptible
// than its reference: dchi < 0 gives exactly 0 before any heat capacity or
// viscosity is asked.
TEST(TpfCriticalEnhancement, NoExcessSusceptibilityStopsBeforeHeatCapacitiesAndViscosity) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const FakeFluid f = MethaneLike();
  WriteCrossoverSlot(f);
  FakeFrontend fake(f);
  const double Tref = 1.5 * 190.53;
  for (double T : {Tref + 1.0, 2.0 * Tref}) {
    for (double rho : {1.0, f.CriticalDensity(), 300.0}) {
      EXPECT_EQ(Crit(T, rho, kTestSlot), 0.0);
      EXPECT_EQ(Crit2(T, rho, kTestSlot), 0.0);
    }
  }
  EXPECT_GT(fake.calls.dpdrho, 0);
  EXPECT_EQ(fake.calls.Heat(), 0);
  EXPECT_EQ(fake.calls.Viscosities(), 0);
}

// ---- Water through the real front end (slot 9, Tref = 970.644 K). ----

TEST(TpfCriticalEnhancement, WaterThroughTheFrontEnd) {
  TpfRun tpf;
  const int fluid = tpf.RegisterWater();
  ASSERT_GE(fluid, 0);
  TpfRun::DefaultReference(fluid);
  // Above Tref the susceptibility is below its reference value.
  EXPECT_EQ(Crit(1100.0, 50.0, qortest::kWaterSlot, fluid), 0.0);
  EXPECT_EQ(Crit(1200.0, 300.0, qortest::kWaterSlot, fluid), 0.0);
  const double nearCritical = Crit(700.0, 322.0, qortest::kWaterSlot, fluid);
  EXPECT_TRUE(std::isfinite(nearCritical));
  EXPECT_GT(nearCritical, 0.0);
}

}  // namespace
