// The saturated states that the saturation front end and the inversions
// share, in the variable the engine answered in: the Helmholtz engine gives
// densities, the others specific volumes. Each caller converts only what it
// needs, so a value handed back to the engine that produced it is the
// engine's own, bit for bit. At or above the critical point the liquid value
// is -1, which stays -1 through a conversion.
#ifndef QOR_TPF_FRONTEND_SATURATION_H
#define QOR_TPF_FRONTEND_SATURATION_H

#include "tpf/frontend/frontend_slot.h"

namespace tpf::frontend {

struct SaturatedPhases {
  double vapour = 0.0;
  double liquid = 0.0;
  bool volumes = true;  // specific volumes, else densities

  double VapourVolume() const { return volumes ? vapour : 1.0 / vapour; }
  double LiquidVolume() const { return volumes ? liquid : 1.0 / liquid; }
  double VapourDensity() const { return volumes ? 1.0 / vapour : vapour; }
  double LiquidDensity() const { return volumes ? 1.0 / liquid : liquid; }
};

// At a pressure, from the engine's splines, without the slope. With a vapour
// fraction the Helmholtz engine answers for a blend's mixture of that
// fraction; without one (nullptr) for the mean of bubble and dew. A slot
// without an equation gives zeros.
SaturatedPhases AtPressure(const Slot &s, const double *p, const double *x, double *Tsat);

// At a temperature for a mixture of vapour fraction x.
SaturatedPhases AtTemperatureForQuality(const Slot &s, const double *T, const double *x,
                                        double *psat);

// At a temperature for a mixture of mean density rho, with the mixture's
// vapour fraction in *x (unclamped). Above Tc the MBWR and Peng-Robinson
// engines leave *x as it was.
SaturatedPhases AtTemperatureForDensity(const Slot &s, const double *T, const double *rho,
                                        double *psat, double *x);

}  // namespace tpf::frontend

#endif
