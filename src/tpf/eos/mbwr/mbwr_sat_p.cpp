// Saturation of an MBWR fluid at a pressure, from the rank's splines alone:
// the temperature from T(p), the phase densities from their pressure splines,
// and the slope of the saturation curve as the reciprocal of dT/dp. At or
// above the slot's critical pressure the critical answer: Tc, the critical
// volume or density as the vapour value, -1 as the liquid value, slope 0.
#include <cmath>

#include "mbwr_saturation.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::mbwr::CurveAt;
using tpf::mbwr::CurveSlopeAt;

struct Saturated {
  double T, rho_l, rho_v;
};
Saturated FromSplines(const TPF_mbwr &r, double p, int rank) {
  return {CurveAt(r.spl_t_p, rank, p), CurveAt(r.spl_rhol_p, rank, p),
          CurveAt(r.spl_rhov_p, rank, p)};
}
double Slope(const TPF_mbwr &r, double p, int rank) {
  return 1.0 / CurveSlopeAt(r.spl_t_p, rank, p);
}

// Volumes (or densities) and temperature at p; the slope, or 0 above critical.
double Volumes(double p, double *v_v, double *v_l, double *T, int rank, int slot, bool slope) {
  const tpf::mbwr::Critical c = tpf::mbwr::CriticalOf(slot);
  if (!(p < c.p)) {
    *T = c.T;
    *v_v = 1.0 / c.rho;
    *v_l = -1.0;
    return 0.0;
  }
  const TPF_mbwr &r = tpf::mbwr::Record();
  const Saturated s = FromSplines(r, p, rank);
  *T = s.T;
  *v_v = 1.0 / s.rho_v;
  *v_l = 1.0 / s.rho_l;
  return slope ? Slope(r, p, rank) : 0.0;
}

}  // namespace

extern "C" {

double mbwrx_sat_props_(const double *p, double *v_v, double *v_l, double *T, const int *rank,
                        const int *slot) {
  return Volumes(*p, v_v, v_l, T, *rank, *slot, true);
}

void mbwrx_sat3_opt_(const double *p, double *v_v, double *v_l, double *T, const int *rank,
                     const int *slot) {
  Volumes(*p, v_v, v_l, T, *rank, *slot, false);
}

double mbwrx_sat_props_2_(const double *p, double *rho_v, double *rho_l, double *T,
                          const int *rank, const int *slot) {
  const tpf::mbwr::Critical c = tpf::mbwr::CriticalOf(*slot);
  if (!(*p < c.p)) {
    *T = c.T;
    *rho_v = c.rho;
    *rho_l = -1.0;
    return 0.0;
  }
  const TPF_mbwr &r = tpf::mbwr::Record();
  const Saturated s = FromSplines(r, *p, *rank);
  *T = s.T;
  *rho_v = s.rho_v;
  *rho_l = s.rho_l;
  return Slope(r, *p, *rank);
}

// With the half difference h = sqrt(drho) and the mean m: rho_l = m + h and
// rho_v = m - h, so dv/dp = -(m' +- h')/rho^2.
double mbwrx_sat_props2_(const double *p, double *v_v, double *v_l, double *dvv_dp,
                         double *dvl_dp, double *T, const int *rank, const int *slot) {
  const double slope = Volumes(*p, v_v, v_l, T, *rank, *slot, true);
  if (*v_l == -1.0) return slope;
  const TPF_mbwr &r = tpf::mbwr::Record();
  const double m1 = CurveSlopeAt(r.spl_rhom_p, *rank, *p);
  const double h = std::sqrt(CurveAt(r.spl_drho_p, *rank, *p));
  const double h1 = CurveSlopeAt(r.spl_drho_p, *rank, *p) / (2.0 * h);
  *dvl_dp = -(m1 + h1) * (*v_l) * (*v_l);
  *dvv_dp = -(m1 - h1) * (*v_v) * (*v_v);
  return slope;
}

}  // extern "C"
