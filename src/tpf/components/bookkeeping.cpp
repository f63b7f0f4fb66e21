// The per-evaluation bookkeeping of the fluid-properties submodel and the
// per-fluid sums its volumes feed. The fluid-properties submodel is evaluated
// before every other two-phase submodel, so its mass and volume outputs start
// each evaluation at 0 and end it holding the fluid's totals, the charge
// initialisation has run before any volume asks for its state, and the
// components' warning flags start each evaluation cleared.
#include <climits>
#include <cstdio>

#include "tpf/components/component_access.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "tpf/tpf_core.h"

namespace {

// A run that restarts from earlier values keeps the volumes' states.
bool ChargeApplies(const TpfFluid &f) {
  return f.charge_flag != 0 && !isconrun_() && !isusefinval_();
}

// The fluid a bookkeeping call names: registered, and within the registry's
// output slots. A wrong index is a fault of the calling submodel.
TpfFluid &BookkeptFluid(int fluid) {
  TpfFluid *f = fluid < TPF_MAX_FLUID_OUTPUTS ? tpf::FindFluid(fluid) : nullptr;
  if (f == nullptr) {
    qorfprintf(stderr, "\ntpf_getmass_: fluid index %d is not registered.\n", fluid);
    QorExit(1);
  }
  return *f;
}

// After the first evaluation a warning lasts one evaluation; a fatal flag
// stays, so the component's next non-free solve ends the run. Without a
// raised state (component_access.h) there is nothing to clear: the pass
// would read a state from every record in every evaluation, Jacobian
// columns included.
void ClearWarnings(TPF_iconesp &r) {
  if (!tpf::detail::statesRaised) return;
  bool fatal = false;
  for (int k = 0; k < r.component_count; ++k) {
    int &state = r.components[k].state;
    fatal = fatal || state == TPF_STATE_FATAL;
    if (state == TPF_STATE_FATAL || state == TPF_STATE_NORMAL) continue;
    tpf::NoteComponentWritten(k);
    state = TPF_STATE_NORMAL;
  }
  tpf::detail::statesRaised = fatal;
}

// Fluid 1 keeps the run's counters and times.
void CountEvaluation(TPF_iconesp &r) {
  maz_flow_();
  if (r.eval_count < INT_MAX) ++r.eval_count;
  r.first_eval = 0;
  if (firstc_()) {
    r.first_eval = 1;
    r.time_prev = 0.0;
    r.time_now = qortim_();
  } else {
    r.time_prev = r.time_now;
    r.time_now = qortim_();
    ClearWarnings(r);
  }
  if (r.eval_count > 5) r.past_start = 1;
}

// An output of the component's fluid, or nullptr while no bookkeeping of this
// run has registered one (nothing to add into).
double *FluidOutput(double *const *outputs, int component, const char *routine) {
  const TpfComponent &c = tpf::ComponentViewOrExit(component, routine);
  if (c.fluid < 1 || c.fluid >= TPF_MAX_FLUID_OUTPUTS) return nullptr;
  return outputs[c.fluid];
}

// The fluid whose volume sums a declaration adds to; none for a component
// whose submodel failed its fluid check (that submodel ends the run).
TpfFluid *DeclaredFluid(const TpfComponent &c) { return tpf::FindFluid(c.fluid); }

}  // namespace

extern "C" {

void tpf_getmass_(double *mass, double *volume, const int *fluid, const int *flag) {
  TPF_iconesp &r = tpf::RegistryOrExit("tpf_getmass_");
  TpfFluid &f = BookkeptFluid(*fluid);
  r.fp_flag = *flag;
  *mass = 0.0;
  *volume = 0.0;
  r.mass_out[*fluid] = mass;
  r.volume_out[*fluid] = volume;

  r.charge_pass = 0;
  if (firstc_()) {
    if (ChargeApplies(f)) tpf_charge_init_(fluid);
    r.charge_pass = 1;
  }
  if (*fluid == 1) CountEvaluation(r);
}

void tpf_vol_sum_(const int *component, const double *V) {
  TpfComponent &c = tpf::ComponentOrExit(*component, "tpf_vol_sum_");
  c.volume = *V;
  c.is_volume = 1;
  if (TpfFluid *f = DeclaredFluid(c)) f->volume += *V;
}

void tpf_vol_ac_(const int *component, const double *V) { tpf_vol_sum_(component, V); }

int tpf_vol_rd_(const int *component, const double *V) {
  TpfComponent &c = tpf::ComponentOrExit(*component, "tpf_vol_rd_");
  c.volume = *V;
  c.is_level_chamber = 1;
  TpfFluid *f = DeclaredFluid(c);
  if (f == nullptr) return 0;
  f->level_volume += *V;
  return ++f->level_count;
}

void tpf_vol_tank_(const int *first, const int *second, const double *V1, const double *V2) {
  TpfComponent &a = tpf::ComponentOrExit(*first, "tpf_vol_tank_");
  TpfComponent &b = tpf::ComponentOrExit(*second, "tpf_vol_tank_");
  a.is_tank = b.is_tank = 1;
  a.volume = *V1;
  b.volume = *V2;
  if (TpfFluid *f = DeclaredFluid(a)) f->volume += *V1 + *V2;
}

void tpf_mass_sum_(const int *component, const double *m) {
  TPF_iconesp &r = tpf::RegistryOrExit("tpf_mass_sum_");
  if (double *out = FluidOutput(r.mass_out, *component, "tpf_mass_sum_")) *out += *m;
}

void tpf_vol_sum_var_(const int *component, const double *V) {
  TPF_iconesp &r = tpf::RegistryOrExit("tpf_vol_sum_var_");
  if (double *out = FluidOutput(r.volume_out, *component, "tpf_vol_sum_var_")) *out += *V * 1000.0;
}

int tpf_continuity_(const int *component, const int *fluid) {
  const TpfComponent &c = tpf::ComponentViewOrExit(*component, "tpf_continuity_");
  if (c.fluid == *fluid) return 0;
  qorfprintf(stderr, "\nThere are at least two components connected together");
  qorfprintf(stderr, "\nwich have two different index of fluid ");
  qorfprintf(stderr, "\nThis is not allowed. \n");
  return 1;
}

}  // extern "C"
