// Shared by the cubic equations of state and their coefficient derivatives:
// the gas record and coefficient block a function works on, the temperature
// function alpha of the attraction term with its derivatives, and the
// logarithms of the residual integrals.
#ifndef QOR_TH_REALGAS_CUBIC_H
#define QOR_TH_REALGAS_CUBIC_H

#include <cmath>

#include "th/gas.h"

namespace qor::gas {

// Coefficients of the pressure law, per unit mass: a, b, the slope m of the
// Soave alpha function and the critical temperature.
struct CubicCoefficients {
  double a = 0.0;
  double b = 0.0;
  double m = 0.0;
  double tc = 0.0;
};

// What every real-gas function starts from: the record of the gas (taken
// from the real-gas record's array), r from sagr_ (with its first-call index
// check) and, for a gas that is not a perfect one, its coefficient block.
struct RealGasContext {
  GasStruct *gas;
  double r;
  CubicCoefficients c;
  bool hasCoefficients;
};

RealGasContext StartRealGas(int *gas);

// The start of a function of the state (v, T) on the law: the context, with
// the volume and temperature read, for one structured binding
// `const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);`.
struct RealGasPoint {
  GasStruct *gas;
  double r;
  CubicCoefficients c;
  double v;
  double T;
};

inline RealGasPoint StartRealGasAt(const double *vp, const double *Tp, int *gas) {
  const RealGasContext rg = StartRealGas(gas);
  return {rg.gas, rg.r, rg.c, *vp, *Tp};
}

// The record of a valid gas index (the index is checked only when it does
// not name a created gas), from the real-gas record's copy of the array.
GasStruct &RealGasEntry(int *gas);

// The coefficient block of a gas: its own, or the component table's entry
// for a gas whose data come from there; nullptr when it has none.
const double *CoefficientBlock(const GasStruct &g, int gas);

// A gas whose code names no equation of state ends the run.
[[noreturn]] void NoEquationOfState(int gas, int code);

inline bool IsCubic(int eos) { return eos >= GAS_EOS_VAN_DER_WAALS && eos <= GAS_EOS_PENG_ROBINSON; }

// alpha(T) = (1 + m (1 - sqrt(T/Tc)))^2 of the Soave-Redlich-Kwong and
// Peng-Robinson laws, with its first and second temperature derivatives.
struct Alpha {
  double alpha;
  double dalpha;
  double d2alpha;
};

inline Alpha SoaveAlpha(const CubicCoefficients &c, double T) {
  const double s = std::sqrt(T / c.tc);
  const double f = 1.0 + c.m * (1.0 - s);
  return {f * f, -(c.m / c.tc) * f / s,
          c.m * c.m / (2.0 * T * c.tc) + c.m * f / (2.0 * s * (T / c.tc) * c.tc * c.tc)};
}

// sqrt(2), the constant of the Peng-Robinson integrals.
inline double PengRobinsonK() { return std::sqrt(2.0); }

// ln(b/v + 1), the Redlich-Kwong integral of 1/(v (v + b)) times b.
inline double RedlichKwongLog(const CubicCoefficients &c, double v) {
  return std::log(c.b / v + 1.0);
}

// ln((v + b (1 - k))/(v + b (k + 1))), the Peng-Robinson integral.
inline double PengRobinsonLog(const CubicCoefficients &c, double v) {
  const double k = PengRobinsonK();
  return std::log((v + c.b * (1.0 - k)) / (v + c.b * (k + 1.0)));
}

// v^2 + 2 b v - b^2, the Peng-Robinson attraction denominator.
inline double PengRobinsonDenominator(const CubicCoefficients &c, double v) {
  return v * v + 2.0 * c.b * v - c.b * c.b;
}

}  // namespace qor::gas
#endif
