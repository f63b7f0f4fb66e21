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
#include "tpf/eos/saturation_iterations.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

using tpf::helmholtz::Saturation;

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

// Newton iteration on temperature for the pressure p at rho.
double TemperatureNewton(const Saturation &s, double p, double rho, double T, double tol,
                         int *count) {
  return tpf::eos::TemperatureNewton(
      T, tol, count, [&](double t) { return (p - s.Pressure(rho, t)) / s.Dpdt(rho, t); });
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
  const double p = tpf::eos::ConsistentSaturationPressure(
      *T, s.At(&TPF_helmz::P_T_liq, *T), [&](double x) { return s.At(&TPF_helmz::T_P_liq, x); },
      [&](double x) { return s.SlopeAt(&TPF_helmz::T_P_liq, x); });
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
  return 1.0 / tpf::eos::DensityNewton(s, *p, *T, rho, nullptr);
}

double helmholtz_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                          const int *slot) {
  const Saturation s(rank, slot);
  double rho_v = 0.0, rho_l = 0.0, Ts = 0.0;
  helmholtz_sat3_p_opt_(p, &rho_v, &rho_l, &Ts, rank, slot);
  const bool liquid = rho_l > 0.0 ? *T <= Ts : *T < s.Tc;
  const double rho = liquid ? LiquidStart(s, *T, false) : 0.99 * rho_v;
  return 1.0 / tpf::eos::DensityNewton(s, *p, *T, rho, count);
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
