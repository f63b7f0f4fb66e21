// The friction pipe and the inertial pipe of the steam network, and the two
// set-up functions that store singular losses and the inclination on a path
// before the pipe's own registration in the same evaluation.
#include <cmath>

#include "tpf/components/component_access.h"
#include "tpf/flow/flow_memory.h"
#include "tpf/flow/pipe_flow.h"
#include "runtime/discontinuities/discontinuity.h"
#include "tpf/tpf_core.h"

namespace {

constexpr double kGravity = 9.81;
constexpr double kNewtonTolerance = 1e-12;
constexpr int kNewtonPasses = 100;
constexpr double kStandingFactor = 6.4e7;  // the friction factor of a standing fluid

// The path of (c1, c2) on the first evaluation of a run; nullptr afterwards,
// when the set-up functions have nothing to do.
TpfFlowPath *PathWhileRegistering(const int *c1, const int *c2, const char *routine) {
  TPF_flow &flow = tpf::FlowOrExit(routine);
  if (flow.first_call != 1) return nullptr;
  const int index = tpf_init_adiab_(c1, c2);
  return &tpf::PathOrExit(flow, index, routine);
}

double SpecificVolume(int component) { return tpf::ComponentView(component).v; }

}  // namespace

namespace tpf {

TpfFlowPath &RegisterPipePath(const FlowEnds &ends, int *path, double gain, double eps_rel,
                              const char *routine) {
  const int fluid = ComponentOrExit(*ends.c1, routine).fluid;
  *path = tpf_init_adiab_(ends.c1, ends.c2);
  TpfFlowPath &p = PathOrExit(FlowOrExit(routine), *path, routine);
  p.G = p.G_start = 0.0;
  p.gain = gain;
  p.inv_gain = 1.0 / gain;
  p.fluid = fluid;
  p.eps_rel = eps_rel;
  return p;
}

double AccelerationFactor(const FlowEnds &ends, double dP, int accel, bool inertial) {
  const double dv = SpecificVolume(*ends.c1) - SpecificVolume(*ends.c2);
  const bool accelerating = inertial ? !(dP * dv > 0.0) : dP * dv < 0.0;
  double X = accelerating ? dv : 0.0;
  if (dP < 0.0) X = -X;
  return X * (accel - 1);
}

PipeFlow SolvePipeFlow(const FlowEnds &ends, const PipeSettings &s, int path, int singularType,
                       bool gravityInDrive) {
  TPF_flow &flow = *FlowRecord();
  flow_props_(ends.p1, ends.p2, ends.rho1, ends.rho2, ends.c1, ends.c2, &path);
  NotePathWritten(path);
  TpfFlowPath &p = flow.paths[path];
  const int idx = flow.is_tpf * s.index;
  const double gravity = gravityInDrive ? (*ends.rho1 + *ends.rho2) * p.grav : 0.0;
  const double dP = *ends.p1 - *ends.p2 + gravity;
  const double X = AccelerationFactor(ends, dP, s.accel, false);

  double G = p.G_start;
  if (dP == 0.0) {
    G = 0.0;
    p.f_l = p.f_v = kStandingFactor;
  } else {
    const int iterative = 1;
    bool converged = false;
    for (int iter = 0; iter < kNewtonPasses && !converged; ++iter) {
      double dpf = 0.0, ddpf = 0.0, dps = 0.0, ddps = 0.0;
      tpf_regular_dp_(&G, &dpf, &ddpf, &p.f_l, &p.f_v, &idx, &s.L, &s.D, &p.eps_rel, &iter,
                      &iterative, &path);
      tpf_singular_dp_(G, &dps, &ddps, singularType, s.D, iter, 1, path, p.fluid);
      const double F = std::fabs(dP) - (s.gain * (dpf + dps) - G * G * X);
      const double dF = -(s.gain * (ddpf + ddps) - 2.0 * G * X);
      double next = G - F / dF;
      // The drop rises with G from zero but can be concave (the G^0.84 of
      // the multiplier correlations at low flux): a step from far above the
      // root may then leave the positive fluxes, where the correlations are
      // not defined, and the NaN it gives is never stored as a start, so
      // every later solve would fail the same way. Halving the flux instead
      // keeps it positive, and the steps go on from there.
      if (!(next > 0.0) && G > 0.0) next = 0.5 * G;
      converged = std::fabs((G - next) / next) < kNewtonTolerance;
      G = next;
    }
  }

  PipeFlow r;
  r.m = s.A * G;
  r.Re = s.D * G / flow.mu_dukler;
  if (dP < 0.0) r.m = -r.m;
  r.H = r.m * flow.enth;
  if (std::isnan(G)) flow.is_nan = 1;
  // Jacobian perturbations (flag 1) and failed solves never move the start.
  if (flow.flag != 1 && flow.is_nan == 0) p.G_start = G;
  p.G = G;
  return r;
}

}  // namespace tpf

