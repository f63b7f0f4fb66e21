// The state entering a flow path: both end states are requested, the flow
// direction decided, and the upstream component's state and viscosities
// copied into the flow record's scratch fields that the loss correlations and
// the flow functions read until they return.
#include "tpf/components/component_access.h"
#include "tpf/tpf_core.h"

namespace {

struct Ends {
  double *p1, *p2, *rho1, *rho2;
  const int *c1, *c2;
};

// Both end states, solved through the components' caches; the flow functions
// read the caches afterwards (their specific volumes for the acceleration term).
void RequestEndStates(const Ends &e) {
  double T, h, x, rho_v, rho_l, Tsat;
  int state;
  tpf_thermo_2_(e.c1, e.p1, e.rho1, &T, &h, &x, &rho_v, &rho_l, &Tsat, &state);
  tpf_thermo_2_(e.c2, e.p2, e.rho2, &T, &h, &x, &rho_v, &rho_l, &Tsat, &state);
}

// Direction, singular coefficient of that direction and the upstream state.
// `forward` false (reversed) also for a zero or not-a-number driving quantity.
// Returns the upstream component.
int TakeUpstream(TPF_flow &flow, TpfFlowPath &path, const Ends &e, bool forward) {
  path.reversed = forward ? 0 : 1;
  path.zeta = forward ? path.zeta_12 : path.zeta_21;
  const int u = forward ? *e.c1 : *e.c2;
  const TpfComponent &c = tpf::ComponentView(u);
  flow.rho = forward ? *e.rho1 : *e.rho2;
  flow.sv = c.v;
  flow.enth = c.h;
  flow.T = c.T;
  flow.x = c.x;
  // The flag compares the decision with itself and so never fires; it stays
  // for the friction pipe's crossing report.
  flow.dir_change = 0;
  return u;
}

// Viscosities of the upstream state. In two-phase flow `mu` keeps its value:
// the mixture viscosity is the friction correlation's to choose.
void TakeViscosities(TPF_flow &flow, int u) {
  const TpfComponent &c = tpf::ComponentView(u);
  if (c.phase == TPF_PHASE_TWO_PHASE) {
    tpf_mu_2p_(&c.rho_v, &c.rho_l, &flow.T, &flow.mu_v, &flow.mu_l, &u);
    flow.is_tpf = 1;
    flow.rho_l = c.rho_l;
    flow.rho_v = c.rho_v;
    flow.nu_l = flow.mu_l * c.v_l;
    flow.nu_v = flow.mu_v * c.v_v;
    flow.nu = flow.x * flow.nu_v + (1.0 - flow.x) * flow.nu_l;
    flow.mu_dukler = flow.nu * flow.rho;
  } else {
    flow.is_tpf = 0;
    flow.mu = tpf_mu_1p_(&flow.rho, &flow.T, &u);
    flow.nu = flow.mu * flow.sv;
    flow.mu_dukler = flow.mu;
  }
}

// Conductivities, heat capacities and Prandtl numbers of the upstream state.
void TakeHeatTransport(TPF_flow &flow, int u) {
  const TpfComponent &c = tpf::ComponentView(u);
  if (flow.is_tpf != 0) {
    tpf_lam_2p_(&c.rho_v, &c.rho_l, &flow.T, &flow.lam_v, &flow.lam_l, &u);
    double dpdT_v, dpdT_l, dpdv_v, dpdv_l, cv_v, cv_l;
    tpf_cp_2p_(&c.rho_v, &c.rho_l, &flow.T, &dpdT_v, &dpdT_l, &dpdv_v, &dpdv_l, &cv_v, &cv_l,
               &flow.cp_v, &flow.cp_l, &u);
    flow.Pr_v = flow.mu_v * flow.cp_v / flow.lam_v;
    flow.Pr_l = flow.mu_l * flow.cp_l / flow.lam_l;
  } else {
    flow.lam = tpf_lam_1p_(&flow.rho, &flow.T, &u);
    double dpdT, dpdv, dudT;
    flow.cp = tpf_cp_1p_(&flow.rho, &flow.T, &dpdT, &dpdv, &dudT, &u);
    flow.Pr = flow.mu * flow.cp / flow.lam;
  }
}

// The driving difference with the path's gravity term; the flow goes from the
// first component only when it is strictly positive.
int PropsByPressure(const Ends &e, const int *path, const char *routine) {
  TPF_flow &flow = tpf::FlowOrExit(routine);
  TpfFlowPath &p = tpf::PathOrExit(flow, *path, routine);
  RequestEndStates(e);
  const double dP = *e.p1 - *e.p2 + (*e.rho1 + *e.rho2) * p.grav;
  const int u = TakeUpstream(flow, p, e, dP > 0.0);
  TakeViscosities(flow, u);
  return u;
}

}  // namespace

extern "C" {

void flow_props_(double *p1, double *p2, double *rho1, double *rho2, const int *c1, const int *c2,
                 const int *path) {
  PropsByPressure(Ends{p1, p2, rho1, rho2, c1, c2}, path, "flow_props_");
}

// The inertial pipe's form: the sign of its mass flow decides, no gravity term.
void flow_props_i_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const double *m, const int *path) {
  TPF_flow &flow = tpf::FlowOrExit("flow_props_i_");
  TpfFlowPath &p = tpf::PathOrExit(flow, *path, "flow_props_i_");
  const Ends e{p1, p2, rho1, rho2, c1, c2};
  RequestEndStates(e);
  const int u = TakeUpstream(flow, p, e, *m > 0.0);
  TakeViscosities(flow, u);
}

void flow_props2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1, const int *c2,
                  const int *path) {
  const int u = PropsByPressure(Ends{p1, p2, rho1, rho2, c1, c2}, path, "flow_props2_");
  TakeHeatTransport(*tpf::FlowRecord(), u);
}

}  // extern "C"
