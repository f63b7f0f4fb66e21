// Moist-air density, expansion coefficient and specific heat (with and
// without fog), Wilke-type viscosity and conductivity, and the partial
// derivatives of enthalpy and density. Expected values are the library's laws
// worked by hand (double precision) unless a row says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "moist_test_support.h"
#include "thh/thhprops.h"

namespace {

using qortest::DensityAt;
using qortest::Enthalpy;
using qortest::Xsat;

struct MoistTransport : qortest::MoistRun {};

// Each row gives its own relative tolerance: 1e-12 where the expected values were worked to full
// double precision, 5e-9 for the fog row, whose expected values carry only nine printed digits.
TEST_F(MoistTransport, DensityExpansionAndSpecificHeat) {
  struct Row {
    double p, x, T, rho, cp, tolerance;
    const char *source;
  };
  const Row rows[] = {
      {101325, 0.0, 293.15, 1.204286131895521, 992.5323011793831, 1e-12, "dry air"},
      {101325, 0.01, 293.15, 1.1974893042520744, 1001.0871869366697, 1e-12, "humid air"},
      {1e5, 0.03, 293.15, 1.19553414, 1051.06753, 5e-9,
       "fog: saturated gas plus liquid water (values to their printed 9 digits)"},
  };
  for (const Row &r : rows) {
    const qortest::Density d = DensityAt(r.p, r.x, r.T);
    EXPECT_NEAR(d.rho, r.rho, r.tolerance * r.rho) << r.source;
    EXPECT_NEAR(d.cp, r.cp, r.tolerance * r.cp) << r.source;
    // Exact equality: the expansion coefficient must be exactly 1/T (for example 1/293.15) in
    // every branch, with no liquid correction.
    EXPECT_EQ(d.alpha, 1.0 / r.T) << "ideal-gas expansion, also with fog: " << r.source;
  }
  // At the saturation humidity the unsaturated formulas apply; just above it
  // the fog formulas give the same values.
  const double xs = Xsat(1e5, 293.15);
  const qortest::Density at = DensityAt(1e5, xs, 293.15);
  EXPECT_NEAR(at.rho, 1.1784063226926884, 1e-12 * at.rho);
  // std::nextafter gives the smallest double above xs, so the fog formulas run with almost no
  // liquid; agreement to 1e-9 shows the two branches meet without a jump at saturation.
  const qortest::Density above = DensityAt(1e5, std::nextafter(xs, 1.0), 293.15);
  EXPECT_NEAR(above.rho, at.rho, 1e-9 * at.rho);
  EXPECT_NEAR(above.cp, at.cp, 1e-9 * at.cp);
  // None of these states may print a warning to the captured error stream.
  EXPECT_EQ(capture.err(), "");
}

struct Transport {
  double mu, lam;
};
// Temperature is in degC here, unlike the density laws; the inputs are copied into locals because
// the entry takes every argument by pointer.
Transport TransportAt(double p, double Tc, double x) {
  Transport t{};
  th_ma_trans_(&p, &Tc, &x, &t.mu, &t.lam);
  return t;
}

TEST_F(MoistTransport, WilkeViscosityAndConductivity) {
  // Tc in degC: 26.85 degC is the 300 K of the dry-air laws.
  const Transport dry = TransportAt(101325, 26.85, 0.0);
  EXPECT_NEAR(dry.mu, 1.9362922031437256e-05, 1e-12 * dry.mu);
  EXPECT_NEAR(dry.lam, 0.026695264, 1e-12 * dry.lam);
  const Transport humid = TransportAt(101325, 20, 0.01);
  EXPECT_NEAR(humid.mu, 1.8971201665729602e-05, 1e-12 * humid.mu);
  EXPECT_NEAR(humid.lam, 0.026036214994469866, 1e-12 * humid.lam);
  // A vapour mole fraction that underflows leaves exactly the dry-air values.
  const Transport trace = TransportAt(101325, 20, 1e-300);
  const Transport none = TransportAt(101325, 20, 0.0);
  EXPECT_EQ(trace.mu, none.mu);
  EXPECT_EQ(trace.lam, none.lam);
  // The library routine must give bit-for-bit the same values as the submodel entry.
  double p = 101325, Tc = 20, x = 0.01, mu = 0, lam = 0;
  moist_trans_(&p, &Tc, &x, &mu, &lam);
  EXPECT_EQ(mu, humid.mu);
  EXPECT_EQ(lam, humid.lam);
}

// ---- derivatives --------------------------------------------------------------

struct Derivatives {
  double dhdp, dhdT, dhdx, drhodp, drhodT, drhodx;
};
// Both routines take the density by pointer, so the copy kept in kept detects any write into the
// caller's value.
Derivatives DerivativesAt(double p, double T, double x, double rho) {
  Derivatives d{};
  const double kept = rho;
  moist_dh_(&p, &T, &x, &rho, &d.dhdp, &d.dhdT, &d.dhdx);
  moist_drho_(&p, &T, &x, &rho, &d.drhodp, &d.drhodT, &d.drhodx);
  EXPECT_EQ(rho, kept) << "the caller's density is not changed";
  return d;
}

// The central difference has an error of order step squared; for f(x) = x^2 at 1 with step 0.1 it
// gives (1.21 - 0.81) / 0.2 = 2, the exact slope.
double Central(const std::function<double(double)> &f, double at, double step) {
  return (f(at + step) - f(at - step)) / (2 * step);
}

TEST_F(MoistTransport, DerivativesOfUnsaturatedStatesAreThoseOfTheStateFunctions) {
  struct State {
    double p, T, x;
  };
  const State states[] = {{101325, 293.15, 0.005}, {1e5, 320, 0.05}, {2e5, 280, 0.001},
                          {5e4, 350, 0.1}};
  for (const State &s : states) {
    // The unsaturated formulas are under test, so a state at or above saturation stops the test
    // instead of checking the wrong branch.
    ASSERT_LT(s.x, Xsat(s.p, s.T));
    const double rho = DensityAt(s.p, s.x, s.T).rho;
    const Derivatives d = DerivativesAt(s.p, s.T, s.x, rho);
    auto h = [&](double p, double T, double x) { return Enthalpy(p, T, x); };
    auto r = [&](double p, double T, double x) { return DensityAt(p, x, T).rho; };
    // Steps scale with p and x so that they stay resolvable: at p = 101325 the pressure step is
    // about 10.13 Pa.
    const double dp = 1e-4 * s.p, dT = 1e-3, dx = 1e-4 * s.x;
    // Below saturation the enthalpy does not depend on pressure, so the slope is exactly zero and
    // the numeric check uses an absolute tolerance.
    EXPECT_EQ(d.dhdp, 0.0);
    EXPECT_NEAR(Central([&](double p) { return h(p, s.T, s.x); }, s.p, dp), 0.0, 1e-9);
    EXPECT_NEAR(d.dhdT, Central([&](double T) { return h(s.p, T, s.x); }, s.T, dT),
                1e-6 * d.dhdT);
    EXPECT_NEAR(d.dhdx, Central([&](double x) { return h(s.p, s.T, x); }, s.x, dx),
                1e-6 * d.dhdx);
    EXPECT_NEAR(d.drhodp, Central([&](double p) { return r(p, s.T, s.x); }, s.p, dp),
                1e-6 * d.drhodp);
    // drhodT is negative, so its magnitude sets the tolerance.
    EXPECT_NEAR(d.drhodT, Central([&](double T) { return r(s.p, T, s.x); }, s.T, dT),
                1e-6 * std::fabs(d.drhodT));
    EXPECT_NEAR(d.drhodx, Central([&](double x) { return r(s.p, s.T, x); }, s.x, dx),
                1e-6 * std::fabs(d.drhodx));
  }
}

// The liquid property routines take temperature in degC and the fluid index by pointer; 203 is the
// liquid index that retrieve_data2_ reports.
double Liquid(double (*f)(double *, double *, int *), double p, double T) {
  double tc = T - 273.15;
  int fluid = 203;
  return f(&p, &tc, &fluid);
}

// In the fog branch dhdT, dhdx and drhodx are the derivatives of the state
// functions; dhdp, drhodp and drhodT divide the liquid terms by the moist-air
// density, as the closed control volume expects.
TEST_F(MoistTransport, FogDerivatives) {
  const double p = 1e5, cstA = 0.6356205278345584;
  const double rDa = 287.01, rWv = 451.543;
  for (double T : {293.15, 300.0}) {
    const double x = 0.05;
    const double xs = Xsat(p, T);
    ASSERT_GT(x, xs);
    const double rho = DensityAt(p, x, T).rho;
    const Derivatives d = DerivativesAt(p, T, x, rho);
    const double dT = 1e-3, dx = 1e-5;
    EXPECT_NEAR(d.dhdT, Central([&](double t) { return Enthalpy(p, t, x); }, T, dT),
                1e-6 * d.dhdT);
    EXPECT_NEAR(d.dhdx, Central([&](double y) { return Enthalpy(p, T, y); }, x, dx),
                1e-6 * std::fabs(d.dhdx));
    EXPECT_NEAR(d.drhodx, Central([&](double y) { return DensityAt(p, y, T).rho; }, x, dx),
                1e-6 * std::fabs(d.drhodx));

    // The saturation-humidity slopes and the reference enthalpies rebuild the fog terms by hand;
    // h0wv and h0lw put hv and hl on the same reference as the latent heat.
    double pp = p, tt = T, dxsdT = 0, dxsdp = 0, hv = 0, hl = 0;
    moist_dahsatdt_(&pp, &tt, &dxsdT);
    moist_dahsatdp_(&pp, &tt, &dxsdp);
    double h0da, h0wv, h0lw, a, pr, tr, lv;
    int id, i1, i2, i3;
    retrieve_data2_(&h0da, &h0wv, &h0lw, &a, &pr, &tr, &lv, &id, &i1, &i2, &i3);
    int vapour = 202;
    hv = sagh_(&pp, &tt, &vapour) - h0wv;
    hl = Liquid(tfhpti_, p, T) - h0lw;
    const double alphaL = Liquid(tfalphapti_, p, T);
    const double vl = Liquid(tfvspti_, p, T);
    const double bm = Liquid(tfbmpti_, p, T);
    // Latent heat at T: the reference value 2500900 J/kg plus the vapour's enthalpy gain minus the
    // liquid's.
    const double latent = 2500900.0 + hv - hl;
    // The liquid adds (x - xs)(1 - T alphaL)/rho, condensation shifted by the pressure adds dxsdp
    // times the latent heat, and the sum is divided by 1 + x, which turns it into a value per kg
    // of moist air.
    EXPECT_NEAR(d.dhdp, ((x - xs) * (1 - T * alphaL) / rho + dxsdp * latent) / (1 + x),
                1e-12 * std::fabs(d.dhdp));
    // G turns a derivative of volume per kg of dry air into one of density; R is the gas constant
    // of the saturated gas per kg of dry air.
    const double G = -rho * rho / (1 + x), R = rDa + xs * rWv;
    EXPECT_NEAR(d.drhodp,
                G * (-T * R / (p * p) - (x - xs) / (rho * bm) + dxsdp * (T * rWv / p - vl)),
                1e-12 * std::fabs(d.drhodp));
    EXPECT_NEAR(d.drhodT, G * (R / p + (x - xs) * alphaL / rho + dxsdT * (T * rWv / p - vl)),
                1e-12 * std::fabs(d.drhodT));
    // cst_a must equal rDa / rWv = 287.01 / 451.543, the ratio used in the saturation humidity.
    EXPECT_NEAR(a, cstA, 1e-15);
  }
}

}  // namespace
