// State inversions of a Helmholtz fluid: pressure from (rho, T), specific
// volume from (p, T) and temperature from (p, rho). Each first asks the
// saturation splines whether the state is two-phase and answers there from
// saturation; otherwise a guarded Newton iteration solves the equation. The
// inversion from (p, T) also follows the side of the saturation curve its
// caller is on, and has the integrator locate a crossing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "helmholtz_splines.h"
#include "runtime/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

using tpf::helmholtz::Saturation;

// Newton iteration on density for the pressure p at T, from rho, with a
// second-order correction of the pressure error and the relative step kept
// within a factor 0.05 to 2 (a limited pass never counts as converged);
// at most 51 passes.
double DensityNewton(const Saturation &s, double p, double T, double rho, int *passes) {
  int count = 0;
  bool converged = false;
  while (!converged && count < 51) {
    ++count;
    const double P = s.Pressure(rho, T), D = s.Dpdv(rho, T), E = s.D2pdv2(rho, T);
    double e = p - P;
    const double c = (-2.0 * D * rho - E) * e / (D * D);
    if (1.0 - 2.0 * c > 1.001) e = e * (1.0 - std::sqrt(1.0 - 2.0 * c)) / c;
    const double step = -e * rho / D;
    if (step < -0.95) {
      rho *= 0.05;
    } else if (step > 1.0) {
      rho *= 2.0;
    } else {
      rho *= 1.0 + step;
      converged = std::fabs(step) < 1e-14;
    }
  }
  if (passes != nullptr) *passes = count;
  return rho;
}

// 1.01 times the saturated-liquid density at T, the start of the liquid
// side (from the splines alone when splinesOnly). Between Tc and the top of
// the pressure splines (water: 647.096 K to 647.14 K) a pressure below pc can
// still be on the liquid side while the temperature has no saturated liquid;
// the critical density then stands in for it.
double LiquidStart(const Saturation &s, double T, bool splinesOnly) {
  double rho_v = 0.0, rho_l = 0.0, p = 0.0;
  if (splinesOnly)
    helmholtz_sat3_t_opt_(&T, &rho_v, &rho_l, &p, s.rank, s.slot);
  else
    helmholtz_sat3_t_(&T, &rho_v, &rho_l, &p, s.rank, s.slot);
  return 1.01 * (rho_l > 0.0 ? rho_l : s.rhoc);
}

// Newton iteration on temperature for the pressure p at rho: steps limited to
// half the temperature, until |dT / T| < tol, at most 21 steps.
double TemperatureNewton(const Saturation &s, double p, double rho, double T, double tol,
                         int *count) {
  *count = 0;
  double dT = 0.0;
  do {
    dT = (p - s.Pressure(rho, T)) / s.Dpdt(rho, T);
    dT = std::clamp(dT, -0.5 * T, 0.5 * T);
    T += dT;
    ++*count;
  } while (!(std::fabs(dT / T) < tol) && *count <= 20);
  return T;
}

}  // namespace

