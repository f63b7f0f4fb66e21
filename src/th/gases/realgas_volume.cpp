// Specific volume of a cubic gas at (p, T): the largest real root of the
// pressure law written as a cubic in v, the gas-like root even where a
// liquid-like one exists. The last solve is kept in a one-entry cache, since
// the density, specific heat, enthalpy and entropy of one state each start
// with the same solve.
#include <cmath>
#include <numbers>

#include "runtime/qorutils.h"
#include "th/gases/gas_internal.h"
#include "th/gases/realgas_cubic.h"

using namespace qor::gas;

namespace {

// x^3 + P x + Q = 0 with v = x + S.
struct Depressed {
  double S;
  double P;
  double Q;
};

// The reduction of each law; the operations keep the order in which the
// coefficients were validated.
Depressed Reduce(int eos, const CubicCoefficients &c, double r, double p, double T) {
  const double a = c.a;
  const double b = c.b;
  switch (eos) {
    case GAS_EOS_VAN_DER_WAALS: {
      const double cc = b + r * T / p;
      const double S = cc / 3.0;
      return {S, a / p - cc * (cc / 3.0), (a / p - 2.0 * S * S) * S - a * b / p};
    }
    case GAS_EOS_REDLICH_KWONG:
    case GAS_EOS_SOAVE_REDLICH_KWONG: {
      const double alpha =
          eos == GAS_EOS_REDLICH_KWONG ? 1.0 / std::sqrt(T) : SoaveAlpha(c, T).alpha;
      const double A = a * alpha / p;
      const double cc = r * T / p;
      const double A1 = A - b * (b + cc);
      const double P = A1 - cc * cc / 3.0;
      const double Q = eos == GAS_EOS_REDLICH_KWONG
                           ? -cc * (2.0 * cc * cc - 9.0 * A1) / 27.0 - b * A
                           : (cc / (-27.0)) * (2.0 * cc * cc - 9.0 * A1) - b * A;
      return {cc / 3.0, P, Q};
    }
    default: {  // Peng-Robinson
      const double alpha = SoaveAlpha(c, T).alpha;
      const double A2 = b - r * T / p;
      const double A1 = (a * alpha - 3.0 * p * b * b - 2.0 * b * r * T) / p;
      const double P = A1 - A2 * A2 / 3.0;
      const double Q = (A2 / 27.0) * (2.0 * A2 * A2 - 9.0 * A1) + b * b * b -
                       (a * b * alpha - r * b * b * T) / p;
      return {-A2 / 3.0, P, Q};
    }
  }
}

// Real cube root through the power function, with the sign of the argument.
double SignedCubeRoot(double x) {
  const double root = std::pow(std::fabs(x) * 0.5, 0.3333333333333333);
  return x < 0.0 ? -root : root;
}

// The largest real root of the depressed cubic, shifted back by S. A
// discriminant that is not a number solves nothing: vout keeps its value.
void LargestRoot(const Depressed &d, double *vout) {
  const double Dq = d.Q * d.Q + 4.0 * d.P * d.P * d.P / 27.0;
  if (Dq >= 0.0) {
    const double t = std::sqrt(Dq);
    *vout = SignedCubeRoot(t - d.Q) + SignedCubeRoot(-d.Q - t) + d.S;
  } else if (Dq < 0.0) {
    const double R = std::sqrt(-d.P / 3.0);
    const double X = 3.0 * d.Q / (2.0 * d.P * R);
    const double pi = std::numbers::pi;
    const double phi = X >= 1.0 ? 0.0 : X <= -1.0 ? pi : std::acos(X);
    const double y1 = 2.0 * R * std::cos((phi + 2.0 * pi) / 3.0) + d.S;
    const double y2 = 2.0 * R * std::cos((phi + 4.0 * pi) / 3.0) + d.S;
    const double y3 = 2.0 * R * std::cos((phi + 6.0 * pi) / 3.0) + d.S;
    const double y12 = y1 >= y2 ? y1 : y2;
    *vout = y3 >= y12 ? y3 : y12;
  }
}

// Volumes of gases without a cubic law, for a direct call.
void NonCubicVolume(double *vout, const RealGasContext &rg, const double *p, const double *T,
                    int *gas) {
  const GasStruct &g = *rg.gas;
  if (g.eos == GAS_EOS_PERFECT) {
    *vout = rg.r * *T / *p;
  } else if (g.userdef == 1) {
    *vout = 1.0 / tpuserdrho_(p, T, gas);
  } else if (g.eos == GAS_EOS_TWO_PHASE_FLUID) {
    *vout = 1.0 / TwoPhaseGasProperty(TwoPhaseProperty::Density, p, T, *rg.gas);
  } else {
    NoEquationOfState(*gas, g.eos);
  }
}

}  // namespace

extern "C" void v_pti_(double *vout, const double *p, const double *T, int *gas) {
  const RealGasContext rg = StartRealGas(gas);
  const GasStruct &g = *rg.gas;
  if (!IsCubic(g.eos)) {
    NonCubicVolume(vout, rg, p, T, gas);
    return;
  }
  PN_Real_Gas_Props *cache = g.cnumflag == 0 ? RealGasRecord() : nullptr;
  if (cache != nullptr) {
    if (*p == cache->cachep && *T == cache->cachet && *gas == cache->cachegas) {
      *vout = cache->cachev;
      return;
    }
    cache->cachep = *p;
    cache->cachet = *T;
    cache->cachegas = *gas;
  }
  LargestRoot(Reduce(g.eos, rg.c, rg.r, *p, *T), vout);
  if (cache != nullptr) cache->cachev = *vout;
}
