// Shared by the real-gas tests: nitrogen defined with each cubic equation of
// state from its critical data (M = 0.0280134 kg/mol, Tc = 126.2 K,
// pc = 3.3958e6 Pa), an ideal-gas specific heat of 3.5 r in both polynomial
// sets, the pressure laws written out independently of the library, and a
// volume solve that is never served from the one-entry cache.
#ifndef QOR_TEST_TH_REALGAS_TEST_SUPPORT_H
#define QOR_TEST_TH_REALGAS_TEST_SUPPORT_H

#include <array>
#include <cmath>

#include "gas_test_support.h"

namespace qortest {

inline constexpr double kN2Molar = 0.0280134;
inline constexpr double kN2Tc = 126.2;
inline constexpr double kN2Pc = 3.3958e6;
inline constexpr double kN2Omega = 0.0372;

// The gas constant sagrrgp_ derives from the molar mass.
inline double N2R() { return 8.3145 / kN2Molar; }

// Defines nitrogen as gas n with equation-of-state code eos.
inline void DefineNitrogen(int n, int eos, double omega = kN2Omega) {
  const std::array<double, 6> critical = {kN2Molar, kN2Tc, kN2Pc, omega, 50.0, 1000.0};
  std::array<double, 19> polynomial{};
  polynomial[0] = 1e5;    // pref
  polynomial[1] = 298.15; // cptref
  polynomial[2] = 100.0;  // cptmin
  polynomial[3] = 1000.0; // cptmax
  polynomial[4] = 500.0;  // cptmid
  polynomial[5] = 3.5;    // upper a1
  polynomial[12] = 3.5;   // lower a1
  std::array<double, 18> laws{};
  laws[2] = 300.0;    // tref
  laws[5] = 1.78e-5;  // viscosity at tref
  laws[6] = 0.0259;   // conductivity at tref
  laws[7] = 50.0;
  laws[8] = 1000.0;
  laws[15] = 1.0;  // lama
  sagrrgp_("nitrogen", critical.data(), polynomial.data(), laws.data(), &eos, &n);
}

// The cubic coefficients a, b, m, Tc of gas n.
inline double *Coefficients(int n) { return get_gas_struct_()->gases[n - 1].eoscoef; }

// Pressure of the law of code eos at (v, T), with the gas's coefficients.
inline double LawPressure(int n, double v, double T) {
  const GasStruct &g = get_gas_struct_()->gases[n - 1];
  const double a = g.eoscoef[0], b = g.eoscoef[1], m = g.eoscoef[2], tc = g.eoscoef[3];
  const double r = *g.r;
  const double f = 1.0 + m * (1.0 - std::sqrt(T / tc));
  switch (g.eos) {
    case 1:
      return r * T / (v - b) - a / (v * v);
    case 2:
      return r * T / (v - b) - a / (std::sqrt(T) * v * (v + b));
    case 3:
      return r * T / (v - b) - a * f * f / (v * (v + b));
    default:
      return r * T / (v - b) - a * f * f / (v * v + 2 * b * v - b * b);
  }
}

// The volume solve at (p, T) after a solve at another state, so that the
// cache cannot answer.
inline double FreshVolume(double p, double T, int n) {
  double v = 0.0;
  double otherP = p * 1.37 + 11.0;
  v_pti_(&v, &otherP, &T, &n);
  v_pti_(&v, &p, &T, &n);
  return v;
}

// Real-gas function of (v, p, T, gas) called with values.
using RealGasFunction = double (*)(const double *, const double *, const double *, int *);
inline double At(RealGasFunction f, double v, double p, double T, int gas) {
  return f(&v, &p, &T, &gas);
}

// Central difference of f over x with step h.
template <class F>
double Central(F &&f, double x, double h) {
  return (f(x + h) - f(x - h)) / (2.0 * h);
}

}  // namespace qortest
#endif
