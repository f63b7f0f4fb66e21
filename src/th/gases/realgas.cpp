// Residual properties of a cubic gas (real-gas value minus perfect-gas
// value at the same T and p) and its partial derivatives, at a specific
// volume v that the volume solve gave for (p, T). The residual internal
// energy, enthalpy, specific heat and entropy take the pressure from the law
// at (v, T); the derivatives of the other codes are answered from the
// perfect-gas law, the two-phase library or the user-defined hooks.
#include <cmath>

#include "runtime/qorutils.h"
#include "th/gases/gas_internal.h"
#include "th/gases/realgas_cubic.h"

using namespace qor::gas;

extern "C" double ures_(const double *vp, const double * /*p*/, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return -c.a / v;
    case GAS_EOS_REDLICH_KWONG:
      return ((1.0 / std::sqrt(T)) * (-3.0) * c.a * RedlichKwongLog(c, v)) / (c.b + c.b);
    case GAS_EOS_SOAVE_REDLICH_KWONG: {
      const Alpha al = SoaveAlpha(c, T);
      return c.a * (T * al.dalpha - al.alpha) * RedlichKwongLog(c, v) / c.b;
    }
    case GAS_EOS_PENG_ROBINSON: {
      const Alpha al = SoaveAlpha(c, T);
      return c.a * (al.alpha - T * al.dalpha) * PengRobinsonLog(c, v) /
             (2.0 * PengRobinsonK() * c.b);
    }
    default:
      return 0.0;
  }
}

extern "C" double hres_(const double *vp, const double *p, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return c.b * r * T / (v - c.b) - 2.0 * c.a / v;
    case GAS_EOS_REDLICH_KWONG:
      return ures_(vp, p, Tp, gas) + r * T * c.b / (v - c.b) - c.a / (std::sqrt(T) * (v + c.b));
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return ures_(vp, p, Tp, gas) + r * T * c.b / (v - c.b) -
             c.a * SoaveAlpha(c, T).alpha / (v + c.b);
    case GAS_EOS_PENG_ROBINSON:
      return ures_(vp, p, Tp, gas) - c.a * SoaveAlpha(c, T).alpha * v / PengRobinsonDenominator(c, v) +
             c.b * r * T / (v - c.b);
    default:
      return 0.0;
  }
}

// cp_res = cv_res - r - T (dp/dT)_v^2 (dv/dp)_T, cv_res the temperature
// derivative of u_res at constant v.
extern "C" double Cpres_(const double *vp, const double *p, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  const int eos = g->eos;
  if (eos == GAS_EOS_VAN_DER_WAALS)
    return -r / (1.0 - v * r * T * std::pow(1.0 - c.b / v, -2.0) / (2.0 * c.a));
  double cvres;
  switch (eos) {
    case GAS_EOS_REDLICH_KWONG:
      cvres = ((-1.0 / (2.0 * T * std::sqrt(T))) * (-3.0) * c.a * RedlichKwongLog(c, v)) /
              (c.b + c.b);
      break;
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      cvres = c.a * T * SoaveAlpha(c, T).d2alpha * RedlichKwongLog(c, v) / c.b;
      break;
    case GAS_EOS_PENG_ROBINSON:
      cvres = -c.a * T * SoaveAlpha(c, T).d2alpha * PengRobinsonLog(c, v) /
              (2.0 * PengRobinsonK() * c.b);
      break;
    default:
      return 0.0;
  }
  const double dpdt1 = dpdt_v_(vp, p, Tp, gas);
  const double dpdt2 = dpdt_v_(vp, p, Tp, gas);
  return cvres - r - T * dpdt1 * dpdt2 * dvdp_t_(vp, p, Tp, gas);
}

// s_res = r ln(p (v - b)/(r T)) plus the temperature part of the attraction,
// p from the law at (v, T). r is read from the record itself.
extern "C" double sres_(const double *vp, const double * /*p*/, const double *Tp, int *gas) {
  GasStruct &g = RealGasEntry(gas);
  const double *block = CoefficientBlock(g, *gas);
  if (block == nullptr) return 0.0;  // no cubic law: nothing to add
  const CubicCoefficients c{block[0], block[1], block[2], block[3]};
  const double r = *g.r;
  const double v = *vp;
  const double T = *Tp;
  switch (g.eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return r * std::log(1.0 - c.a * (v - c.b) / (r * T * v * v));
    case GAS_EOS_REDLICH_KWONG:
      return r * std::log(1.0 - c.a * (v - c.b) / (std::sqrt(T) * r * T * v * (v + c.b))) -
             c.a * RedlichKwongLog(c, v) / (2.0 * c.b * T * std::sqrt(T));
    case GAS_EOS_SOAVE_REDLICH_KWONG: {
      const Alpha al = SoaveAlpha(c, T);
      return r * std::log(1.0 - c.a * al.alpha * (v - c.b) / (r * T * v * (v + c.b))) +
             c.a * al.dalpha * RedlichKwongLog(c, v) / c.b;
    }
    case GAS_EOS_PENG_ROBINSON: {
      const Alpha al = SoaveAlpha(c, T);
      return r * std::log(1.0 - c.a * al.alpha * (v - c.b) / (r * T * PengRobinsonDenominator(c, v))) -
             c.a * al.dalpha * PengRobinsonLog(c, v) / (2.0 * PengRobinsonK() * c.b);
    }
    default:
      return 0.0;
  }
}

