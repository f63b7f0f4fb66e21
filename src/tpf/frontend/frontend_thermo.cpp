// The thermodynamic front end: every property of a registered fluid at a
// specific volume or a density and a temperature. Each call resolves the
// fluid's slot and the slot's equation of state, hands the engine the state
// variable it works with (the simple model a specific volume, the others a
// density), and completes the engine's residual energies, entropy and cv with
// the ideal-gas part of the slot's heat-capacity rank and the fluid's
// reference offsets. Stateless: nothing is cached at this level.
#include <cmath>

#include "tpf/frontend/fluids.h"
#include "tpf/frontend/frontend_slot.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::frontend::Density;
using tpf::frontend::ResolveSlot;
using tpf::frontend::Slot;
using tpf::frontend::StateVariable;
using tpf::frontend::Volume;

using DensityEngine = double (*)(const double *rho, const double *T, const int *rank,
                                 const int *slot);
using VolumeEngine = double (*)(const double *v, const double *T, const int *rank);
using SlotEngine = double (*)(const double *rho, const double *T, const int *slot);

// One property as each engine computes it; a null entry has no engine term.
struct EngineOperation {
  DensityEngine mbwr;
  VolumeEngine simple;
  DensityEngine helmholtz;
  SlotEngine peng_robinson;
};

constexpr EngineOperation kPressure{mbwrx_pressure_, tpf_simple_p_, helmholtz_pressure_,
                                    peng_robinson_pressure_};
constexpr EngineOperation kDpdv{mbwrx_dpdv_, tpf_simple_dpdv_, helmholtz_dpdv_,
                                peng_robinson_dpdv_};
constexpr EngineOperation kDpdt{mbwrx_dpdt_, tpf_simple_dpdt_, helmholtz_dpdt_,
                                peng_robinson_dpdt_};
constexpr EngineOperation kDudv{mbwrx_dudv_, tpf_simple_dudv_, helmholtz_dudv_,
                                peng_robinson_dudv_};
constexpr EngineOperation kResidualCv{mbwrx_dudt_, tpf_simple_dudt_, helmholtz_dudt_,
                                      peng_robinson_dudt_};
constexpr EngineOperation kResidualU{mbwrx_u_, tpf_simple_u_, helmholtz_u_, peng_robinson_u_};
constexpr EngineOperation kResidualH{mbwrx_h_, tpf_simple_h_, helmholtz_h_, peng_robinson_h_};
constexpr EngineOperation kResidualS{mbwrx_s_, tpf_simple_s_, helmholtz_s_, peng_robinson_s_};
constexpr EngineOperation kResidualF{mbwrx_f_, nullptr, helmholtz_f_, peng_robinson_f_};

// The engine term; 0 for a code without an engine.
double Engine(const EngineOperation &op, const Slot &s, StateVariable x, double T) {
  switch (s.eos.code) {
    case tpf::code::kEosMbwr: {
      const double rho = x.density();
      return op.mbwr(&rho, &T, &s.eos.rank, &s.slot);
    }
    case tpf::code::kEosSimpleWater: {
      if (op.simple == nullptr) return 0.0;
      const double v = x.volume();
      return op.simple(&v, &T, &s.eos.rank);
    }
    case tpf::code::kEosHelmholtz: {
      const double rho = x.density();
      return op.helmholtz(&rho, &T, &s.eos.rank, &s.slot);
    }
    case tpf::code::kEosPengRobinson: {
      const double rho = x.density();
      return op.peng_robinson(&rho, &T, &s.slot);
    }
    default:
      return 0.0;
  }
}

double IdealCv(const Slot &s, double T) {
  return s.has_ideal_part ? cpexp_helmholtz_cv_(&T, &s.cp_rank, &s.slot) : 0.0;
}
double IdealS(const Slot &s, double rho, double T) {
  return s.has_ideal_part ? cpexp_helmholtz_s_(&rho, &T, &s.cp_rank, &s.slot) : 0.0;
}

// One property of a fluid: the engine term alone.
double Property(const EngineOperation &op, StateVariable x, const double *T, const int *fluid) {
  return Engine(op, tpf::frontend::FluidSlot(*fluid), x, *T);
}

// Energies: ideal-gas internal energy first, then the residual part (an
// engine's enthalpy already holds the whole p v), then the energy offset.
double Energy(const EngineOperation &op, StateVariable x, const double *T, const int *fluid) {
  const TpfFluid &f = tpf::Fluid(*fluid);
  const Slot s = ResolveSlot(f.slot);
  const double ideal = tpf::frontend::IdealU(s, *T);
  return ideal + Engine(op, s, x, *T) + f.energy_offset;
}

double Entropy(StateVariable x, const double *T, const int *fluid) {
  const TpfFluid &f = tpf::Fluid(*fluid);
  const Slot s = ResolveSlot(f.slot);
  const double ideal = IdealS(s, x.density(), *T);
  return ideal + Engine(kResidualS, s, x, *T) + f.entropy_offset;
}

double Cv(StateVariable x, const double *T, const int *fluid) {
  const Slot s = tpf::frontend::FluidSlot(*fluid);
  const double ideal = IdealCv(s, *T);
  return ideal + Engine(kResidualCv, s, x, *T);
}

// (dp/drho) = -v^2 (dp/dv) from the engine's (dp/dv) at the caller's state.
double Dpdrho(StateVariable x, const double *T, const int *fluid) {
  const double dpdv = Property(kDpdv, x, T, fluid);
  return x.is_volume ? -x.value * x.value * dpdv : -dpdv / (x.value * x.value);
}

}  // namespace

