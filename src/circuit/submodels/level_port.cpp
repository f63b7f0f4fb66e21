/*
 * Computes the quantities of a level vessel's ports by passing the vessel's pressure and mean
 * density to the two-phase library's state routine. Pressures arrive in bar and are scaled to Pa
 * in place around each library call, then scaled back.
 */
#include "circuit/submodels/level_port.h"

#include "circuit/submodels/twophase_support.h"
#include "tpf/tpf_core.h"

namespace qorcircuit {

namespace {

struct VesselState {
  double T = 0.0, h = 0.0, x = 0.0, vv = 0.0, vl = 0.0, Tsat = 0.0;
  int status = 0;
};

VesselState Evaluate(int component, double *p, double *rho) {
  VesselState s;
  tpf_thermo_(&component, p, rho, &s.T, &s.h, &s.x, &s.vv, &s.vl, &s.Tsat, &s.status);
  return s;
}

}  // namespace

void PortBand(double height, double H, double *band) {
  // For example, height 0.5 in H 2 gives z 0.25 and the band {0.255, 0.245}; near either end the
  // band is pinned to [0.99, 1] or [0, 0.01].
  const double z = height / H;
  if (z > 0.995) {
    band[0] = 1.0;
    band[1] = 0.99;
  } else if (z < 0.005) {
    band[0] = 0.01;
    band[1] = 0.0;
  } else {
    band[0] = z + 0.005;
    band[1] = z - 0.005;
  }
}

double SaturatedStartDensity(double p, double percent, int fluid) {
  double vv = 0.0, vl = 0.0, Tsat = 0.0;
  tpf_dpdtsat_(&p, &vv, &vl, &Tsat, &fluid);
  // Mixes the liquid and vapour densities (inverse specific volumes) by volume percent: 30 gives
  // 0.3 rho_l + 0.7 rho_v.
  return (percent * (1.0 / vl) + (100.0 - percent) * (1.0 / vv)) * 0.01;
}

double LevelPortDensity(const char *type, int instance, double *p, double *rho, int vessel,
                        int port, const double *band, double *level) {
  *p *= 100000.0;
  const VesselState s = Evaluate(vessel, p, rho);
  double rho_v = 1.0 / s.vv, rho_l = 1.0 / s.vl;
  double alpha = -100.0;  // no saturation: the fluid is one phase
  // Otherwise both phase densities take the mean density; because alpha stays negative, the level
  // becomes 0 and the density is left unchanged.
  if (rho_l > 0.0) alpha = (*rho - rho_v) / (rho_l - rho_v);
  else rho_v = rho_l = *rho;

  const double upper = band[0], lower = band[1];
  double density = *rho;
  if (alpha < 0.0) {
    *level = 0.0;
  } else if (alpha > 1.0) {
    *level = 1.0;
  } else {
    *level = alpha;
    // Inside the band the density rises linearly from vapour at the lower edge to liquid at the
    // upper edge.
    if (alpha <= lower) density = rho_v;
    else if (alpha >= upper) density = rho_l;
    else density = rho_v + (alpha - lower) * (rho_l - rho_v) / (upper - lower);
  }
  ReportStatus(type, instance, s.status);
  // The result is discarded; the call evaluates the port's component at the port density.
  Evaluate(port, p, &density);
  *p /= 100000.0;
  return density;
}

double VesselTemperature(double *p, double *rho, int vessel) {
  *p *= 100000.0;
  const VesselState s = Evaluate(vessel, p, rho);
  *p /= 100000.0;
  return s.T - 273.15;
}

}  // namespace qorcircuit
