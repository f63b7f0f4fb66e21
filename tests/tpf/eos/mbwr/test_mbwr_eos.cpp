// The MBWR equation of R134a (rank 1, slot 1): anchors from the published
// critical row and the ideal-gas limit, every analytic derivative against a
// central difference of the operation below it, the thermodynamic identities
// that tie the energies to the pressure, the zero-density limits, and the
// saturation the engine's own functions give by the equal-area rule.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/mbwr_fixture.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aM;
using qortest::kR134aR;
using qortest::Mbwr;
using qortest::MbwrFunction;
using qortest::MbwrR134a;
using qortest::Relative;

// R_s = 1000 R / M, J/(kg K).
constexpr double kRs = 1000.0 * kR134aR / kR134aM;

TEST_F(MbwrR134a, PressurePassesThroughTheCriticalRow) {
  // Huber and McLinden's equation reproduces its critical point, 4056 kPa at
  // 374.179 K and 5.0308 mol/dm3 (independent evaluation: 4056000.0001 Pa).
  EXPECT_LT(Relative(Mbwr(&mbwrx_pressure_, 5.0308 * kR134aM, 374.179), 4.056e6), 1e-7);
}

TEST_F(MbwrR134a, WorkedPressures) {
  // Evaluated independently from the coefficient row in 30-digit arithmetic.
  struct Row {
    double rho, T, p;
  };
  const Row rows[] = {{20.0, 300.0, 443062.969147568}, {800.0, 400.0, 9840920.54736630}};
  for (const Row &r : rows)
    EXPECT_LT(Relative(Mbwr(&mbwrx_pressure_, r.rho, r.T), r.p), 1e-12) << r.rho << " " << r.T;
}

TEST_F(MbwrR134a, LowDensityIsTheIdealGas) {
  const double rho = 1e-6, T = 300.0;
  EXPECT_LT(Relative(Mbwr(&mbwrx_pressure_, rho, T) / (rho * kRs * T), 1.0), 1e-7);
  EXPECT_LT(Relative(Mbwr(&mbwrx_dpdv_, rho, T) / (-rho * rho * kRs * T), 1.0), 1e-7);
}

// Central difference of f over v = 1/rho (dT = 0) or over T (dv = 0).
double CentralInV(MbwrFunction f, double rho, double T) {
  const double v = 1.0 / rho, h = 1e-5 * v;
  return (Mbwr(f, 1.0 / (v + h), T) - Mbwr(f, 1.0 / (v - h), T)) / (2.0 * h);
}
double CentralInT(MbwrFunction f, double rho, double T) {
  const double h = 1e-5 * T;
  return (Mbwr(f, rho, T + h) - Mbwr(f, rho, T - h)) / (2.0 * h);
}

TEST_F(MbwrR134a, EveryDerivativeMatchesTheDifferenceOfTheOperationBelow) {
  enum Variable { kV, kT };
  struct Pair {
    MbwrFunction derivative, below;
    Variable in;
    const char *what;
  };
  const Pair pairs[] = {
      {&mbwrx_dpdv_, &mbwrx_pressure_, kV, "dp/dv"},
      {&mbwrx_d2pdv2_, &mbwrx_dpdv_, kV, "d2p/dv2"},
      {&mbwrx_d3pdv3_, &mbwrx_d2pdv2_, kV, "d3p/dv3"},
      {&mbwrx_dpdt_, &mbwrx_pressure_, kT, "dp/dT"},
      {&mbwrx_d2pdt2_, &mbwrx_dpdt_, kT, "d2p/dT2"},
      {&mbwrx_d2pdtdv_, &mbwrx_dpdv_, kT, "d2p/dTdv"},
      {&mbwrx_d3pdv2dt_, &mbwrx_d2pdv2_, kT, "d3p/dv2dT"},
      {&mbwrx_pressure_, &mbwrx_intpdv_, kV, "p = d(int p dv)/dv"},
      {&mbwrx_intdpdtdv_, &mbwrx_intpdv_, kT, "d(int p dv)/dT"},
      {&mbwrx_dudv_, &mbwrx_u_, kV, "du/dv"},
      {&mbwrx_dudt_, &mbwrx_u_, kT, "cv = du/dT"},
  };
  for (const auto &s : qortest::kR134aStates) {
    for (const Pair &p : pairs) {
      const double exact = Mbwr(p.derivative, s.rho, s.T);
      const double difference =
          p.in == kV ? CentralInV(p.below, s.rho, s.T) : CentralInT(p.below, s.rho, s.T);
      EXPECT_LT(Relative(difference, exact), 1e-6)
          << p.what << " at rho " << s.rho << ", T " << s.T << ": " << exact << " vs "
          << difference;
    }
  }
}

TEST_F(MbwrR134a, EnergiesSatisfyTheThermodynamicIdentities) {
  for (const auto &s : qortest::kR134aStates) {
    const double p = Mbwr(&mbwrx_pressure_, s.rho, s.T);
    const double u = Mbwr(&mbwrx_u_, s.rho, s.T);
    // u = f + T s
    EXPECT_LT(Relative(Mbwr(&mbwrx_f_, s.rho, s.T) + s.T * Mbwr(&mbwrx_s_, s.rho, s.T), u), 1e-10)
        << s.rho << " " << s.T;
    // (du/dv)_T = T (dp/dT)_v - p
    EXPECT_LT(Relative(Mbwr(&mbwrx_dudv_, s.rho, s.T), s.T * Mbwr(&mbwrx_dpdt_, s.rho, s.T) - p),
              1e-10);
    // h = u + p v with the full pressure
    EXPECT_LT(Relative(Mbwr(&mbwrx_h_, s.rho, s.T), u + p / s.rho), 1e-13);
    // s = -(df/dT)_v
    EXPECT_LT(Relative(-CentralInT(&mbwrx_f_, s.rho, s.T), Mbwr(&mbwrx_s_, s.rho, s.T)), 1e-6);
  }
}

