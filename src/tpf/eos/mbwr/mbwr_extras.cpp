// Fixed points of an MBWR slot in the engine's outside units (Pa, m3/kg, K,
// converted from the property table's kPa and mol/dm3 with the equation's
// molar mass), the rank's validity flag, and two tools that work on the
// equation itself: a Newton solver for its critical point and a temperature
// search at fixed volume.
#include <cmath>

#include "mbwr_equation.h"
#include "runtime/dense_solve.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::mbwr::State;
using tpf::mbwr::TemperatureForm;
using tpf::mbwr::VolumeDerivative;

// p (Pa), v (m3/kg) and T of a table point {T, p kPa, rho mol/dm3}.
void Convert(const tpf::StatePoint &point, int slot, double *p, double *v, double *T) {
  *p = point.p * 1000.0;
  *v = 1.0 / (tpf::MolarMassEos(*tpf::PropertyTable(), slot) * point.rho);
  *T = point.T;
}

// The derivatives the critical-point Newton step needs at (1/v, T).
struct CriticalDerivatives {
  double p1, p2, p3;  // d^k p/dv^k
  double p1T, p2T;    // their temperature derivatives at constant density
};
CriticalDerivatives CriticalDerivativesAt(double v, double T, int rank, int slot) {
  const State s = tpf::mbwr::StateAt(1.0 / v, T, rank, slot);
  const auto a = tpf::mbwr::Temperature(s.eq, T, TemperatureForm::kValue);
  const auto da = tpf::mbwr::Temperature(s.eq, T, TemperatureForm::kFirst);
  return {VolumeDerivative(1, a, s), VolumeDerivative(2, a, s), VolumeDerivative(3, a, s),
          VolumeDerivative(1, da, s), VolumeDerivative(2, da, s)};
}

// Newton step (dv, dT) on v^3 p''/T = 0 and v^2 p'/T = 0; zero when the
// matrix is singular.
void CriticalStep(const CriticalDerivatives &d, double v, double T, double *dv, double *dT) {
  int n = 2;
  double A[4] = {3.0 * d.p2 / v + d.p3, d.p2 + 2.0 * d.p1 / v,  // first column
                 d.p2T - d.p2 / T, d.p1T - d.p1 / T};           // second column
  double b[2] = {-d.p2, -d.p1};
  double x[2] = {0.0, 0.0};
  matsol_(&n, A, b, x);
  *dv = x[0];
  *dT = x[1];
}

}  // namespace

extern "C" {

void mbwrx_critxy_(double *pc, double *vc, double *Tc, const int *slot) {
  Convert(tpf::CriticalPoint(*tpf::PropertyTable(), *slot), *slot, pc, vc, Tc);
}

void mbwrx_tripxy_(double *pt, double *vt, double *Tt, const int *slot) {
  Convert(tpf::TriplePoint(*tpf::PropertyTable(), *slot), *slot, pt, vt, Tt);
}

void mbwrx_max_(double *pmax, double *vmin, double *Tmax, const int *slot) {
  const tpf::ValidityLimits limits = tpf::EosLimits(*tpf::PropertyTable(), *slot);
  Convert({limits.Tmax, limits.pmax, limits.rhomax}, *slot, pmax, vmin, Tmax);
}

void mbwrx_validity_error_(int *flag, const int *rank) {
  *flag = *rank >= 0 && *rank < tpf::mbwr::kRanks ? tpf::mbwr::val_error[*rank] : 0;
}

// Starts from the slot's critical point; mode 1 takes full Newton steps, any
// other mode limits each relative change to 10 % by a tanh.
void mbwrx_crit_(double *vc, double *Tc, const int *mode, const int *rank, const int *slot) {
  tpf::mbwr::ActivateRank(*rank);
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const tpf::StatePoint critical = tpf::CriticalPoint(t, *slot);
  double v = 1.0 / (tpf::MolarMassEos(t, *slot) * critical.rho);
  double T = critical.T;
  constexpr double kTolerance = 1e-15;
  constexpr int kPassLimit = 10000;
  for (int pass = 1;; ++pass) {
    double dv = 0.0, dT = 0.0;
    CriticalStep(CriticalDerivativesAt(v, T, *rank, *slot), v, T, &dv, &dT);
    double stepV = 0.0, stepT = 0.0;
    if (*mode == 1) {
      v += dv;
      T += dT;
      stepV = dv / v;
      stepT = dT / T;
    } else {
      stepV = dv / v;
      stepT = dT / T;
      v *= 1.0 + 0.1 * std::tanh(10.0 * stepV);
      T *= 1.0 + 0.1 * std::tanh(10.0 * stepT);
    }
    if (std::fabs(stepV) < kTolerance && std::fabs(stepT) < kTolerance) break;
    if (pass > kPassLimit) break;
  }
  *vc = v;
  *Tc = T;
}

// Temperature search at the specific volume v from ten times Tc, by damped
// relative steps r = -G/(H T); at most 1002 passes. The pressure at the final
// temperature goes to *p.
void mbwrx_JT_(const double *v, double *T, double *p, const int *rank, int *count,
               const int *slot) {
  const double rho = 1.0 / *v;
  *T = 10.0 * tpf::CriticalPoint(*tpf::PropertyTable(), *slot).T;
  *count = 0;
  for (;;) {
    const double pv = mbwrx_dpdv_(&rho, T, rank, slot);
    const double pT = mbwrx_dpdt_(&rho, T, rank, slot);
    const double pTT = mbwrx_d2pdt2_(&rho, T, rank, slot);
    const double pTv = mbwrx_d2pdtdv_(&rho, T, rank, slot);
    const double H = rho * (pT * pv + *T * pTT * pv - *T * pT * pTv);
    const double G = 1.0 + *T * rho * pT * pv;
    const double r = -G / (H * *T);
    *T *= 1.0 + 0.5 * std::tanh(2.0 * r);
    if (std::fabs(r) < 1e-14) break;
    if (*count > 1000) break;
    ++*count;
  }
  *p = mbwrx_pressure_(&rho, T, rank, slot);
}

}  // extern "C"
