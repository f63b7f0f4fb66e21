// The variable restriction (valve or orifice) between two two-phase volumes:
// the flow coefficient of each direction rises from 0 to its fully open value
// with the flow number through a hyperbolic tangent, so the restriction passes
// from laminar to turbulent behaviour without a switch.
#include <cmath>

#include "tpf/tpf_core.h"

namespace {

// Below this flow coefficient the restriction is reported as shut.
constexpr double kShutCq = 0.001;
constexpr double kShutZeta = 1e6;

void RegisterRestriction(const int *c1, const int *c2, double zeta12, double zeta21,
                         double lambda_c, double gain, int *path) {
  *path = tpf_init_adiab_(c1, c2);
  TpfFlowPath &p = tpf::PathOrExit(*tpf::FlowRecord(), *path, "tpf_singular_");
  p.gain = gain;
  p.inv_gain = 1.0 / gain;
  p.cq_12 = 1.0 / std::sqrt(zeta12);
  p.cq_21 = 1.0 / std::sqrt(zeta21);
  p.lcrit_12 = lambda_c / p.cq_12;
  p.lcrit_21 = lambda_c / p.cq_21;
  p.tk_12 = 1.0 / p.lcrit_12;
  p.tk_21 = 1.0 / p.lcrit_21;
}

}  // namespace

extern "C" void tpf_singular_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                              const int *c2, const double *zeta12, const double *zeta21,
                              const double *lambda_c, const double *A, const double *D,
                              const double *gain, double *m, double *H, double *Re,
                              double *zeta_eq, int *path) {
  flow_init_();
  TPF_flow &flow = *tpf::FlowRecord();
  if (flow.first_call == 1) RegisterRestriction(c1, c2, *zeta12, *zeta21, *lambda_c, *gain, path);
  flow_props_(p1, p2, rho1, rho2, c1, c2, path);
  const TpfFlowPath &p = flow.paths[*path];

  const double dP = *p1 - *p2;
  const double dPg = std::fabs(dP) * p.inv_gain;
  const bool forward = dP > 0.0;
  const double cq = forward ? p.cq_12 : p.cq_21;
  const double tk = forward ? p.tk_12 : p.tk_21;
  // The velocity of the fully open, loss-free opening and its flow number.
  const double velocity = std::sqrt(2.0 * dPg * flow.sv);
  const double lambda = *D / flow.nu * velocity;
  const double Cq = cq * std::tanh(2.0 * lambda * tk);

  if (*A > 0.0 && *D > 0.0) {
    const double w = Cq * velocity * flow.rho;
    *m = *A * w;
    *Re = *D * w / flow.mu_dukler;
    if (dP < 0.0) *m = -*m;
    *H = *m * flow.enth;
  } else {
    *m = *H = *Re = 0.0;
  }
  *zeta_eq = Cq < kShutCq ? kShutZeta : 1.0 / (Cq * Cq);
}
