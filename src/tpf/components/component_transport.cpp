// Transport properties cached in the component: the flow paths, the wall
// exchange and the sensors ask for the viscosity and conductivity of one
// component several times per evaluation, and these models are the costliest
// of the library. Each cache compares its keys exactly (a not-a-number always
// recomputes); the saturated-phase caches are keyed by the temperature alone,
// since the saturated densities follow from it. A cache that answers leaves
// the record unwritten, so a Jacobian column that only asks puts nothing back.
#include "tpf/components/component_access.h"
#include "tpf/frontend/fluids.h"
#include "tpf/registry.h"
#include "tpf/components/state_validity.h"
#include "tpf/tpf_core.h"
#include "tpf/transport/ecs_viscosity_range.h"

namespace {

// A corresponding-states viscosity whose reference state lay beyond the edge
// of its correlation's free-volume pole is reported as a state beyond the
// densest of validity, with the state's density scaled onto that edge as the
// limit: once per component and run, in a free evaluation, as the state
// solve reports its own breaches.
void NoticeViscosityRange(TpfComponent &c) {
  const tpf::transport::EcsViscosityRange r = tpf::transport::LastEcsViscosityRange();
  if (!r.outside || c.noticed != 0 || tpf::Registry()->fp_flag != 0) return;
  tpf::ValidityBreaches b;
  b.too_dense = true;
  tpf::NoticeValidity(c, tpf::Fluid(c.fluid), b, c.T, c.p, {r.density, r.limit});
}

}  // namespace

extern "C" {

double tpf_mu_1p_(const double *rho, const double *T, const int *component) {
  const TpfComponent &cached = tpf::ComponentViewOrExit(*component, "tpf_mu_1p_");
  if (*T != cached.mu_T || *rho != cached.mu_rho) {
    TpfComponent &c = tpf::Component(*component);
    tpf::transport::ClearEcsViscosityRange();
    c.mu = tpfmu1p_(rho, T, &c.fluid);
    NoticeViscosityRange(c);
    c.mu_T = *T;
    c.mu_rho = *rho;
  }
  return cached.mu;
}

// The component goes on to the conductivity model, whose critical
// enhancement reads this component's viscosity cache.
double tpf_lam_1p_(const double *rho, const double *T, const int *component) {
  const TpfComponent &cached = tpf::ComponentViewOrExit(*component, "tpf_lam_1p_");
  if (*T != cached.lam_T || *rho != cached.lam_rho) {
    TpfComponent &c = tpf::Component(*component);
    c.lam = tpflam1p_(rho, T, &c.fluid, component);
    c.lam_T = *T;
    c.lam_rho = *rho;
  }
  return cached.lam;
}

void tpf_mu_2p_(const double *rho_v, const double *rho_l, const double *T, double *mu_v,
                double *mu_l, const int *component) {
  const TpfComponent &cached = tpf::ComponentViewOrExit(*component, "tpf_mu_2p_");
  if (*T != cached.mu_sat_T) {
    TpfComponent &c = tpf::Component(*component);
    tpf::transport::ClearEcsViscosityRange();
    tpfmu2p_(rho_v, rho_l, T, &c.mu_v, &c.mu_l, &c.fluid);
    NoticeViscosityRange(c);
    c.mu_sat_T = *T;
  }
  *mu_v = cached.mu_v;
  *mu_l = cached.mu_l;
}

void tpf_lam_2p_(const double *rho_v, const double *rho_l, const double *T, double *lam_v,
                 double *lam_l, const int *component) {
  const TpfComponent &cached = tpf::ComponentViewOrExit(*component, "tpf_lam_2p_");
  if (*T != cached.lam_sat_T) {
    TpfComponent &c = tpf::Component(*component);
    tpflam2p_(rho_v, rho_l, T, &c.lam_v, &c.lam_l, &c.fluid, component);
    c.lam_sat_T = *T;
  }
  *lam_v = cached.lam_v;
  *lam_l = cached.lam_l;
}

// What the last state solve of the component stored: meaningful after a
// request for the same state in the same evaluation.
double tpf_cp_1p_(const double * /*rho*/, const double * /*T*/, double *dpdT, double *dpdv,
                  double *dudT, const int *component) {
  const TpfComponent &c = tpf::ComponentViewOrExit(*component, "tpf_cp_1p_");
  *dpdT = c.dpdT;
  *dpdv = c.dpdv;
  *dudT = c.dudT;
  return c.cp;
}

void tpf_cp_2p_(const double * /*unused1*/, const double * /*unused2*/,
                const double * /*unused3*/, double *dpdT_v, double *dpdT_l, double *dpdv_v,
                double *dpdv_l, double *cv_v, double *cv_l, double *cp_v, double *cp_l,
                const int *component) {
  const TpfComponent &c = tpf::ComponentViewOrExit(*component, "tpf_cp_2p_");
  *dpdT_v = c.dpdT_v;
  *dpdT_l = c.dpdT_l;
  *dpdv_v = c.dpdv_v;
  *dpdv_l = c.dpdv_l;
  *cv_v = c.cv_v;
  *cv_l = c.cv_l;
  *cp_v = c.cp_v;
  *cp_l = c.cp_l;
}

}  // extern "C"
