// Mass and energy balances of the two-phase volumes. The mass balance fixes
// the change of specific volume, the energy balance (with the cached (du/dv)T
// and (du/dT)v) the change of temperature, and the equation of state, through
// (dp/dT)v and (dp/dv)T, the change of pressure. Every balance works on the
// component's cache as the state request left it.
#include <cmath>

#include "tpf/components/component_access.h"
#include "runtime/dense_solve.h"
#include "tpf/tpf_core.h"

namespace {

// The volume's share of its fluid's mass and volume outputs, then the state
// request that fills the cache the balance reads.
double AddToTotalsAndRequest(const int *component, double *rho, double *p, const double *V) {
  const double M = *rho * *V;
  tpf_mass_sum_(component, &M);
  tpf_vol_sum_var_(component, V);
  double T = 0, h = 0, x = 0, rho_v = 0, rho_l = 0, Tsat = 0;
  int state = 0;
  tpf_thermo_2_(component, p, rho, &T, &h, &x, &rho_v, &rho_l, &Tsat, &state);
  return M;
}

// A NaN in either derivative would reach the integrator: both become 0 and
// the volume holds its state for this evaluation.
void ZeroIfNotANumber(double *a, double *b) {
  if (std::isnan(*a) || std::isnan(*b)) *a = *b = 0.0;
}

// What a chamber of the accumulator contributes: its cached state and the
// derivatives of its equation of state.
struct Chamber {
  double rho, V, M, T, h, dpdT, dpdv, dudT;
  // k in the pressure row: dp/dt gets -k dV/dt of this chamber's volume.
  double VolumeStiffness() const { return dpdT * dpdT * T / (M * dudT); }
  // The pressure row's right-hand side for a mass inflow dm and energy
  // inflow e.
  double PressureSource(double dm, double e) const {
    return dpdT * (e - (h - T * dpdT / rho) * dm) / (M * dudT);
  }
  // dp/dt from the pressure row, for the chamber's d(rho)/dt and the growth
  // dVc/dt of its own volume.
  double PressureRate(double dm, double e, double drho, double dVc) const {
    return PressureSource(dm, e) - (dpdv / (rho * rho)) * drho - VolumeStiffness() * dVc;
  }
};

Chamber AccumulatorChamber(const int *c, double *p, double *rho, const double *V) {
  Chamber ch{};
  ch.V = *V;
  ch.M = AddToTotalsAndRequest(c, rho, p, V);
  const TpfComponent &cache = tpf::ComponentViewOrExit(*c, "tpf_accu_");
  ch.rho = *rho;
  ch.T = cache.T;
  ch.h = cache.h;
  tpf_cp_1p_(rho, &ch.T, &ch.dpdT, &ch.dpdv, &ch.dudT, c);
  return ch;
}

}  // namespace

