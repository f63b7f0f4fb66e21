// What the friction pipe, the bend and the inertial pipe share: the
// registration of their path and the Newton solve of the mass flux against
// friction, singular losses and acceleration.
#ifndef QOR_TPF_PIPE_FLOW_H
#define QOR_TPF_PIPE_FLOW_H

#include "tpf/flow/flow_record.h"

namespace tpf {

// The two end components of a flow element, as its caller passes them. The
// state requests may write the charge's state back into p and rho.
struct FlowEnds {
  double *p1, *p2, *rho1, *rho2;
  const int *c1, *c2;
};

// The geometry and settings of a pipe: correlation parameter, acceleration
// setting (1 without, 2 with), flow area, length, hydraulic diameter, gain.
struct PipeSettings {
  int index, accel;
  double A, L, D, gain;
};

// Registration common to the pipes and the bend: the path of the pair into
// the caller's int, a fresh Newton start, the gain, the fluid of the first
// component and the relative roughness.
TpfFlowPath &RegisterPipePath(const FlowEnds &ends, int *path, double gain, double eps_rel,
                              const char *routine);

// The acceleration factor X of an end pair: the downstream specific volume
// rise, counted only for an accelerating flow and only with accel 2. The
// inertial pipe also counts it when dP is exactly 0 (`inertial`).
double AccelerationFactor(const FlowEnds &ends, double dP, int accel, bool inertial);

// The mass flux of a pipe or bend between its two ends (steps after the
// registration): Newton from the path's G_start on the driving difference dP
// of the caller's choice, then m, H and Re; G_start moves only in an
// evaluation that is not locked and produced a number.
struct PipeFlow {
  double m, H, Re;
};
PipeFlow SolvePipeFlow(const FlowEnds &ends, const PipeSettings &s, int path, int singularType,
                       bool gravityInDrive);

}  // namespace tpf

#endif
