// The saturation front end: the coexisting phases of a registered fluid at a
// temperature or a pressure, the slope of the saturation curve, the vapour
// fraction of a mixture, and the energies and heat capacities of the two
// saturated phases. Each call dispatches on the slot's equation of state; the
// engines answer in their own variable (the Helmholtz engine in densities,
// the others in specific volumes), which is inverted where the operation's
// outputs are the other one. At or above the critical point the engines give
// the critical state as the vapour and -1 as the liquid; that -1 passes
// through every inversion unchanged (1 / -1 = -1) and stays the caller's only
// mark that no two-phase state exists.

#include "runtime/memo/exact_memo.h"
#include "tpf/frontend/fluids.h"
#include "tpf/frontend/frontend_saturation.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::frontend::FluidSlot;
using tpf::frontend::SaturatedPhases;
using tpf::frontend::Slot;

namespace code = tpf::code;

void WriteDensities(const SaturatedPhases &phases, double *rho_v, double *rho_l) {
  *rho_v = phases.VapourDensity();
  *rho_l = phases.LiquidDensity();
}

void WriteVolumes(const SaturatedPhases &phases, double *v_v, double *v_l) {
  *v_v = phases.VapourVolume();
  *v_l = phases.LiquidVolume();
}

// Vapour mass fraction of a mixture of mean density rho between saturated
// densities rho_v and rho_l; not clamped, so a state outside the dome gives x
// outside [0, 1].
double QualityOfDensity(double rho, double rho_v, double rho_l) {
  return rho_v * (rho_l - rho) / (rho * (rho_l - rho_v));
}

// The saturated state and slope of the last pressures asked for. Every
// two-phase volume asks at its pressure whenever its state is solved again,
// and the pipes' boiling correlation asks at the same pressures: three
// requests in four over ./run.sh's run repeat a pressure asked for shortly
// before. The answer reads the rank's saturation splines and the slot's row
// of the property table (critical point, molar mass, component count), and
// that row is the library's memory, which any caller may rewrite: the key
// holds the row's values beside the pressure, the rank and the slot, so a
// rewritten row finds no answer of the old one. The splines change only when
// curves are laid out, which moves the memo generation on and empties it.
struct SlopeAnswer {
  double rho_v, rho_l, Tsat, slope;
};
qor::ExactMemo<SlopeAnswer, 8, 8> gSlopes;  // 256 entries, 26 kB

decltype(gSlopes)::Key SlopeKey(const Slot &s, double p) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  const tpf::StatePoint c = tpf::CriticalPoint(t, s.slot);
  return decltype(gSlopes)::KeyOf(p, s.eos.rank, s.slot, c.T, c.p, c.rho,
                                  tpf::MolarMassEos(t, s.slot), tpf::ComponentCount(t, s.slot));
}

// The Helmholtz engine has no slope by pressure: saturation from the splines,
// then the two-phase (dp/dT) at constant mean density, which for a pure fluid
// is the slope of the saturation pressure, at the saturated liquid.
double HelmholtzSaturationSlope(const Slot &s, const double *p, double *rho_v, double *rho_l,
                                double *Tsat) {
  const decltype(gSlopes)::Key key = SlopeKey(s, *p);
  if (const SlopeAnswer *a = gSlopes.Find(key)) {
    *rho_v = a->rho_v;
    *rho_l = a->rho_l;
    *Tsat = a->Tsat;
    return a->slope;
  }
  helmholtz_sat3_p_opt_(p, rho_v, rho_l, Tsat, &s.eos.rank, &s.slot);
  const double slope = *rho_l < 0.0 ? 0.0  // at or above the critical pressure
                                    : helmholtz_sat1_t_dpdt_(Tsat, rho_l, &s.eos.rank, &s.slot);
  // Kept once formed: a request that ended the run leaves no entry. A
  // pressure that is not a number is not kept.
  if (*p == *p) gSlopes.Store(key, {*rho_v, *rho_l, *Tsat, slope});
  return slope;
}

