// Fluid registration and look-up: each fluid-properties submodel appends its
// fluid to the registry, its engines are prepared and its validity limits
// read; every other two-phase submodel then finds the fluid by the number the
// fluid-properties submodel declared.
#include "tpf/frontend/fluids.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"
#include "tpf/tpf_core.h"

namespace {

constexpr int kGasLibraryOffset = 100;
constexpr int kBadLibraryIndex = -100;

// The two forms of registration differ in their duplicate message, the
// library code and the init type.
struct Registration {
  int slot_plus_one, declared;
  double charge, T0;
  int use_charge, init_type;
  bool legacy;  // the older form: declared index as given, no init type
};

// The registry a registration writes into, or nullptr after a message when
// the library has not been started.
TPF_iconesp *RegistryForRegistration() {
  TPF_iconesp *r = tpf::Registry();
  if (r == nullptr || r->props == nullptr) {
    qorfprintf(stderr,
               "\nA fluid was registered before the two-phase library was started "
               "(no property table).\n");
    return nullptr;
  }
  return r;
}

// The fluid index of an earlier fluid with the same declared index, or 0.
int EarlierDeclaration(const TPF_iconesp &r, int fluid, int declared) {
  for (int k = 1; k < fluid; ++k)
    if (r.fluids[k].declared_index == declared) return k;
  return 0;
}

int Register(const Registration &in, int declared_index) {
  TPF_iconesp *r = RegistryForRegistration();
  if (r == nullptr) return -1;
  // Fluid indices also index the registry's mass and volume outputs.
  if (r->fluid_count > TPF_MAX_FLUIDS) {
    qorfprintf(stderr, "\nToo many fluid definitions (at most %d).\n", TPF_MAX_FLUIDS);
    return -1;
  }
  const int i = r->fluid_count++;
  void *grown = r->fluids != nullptr
                    ? std::realloc(r->fluids, sizeof(TpfFluid) * static_cast<size_t>(r->fluid_count))
                    : std::malloc(sizeof(TpfFluid) * static_cast<size_t>(r->fluid_count));
  if (grown == nullptr) MemoryError("tpf_load_init_");
  r->fluids = static_cast<TpfFluid *>(grown);
  if (i == 1) std::memset(&r->fluids[0], 0, sizeof(TpfFluid));  // the unused entry 0

  // Fields the charge initialisation and the reference set-up fill later
  // start at 0.
  TpfFluid &f = r->fluids[i];
  std::memset(&f, 0, sizeof f);
  f.charge_flag = in.use_charge - 1;
  if (!in.legacy) f.init_type = in.init_type;
  f.volume = 0.0;
  f.charge = in.charge;
  f.T0 = in.T0;
  f.declared_index = declared_index;
  f.slot = in.slot_plus_one - 1;

  // The slot initialisation may move the fluid to a user slot; the list does
  // not move meanwhile.
  tpf_fluidprops_init(&f.slot);
  double pmax = 0.0, vmin = 0.0, Tmax = 0.0;
  int fluid = i;
  tpf_max_(&pmax, &vmin, &Tmax, &fluid);
  f.pmax = pmax;
  f.Tmax = Tmax;
  f.vmin = vmin;
  f.rhomax = 1.0 / vmin;
  tpf_validity_error_(&f.validity_mode);
  f.level_count = 0;
  f.level_volume = 0.0;

  // A refused fluid stays in the list: the caller ends the run.
  if (const int k = EarlierDeclaration(*r, i, declared_index); k != 0) {
    if (in.legacy) {
      qorfprintf(stderr, "\nIndex of fluid already used by another fluid ");
      qorfprintf(stderr, "\nproperty definition submodel ");
    } else {
      qorfprintf(stderr,
                 "\nIndex of fluid %d (declared as %d) already used by another fluid "
                 "(index_mod = %d)",
                 declared_index, in.declared, k);
      qorfprintf(stderr, "\nproperty definition submodel !");
    }
    return -1;
  }
  return i;
}

}  // namespace

extern "C" {

int tpf_manage_fi_from_lib_(const int *index, const int *lib) {
  switch (*lib) {
    case 0:
      return *index;
    case 1:
      return *index + kGasLibraryOffset;
    default:
      qorfprintf(stderr,
                 "Error in fluid initialization for TPF fluid index %d: non handlded lib_index "
                 "(value = %d). It should be %d for TPF, %d for PN.\n",
                 *index, *lib, 0, 1);
      return kBadLibraryIndex;
  }
}

int tpf_load_init2_(const int *slot_plus_one, const int *declared, const double *charge,
                    const double *T0, const int *use_charge, const int *init_type,
                    const int *lib) {
  const Registration in{*slot_plus_one, *declared, *charge, *T0, *use_charge, *init_type, false};
  // The declared index is formed, and its message printed, before anything
  // else can refuse the registration.
  return Register(in, tpf_manage_fi_from_lib_(declared, lib));
}

int tpf_load_init_(const int *slot_plus_one, const int *declared, const double *charge,
                   const double *T0, const int *use_charge) {
  const Registration in{*slot_plus_one, *declared, *charge, *T0, *use_charge, 0, true};
  return Register(in, *declared);
}

int tpf_fi_check_(int *index) {
  const TPF_iconesp *r = tpf::Registry();
  int found = -1;
  if (r == nullptr) {
    qorfprintf(stderr, "\nThere is no fluid properties icon on the sketch \n");
  } else {
    for (int k = 1; k < r->fluid_count && r->fluids != nullptr; ++k)
      if (r->fluids[k].declared_index == *index) found = k;
    if (found < 0) qorfprintf(stderr, "\nIndex of fluid n\260 %d is not defined \n", *index);
  }
  if (found < 0) std::fflush(stderr);
  *index = found;
  return found;
}

}  // extern "C"

namespace {

// The fluid of an index for the charge-data getters, or nullptr after a
// message.
const TpfFluid *ChargeDataOf(const int *fluid) {
  const TpfFluid *f = tpf::FindFluid(*fluid);
  if (f == nullptr) qorfprintf(stderr, "\nFluid index %d is not registered.\n", *fluid);
  return f;
}

}  // namespace

extern "C" {

int tpf_init_load_(const int *fluid) {
  const TpfFluid *f = ChargeDataOf(fluid);
  return f != nullptr ? f->charge_flag : -1;
}

int tpf_init_data_(const int *fluid, double *rho_mean, double *p0, double *T0) {
  const TpfFluid *f = ChargeDataOf(fluid);
  if (f == nullptr) return -1;
  *rho_mean = f->rho_mean;
  *p0 = f->p0;
  *T0 = f->T0;
  return 0;
}

int tpf_init_data2_(const int *fluid, double *rho_mean, double *p0, double *T0,
                    int *charge_flag) {
  if (tpf_init_data_(fluid, rho_mean, p0, T0) != 0) return -1;
  *charge_flag = tpf::FindFluid(*fluid)->charge_flag;
  return 0;
}

}  // extern "C"