extern "C" double rgZfactor_(const double *v, const double *p, const double *T, int *gas) {
  return *p * *v / (sagr_(gas) * *T);
}

extern "C" double asound_(const double *v, const double *p, const double *T, int *gas) {
  const GasStruct &g = RealGasEntry(gas);
  const double r = sagr_(gas);
  const double gamma = sagg_(p, T, gas);
  if (g.eos == GAS_EOS_PERFECT) return std::sqrt(gamma * r * *T);
  if (g.eos == GAS_EOS_TWO_PHASE_FLUID)
    return TwoPhaseGasAtVolume(TwoPhaseAtVolume::SoundSpeed, *v, *T, g);
  return std::sqrt(-gamma * *v * *v / sagdvdp_t_(p, T, gas));
}

// The inverse of (dp/dv)_T of the law.
extern "C" double dvdp_t_(const double *vp, const double *p, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  const double repulsion = -r * T / ((v - c.b) * (v - c.b));
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return 1.0 / (2.0 * c.a / (v * v * v) - r * T / ((v - c.b) * (v - c.b)));
    case GAS_EOS_REDLICH_KWONG:
      return 1.0 / (repulsion + c.a * (2.0 * v + c.b) /
                                    (std::sqrt(T) * v * v * (v + c.b) * (v + c.b)));
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return 1.0 / (repulsion + c.a * SoaveAlpha(c, T).alpha * (2.0 * v + c.b) /
                                    (v * v * (v + c.b) * (v + c.b)));
    case GAS_EOS_PENG_ROBINSON: {
      const double D = PengRobinsonDenominator(c, v);
      return 1.0 / (repulsion + 2.0 * (v + c.b) * c.a * SoaveAlpha(c, T).alpha / (D * D));
    }
    case GAS_EOS_TWO_PHASE_FLUID:
      return 1.0 / TwoPhaseGasAtVolume(TwoPhaseAtVolume::DpDv, v, T, *g);
    default:
      return -v / *p;
  }
}

extern "C" double dpdt_v_(const double *vp, const double *p, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  switch (g->eos) {
    case GAS_EOS_PERFECT:
      return *p / T;
    case GAS_EOS_VAN_DER_WAALS:
      return r / (v - c.b);
    case GAS_EOS_REDLICH_KWONG:
      return r / (v - c.b) + c.a / (2.0 * T * std::sqrt(T) * v * (v + c.b));
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return r / (v - c.b) - c.a * SoaveAlpha(c, T).dalpha / (v * (v + c.b));
    case GAS_EOS_PENG_ROBINSON:
      return r / (v - c.b) - c.a * SoaveAlpha(c, T).dalpha / PengRobinsonDenominator(c, v);
    case GAS_EOS_TWO_PHASE_FLUID:
      return TwoPhaseGasAtVolume(TwoPhaseAtVolume::DpDt, v, T, *g);
    default:
      // Only the hooks of a user-defined gas answer the other codes; without
      // them this derivative and the volume derivatives would call each other
      // without end.
      if (g->userdef != 1) NoEquationOfState(*gas, g->eos);
      return -sagdvdt_p_(p, Tp, gas) / sagdvdp_t_(p, Tp, gas);
  }
}

extern "C" double dvdt_p_(const double *vp, const double *p, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  switch (g->eos) {
    case GAS_EOS_PERFECT:
      return v / *Tp;
    case GAS_EOS_VAN_DER_WAALS:
      // The inverse of dT/dv of T = (p + a/v^2)(v - b)/r at the given p.
      return 1.0 / ((1.0 / r) * ((-2.0 * c.a / (v * v * v)) * (v - c.b) + *p + c.a / (v * v)));
    default:
      return -dvdp_t_(vp, p, Tp, gas) * dpdt_v_(vp, p, Tp, gas);
  }
}

