// Whether the last corresponding-states viscosity read its reference fluid's
// correlation beyond that correlation's range: past the edge of the pole of
// its free-volume term f1 / (delta0 - delta), where the term turns infinite
// and then negative. The engine gives such a state the reference's viscosity
// at the edge; the component caches report it as a state beyond the densest
// of validity.
#ifndef QOR_TPF_TRANSPORT_ECS_VISCOSITY_RANGE_H
#define QOR_TPF_TRANSPORT_ECS_VISCOSITY_RANGE_H

namespace tpf::transport {

// The edge lies this fraction of the pole's density below the pole.
inline constexpr double kFreeVolumePoleMargin = 0.01;

struct EcsViscosityRange {
  bool outside = false;
  double density = 0.0;  // the state's, kg/m3
  double limit = 0.0;    // the state's density scaled onto the edge, kg/m3
};

// Forgets the last report; mu_ecs_ writes one for a state beyond the edge.
void ClearEcsViscosityRange();
EcsViscosityRange LastEcsViscosityRange();

}  // namespace tpf::transport

#endif
