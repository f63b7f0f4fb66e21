// The two-phase registry and the start-up of the whole library: the modules in
// their fixed order, then the property table (re)allocated and refilled from
// the catalogue.
#include "registry.h"

#include <cstdlib>

#include "runtime/memo/memo_generation.h"
#include "tpf/components/component_access.h"
#include "tpf/components/component_memory.h"
#include "module_record.h"
#include "tpf_core.h"
#include "tpf_eos.h"
#include "tpf_transport.h"

namespace tpf {
ModuleSlot gRegistrySlot{"TPF_iconesp"};
}  // namespace tpf

namespace {

void SetInitialValues(TPF_iconesp *r) {
  for (int i = 0; i < TPF_MAX_FLUID_OUTPUTS; ++i) {
    r->mass_out[i] = nullptr;
    r->volume_out[i] = nullptr;
  }
  r->fp_flag = -1;
  r->first_eval = 0;
  r->charge_pass = 0;
  r->eval_count = 0;
  r->past_start = 0;
  r->time_now = 0.0;
  r->time_prev = 0.0;
  r->fluid_count = 1;
  r->component_count = 0;
  r->current_component = -1;
}

}  // namespace

extern "C" TPF_iconesp *InitGlobalTPFIconesp(void) {
  TPF_iconesp *r =
      tpf::CreateModuleRecord<TPF_iconesp, tpf::gRegistrySlot, &FreeTPF_ICONESP>("InitGlobalTPFIconesp");
  SetInitialValues(r);
  r->fluids = nullptr;
  r->components = nullptr;
  r->props = nullptr;
  return r;
}

// Lists and table are released and every field is back at its initial value;
// the record stays in its slot for the next run of this global system.
extern "C" void FreeTPF_ICONESP(int /*status*/, TPF_iconesp *r) {
  tpf::EndOfRunReached(tpf::gRegistrySlot);
  qor::ForgetMemos();
  tpf::NoteStateRaised();  // the next run's components start unknown
  if (r == nullptr) return;
  if (r->props != nullptr) {
    SetInitialValues(r);
    std::free(r->props);
    r->props = nullptr;
  }
  std::free(r->components);
  r->components = nullptr;
  std::free(r->fluids);
  r->fluids = nullptr;
}

extern "C" int start_iconesp_(void) {
  int registration = 0;
  tpf::StartModule<TPF_iconesp, tpf::gRegistrySlot, &InitGlobalTPFIconesp, &FreeTPF_ICONESP>(&registration);
  return registration;
}

// Called by every property evaluation: the static index and one load.
extern "C" TPF_iconesp *tpf_get_iconesp_struct_(void) { return tpf::Registry(); }

extern "C" TpfFluid *tpf_get_first_fluid_(void) {
  TPF_iconesp *r = tpf::Registry();
  return r != nullptr ? r->fluids : nullptr;
}

// The whole list, writable: every record counts as written.
extern "C" TpfComponent *tpf_get_first_cnum_(void) {
  TPF_iconesp *r = tpf::Registry();
  tpf::NoteAllComponentsWritten();
  return r != nullptr ? r->components : nullptr;
}

extern "C" TpfPropertyTable *tpf_get_first_props_(void) { return tpf::PropertyTable(); }

extern "C" void tpf_common_start_(void) {
  start_comp_lam_();
  start_comp_mu_();
  start_cppolynomial_();
  start_ecs_();
  start_h1_();
  start_helmholtz_();
  start_iconesp_();
  start_pr_();
  start_janaf_();
  start_mbwr_();
  start_sigma_();
  start_speclam_();
  start_tpffluidprops_();
  start_tpfsimplefluid_();
  start_young2_();
  start_younglam_();
}

extern "C" void tpf_special_start_(void) { start_flow_(); }

// The table moves at every call: readers take it from the getter each time.
extern "C" void tpfqor_props_init_(void) {
  TPF_iconesp *r = tpf::Registry();
  if (r == nullptr) r = InitGlobalTPFIconesp();
  void *block = r->props != nullptr ? std::realloc(r->props, sizeof(TpfPropertyTable))
                                    : std::malloc(sizeof(TpfPropertyTable));
  if (block == nullptr) MemoryError("tpfqor_props_init_");
  r->props = static_cast<TpfPropertyTable *>(block);
  init_prop_();
}

extern "C" void tpf_props_init_(int * /*unused*/) {
  tpf_common_start_();
  tpf_special_start_();
  tpfqor_props_init_();
}