// Saturated densities and temperature at a pressure, for the operations that
// need no slope; `helmholtz` is the engine's own form of the operation.
template <class HelmholtzByPressure>
void DensitiesAtPressure(const Slot &s, const double *p, double *rho_v, double *rho_l,
                         double *Tsat, HelmholtzByPressure helmholtz) {
  switch (s.eos.code) {
    case code::kEosMbwr:
      mbwrx_sat_props_2_(p, rho_v, rho_l, Tsat, &s.eos.rank, &s.slot);
      break;
    case code::kEosSimpleWater: {
      SaturatedPhases v;
      tpf_simple_satp_(p, &v.vapour, &v.liquid, Tsat);
      WriteDensities(v, rho_v, rho_l);
      break;
    }
    case code::kEosHelmholtz:
      helmholtz(rho_v, rho_l, Tsat);
      break;
    case code::kEosPengRobinson:
      peng_robinson_sat_props_2_(p, rho_v, rho_l, Tsat, &s.eos.rank, &s.slot);
      break;
    default:
      *rho_v = *rho_l = *Tsat = 0.0;
      break;
  }
}

// Saturated state at a temperature for the operations without a mixture
// input.
SaturatedPhases SaturationAtTemperature(const Slot &s, const double *T, double *psat) {
  SaturatedPhases phases;
  switch (s.eos.code) {
    case code::kEosMbwr:
      mbwrx_sat3_t_(T, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      break;
    case code::kEosSimpleWater:
      tpf_simple_satt_(T, &phases.vapour, &phases.liquid, psat);
      break;
    case code::kEosHelmholtz:
      helmholtz_sat3_t_(T, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      phases.volumes = false;
      break;
    case code::kEosPengRobinson:
      peng_robinson_sat3_t_(T, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      break;
    default:
      *psat = 0.0;
      break;
  }
  return phases;
}

// The saturated mixture at a pressure and a vapour fraction, as the (p, x)
// operations choose it: the liquid below x = 0, the vapour above x = 1, the
// mass-weighted volume in between, and the vapour (the critical volume) when
// the engine gave no liquid.
struct Mixture {
  double v = 0.0, T = 0.0, v_v = 0.0, v_l = 0.0;
  bool two_phase = false;
};

Mixture MixtureAtPressure(const double *p, const double *x, const int *fluid) {
  Mixture m;
  const SaturatedPhases phases = tpf::frontend::AtPressure(FluidSlot(*fluid), p, x, &m.T);
  m.v_v = phases.VapourVolume();
  m.v_l = phases.LiquidVolume();
  if (m.v_l <= 0.0) {
    m.v = m.v_v;
  } else if (*x < 0.0) {
    m.v = m.v_l;
  } else if (*x > 1.0) {
    m.v = m.v_v;
  } else {
    m.v = m.v_l + *x * (m.v_v - m.v_l);
    m.two_phase = true;
  }
  return m;
}

}  // namespace

namespace tpf::frontend {

SaturatedPhases AtPressure(const Slot &s, const double *p, const double *x, double *Tsat) {
  SaturatedPhases phases;
  switch (s.eos.code) {
    case code::kEosMbwr:
      mbwrx_sat3_opt_(p, &phases.vapour, &phases.liquid, Tsat, &s.eos.rank, &s.slot);
      break;
    case code::kEosSimpleWater:
      tpf_simple_satp_(p, &phases.vapour, &phases.liquid, Tsat);
      break;
    case code::kEosHelmholtz:
      if (x != nullptr)
        helmholtz_sat2_p_opt_(p, x, &phases.vapour, &phases.liquid, Tsat, &s.eos.rank, &s.slot);
      else
        helmholtz_sat3_p_opt_(p, &phases.vapour, &phases.liquid, Tsat, &s.eos.rank, &s.slot);
      phases.volumes = false;
      break;
    case code::kEosPengRobinson:
      peng_robinson_sat3_opt_(p, &phases.vapour, &phases.liquid, Tsat, &s.eos.rank, &s.slot);
      break;
    default:
      *Tsat = 0.0;
      break;
  }
  return phases;
}

SaturatedPhases AtTemperatureForQuality(const Slot &s, const double *T, const double *x,
                                        double *psat) {
  SaturatedPhases phases;
  switch (s.eos.code) {
    case code::kEosMbwr:
      mbwrx_sat2_t_(T, x, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      break;
    case code::kEosSimpleWater:  // one saturation law; x does not enter
      tpf_simple_satt_(T, &phases.vapour, &phases.liquid, psat);
      break;
    case code::kEosHelmholtz:
      helmholtz_sat2_t_(T, x, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      phases.volumes = false;
      break;
    case code::kEosPengRobinson:
      peng_robinson_sat2_t_(T, x, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      break;
    default:
      *psat = 0.0;
      break;
  }
  return phases;
}

SaturatedPhases AtTemperatureForDensity(const Slot &s, const double *T, const double *rho,
                                        double *psat, double *x) {
  SaturatedPhases phases;
  switch (s.eos.code) {
    case code::kEosMbwr: {
      const double v = 1.0 / *rho;
      mbwrx_sat_t_(T, &v, &phases.vapour, &phases.liquid, psat, x, &s.eos.rank, &s.slot);
      break;
    }
    case code::kEosSimpleWater:
      tpf_simple_satt_(T, &phases.vapour, &phases.liquid, psat);
      *x = (1.0 / *rho - phases.liquid) / (phases.vapour - phases.liquid);
      break;
    case code::kEosHelmholtz:
      helmholtz_sat1_t_(T, rho, &phases.vapour, &phases.liquid, psat, &s.eos.rank, &s.slot);
      phases.volumes = false;
      *x = QualityOfDensity(*rho, phases.vapour, phases.liquid);
      break;
    case code::kEosPengRobinson: {
      const double v = 1.0 / *rho;
      peng_robinson_sat_t_(T, &v, &phases.vapour, &phases.liquid, psat, x, &s.eos.rank, &s.slot);
      break;
    }
    default:
      *psat = *x = 0.0;
      break;
  }
  return phases;
}

}  // namespace tpf::frontend

namespace {

// Densities or volumes of a saturated state, as the operation gives them; a
// slot without an equation gives zeros, not the inverse of zero.
void WritePhases(const Slot &s, const SaturatedPhases &phases, double *vapour, double *liquid,
                 bool volumes) {
  if (!tpf::frontend::HasEngine(s))
    *vapour = *liquid = 0.0;
  else if (volumes)
    WriteVolumes(phases, vapour, liquid);
  else
    WriteDensities(phases, vapour, liquid);
}

}  // namespace

extern "C" {

double tpf_dpdtsat_(const double *p, double *v_v, double *v_l, double *Tsat, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwrx_sat_props_(p, v_v, v_l, Tsat, &s.eos.rank, &s.slot);
    case code::kEosSimpleWater:
      return tpf_simple_satp_(p, v_v, v_l, Tsat);
    case code::kEosHelmholtz: {
      SaturatedPhases rho;
      rho.volumes = false;
      const double slope = HelmholtzSaturationSlope(s, p, &rho.vapour, &rho.liquid, Tsat);
      WriteVolumes(rho, v_v, v_l);
      return slope;
    }
    case code::kEosPengRobinson:
      return peng_robinson_sat_props_(p, v_v, v_l, Tsat, &s.eos.rank, &s.slot);
    default:
      return 0.0;
  }
}

double tpf_dpdtsat_2_(const double *p, double *rho_v, double *rho_l, double *Tsat,
                      const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  switch (s.eos.code) {
    case code::kEosMbwr:
      return mbwrx_sat_props_2_(p, rho_v, rho_l, Tsat, &s.eos.rank, &s.slot);
    case code::kEosSimpleWater: {
      SaturatedPhases v;
      const double slope = tpf_simple_satp_(p, &v.vapour, &v.liquid, Tsat);
      WriteDensities(v, rho_v, rho_l);
      return slope;
    }
    case code::kEosHelmholtz:
      return HelmholtzSaturationSlope(s, p, rho_v, rho_l, Tsat);
    case code::kEosPengRobinson:
      return peng_robinson_sat_props_2_(p, rho_v, rho_l, Tsat, &s.eos.rank, &s.slot);
    default:
      return 0.0;
  }
}

void tpf_sat1_t_(const double *T, const double *rho, double *rho_v, double *rho_l, double *psat,
                 double *x, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  const SaturatedPhases phases = tpf::frontend::AtTemperatureForDensity(s, T, rho, psat, x);
  WritePhases(s, phases, rho_v, rho_l, false);
}

void tpf_sat2_t_(const double *T, const double *x, double *rho_v, double *rho_l, double *psat,
                 const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  const SaturatedPhases phases = tpf::frontend::AtTemperatureForQuality(s, T, x, psat);
  WritePhases(s, phases, rho_v, rho_l, false);
}

void tpf_sat3_t_(const double *T, double *rho_v, double *rho_l, double *psat, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  WritePhases(s, SaturationAtTemperature(s, T, psat), rho_v, rho_l, false);
}

void tpf_sat3_(const double *T, double *v_v, double *v_l, double *psat, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  WritePhases(s, SaturationAtTemperature(s, T, psat), v_v, v_l, true);
}

void tpf_sat1_p_(const double *p, const double *rho, double *rho_v, double *rho_l, double *Tsat,
                 double *x, const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  if (!tpf::frontend::HasEngine(s)) {
    *rho_v = *rho_l = *Tsat = *x = 0.0;
    return;
  }
  DensitiesAtPressure(s, p, rho_v, rho_l, Tsat, [&](double *rv, double *rl, double *T) {
    helmholtz_sat1_p_opt_(p, rho, rv, rl, T, &s.eos.rank, &s.slot);
  });
  *x = QualityOfDensity(*rho, *rho_v, *rho_l);
}

void tpf_sat4_p_(const double *p, const double *h, double *rho_v, double *rho_l, double *Tsat,
                 const int *fluid) {
  const Slot s = FluidSlot(*fluid);
  // The engine's enthalpy scale has no reference offset.
  const double engine_h = *h - tpf::Fluid(*fluid).energy_offset;
  DensitiesAtPressure(s, p, rho_v, rho_l, Tsat, [&](double *rv, double *rl, double *T) {
    helmholtz_sat4_p_opt_(p, &engine_h, rv, rl, T, &s.eos.rank, &s.slot);
  });
}

void tpf_px_to_vt_(const double *p, const double *x, double *v, double *T, const int *fluid) {
  const Mixture m = MixtureAtPressure(p, x, fluid);
  *v = m.v;
  *T = m.T;
}

// The enthalpy of the mixture at the caller's pressure: u + p v, with u
// mass-weighted between the saturated phases inside the dome. The third
// argument receives the mixture's density.
double tpf_px_h_(const double *p, const double *x, double *rho, double *T, const int * /*unused*/,
                 const int *fluid) {
  const Mixture m = MixtureAtPressure(p, x, fluid);
  *rho = 1.0 / m.v;
  *T = m.T;
  if (!m.two_phase) return tpf_u_(&m.v, &m.T, fluid) + *p * m.v;
  const double u_v = tpf_u_(&m.v_v, &m.T, fluid);
  const double u_l = tpf_u_(&m.v_l, &m.T, fluid);
  return *x * (u_v - u_l) + u_l + *p * m.v;
}

// The ideal-gas internal energy depends on T alone and is computed once for
// both densities; the sums are those of tpf_u_2_, term for term.
void tpf_u_2p_(const double *T, const double *rho_a, const double *rho_b, double *u_a, double *u_b,
               const int *fluid) {
  const double offset = tpf::Fluid(*fluid).energy_offset;
  const Slot s = FluidSlot(*fluid);
  if (!tpf::frontend::HasEngine(s)) {
    *u_a = *u_b = offset;
    return;
  }
  const double ideal = tpf::frontend::IdealU(s, *T);
  *u_a = ideal + tpf::frontend::ResidualUAtDensity(s, *rho_a, *T) + offset;
  *u_b = ideal + tpf::frontend::ResidualUAtDensity(s, *rho_b, *T) + offset;
}

void tpf_h_2p_(const double *T, const double *x, double *h_v, double *h_l, const int *fluid) {
  double rho_v = 0.0, rho_l = 0.0, psat = 0.0;
  tpf_sat2_t_(T, x, &rho_v, &rho_l, &psat, fluid);
  double u_v = 0.0, u_l = 0.0;
  tpf_u_2p_(T, &rho_v, &rho_l, &u_v, &u_l, fluid);
  *h_v = u_v + psat / rho_v;
  *h_l = u_l + psat / rho_l;
}

void tpf_cp2p_(const double * /*unused*/, const double *T, const double *v_a, const double *v_b,
               double *cp_a, double *cp_b, const int *fluid) {
  *cp_b = tpf_cp_(v_b, T, fluid);
  *cp_a = tpf_cp_(v_a, T, fluid);
}

}  // extern "C"
