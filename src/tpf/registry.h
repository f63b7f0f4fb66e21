/* The registry of the two-phase library: the fluids declared by the
 * fluid-properties submodels, the two-phase volumes, the property table of the
 * 45 slots and the per-evaluation bookkeeping of the fluid-properties
 * submodel. Every property evaluation reaches them through the getters below.
 *
 * Indices: a fluid index is the 1-based position of a TpfFluid in `fluids`
 * (entry 0 exists but is never used); a component index the 0-based position
 * of a TpfComponent in `components`; a property slot a row 0 to 44 of the
 * property table. */
#ifndef QOR_TPF_REGISTRY_H
#define QOR_TPF_REGISTRY_H

#include "property_table.h"

#define TPF_MAX_FLUID_OUTPUTS 1000

#ifdef __cplusplus
extern "C" {
#endif

/* Completed by the fluid registration and the component cache. */
typedef struct TpfFluid TpfFluid;
typedef struct TpfComponent TpfComponent;

typedef struct TPF_iconesp {
  /* by fluid index: the mass and volume (litres) outputs of the fluid's
   * fluid-properties submodel; they point into the circuit's variables */
  double *mass_out[TPF_MAX_FLUID_OUTPUTS];
  double *volume_out[TPF_MAX_FLUID_OUTPUTS];
  int fp_flag;              /* discontinuity flag of the evaluation in progress; -1 none */
  int first_eval;           /* 1 during the first evaluation of the run */
  int charge_pass;          /* 1 while the first evaluation takes its states from the charge */
  int eval_count;           /* evaluations counted by the bookkeeping of fluid 1 */
  int past_start;           /* 1 once eval_count exceeds 5 */
  double time_now;          /* time of the evaluation in progress (s) */
  double time_prev;         /* time of the previous evaluation; 0 at the first */
  TpfFluid *fluids;         /* owned */
  TpfComponent *components; /* owned */
  TpfPropertyTable *props;  /* owned */
  int fluid_count;          /* entries of `fluids`, entry 0 counted: the next fluid index */
  int component_count;      /* entries of `components`: the next component index */
  int current_component;    /* component of the last state request; -1 none */
} TPF_iconesp;

int start_iconesp_(void);
TPF_iconesp *InitGlobalTPFIconesp(void);
void FreeTPF_ICONESP(int status, TPF_iconesp *record);

/* The registry, or NULL while none exists in this global system. */
TPF_iconesp *tpf_get_iconesp_struct_(void);
/* Its fluid list, component list and property table; NULL while no registry
 * exists. */
TpfFluid *tpf_get_first_fluid_(void);
TpfComponent *tpf_get_first_cnum_(void);
TpfPropertyTable *tpf_get_first_props_(void);

/* Library start-up: the sixteen common modules in their fixed order, then the
 * flow module, then the property table (re)allocated and refilled from the
 * catalogue. tpf_props_init_ takes one int by address and does not read it. */
void tpf_common_start_(void);
void tpf_special_start_(void);
void tpfqor_props_init_(void);
void tpf_props_init_(int *unused);

#ifdef __cplusplus
}

#include "tpf/module_record.h"

namespace tpf {

/* The registry's module slot, for the getters below. */
extern ModuleSlot gRegistrySlot;

/* tpf_get_iconesp_struct_ and tpf_get_first_props_ inline: a state request
 * and the property evaluations under it reach the registry many times. */
inline TPF_iconesp *Registry() noexcept { return ModuleRecord<TPF_iconesp>(gRegistrySlot); }
inline TpfPropertyTable *PropertyTable() noexcept {
  TPF_iconesp *r = Registry();
  return r != nullptr ? r->props : nullptr;
}

}  // namespace tpf
#endif
#endif
