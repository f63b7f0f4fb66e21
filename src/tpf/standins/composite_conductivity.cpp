// Stand-in owned by X7b, the composite thermal conductivity: the engine's module record and
// operations, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_transport.h"

TPF_STANDIN_MODULE(TPF_complam, "TPF_complam", InitGlobalTPFComplam, FreeTPF_COMPLAM,
                   start_comp_lam_, TPF_complam *)

extern "C" {

void compo1_lam_init_(const int *, const int *) {}
int comp_lam_add_user_fluid_(void) { return 0; }
double compo1_lam_(const double *, const double *, const int *, const int *, const int *) {
  return 0;
}
double compo1_lam_2_(const double *, const double *, const int *, const int *, const int *,
                     const int *) {
  return 0;
}

}  // extern "C"
