// State inversions of a Peng-Robinson rank: pressure from (v, T), specific
// volume from (p, T) and temperature from (p, rho). The saturation splines
// decide whether a state is two-phase (and answer there); otherwise a guarded
// Newton iteration solves the slot's equation. The inversion from (p, T) can
// also follow the side of the saturation curve its caller is on and have the
// integrator locate a crossing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"
#include "tpf/eos/saturation_iterations.h"
#include "tpf/eos/peng_robinson/tpf_pr_curves.h"

namespace {

using tpf::pr::Curves;

// 1.01 times the saturated-liquid density at T, the start of the liquid side.
// Where the saturation by temperature has no liquid (at Tc), the critical
// density stands in for it.
double LiquidStart(const Curves &c, double T) {
  double v_v = 0.0, v_l = 0.0, p = 0.0;
  peng_robinson_sat3_t_(&T, &v_v, &v_l, &p, c.rank, c.slot);
  return 1.01 * (v_l > 0.0 ? 1.0 / v_l : c.rhoc);
}

// The start density of the Newton at (p, T): the liquid side below the
// saturation temperature, the vapour side above it; from pc up the liquid side
// below Tc, else 0.99 times the critical density.
double StartDensity(const Curves &c, double T, bool liquidSide, double v_v, double v_l) {
  if (v_l > 0.0) return liquidSide ? LiquidStart(c, T) : 0.99 / v_v;
  return T < c.Tc ? LiquidStart(c, T) : 0.99 / c.vc;
}

double VolumeAt(const Curves &c, double p, double T, double rhoStart, int *count) {
  return 1.0 / tpf::eos::DensityNewton(c, p, T, rhoStart, count);
}

// Newton on the temperature at the specific volume v, where the equation
// reads p = A T + B alpha(T).
double TemperatureAt(double p, double v, double T, double tol, int *count, const int *slot) {
  double A = 0.0, B = 0.0;
  peng_robinson_density_coeff_(&v, &A, &B, slot);
  return tpf::eos::TemperatureNewton(T, tol, count, [&](double t) {
    double alpha = 0.0, alpha1 = 0.0;
    peng_robinson_temperature_coeff_(&t, &alpha, &alpha1, slot);
    return (p - (t * A + alpha * B)) / (alpha1 * B + A);
  });
}

}  // namespace

extern "C" {

double peng_robinson_vt_to_p_(double *psat, const double *v, const double *T, const int *rank,
                              const int *slot) {
  const Curves c(rank, slot);
  if (!(*T < c.Tc)) {
    *psat = c.pc;
    return c.Pressure(1.0 / *v, *T);
  }
  // The saturation pressure the inverse spline maps back onto T, so that the
  // dome test below agrees with the pressure splines.
  const double p = tpf::eos::ConsistentSaturationPressure(
      *T, c.At(TPF_PR_P_OF_T, *T), [&](double x) { return c.At(TPF_PR_T_OF_P, x); },
      [&](double x) { return c.SlopeAt(TPF_PR_T_OF_P, x); });
  *psat = p;
  const double m = c.At(TPF_PR_RHOM_OF_P, p);
  // A spline overshoot just below zero near the critical knot is no difference.
  const double h = std::sqrt(std::max(0.0, c.At(TPF_PR_DRHO_OF_P, p)));
  const double vl = 1.0 / (m + h), vv = 1.0 / (m - h);
  const double x = (*v - vl) / (vv - vl);
  if (x >= 0.0 && x <= 1.0) return p;
  return c.Pressure(1.0 / *v, *T);
}

double peng_robinson_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                              const int *slot) {
  const Curves c(rank, slot);
  double v_v = 0.0, v_l = 0.0, Ts = 0.0;
  peng_robinson_sat_props_(p, &v_v, &v_l, &Ts, rank, slot);
  return VolumeAt(c, *p, *T, StartDensity(c, *T, *T <= Ts, v_v, v_l), count);
}

double peng_robinson_pt_to_v2_(const double *p, const double *T, int *phase, int *warning,
                               const int *rank, const int *slot) {
  const Curves c(rank, slot);
  *warning = 0;
  const int oldFlag = getofg_();
  double v_v = 0.0, v_l = 0.0, Ts = 0.0;
  peng_robinson_sat_props_(p, &v_v, &v_l, &Ts, rank, slot);
  const int side = Ts < *T ? 1 : 0;

  if (firstc_() == 1) {
    *phase = side;
  } else if (oldFlag == 0 && *phase != side) {
    *phase = side;
    if (v_l > 0.0) {
      qorfprintf(stderr, "\nWarning: saturation curve crossed ! ");
      *warning = 1;
    }
  }
  // An evaluation that may not change sides has the crossing located.
  if (*phase != side) {
    const int condition = 1;
    disloc_(&condition);
  }
  // The start follows this call's side, not the held flag.
  return VolumeAt(c, *p, *T, StartDensity(c, *T, side == 0, v_v, v_l), nullptr);
}

double peng_robinson_pv_to_t_(const double *p, const double *rho, const double *Tstart,
                              const int *startflag, int *count, const int *rank,
                              const int *slot) {
  const Curves c(rank, slot);
  double v_v = 0.0, v_l = 0.0, Ts = 0.0;
  peng_robinson_sat3_opt_(p, &v_v, &v_l, &Ts, rank, slot);
  const double v = 1.0 / *rho;
  *count = 0;
  if (v_l > 0.0 && v_l < v && v < v_v) return Ts;  // inside the dome
  return TemperatureAt(*p, v, *startflag == 1 ? *Tstart : Ts, 1e-10, count, slot);
}

double peng_robinson_temp_(const double *p, const double *rho, const double *Tstart, int *count,
                           const int *slot) {
  return TemperatureAt(*p, 1.0 / *rho, *Tstart, 1e-13, count, slot);
}

}  // extern "C"