TEST_F(MbwrR134a, WorkedEnergiesOfTheLiquid) {
  // Residual u and cv of the liquid at 1300 kg/m3 and 250 K, from the residual
  // Helmholtz energy integrated and differentiated numerically (30 digits).
  EXPECT_LT(Relative(Mbwr(&mbwrx_u_, 1300.0, 250.0), -188987.070839309), 1e-10);
  EXPECT_LT(Relative(Mbwr(&mbwrx_dudt_, 1300.0, 250.0), 169.757531589424), 1e-10);
}

TEST_F(MbwrR134a, ResidualPartsVanishAtZeroDensity) {
  const double T = 300.0;
  // Residual parts go like rho (second virial coefficient): each thousandfold
  // step down in density takes them down a thousandfold. The antiderivative
  // grows like -R_s T ln(rho) instead. (f is the difference of two such
  // logarithms, so it is followed only to where they still hold its digits.)
  for (MbwrFunction f : {&mbwrx_u_, &mbwrx_s_, &mbwrx_dudt_}) {
    double previous = Mbwr(f, 1e-1, T);
    EXPECT_NE(previous, 0.0);
    for (double rho : {1e-4, 1e-7, 1e-10}) {
      const double value = Mbwr(f, rho, T);
      EXPECT_LT(Relative(value / previous, 1e-3), 1e-3) << rho;
      previous = value;
    }
  }
  for (double rho : {1e-4, 1e-7, 1e-10}) {
    const double growth = Mbwr(&mbwrx_intpdv_, rho, T) - Mbwr(&mbwrx_intpdv_, 1e3 * rho, T);
    EXPECT_LT(Relative(growth, kRs * T * std::log(1e3)), 1e-3) << rho;
  }
  EXPECT_LT(Relative(Mbwr(&mbwrx_f_, 1e-4, T) / Mbwr(&mbwrx_f_, 1e-1, T), 1e-3), 1e-3);
  EXPECT_EQ(Mbwr(&mbwrx_f_, 0.0, T), 0.0);
  EXPECT_EQ(Mbwr(&mbwrx_u_, 0.0, T), 0.0);
  EXPECT_EQ(Mbwr(&mbwrx_pressure_, 0.0, T), 0.0);
}

// Equal pressures and equal areas at T by Newton on the two specific volumes,
// with the engine's pressure, dp/dv and pressure antiderivative only.
struct Saturation {
  double p, rho_l, rho_v;
};
Saturation EqualArea(double T, double rho_l, double rho_v) {
  double vl = 1.0 / rho_l, vv = 1.0 / rho_v;
  for (int pass = 0; pass < 50; ++pass) {
    const double pl = Mbwr(&mbwrx_pressure_, 1.0 / vl, T);
    const double pv = Mbwr(&mbwrx_pressure_, 1.0 / vv, T);
    const double dl = Mbwr(&mbwrx_dpdv_, 1.0 / vl, T);
    const double dv = Mbwr(&mbwrx_dpdv_, 1.0 / vv, T);
    const double area =
        Mbwr(&mbwrx_intpdv_, 1.0 / vv, T) - Mbwr(&mbwrx_intpdv_, 1.0 / vl, T) - pl * (vv - vl);
    // F1 = pl - pv, F2 = area; Jacobian in (vl, vv).
    const double a11 = dl, a12 = -dv, a21 = -dl * (vv - vl), a22 = pv - pl;
    const double det = a11 * a22 - a12 * a21;
    const double dvl = (-(pl - pv) * a22 + area * a12) / det;
    const double dvv = (-area * a11 + (pl - pv) * a21) / det;
    vl += dvl;
    vv += dvv;
    if (std::fabs(dvl / vl) < 1e-14 && std::fabs(dvv / vv) < 1e-14) break;
  }
  return {Mbwr(&mbwrx_pressure_, 1.0 / vl, T), 1.0 / vl, 1.0 / vv};
}

TEST_F(MbwrR134a, EqualAreaSaturationMatchesIndependentSolveAndPublishedValues) {
  // Independent 30-digit solve of the same equation: 292691.182780 Pa,
  // 1293.685686 kg/m3 at 273.15 K; 101294.470126 Pa at 247.076 K.
  const Saturation ice = EqualArea(273.15, 1290.0, 14.0);
  EXPECT_LT(Relative(ice.p, 292691.18278), 1e-7);
  EXPECT_LT(Relative(ice.rho_l, 1293.685686), 1e-7);
  // Published R134a saturation: 292.80 kPa and 1294.8 kg/m3 at 0 degC.
  EXPECT_LT(Relative(ice.p, 292800.0), 1e-3);
  EXPECT_LT(Relative(ice.rho_l, 1294.8), 1.5e-3);
  // The normal boiling point, 247.076 K at 101.325 kPa.
  const Saturation nbp = EqualArea(247.076, 1370.0, 5.0);
  EXPECT_LT(Relative(nbp.p, 101294.470126), 1e-7);
  EXPECT_LT(Relative(nbp.p, 101325.0), 5e-4);
}

TEST_F(MbwrR134a, AnUninitialisedRankEndsTheRunWithAMessage) {
  const int status = qortest::TpfRun::Guard([] { Mbwr(&mbwrx_pressure_, 10.0, 300.0, 3, 3); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(tpf.messages.err().find("MBWR equation: rank 3 is not initialised."),
            std::string::npos);
}

}  // namespace
