// The two families of the MBWR engine that serve its solvers agree with the
// general operations: the isotherm functions fed with a record built at T, and
// the members that read the stored exponential factor instead of computing it.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/mbwr_fixture.h"
#include "tpf/eos/mbwr/mbwr_equation.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aM;
using qortest::kR134aRank;
using qortest::kR134aSlot;
using qortest::Mbwr;
using qortest::MbwrR134a;
using qortest::Relative;
namespace mbwr = tpf::mbwr;

double Gamma2() { return mbwr::gamma2[kR134aRank]; }
double Eps2() { return mbwr::eps2[kR134aRank]; }
double Factor(double rho) {
  const double D = rho / kR134aM;
  return std::exp(Gamma2() * D * D);
}

// The isotherm functions hold the exponential coefficients times T^2 and the
// factor over T^2, so the two forms differ by a few roundings of each term. In
// the liquid the terms cancel to a pressure a thousand times smaller than
// themselves; agreement is therefore measured against the size of the terms,
// |polynomial part| + |exponential part| (the latter from the same function
// with the factor 0), which is the result itself wherever nothing cancels.
TEST_F(MbwrR134a, IsothermFunctionsEqualTheGeneralOperations) {
  const mbwr::Equation eq = mbwr::EquationOf(kR134aRank, kR134aSlot);
  for (const auto &s : qortest::kR134aStates) {
    const MbwrIsothermCoeffs record = mbwr::IsothermAt(eq, s.T);
    const double D = s.rho / kR134aM;
    const double ET = mbwr::IsothermExpFactor(Gamma2(), D, s.T);
    const double inverseT2 = 1.0 / (s.T * s.T);
    struct Twin {
      double (*isotherm)(double D, double ET, const MbwrIsothermCoeffs &r, double inverseT2);
      qortest::MbwrFunction general;
      const char *what;
    };
    const Twin twins[] = {
        {[](double D, double ET, const MbwrIsothermCoeffs &r, double) {
           return mbwrx_sat_pressure_(D, ET, &r);
         },
         &mbwrx_pressure_, "p"},
        {[](double D, double ET, const MbwrIsothermCoeffs &r, double) {
           return mbwrx_sat_dpdv_(D, Gamma2(), kR134aM, ET, &r);
         },
         &mbwrx_dpdv_, "dp/dv"},
        {[](double D, double ET, const MbwrIsothermCoeffs &r, double) {
           return mbwrx_sat_d2pdv2_(D, Gamma2(), kR134aM, Eps2(), ET, &r);
         },
         &mbwrx_d2pdv2_, "d2p/dv2"},
        {[](double D, double ET, const MbwrIsothermCoeffs &r, double inverseT2) {
           return mbwrx_sat_intpdv_(D, kR134aM, inverseT2, Eps2(), ET, &r);
         },
         &mbwrx_intpdv_, "int p dv"},
    };
    for (const Twin &t : twins) {
      const double value = t.isotherm(D, ET, record, inverseT2);
      const double polynomial = t.isotherm(D, 0.0, record, inverseT2);
      const double scale = std::fabs(polynomial) + std::fabs(value - polynomial);
      EXPECT_LT(std::fabs(value - Mbwr(t.general, s.rho, s.T)), 1e-13 * scale)
          << t.what << " at " << s.rho << " " << s.T;
    }
  }
}

TEST_F(MbwrR134a, CachedFactorMembersEqualTheirTwinsAtAnyTemperature) {
  for (const auto &s : qortest::kR134aStates) {
    mbwr::Record().exp_factor = Factor(s.rho);
    const double v = 1.0 / s.rho;
    for (double T : {200.0, s.T, 700.0}) {
      struct Twin {
        double cached, plain;
        const char *what;
      };
      const Twin twins[] = {
          {Mbwr(&mbwrx_pil_pressure_, s.rho, T), Mbwr(&mbwrx_pressure_, s.rho, T), "p"},
          {Mbwr(&mbwrx_pil_dpdt_, s.rho, T), Mbwr(&mbwrx_dpdt_, s.rho, T), "dp/dT"},
          {Mbwr(&mbwrx_pil_dpdv_, v, T), Mbwr(&mbwrx_dpdv_, s.rho, T), "dp/dv"},
          {Mbwr(&mbwrx_pil_intpdv_, v, T), Mbwr(&mbwrx_intpdv_, s.rho, T), "int p dv"},
          {Mbwr(&mbwrx_pil_intdpdtdv_, v, T), Mbwr(&mbwrx_intdpdtdv_, s.rho, T), "d/dT int"},
      };
      for (const Twin &t : twins)
        EXPECT_LT(Relative(t.cached, t.plain), 1e-13) << t.what << " " << s.rho << " " << T;
    }
  }
}

TEST_F(MbwrR134a, CachedFactorIsUsedAsStoredWhateverTheDensity) {
  // The isotherm pressure takes its factor as an argument: the polynomial
  // terms at 50 kg/m3 plus the exponential terms times any factor we choose.
  const double T = 300.0, rho = 50.0, D = rho / kR134aM;
  const MbwrIsothermCoeffs record = mbwr::IsothermAt(mbwr::EquationOf(kR134aRank, kR134aSlot), T);
  mbwr::Record().exp_factor = Factor(1200.0);
  const double mixed = mbwrx_sat_pressure_(D, Factor(1200.0) / (T * T), &record);
  EXPECT_LT(Relative(Mbwr(&mbwrx_pil_pressure_, rho, T), mixed), 1e-13);
  EXPECT_GT(Relative(mixed, Mbwr(&mbwrx_pressure_, rho, T)), 1e-3);  // visibly not the equation

  // Before any temperature inversion stored a factor, the exponential terms drop out.
  mbwr::Record().exp_factor = 0.0;
  EXPECT_LT(Relative(Mbwr(&mbwrx_pil_pressure_, rho, T), mbwrx_sat_pressure_(D, 0.0, &record)),
            1e-13);
}

}  // namespace
