// Sensitivities of a cubic gas to the coefficients of its law: of the
// specific volume to a, b and r at constant p and T (-(dp/dx)/(dp/dv) of the
// law, written with the given p in place of a where the law allows), and of
// the residual enthalpy to a, b and r at constant v and T. Fitting a gas's
// coefficients to measured volumes or enthalpies rests on them.
#include <cmath>

#include "th/gases/gas_internal.h"
#include "th/gases/realgas_cubic.h"

using namespace qor::gas;

extern "C" double dvda_(const double *vp, const double *pp, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  const double p = *pp;
  const double vb = v - c.b;
  // r T (v - b) - p (v - b)^2: the repulsion less the pressure, times (v - b)^2.
  const double e = r * T * vb - p * vb * vb;
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return vb * vb / (2.0 * v * e - r * T * v * v);
    case GAS_EOS_REDLICH_KWONG:
      return (vb * vb / std::sqrt(T)) / (e * (2.0 * v + c.b) - r * T * v * (v + c.b));
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return SoaveAlpha(c, T).alpha * vb * vb / (e * (2.0 * v + c.b) - r * T * v * (v + c.b));
    case GAS_EOS_PENG_ROBINSON: {
      const double k = PengRobinsonK();
      return SoaveAlpha(c, T).alpha * vb * vb /
             (2.0 * (v + c.b) * e - r * T * (v + c.b * (1.0 - k)) * (v + c.b * (k + 1.0)));
    }
    default:
      return 0.0;
  }
}

extern "C" double dvdb_(const double *vp, const double *pp, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  const double p = *pp;
  const double vb = v - c.b;
  const double G = 2.0 * r * T * v / (vb * vb) - p;
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS: {
      const double w = v * v * v * (p + c.a / (v * v)) * (p + c.a / (v * v));
      return w / (w - 2.0 * c.a * r * T);
    }
    case GAS_EOS_REDLICH_KWONG:
      return -dvda_(vp, pp, Tp, gas) * (v / (1.0 / std::sqrt(T))) * G;
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return -dvda_(vp, pp, Tp, gas) * (v / SoaveAlpha(c, T).alpha) * G;
    case GAS_EOS_PENG_ROBINSON:
      return -dvda_(vp, pp, Tp, gas) *
             (r * T * PengRobinsonDenominator(c, v) / (vb * vb) + 2.0 * vb * (r * T / vb - p)) /
             SoaveAlpha(c, T).alpha;
    default:
      return 0.0;
  }
}

extern "C" double dvdr_(const double *vp, const double *pp, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  const double p = *pp;
  const double W = v * v - 2.0 * v * c.b - c.b * c.b;
  const double vv = (v * (v + c.b)) * (v * (v + c.b));
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return T * v * v * v / (p * v * v * v - c.a * (v - 2.0 * c.b));
    case GAS_EOS_REDLICH_KWONG:
      return T * vv / (p * vv - (c.a / std::sqrt(T)) * W);
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return T * vv / (p * vv - c.a * SoaveAlpha(c, T).alpha * W);
    case GAS_EOS_PENG_ROBINSON: {
      const double k = PengRobinsonK();
      const double e1 = v + c.b * (1.0 - k);
      const double e2 = v + c.b * (k + 1.0);
      const double ee = e1 * e1 * e2 * e2;
      return T * ee / (p * ee - c.a * SoaveAlpha(c, T).alpha * W);
    }
    default:
      return T / p;  // the perfect-gas volume r T/p
  }
}

extern "C" double dhresdr_(const double *vp, const double *pp, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
    case GAS_EOS_REDLICH_KWONG:
    case GAS_EOS_PENG_ROBINSON:
      return c.b * T / (v - c.b);
    case GAS_EOS_SOAVE_REDLICH_KWONG: {
      // Written with the given pressure: b T/(v - b) on the law.
      const double Z = rgZfactor_(vp, pp, Tp, gas);
      return T * (Z - 1.0) + c.a * SoaveAlpha(c, T).alpha / (r * (v + c.b));
    }
    default:
      return 0.0;
  }
}

extern "C" double dhresda_(const double *vp, const double * /*p*/, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return -2.0 / v;
    case GAS_EOS_REDLICH_KWONG:
      return -(1.0 / std::sqrt(T)) * (1.0 / (v + c.b) + 3.0 * RedlichKwongLog(c, v) / (2.0 * c.b));
    case GAS_EOS_SOAVE_REDLICH_KWONG: {
      const Alpha al = SoaveAlpha(c, T);
      return -al.alpha / (v + c.b) + (T * al.dalpha - al.alpha) * RedlichKwongLog(c, v) / c.b;
    }
    case GAS_EOS_PENG_ROBINSON: {
      const Alpha al = SoaveAlpha(c, T);
      return (al.alpha - T * al.dalpha) * PengRobinsonLog(c, v) / (2.0 * PengRobinsonK() * c.b) -
             al.alpha * v / PengRobinsonDenominator(c, v);
    }
    default:
      return 0.0;
  }
}

// The partial derivative of the residual enthalpy in b at constant v and T,
// alpha (which does not depend on b) held.
extern "C" double dhresdb_(const double *vp, const double * /*p*/, const double *Tp, int *gas) {
  const auto [g, r, c, v, T] = StartRealGasAt(vp, Tp, gas);
  const double vb = v - c.b;
  const double repulsion = r * T * v / (vb * vb);
  // d(Lrk/b)/db with Lrk = ln(b/v + 1).
  const double dLrkOverB = 1.0 / (c.b * (v + c.b)) - RedlichKwongLog(c, v) / (c.b * c.b);
  switch (g->eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return repulsion;
    case GAS_EOS_REDLICH_KWONG:
      return -(3.0 * c.a / (2.0 * std::sqrt(T))) * dLrkOverB + repulsion +
             c.a / (std::sqrt(T) * (v + c.b) * (v + c.b));
    case GAS_EOS_SOAVE_REDLICH_KWONG: {
      const Alpha al = SoaveAlpha(c, T);
      return c.a * (T * al.dalpha - al.alpha) * dLrkOverB + repulsion +
             c.a * al.alpha / ((v + c.b) * (v + c.b));
    }
    case GAS_EOS_PENG_ROBINSON: {
      const Alpha al = SoaveAlpha(c, T);
      const double k = PengRobinsonK();
      const double dLpr = (1.0 - k) / (v + c.b * (1.0 - k)) - (1.0 + k) / (v + c.b * (1.0 + k));
      const double D = PengRobinsonDenominator(c, v);
      return c.a * (al.alpha - T * al.dalpha) / (2.0 * k) *
                 (dLpr / c.b - PengRobinsonLog(c, v) / (c.b * c.b)) +
             2.0 * c.a * al.alpha * v * vb / (D * D) + repulsion;
    }
    default:
      return 0.0;
  }
}
