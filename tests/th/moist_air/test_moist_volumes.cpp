// Moist-air control volumes. At constant pressure the heat goes into the
// mass rho V at the effective heat capacity; in a closed rigid volume below
// saturation into M cv, the pressure following the ideal-gas law; at
// saturation the water above it condenses so that the gas stays saturated.
// Reference rates: worked by hand from the library's laws at (101325 Pa,
// 293.15 K, x = 0.005), V = 1 m3.
#include <gtest/gtest.h>

#include <cmath>

#include "moist_test_support.h"

namespace {

using qortest::DensityAt;
using qortest::Enthalpy;
using qortest::Xsat;

struct MoistVolumes : qortest::MoistRun {};

struct Rates {
  double dxdt, dTdt;
};
Rates ConstantPressure(double p, double T, double x, double xin, double hin, double min,
                       double Q, double V, double mw) {
  Rates r{};
  const double h = Enthalpy(p, T, x), spare = 0.0;
  th_ma_cvol_(&p, &spare, &xin, &hin, &T, &x, &h, &min, &Q, &V, &mw, &r.dxdt, &r.dTdt);
  return r;
}

struct Inflow {
  double m, p, T, x;
};
struct ClosedRates {
  double mc, Hc, dpdt, dTdt, dxdt;
};
ClosedRates Closed(double p, double T, double x, const std::vector<Inflow> &in, double mv,
                   double Q, double V) {
  std::vector<double> mi, pi, Ti, xi;
  for (const Inflow &f : in) {
    mi.push_back(f.m);
    pi.push_back(f.p);
    Ti.push_back(f.T);
    xi.push_back(f.x);
  }
  const int n = static_cast<int>(in.size());
  ClosedRates r{};
  th_ma_cvol2_(&p, &T, &x, mi.data(), pi.data(), Ti.data(), xi.data(), &n, &mv, &Q, &V, &r.mc,
               &r.Hc, &r.dpdt, &r.dTdt, &r.dxdt);
  return r;
}

constexpr double P = 101325, T0 = 293.15, X0 = 0.005;

TEST_F(MoistVolumes, ConstantPressureVolumeHeatedOrLeftAlone) {
  const Rates still = ConstantPressure(P, T0, X0, 0.01, 50000, 0, 0, 1, 0);
  EXPECT_EQ(still.dxdt, 0.0);
  EXPECT_EQ(still.dTdt, 0.0);
  const Rates heated = ConstantPressure(P, T0, X0, 0.01, 50000, 0, 1000, 1, 0);
  EXPECT_EQ(heated.dxdt, 0.0);
  EXPECT_NEAR(heated.dTdt, 0.835383019, 1e-9 * 0.835383019);
}

// An inflow of the volume's humidity changes no x; its enthalpy surplus
// heats the mass rho V at cp.
TEST_F(MoistVolumes, ConstantPressureInflowOfTheSameHumidity) {
  const double hin = Enthalpy(P, 303.15, X0), min = 0.02;
  const Rates r = ConstantPressure(P, T0, X0, X0, hin, min, 0, 2, 0);
  const qortest::Density d = DensityAt(P, X0, T0);
  EXPECT_EQ(r.dxdt, 0.0);
  EXPECT_NEAR(r.dTdt, min * (hin - Enthalpy(P, T0, X0)) / (2 * d.rho * d.cp), 1e-12);
}

// Water added as vapour at the volume's temperature: dx/dt = (1 + x) mw / M,
// and the temperature does not move.
TEST_F(MoistVolumes, ConstantPressureWaterAddedAsVapour) {
  const double mw = 1e-4, V = 1;
  const Rates r = ConstantPressure(P, T0, X0, 0, 0, 0, 0, V, mw);
  const double M = DensityAt(P, X0, T0).rho * V;
  EXPECT_NEAR(r.dxdt, (1 + X0) * mw / M, 1e-12 * r.dxdt);
  EXPECT_NEAR(r.dTdt, 0.0, 1e-12);
}

// With fog, warming evaporates it: heat goes in at the slope of h(T) at
// fixed x, which counts the latent heat.
TEST_F(MoistVolumes, ConstantPressureFogTakesTheLatentHeat) {
  const double x = 2 * Xsat(P, T0), Q = 1000, V = 1;
  const Rates r = ConstantPressure(P, T0, x, 0, 0, 0, Q, V, 0);
  const double e = 1e-4;
  const double dhdT = (Enthalpy(P, T0 + e, x) - Enthalpy(P, T0 - e, x)) / (2 * e);
  const double rho = DensityAt(P, x, T0).rho;
  EXPECT_EQ(r.dxdt, 0.0);
  EXPECT_NEAR(r.dTdt, Q / (rho * V * dhdT), 1e-6 * r.dTdt);
  EXPECT_LT(r.dTdt, Q / (rho * V * DensityAt(P, x, T0).cp));
}

TEST_F(MoistVolumes, ClosedVolumeHeatedBelowSaturation) {
  const ClosedRates r = Closed(P, T0, X0, {}, 0, 1000, 1);
  EXPECT_EQ(r.dxdt, 0.0);
  EXPECT_EQ(r.mc, 0.0);
  EXPECT_EQ(r.Hc, 0.0);
  EXPECT_NEAR(r.dTdt, 1.17451739, 1e-8 * 1.17451739) << "Q / (M cv)";
  EXPECT_NEAR(r.dpdt, 405.962731, 1e-8 * 405.962731) << "(p / T) dT/dt";
  EXPECT_NEAR(r.dpdt, P / T0 * r.dTdt, 1e-12 * r.dpdt);
}

// Filling with the volume's own state: compression heats the gas.
TEST_F(MoistVolumes, ClosedVolumeFilledWithItsOwnState) {
  const ClosedRates r = Closed(P, T0, X0, {{0.01, P, T0, X0}}, 0, 0, 1);
  EXPECT_EQ(r.mc, 0.0);
  EXPECT_EQ(r.Hc, 0.0);
  EXPECT_NEAR(r.dxdt, 0.0, 1e-18);
  EXPECT_NEAR(r.dTdt, 0.991021904, 1e-7 * 0.991021904);
  EXPECT_NEAR(r.dpdt, 1186.30841, 1e-7 * 1186.30841);
}

// A saturated volume cooled, fed with vapour, or fed with cold fog condenses: the gas
// stays on the saturation curve and the mass balance holds with mc.
TEST_F(MoistVolumes, ClosedSaturatedVolumeCondensesAndStaysSaturated) {
  struct Case {
    double T, Q, mv;
    std::vector<Inflow> in;
  };
  const double T = 300, x = Xsat(P, T);
  const Case cases[] = {{T, -1000, 0, {}},
                        {T, 0, 1e-4, {}},
                        {T, -1000, 0, {{0.01, P, 290, 0.05}}}};  // cold fog carried in
  for (const Case &c : cases) {
    const ClosedRates r = Closed(P, c.T, x, c.in, c.mv, c.Q, 1);
    double dxsdp = 0, dxsdT = 0, p = P, t = c.T;
    moist_dahsatdp_(&p, &t, &dxsdp);
    moist_dahsatdt_(&p, &t, &dxsdT);
    EXPECT_GT(r.mc, 0.0) << c.Q;
    EXPECT_NEAR(r.dxdt, dxsdp * r.dpdt + dxsdT * r.dTdt, 1e-9 * std::fabs(r.dxdt) + 1e-15);
    EXPECT_NEAR(r.Hc, r.mc * qortest::Hl(P, c.T), 1e-12 * std::fabs(r.Hc));
    double drhodp, drhodT, drhodx, rho = DensityAt(P, x, c.T).rho;
    moist_drho_(&p, &t, &x, &rho, &drhodp, &drhodT, &drhodx);
    double W = c.mv;
    for (const Inflow &f : c.in) W += f.m;
    EXPECT_NEAR(drhodp * r.dpdt + drhodT * r.dTdt + drhodx * r.dxdt + r.mc, W, 1e-9);
  }
}

// Heating a saturated volume would need evaporation (negative condensate):
// the unsaturated equations hold instead.
TEST_F(MoistVolumes, ClosedSaturatedVolumeHeatedDoesNotEvaporate) {
  const double T = 300, x = Xsat(P, T), Q = 1000, V = 1;
  const ClosedRates r = Closed(P, T, x, {}, 0, Q, V);
  const qortest::Density d = DensityAt(P, x, T);
  const double cv = d.cp - P / (d.rho * T);
  EXPECT_EQ(r.mc, 0.0);
  EXPECT_EQ(r.Hc, 0.0);
  EXPECT_EQ(r.dxdt, 0.0);
  EXPECT_NEAR(r.dTdt, Q / (d.rho * V * cv), 1e-12 * r.dTdt);
  EXPECT_NEAR(r.dpdt, P / T * r.dTdt, 1e-12 * r.dpdt);
}

}  // namespace
