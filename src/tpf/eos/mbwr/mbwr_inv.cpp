// State inversions of an MBWR fluid: the pressure at (v, T) with the dome
// from the saturation curves, the specific volume at (p, T) by a guarded
// density Newton on the rank's isotherm (following the side of the saturation
// curve its caller was last accepted on), and the temperature at (p, rho),
// the saturation temperature inside the dome, else a Newton that reuses the
// density's exponential factor.
#include <cmath>
#include <cstdio>

#include "mbwr_saturation.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::mbwr::Critical;
using tpf::mbwr::CurveAt;
using tpf::mbwr::CurveSlopeAt;
using tpf::mbwr::Isotherm;

// The density that starts the liquid Newton: 1 % above the saturated liquid's
// at T. A temperature with no liquid there (the critical answer) starts from
// the critical density instead of a negative one.
double LiquidStart(double T, const Critical &c, int rank, int slot) {
  double vv = 0.0, vl = 0.0, ps = 0.0;
  mbwrx_sat3_t_(&T, &vv, &vl, &ps, &rank, &slot);
  return vl > 0.0 ? 1.01 / vl : 0.99 * c.rho;
}

// Start density on the given side: below pc the side's saturated phase, at
// or above it the liquid start below Tc and the critical density above.
double DensityStart(bool belowCritical, bool liquidSide, double rhoVapour, double T,
                    const Critical &c, int rank, int slot) {
  if (belowCritical) return liquidSide ? LiquidStart(T, c, rank, slot) : 0.99 * rhoVapour;
  return T < c.T ? LiquidStart(T, c, rank, slot) : 0.99 * c.rho;
}

// Newton on T for the pressure p at the density whose exponential factor the
// record holds; a flat isotherm (dp/dT = 0) stops the iteration where it is.
double TemperatureAt(double p, double rho, double T, double tol, int *count, int rank,
                     int slot) {
  return tpf::eos::TemperatureNewton(T, tol, count, [&](double t) {
    const double P = mbwrx_pil_pressure_(&rho, &t, &rank, &slot);
    const double s = mbwrx_pil_dpdt_(&rho, &t, &rank, &slot);
    return s != 0.0 ? (p - P) / s : 0.0;
  });
}

void StoreExpFactor(double rho, int rank, int slot) {
  const double D = rho / tpf::mbwr::EquationOf(rank, slot).M;
  tpf::mbwr::Record().exp_factor = std::exp(tpf::mbwr::gamma2[rank] * D * D);
}

}  // namespace

extern "C" {

double mbwrx_vt_to_p_(double *psat, const double *v, const double *T, const int *rank,
                      const int *slot) {
  const Critical c = tpf::mbwr::CriticalOf(*slot);
  double rho = 1.0 / *v;
  if (!(*T < c.T)) {
    *psat = c.p;
    return mbwrx_pressure_(&rho, T, rank, slot);
  }
  const TPF_mbwr &r = tpf::mbwr::Record();
  // The saturation pressure that the inverse curve maps back onto T.
  const double ps = tpf::eos::ConsistentSaturationPressure(
      *T, CurveAt(r.spl_p_t, *rank, *T), [&](double p) { return CurveAt(r.spl_t_p, *rank, p); },
      [&](double p) { return CurveSlopeAt(r.spl_t_p, *rank, p); });
  *psat = ps;
  const double m = CurveAt(r.spl_rhom_p, *rank, ps);
  const double h = std::sqrt(CurveAt(r.spl_drho_p, *rank, ps));
  const double vl = 1.0 / (m + h), vv = 1.0 / (m - h);
  const double x = (*v - vl) / (vv - vl);
  // A quality that is not a number (the squared half difference dipping
  // below 0 near the critical knot) counts as outside the dome.
  if (x >= 0.0 && x <= 1.0) return ps;
  return mbwrx_pressure_(&rho, T, rank, slot);
}

double mbwr_pt_to_v_(const double *p, const double *T, int *phase, int *warning, const int *rank,
                     const int *slot) {
  *warning = 0;
  const int oldFlag = getofg_();
  double rhoV = 0.0, rhoL = 0.0, Tsat = 0.0;
  mbwrx_sat_props_2_(p, &rhoV, &rhoL, &Tsat, rank, slot);
  const int side = *T > Tsat ? 1 : 0;
  const bool belowCritical = rhoL > 0.0;

  if (*phase != -1) {
    if (firstc_() == 1) {
      *phase = side;
    } else if (oldFlag == 0 && *phase != side) {
      *phase = side;
      if (belowCritical) {
        qorfprintf(stderr, "\nWarning: saturation curve crossed  ");
        *warning = 1;
      }
    }
    // A crossing the evaluation may not accept is located by the integrator.
    if (*phase != side) {
      const int condition = 1;
      disloc_(&condition);
    }
  }

  // The start follows this call's side, not the stored flag.
  const Critical c = tpf::mbwr::CriticalOf(*slot);
  const double rho = DensityStart(belowCritical, side == 0, rhoV, *T, c, *rank, *slot);
  const Isotherm iso(*rank, *slot, *T);
  return 1.0 / tpf::eos::DensityNewton(iso, *p, *T, rho, nullptr, true);
}

double mbwrx_pt_to_v_(const double *p, const double *T, const int *rank, int *count,
                      const int *slot) {
  double vv = 0.0, vl = 0.0, Tsat = 0.0;
  mbwrx_sat_props_(p, &vv, &vl, &Tsat, rank, slot);
  const Critical c = tpf::mbwr::CriticalOf(*slot);
  const double rho = DensityStart(vl > 0.0, *T <= Tsat, 1.0 / vv, *T, c, *rank, *slot);
  const Isotherm iso(*rank, *slot, *T);
  return 1.0 / tpf::eos::DensityNewton(iso, *p, *T, rho, count, true);
}

double mbwrx_pv_to_t_(const double *p, const double *rho, const double *Tstart, const int *start,
                      int *count, const int *rank, const int *slot) {
  double vv = 0.0, vl = 0.0, Tsat = 0.0;
  mbwrx_sat3_opt_(p, &vv, &vl, &Tsat, rank, slot);
  const double T0 = *start == 1 ? *Tstart : Tsat;
  *count = 0;
  const double v = 1.0 / *rho;
  if (vl > 0.0 && vl < v && v < vv) return Tsat;  // strictly inside the dome
  StoreExpFactor(*rho, *rank, *slot);
  return TemperatureAt(*p, *rho, T0, 1e-10, count, *rank, *slot);
}

double mbwrx_temp_(const double *p, const double *rho, const double *Tstart, int *count,
                   const int *rank, const int *slot) {
  StoreExpFactor(*rho, *rank, *slot);
  return TemperatureAt(*p, *rho, *Tstart, 1e-13, count, *rank, *slot);
}

}  // extern "C"