extern "C" {

void tpf_calc_(int component, double /*V*/, double dm, double dH, double dV, double *drho,
               double *dp, int mode, double M) {
  const TpfComponent &c = tpf::ComponentViewOrExit(component, "tpf_calc_");
  double dvdt = 0.0;
  if (mode == 0) {
    dvdt = (dV - dm / c.rho) / M;
    const double dTdt = (dH - c.h * dm - (c.p + c.dudv) * M * dvdt) / (c.dudT * M);
    *dp = c.dpdT * dTdt + c.dpdv * dvdt;
  } else {
    // At constant pressure the heat goes into cp dT, and the volume follows
    // (dv/dT)p = -(dp/dT)v / (dp/dv)T.
    dvdt = ((dH - c.h * dm) / M) * (-c.dpdT) / (c.dudT * c.dpdv - c.T * c.dpdT * c.dpdT);
    *dp = 0.0;
  }
  *drho = -c.rho * c.rho * dvdt;
}

void tpf_cst_vol_(const int *component, double *rho, double *p, const double *V,
                  const double *dm, const double *dH, double *drho, double *dp) {
  const double M = AddToTotalsAndRequest(component, rho, p, V);
  tpf_calc_(*component, *V, *dm, *dH, 0.0, drho, dp, 0, M);
  ZeroIfNotANumber(drho, dp);
}

void tpf_var_vol_(const int *component, double *rho, double *p, const double *V,
                  const double *dm, const double *dH, const double *dV, double *drho,
                  double *dp, const int *mode) {
  const double M = AddToTotalsAndRequest(component, rho, p, V);
  tpf_calc_(*component, *V, *dm, *dH, *dV, drho, dp, *mode, M);
  ZeroIfNotANumber(drho, dp);
}

void tpf_accu_(const int *mode, double *p, const int *c1, double *rho1, const double *V1,
               const double *m1, const double *E1a, const double *E1b, const int *c2,
               double *rho2, const double *V2, const double *m2, const double *E2a,
               const double *E2b, const double *m12, const double *Q12, double *dV1,
               double *drho1, double *drho2, double *dp) {
  const Chamber one = AccumulatorChamber(c1, p, rho1, V1);
  const Chamber two = AccumulatorChamber(c2, p, rho2, V2);
  if (*mode == 0) {
    // Unknowns x = {drho1, drho2, dp, dV1}; A column-major, one row per
    // balance: the masses of both chambers, then their pressure rows.
    const double dm1 = *m1 - *m12, dm2 = *m2 + *m12;
    const double e1 = *E1a + *E1b - *Q12, e2 = *E2a + *E2b + *Q12;
    double A[16] = {
        one.V, 0.0, one.dpdv / (one.rho * one.rho), 0.0,            // drho1
        0.0, two.V, 0.0, two.dpdv / (two.rho * two.rho),            // drho2
        0.0, 0.0, 1.0, 1.0,                                         // dp
        one.rho, -two.rho, one.VolumeStiffness(), -two.VolumeStiffness()};  // dV1
    double b[4] = {dm1, dm2, one.PressureSource(dm1, e1), two.PressureSource(dm2, e2)};
    double x[4] = {0, 0, 0, 0};
    int n = 4;
    matsol_(&n, A, b, x);  // a singular system leaves x = 0
    *drho1 = x[0];
    *drho2 = x[1];
    *dp = x[2];
    *dV1 = x[3];
  } else {
    // One chamber takes every flow; the wall moves by the volume the
    // transferred mass m12 occupied in chamber 1.
    const double dm_all = *m1 + *m2, e_all = *E1a + *E1b + *E2a + *E2b;
    *dV1 = -*m12 / one.rho;
    if (*mode == 1) {
      const double dm = dm_all + *m12, e = e_all + *Q12;
      *drho1 = *drho2 = (two.rho * *dV1 + dm) / two.V;
      *dp = two.PressureRate(dm, e, *drho2, -*dV1);
    } else {
      const double dm = dm_all - *m12, e = e_all - *Q12;
      *drho1 = *drho2 = (dm - one.rho * *dV1) / one.V;
      *dp = one.PressureRate(dm, e, *drho1, *dV1);
    }
  }
  // An empty chamber divides by zero into infinities as well as NaNs; either
  // would reach the integrator, so the accumulator then holds all its states.
  if (!std::isfinite(*dV1) || !std::isfinite(*drho1) || !std::isfinite(*drho2) ||
      !std::isfinite(*dp))
    *dV1 = *drho1 = *drho2 = *dp = 0.0;
}

void tpf_calc_centrif_(int component, double V, double m_in, double h_out, double H_in,
                       double p_set, double tau, double Q, double *drho, double *dp,
                       double *m_out, double M) {
  const TpfComponent &c = tpf::ComponentViewOrExit(component, "tpf_calc_centrif_");
  *dp = (p_set - c.p) / tau;
  // The density change that, with the outflow m_out = m_in - V drho leaving
  // at h_out, makes the energy balance produce the prescribed dp.
  const double heating = c.dpdT * (H_in + Q - m_in * h_out) / (c.dudT * M);
  const double stiffness = c.dpdv / (c.rho * c.rho) +
                           (c.h - (c.dudv + c.p) / c.rho - h_out) * V * c.dpdT / (c.dudT * M);
  *drho = -(*dp - heating) / stiffness;
  // The outflow comes from the guarded density change, so a failed state
  // keeps the mass balance (m_out = m_in) instead of handing on a NaN.
  ZeroIfNotANumber(drho, dp);
  *m_out = m_in - V * *drho;
}

void tpf_cst_vol_centrif_(const int *component, double *rho, double *p, const double *V,
                          const double *m_in, const double *h_out, const double *H_in,
                          const double *p_set, const double *tau, const double *Q,
                          double *drho, double *dp, double *m_out) {
  const double M = AddToTotalsAndRequest(component, rho, p, V);
  tpf_calc_centrif_(*component, *V, *m_in, *h_out, *H_in, *p_set, *tau, *Q, drho, dp, m_out, M);
}

}  // extern "C"
