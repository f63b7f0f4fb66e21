// The two-phase volumes and their state requests: a component is appended
// for its fluid at its submodel's initialisation, and every later request by
// pressure and density re-solves the state only when one of the two changed
// since the last solve (exact comparison), so the many requests of one
// evaluation cost one solve.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tpf/components/component_access.h"
#include "tpf/components/component_memory.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/settings/run_type_flags.h"
#include "tpf/tpf_core.h"

namespace tpf {

TPF_iconesp &RegistryOrExit(const char *routine) {
  TPF_iconesp *r = Registry();
  if (r == nullptr) {
    qorfprintf(stderr, "\n%s: the two-phase library is not started.\n", routine);
    QorExit(1);
  }
  return *r;
}

const TpfComponent &ComponentViewOrExit(TPF_iconesp &r, int component, const char *routine) {
  if (component < 0 || component >= r.component_count || r.components == nullptr) {
    qorfprintf(stderr, "\n%s: component index %d is not declared (%d components).\n", routine,
               component, r.component_count);
    QorExit(1);
  }
  return r.components[component];
}

TpfComponent &ComponentOrExit(TPF_iconesp &r, int component, const char *routine) {
  (void)ComponentViewOrExit(r, component, routine);
  NoteComponentWritten(component);
  return r.components[component];
}

const TpfComponent &ComponentViewOrExit(int component, const char *routine) {
  return ComponentViewOrExit(RegistryOrExit(routine), component, routine);
}

TpfComponent &ComponentOrExit(int component, const char *routine) {
  return ComponentOrExit(RegistryOrExit(routine), component, routine);
}

namespace {
TpfFluid &FoundOrExit(TpfFluid *f, const TpfComponent &c, const char *routine) {
  if (f == nullptr) {
    qorfprintf(stderr, "\n%s: the component's fluid index %d is not registered.\n", routine,
               c.fluid);
    QorExit(1);
  }
  return *f;
}
}  // namespace

TpfFluid &FluidOfComponent(const TPF_iconesp &r, const TpfComponent &c, const char *routine) {
  return FoundOrExit(FindFluid(&r, c.fluid), c, routine);
}

TpfFluid &FluidOfComponent(const TpfComponent &c, const char *routine) {
  return FoundOrExit(FindFluid(c.fluid), c, routine);
}

}  // namespace tpf

namespace {

// The outputs a request hands back, filled from the cache.
struct RequestOutputs {
  double *T, *h, *x;
  double *vapour, *liquid;  // saturated volumes or densities, as the request names them
  bool densities;           // the saturated values as densities
  double *Tsat;
  int *state;
};

// In the first evaluation of a charge-initialised run the volumes take the
// state the charge initialisation found, and so do their state variables.
void ApplyCharge(const TPF_iconesp &r, const TpfComponent &c, const TpfFluid &f, double *p,
                 double *rho) {
  if (r.charge_pass == 0 || f.charge_flag == 0 || isconrun_() || isusefinval_()) return;
  if (c.is_volume) {
    *p = f.p0;
    *rho = f.rho_mean;
  } else if (c.is_level_chamber) {
    *p = f.p0;
    *rho = f.level_mass / f.level_volume;
  }
}

// Steps shared by every request after its own marks: the charge, the guard
// against a non-positive state, the re-solve on a changed key. The request
// resolved the registry and checked the component.
void Resolve(TPF_iconesp &r, int index, double *p, double *rho, const char *routine) {
  const TpfComponent &c = r.components[index];
  const TpfFluid &f = tpf::FluidOfComponent(r, c, routine);
  ApplyCharge(r, c, f, p, rho);
  if (*rho <= 0.0 || *p <= 0.0) {
    stepdn_();  // the integrator retries with a smaller step; the cache stays
    return;
  }
  // != is true for a not-a-number, so one always re-solves.
  if (*p != c.p || *rho != c.rho) {
    tpf::NoteComponentWritten(index);
    TpfComponent &w = r.components[index];
    w.p = *p;
    w.rho = *rho;
    w.v = 1.0 / *rho;
    tpf_pseudo_2_(index);
  }
}

void CopyOutputs(const TpfComponent &c, const RequestOutputs &out) {
  *out.T = c.T;
  *out.h = c.h;
  *out.x = c.x;
  *out.vapour = out.densities ? c.rho_v : c.v_v;
  *out.liquid = out.densities ? c.rho_l : c.v_l;
  if (out.Tsat != nullptr) *out.Tsat = c.Tsat;
  *out.state = c.state;
}

// A request resolves the registry and checks its component once; the
// steps under it take both from here.
void Request(int index, double *p, double *rho, const RequestOutputs &out, const char *routine) {
  TPF_iconesp &r = tpf::RegistryOrExit(routine);
  (void)tpf::ComponentViewOrExit(r, index, routine);
  r.current_component = index;
  Resolve(r, index, p, rho, routine);
  CopyOutputs(r.components[index], out);
}

}  // namespace