extern "C" {

double helmholtz_trho_to_p_(const double *rho, const double *T, double *psat, const int *rank,
                            const int *slot) {
  const Saturation s(rank, slot);
  if (*T >= s.Tc) {
    *psat = s.pc;
    return s.Pressure(*rho, *T);
  }
  if (s.blend) {
    double rho_v = 0.0, rho_l = 0.0;
    helmholtz_sat1_t_opt_(T, rho, &rho_v, &rho_l, psat, rank, slot);
    if (rho_v < *rho && *rho < rho_l) return *psat;
  }
  // The saturation pressure the inverse spline maps back onto T, so that the
  // dome test below agrees with the pressure splines.
  double p = s.At(&TPF_helmz::P_T_liq, *T);
  int pass = 0;
  double r = 0.0;
  do {
    r = (*T - s.At(&TPF_helmz::T_P_liq, p)) / (p * s.SlopeAt(&TPF_helmz::T_P_liq, p));
    p *= 1.0 + r;
  } while (!(std::fabs(r) < 1e-14) && pass++ <= 50);
  *psat = p;
  const double rho_v = s.At(&TPF_helmz::rho_P_vap, p), rho_l = s.At(&TPF_helmz::rho_P_liq, p);
  if (rho_v <= *rho && *rho <= rho_l) return p;
  return s.Pressure(*rho, *T);
}

double helmholtz_pt_to_v2_(const double *p, const double *T, int *phase, int *warning,
                           const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  *warning = 0;
  const int oldFlag = getofg_();
  double rho_v = 0.0, rho_l = 0.0, Ts = 0.0;
  helmholtz_sat3_p_opt_(p, &rho_v, &rho_l, &Ts, rank, slot);
  if (s.blend && *T <= s.Tc && *p <= s.pc) {
    const double P_dew = s.At(&TPF_helmz::P_T_vap, *T), P_bub = s.At(&TPF_helmz::P_T_liq, *T);
    const double a = s.At(&TPF_helmz::a_T_Pv_Sat, *T);
    if ((a < 0.0 && P_bub < *p && *p < P_dew) || (a > 0.0 && P_dew < *p && *p < P_bub))
      return a / (*p - s.At(&TPF_helmz::b_T_Pv_Sat, *T));  // inside the glide
    if ((a <= 0.0 && *p <= P_bub) || (a >= 0.0 && *p >= P_bub))
      Ts = s.At(&TPF_helmz::T_P_liq, *p);
    else if ((a <= 0.0 && *p >= P_dew) || (a >= 0.0 && *p <= P_dew))
      Ts = s.At(&TPF_helmz::T_P_vap, *p);
  }
  const int side = Ts < *T ? 1 : 0;

  if (*phase != -1) {
    if (firstc_() == 1) {
      *phase = side;
    } else if (oldFlag == 0 && *phase != side) {
      *phase = side;
      if (rho_l > 0.0) {
        qorfprintf(stderr, "\nWarning: saturation curve crossed  ");
        *warning = 1;
      }
    }
    // An evaluation that may not change sides has the crossing located.
    if (*phase != side) {
      const int condition = 1;
      disloc_(&condition);
    }
  }

  // The start follows this call's side, not the stored flag.
  const bool liquid = rho_l > 0.0 ? side == 0 : *T < s.Tc;
  const double rho = liquid ? LiquidStart(s, *T, s.blend) : 0.99 * rho_v;
  return 1.0 / DensityNewton(s, *p, *T, rho, nullptr);
}

double helmholtz_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                          const int *slot) {
  const Saturation s(rank, slot);
  double rho_v = 0.0, rho_l = 0.0, Ts = 0.0;
  helmholtz_sat3_p_opt_(p, &rho_v, &rho_l, &Ts, rank, slot);
  const bool liquid = rho_l > 0.0 ? *T <= Ts : *T < s.Tc;
  const double rho = liquid ? LiquidStart(s, *T, false) : 0.99 * rho_v;
  return 1.0 / DensityNewton(s, *p, *T, rho, count);
}

double helmholtz_prho_to_t_(const double *p, const double *rho, const double *Tstart,
                            const int *useStart, int *count, const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  double rho_v = 0.0, rho_l = 0.0, Ts = 0.0;
  if (s.blend)
    helmholtz_sat1_p_opt_(p, rho, &rho_v, &rho_l, &Ts, rank, slot);
  else
    helmholtz_sat3_p_opt_(p, &rho_v, &rho_l, &Ts, rank, slot);
  if (rho_l > 0.0 && rho_v < *rho && *rho < rho_l) {
    *count = 0;
    return Ts;
  }
  const double T = *useStart == 1 ? *Tstart : Ts;
  return TemperatureNewton(s, *p, *rho, T, 1e-10, count);
}

double helmholtz_temp_(const double *p, const double *rho, const double *Tstart, int *count,
                       const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  return TemperatureNewton(s, *p, *rho, *Tstart, 1e-13, count);
}

}  // extern "C"