namespace tpf::frontend {

Slot ResolveSlot(int slot) {
  const TpfPropertyTable &t = *tpf::PropertyTable();
  return {slot, tpf::EosModel(t, slot), tpf::IdealGasModel(t, slot).rank,
          tpf::MolarMass(t, slot) != 0.0};
}

Slot FluidSlot(int fluid) { return ResolveSlot(tpf::Fluid(fluid).slot); }

bool HasEngine(const Slot &s) {
  switch (s.eos.code) {
    case tpf::code::kEosMbwr:
    case tpf::code::kEosSimpleWater:
    case tpf::code::kEosHelmholtz:
    case tpf::code::kEosPengRobinson:
      return true;
    default:
      return false;
  }
}

double IdealU(const Slot &s, double T) {
  return s.has_ideal_part ? cpexp_helmholtz_u_(&T, &s.cp_rank, &s.slot) : 0.0;
}

double ResidualUAtDensity(const Slot &s, double rho, double T) {
  return Engine(kResidualU, s, Density(&rho), T);
}

double ResidualUAtVolume(const Slot &s, double v, double T) {
  return Engine(kResidualU, s, Volume(&v), T);
}

}  // namespace tpf::frontend

extern "C" {

double tpf_p_(const double *v, const double *T, const int *fluid) {
  return Property(kPressure, Volume(v), T, fluid);
}
double tpf_p_2_(const double *rho, const double *T, const int *fluid) {
  return Property(kPressure, Density(rho), T, fluid);
}

double tpf_dpdv_(const double *v, const double *T, const int *fluid) {
  return Property(kDpdv, Volume(v), T, fluid);
}
double tpf_dpdv_2_(const double *rho, const double *T, const int *fluid) {
  return Property(kDpdv, Density(rho), T, fluid);
}

double tpf_dpdt_(const double *v, const double *T, const int *fluid) {
  return Property(kDpdt, Volume(v), T, fluid);
}
double tpf_dpdt_2_(const double *rho, const double *T, const int *fluid) {
  return Property(kDpdt, Density(rho), T, fluid);
}

double tpf_dpdrho_(const double *v, const double *T, const int *fluid) {
  return Dpdrho(Volume(v), T, fluid);
}
double tpf_dpdrho_2_(const double *rho, const double *T, const int *fluid) {
  return Dpdrho(Density(rho), T, fluid);
}

double tpf_dudv_(const double *v, const double *T, const int *fluid) {
  return Property(kDudv, Volume(v), T, fluid);
}
double tpf_dudv_2_(const double *rho, const double *T, const int *fluid) {
  return Property(kDudv, Density(rho), T, fluid);
}

double tpf_dudt_(const double *v, const double *T, const int *fluid) {
  return Cv(Volume(v), T, fluid);
}
double tpf_cv_(const double *v, const double *T, const int *fluid) {
  return Cv(Volume(v), T, fluid);
}
double tpf_dudt_2_(const double *rho, const double *T, const int *fluid) {
  return Cv(Density(rho), T, fluid);
}

double tpf_u_(const double *v, const double *T, const int *fluid) {
  return Energy(kResidualU, Volume(v), T, fluid);
}
double tpf_u_2_(const double *rho, const double *T, const int *fluid) {
  return Energy(kResidualU, Density(rho), T, fluid);
}

double tpf_h_(const double *v, const double *T, const int *fluid) {
  return Energy(kResidualH, Volume(v), T, fluid);
}
double tpf_h_2_(const double *rho, const double *T, const int *fluid) {
  return Energy(kResidualH, Density(rho), T, fluid);
}

double tpf_s_(const double *v, const double *T, const int *fluid) {
  return Entropy(Volume(v), T, fluid);
}
double tpf_s_2_(const double *rho, const double *T, const int *fluid) {
  return Entropy(Density(rho), T, fluid);
}

double tpf_f_(const double *v, const double *T, const int *fluid) {
  return tpf_u_(v, T, fluid) - *T * tpf_s_(v, T, fluid);
}

double tpf_g_(const double *v, const double *T, const int *fluid) {
  return tpf_h_(v, T, fluid) - *T * tpf_s_(v, T, fluid);
}

double tpf_cp_(const double *v, const double *T, const int *fluid) {
  const double dpdt = tpf_dpdt_(v, T, fluid);
  const double dpdv = tpf_dpdv_(v, T, fluid);
  const double cv = tpf_dudt_(v, T, fluid);
  return cv - *T * dpdt * dpdt / dpdv;
}

double tpf_sound_(const double *v, const double *T, const int *fluid) {
  const double dpdv = tpf_dpdv_(v, T, fluid);
  const double dpdt = tpf_dpdt_(v, T, fluid);
  const double cv = tpf_dudt_(v, T, fluid);
  const double cp = cv - *T * dpdt * dpdt / dpdv;
  return *v * std::sqrt(-dpdv * cp / cv);
}

double tpf_cv_ideal_(const double *T, const int *slot) { return IdealCv(ResolveSlot(*slot), *T); }

// Both reduce by the slot's gas constant; a slot without one (a user row the
// front end filled itself, whose computed constant is 0/0) has neither
// quantity and gives 0.
double tpf_fres_(const double *rho, const double *T, const int *slot) {
  const double R = tpf::SpecificGasConstant(*tpf::PropertyTable(), *slot);
  if (!(R > 0.0)) return 0.0;
  return Engine(kResidualF, ResolveSlot(*slot), Density(rho), *T) / (R * *T);
}

double tpf_z_(const double *rho, const double *T, const int *slot) {
  const double R = tpf::SpecificGasConstant(*tpf::PropertyTable(), *slot);
  if (!(R > 0.0)) return 0.0;
  return Engine(kPressure, ResolveSlot(*slot), Density(rho), *T) / (*rho * R * *T);
}

int tpf_type_(const int *fluid) { return tpf::Fluid(*fluid).slot; }

}  // extern "C"