extern "C" {

void tpf_pipe_add_(const int *c1, const int *c2, const double *zeta12, const double *zeta21,
                   const double *A) {
  TpfFlowPath *p = PathWhileRegistering(c1, c2, "tpf_pipe_add_");
  if (p == nullptr) return;
  // Stored per unit area squared: the pipe's registration multiplies by A^2.
  p->zeta_12 = *zeta12 / *A / *A;
  p->zeta_21 = *zeta21 / *A / *A;
  p->singular_type = 1;
}

void tpf_pipe_gravity_(const int *c1, const int *c2, const double *angle) {
  TpfFlowPath *p = PathWhileRegistering(c1, c2, "tpf_pipe_gravity_");
  if (p != nullptr) p->grav = std::sin(*angle);
}

void tpf_pipe_fr2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const int *index, const int *accel, const double *A,
                   const double *L, const double *D, const double *eps, const double *gain,
                   double *Re, double *m, double *H, int *path) {
  flow_init_();
  const tpf::FlowEnds ends{p1, p2, rho1, rho2, c1, c2};
  TPF_flow &flow = *tpf::FlowRecord();
  if (flow.first_call == 1) {
    TpfFlowPath &p = tpf::RegisterPipePath(ends, path, *gain, *eps / *D, "tpf_pipe_fr2_");
    // Right only because tpf_pipe_add_ and tpf_pipe_gravity_ ran just before
    // in this same evaluation: they store per unit area and per unit slope.
    p.zeta_12 *= *A * *A;
    p.zeta_21 *= *A * *A;
    p.eps = *eps;
    p.grav *= *L * 0.5 * kGravity;
  }
  const int type = tpf::PathOrExit(flow, *path, "tpf_pipe_fr2_").singular_type;
  const tpf::PipeFlow r =
      tpf::SolvePipeFlow(ends, {*index, *accel, *A, *L, *D, *gain}, *path, type, true);
  *m = r.m;
  *H = r.H;
  *Re = r.Re;
  // The direction follows dP at every evaluation: nothing to lock or report.
  disloc_(&flow.dir_change);
}

void tpf_pipe_fr_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                  const int *c2, const int *index, const int *accel, const double *A,
                  const double *L, const double *D, const double *eps, const double *gain,
                  double *Re, double *m, double *H, int *path) {
  const int accel2 = *accel + 1;
  tpf_pipe_fr2_(p1, p2, rho1, rho2, c1, c2, index, &accel2, A, L, D, eps, gain, Re, m, H, path);
}

double tpf_pipe_i2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                    const int *c2, const int *index, const int *accel, const double *A,
                    const double *L, const double *D, const double *m, double *H,
                    const double *eps, const double *gain, double *Re, int *path) {
  flow_init_();
  const tpf::FlowEnds ends{p1, p2, rho1, rho2, c1, c2};
  TPF_flow &flow = *tpf::FlowRecord();
  if (flow.first_call == 1) {
    TpfFlowPath &p = tpf::RegisterPipePath(ends, path, *gain, *eps / *D, "tpf_pipe_i2_");
    p.zeta_12 *= *A * *A;
    p.zeta_21 *= *A * *A;
    p.grav *= *L * 0.5 * kGravity;
  }
  TpfFlowPath &p = tpf::PathOrExit(flow, *path, "tpf_pipe_i2_");
  const int type = p.singular_type;
  double G = std::fabs(*m / *A);
  const double sign = *m < 0.0 ? -1.0 : 1.0;

  flow_props_i_(p1, p2, rho1, rho2, c1, c2, m, path);
  const int idx = flow.is_tpf * *index;
  const double dP = *p1 - *p2;
  const double X = tpf::AccelerationFactor(ends, dP, *accel, true);

  // One evaluation of the losses at the given flow: no Newton here.
  double dpf = 0.0, ddpf = 0.0, dps = 0.0, ddps = 0.0;
  const int first = 0, single = 0;
  tpf_regular_dp_(&G, &dpf, &ddpf, &p.f_l, &p.f_v, &idx, L, D, &p.eps_rel, &first, &single, path);
  tpf_singular_dp_(G, &dps, &ddps, type, *D, 0, 0, *path, p.fluid);

  *H = *m * flow.enth;
  *Re = *D * G / flow.mu_dukler;
  p.G = G;
  // The gravity term follows the flow's sign, as the losses do.
  const double gravity = sign * (*rho1 + *rho2) * p.grav;
  return *A * (dP + gravity - sign * (*gain * (dpf + dps) - G * G * X)) / *L;
}

double tpf_pipe_i_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                   const int *c2, const int *index, const int *accel, const double *A,
                   const double *L, const double *D, const double *m, double *H,
                   const double *eps, const double *gain, double *Re, int *path) {
  const int accel2 = *accel + 1;
  return tpf_pipe_i2_(p1, p2, rho1, rho2, c1, c2, index, &accel2, A, L, D, m, H, eps, gain, Re,
                      path);
}

}  // extern "C"
