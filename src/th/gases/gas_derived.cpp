// Quantities built from the basic gas properties: the isochoric specific
// heat and the ratio of specific heats, the isentropic exponents of a state
// and of an expansion, the critical pressure ratio and flow parameter of a
// restriction, the compressibility factor, the speed of sound, the expansion
// coefficient and the kinematic viscosity.
#include <cmath>

#include "runtime/qorutils.h"
#include "th/gases/gas_internal.h"

using namespace qor::gas;

namespace {

// -p (dv/dp)_T / (gamma v): the reciprocal isentropic exponent of a real gas.
double ReciprocalIsentropicExponent(double p, double T, int *gas) {
  const double v = 1.0 / sagohr_(&p, &T, gas);
  const double dvdp = sagdvdp_t_(&p, &T, gas);
  const double gamma = sagg_(&p, &T, gas);
  return -p * dvdp / (gamma * v);
}

}  // namespace

// cv = cp - r for a perfect gas without liquid, else cp - T (dv/dT)_p (dp/dT)_v.
extern "C" double sagvc_(const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return tpuserdcv_(p, T, gas);
  if (g.eos == GAS_EOS_TWO_PHASE_FLUID) return TwoPhaseGasProperty(TwoPhaseProperty::Cv, p, T, g);
  const double cp = sagpc_(p, T, gas);
  if (g.eos == GAS_EOS_PERFECT && !CarriesLiquid(g, *gas)) return cp - sagr_(gas);
  return cp - *T * sagdvdt_p_(p, T, gas) * sagdpdt_v_(p, T, gas);
}

extern "C" double sagg_(const double *p, const double *T, int *gas) {
  const double cp = sagpc_(p, T, gas);
  return cp / sagvc_(p, T, gas);
}

extern "C" double sagsammag_(const double *p, const double *T, int *gas) {
  const GasStruct &g = CheckedGas(gas);
  if (g.eos == GAS_EOS_PERFECT) return 1.0 / sagg_(p, T, gas);
  return ReciprocalIsentropicExponent(*p, *T, gas);
}

// The mean of the exponents at (p, T) and at the end of an isentropic
// expansion to x p, whose temperature follows T x^(-e) with the exponent e
// of the first state.
extern "C" double saggs_(const double *x, const double *p, const double *T, int *gas) {
  const GasStruct &g = CheckedGas(gas);
  if (g.eos == GAS_EOS_PERFECT) return 1.0 / sagg_(p, T, gas);
  const double q1 = ReciprocalIsentropicExponent(*p, *T, gas);
  const double gamma = sagg_(p, T, gas);
  const double e = *p * (gamma - 1.0) / (gamma * *T * sagdpdt_v_(p, T, gas));
  const double p2 = *x * *p;
  const double T2 = *T * std::pow(*x, -e);
  const double q2 = ReciprocalIsentropicExponent(p2, T2, gas);
  return (q1 + q2) / 2.0;
}

extern "C" double sagcp_(const double *p, const double *T, int *gas) {
  const double gamma = sagg_(p, T, gas);
  return std::pow(2.0 / (gamma + 1.0), gamma / (gamma - 1.0));
}

// The absolute value under the root keeps a pressure ratio above 1 real.
extern "C" double sagmc_(const double *x, const double *p, const double *T, int *gas) {
  const double a = saggs_(x, p, T, gas);
  const double v = 1.0 / sagohr_(p, T, gas);
  return std::sqrt(std::fabs(2.0 * *T / ((1.0 - a) * *p * v) *
                             (std::pow(*x, 2.0 * a) - std::pow(*x, 1.0 + a))));
}

extern "C" double sagZ_(const double *p, const double *T, int *gas) {
  const double v = 1.0 / sagohr_(p, T, gas);
  return rgZfactor_(&v, p, T, gas);
}

extern "C" double sagnosc_(const double *p, const double *T, int *gas) {
  CheckedGas(gas);
  const double v = 1.0 / sagohr_(p, T, gas);
  return asound_(&v, p, T, gas);
}

extern "C" double sagahpla_(const double *p, const double *T, int *gas) {
  const double dvdt = sagdvdt_p_(p, T, gas);
  return dvdt / (1.0 / sagohr_(p, T, gas));
}

extern "C" double sagun_(const double *p, const double *T, int *gas) {
  const double mu = sagum_(p, T, gas);
  return mu / sagohr_(p, T, gas);
}