extern "C" {

int tpf_cnum_(const int *fluid) {
  TPF_iconesp &r = tpf::RegistryOrExit("tpf_cnum_");
  const size_t count = static_cast<size_t>(r.component_count) + 1;
  void *grown = r.components != nullptr ? std::realloc(r.components, sizeof(TpfComponent) * count)
                                        : std::malloc(sizeof(TpfComponent) * count);
  if (grown == nullptr) MemoryError("tpf_cnum_");
  r.components = static_cast<TpfComponent *>(grown);
  const int index = r.component_count++;
  tpf::KeepComponentMemories();

  // Every field defined: the saturated heat capacities, the phase and the
  // inversion memories read 0 until a solve writes them.
  TpfComponent &c = r.components[index];
  std::memset(&c, 0, sizeof c);
  c.p = c.rho = TPF_KEY_NOT_COMPUTED;
  c.mu_T = c.mu_rho = c.mu_sat_T = TPF_KEY_NOT_COMPUTED;
  c.lam_T = c.lam_rho = c.lam_sat_T = TPF_KEY_NOT_COMPUTED;
  c.T_last = TPF_KEY_NOT_COMPUTED;
  c.volume = 0.0;
  c.is_volume = c.is_level_chamber = c.is_psource = c.is_tank = 0;
  c.state = TPF_STATE_NORMAL;
  c.noticed = 0;
  c.fluid = *fluid;  // may be -1 when the submodel's fluid check failed: it ends the run
  return index;
}

void tpf_thermo_(const int *component, double *p, double *rho, double *T, double *h, double *x,
                 double *v_v, double *v_l, double *Tsat, int *state) {
  Request(*component, p, rho, {T, h, x, v_v, v_l, false, Tsat, state}, "tpf_thermo_");
}

void tpf_thermo_2_(const int *component, double *p, double *rho, double *T, double *h, double *x,
                   double *rho_v, double *rho_l, double *Tsat, int *state) {
  Request(*component, p, rho, {T, h, x, rho_v, rho_l, true, Tsat, state}, "tpf_thermo_2_");
}

void tpf_thermo2_(const int *component, double *p, double *rho, double *T, double *h, double *x,
                  double *v_v, double *v_l, double *dpsatdT, int *fluid, int *state) {
  Request(*component, p, rho, {T, h, x, v_v, v_l, false, nullptr, state}, "tpf_thermo2_");
  const TpfComponent &c = tpf::ComponentView(*component);
  *dpsatdT = c.dpsatdT;
  *fluid = c.fluid;
}

void tpf_psource_(const int *component, double *p, double *rho, const double *T, int *state) {
  TPF_iconesp &r = tpf::RegistryOrExit("tpf_psource_");
  TpfComponent &c = tpf::ComponentOrExit(r, *component, "tpf_psource_");
  c.is_psource = 1;
  c.T_last = *T;
  Resolve(r, *component, p, rho, "tpf_psource_");
  *state = r.components[*component].state;
}

TpfComponent *tpf_get_current_cnum_(void) {
  TPF_iconesp *r = tpf::Registry();
  if (r == nullptr || r->components == nullptr) return nullptr;
  if (r->current_component < 0 || r->current_component >= r->component_count) return nullptr;
  tpf::NoteComponentWritten(r->current_component);
  return &r->components[r->current_component];
}

int tpf_get_current_com_(void) {
  const TPF_iconesp *r = tpf::Registry();
  return r != nullptr ? r->current_component : -1;
}

}  // extern "C"
