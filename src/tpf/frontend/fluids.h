/* The fluid definitions of the two-phase library: one TpfFluid per
 * fluid-properties submodel, in the registry's fluid list by fluid index
 * (entry 0 exists and is never used). A fluid names its property slot, the
 * limits of its equation's validity, its charge data and, once its reference
 * state is set, its critical and triple points and energy and entropy
 * offsets. */
#ifndef QOR_TPF_FLUIDS_H
#define QOR_TPF_FLUIDS_H

#include "tpf/registry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The last fluid index the registry's per-fluid outputs can hold. */
#define TPF_MAX_FLUIDS (TPF_MAX_FLUID_OUTPUTS - 1)

struct TpfFluid {
  double volume;       /* sum of the ordinary volumes of this fluid (m3) */
  double T0;           /* initial temperature (K) */
  double charge;       /* refrigerant charge (kg) */
  double p0;           /* initial pressure from the charge (Pa) */
  double rho_mean;     /* mean density of the ordinary volumes (kg/m3) */
  double level_volume; /* sum of the level-chamber volumes (m3) */
  double level_mass;   /* fluid mass in the level chambers (kg) */
  double pmax;         /* highest pressure of the equation's validity (Pa) */
  double Tmax;         /* highest temperature of validity (K) */
  double vmin;         /* smallest specific volume of validity (m3/kg) */
  double rhomax;       /* 1 / vmin (kg/m3) */
  double pc, Tc, vc;   /* critical point (Pa, K, m3/kg) */
  double p_trip, T_trip, v_trip; /* triple point (Pa, K, m3/kg) */
  double energy_offset;          /* added to internal energy and enthalpy (J/kg) */
  double entropy_offset;         /* added to entropy (J/(kg K)) */
  int validity_mode;  /* state flag of a component leaving the validity domain */
  int charge_flag;    /* 1: initialised from charge and temperature */
  int init_type;      /* global initialisation chosen by the submodel (1 or 2) */
  int level_count;    /* level chambers declared */
  int declared_index; /* the submodel's fluid number (plus 100 for the gas library) */
  int slot;           /* property slot */
};

#ifdef __cplusplus
}

namespace tpf {

/* The fluid of a fluid index, for the property evaluations: no check, the
 * index comes from the registration. */
inline TpfFluid &Fluid(int fluid) { return Registry()->fluids[fluid]; }

/* The fluid of a fluid index in a registry, or nullptr when no registered
 * fluid has it. */
inline TpfFluid *FindFluid(const TPF_iconesp *registry, int fluid) {
  if (registry == nullptr || registry->fluids == nullptr) return nullptr;
  if (fluid < 1 || fluid >= registry->fluid_count) return nullptr;
  return &registry->fluids[fluid];
}
inline TpfFluid *FindFluid(int fluid) { return FindFluid(Registry(), fluid); }

}  // namespace tpf
#endif
#endif
