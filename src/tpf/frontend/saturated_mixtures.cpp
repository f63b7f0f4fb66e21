// Saturated mixtures assembled from the saturated phases: the density of a
// mixture at a pressure and a vapour fraction, the enthalpy at a temperature
// and a vapour fraction, and the pressure and enthalpy of a state given by
// its temperature and mean density, inside or outside the dome.
#include "tpf/frontend/fluids.h"
#include "tpf/frontend/frontend_saturation.h"
#include "tpf/tpf_core.h"

namespace {

using tpf::frontend::FluidSlot;
using tpf::frontend::SaturatedPhases;
using tpf::frontend::Slot;

// The engine's residual internal energy of one phase, in the variable the
// engine answered in.
double PhaseResidualU(const Slot &s, const SaturatedPhases &phases, double value, double T) {
  return phases.volumes ? tpf::frontend::ResidualUAtVolume(s, value, T)
                        : tpf::frontend::ResidualUAtDensity(s, value, T);
}

}  // namespace

extern "C" {

double tpf_rhopti_(const double *p, const double *x, double *rho, double *Tsat, int *unused,
                   const int *fluid) {
  *unused = 0;
  const Slot s = FluidSlot(*fluid);
  const SaturatedPhases phases = tpf::frontend::AtPressure(s, p, nullptr, Tsat);
  const double v_v = tpf::frontend::HasEngine(s) ? phases.VapourVolume() : 0.0;
  const double v_l = tpf::frontend::HasEngine(s) ? phases.LiquidVolume() : 0.0;
  *rho = 1.0 / (v_l + *x * (v_v - v_l));
  return *rho;
}

double tpf_hpti_(const double *T, const double *x, const double * /*unused*/, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  double psat = 0.0;
  const SaturatedPhases phases = tpf::frontend::AtTemperatureForQuality(s, T, x, &psat);
  double h = 0.0;
  if (tpf::frontend::HasEngine(s)) {
    const double u_v = PhaseResidualU(s, phases, phases.vapour, *T);
    const double u_l = PhaseResidualU(s, phases, phases.liquid, *T);
    const double v_v = phases.VapourVolume(), v_l = phases.LiquidVolume();
    h = u_l + *x * (u_v - u_l) + psat * (v_l + *x * (v_v - v_l));
  }
  return h + tpf::frontend::IdealU(s, *T) + tpf::Fluid(*fluid).energy_offset;
}

void tpf_trho_to_ph_(const double *T, const double *rho, double *p, double *h, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  double v = 1.0 / *rho;
  double psat = 0.0, x = 0.0;
  const SaturatedPhases phases = tpf::frontend::AtTemperatureForDensity(s, T, rho, &psat, &x);
  const bool engine = tpf::frontend::HasEngine(s);
  double v_v = engine ? phases.VapourVolume() : 0.0;
  double v_l = engine ? phases.LiquidVolume() : 0.0;
  const auto u = [&](double *volume) { return tpf_u_(volume, T, fluid); };
  // The mass-weighted energy between the saturated phases.
  const auto mixture_u = [&] { return x * (u(&v_v) - u(&v_l)) + u(&v_l); };

  if (v_l <= 0.0) {  // at or above the critical temperature
    *p = tpf_p_(&v, T, fluid);
    *h = u(&v) + *p * v;
  } else if (x < 0.01) {  // liquid, or barely boiling: never below psat
    *p = tpf_p_(&v, T, fluid);
    if (*p < psat) *p = psat;
    *h = (x > 0.0 ? mixture_u() : u(&v)) + *p * v;
  } else if (x > 0.99) {  // vapour, or barely condensing: never above psat
    *p = tpf_p_(&v, T, fluid);
    if (*p > psat) *p = psat;
    *h = (x < 1.0 ? mixture_u() : u(&v)) + *p * v;
  } else {
    *p = psat;
    *h = mixture_u() + *p * v;
  }
}

}  // extern "C"
