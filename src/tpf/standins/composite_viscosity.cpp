// Stand-in owned by X6a, the composite viscosity: the engine's module record and operations, until
// that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_transport.h"

TPF_STANDIN_MODULE(TPF_compmu, "TPF_compmu", InitGlobalTPFCompmu, FreeTPF_COMPMU, start_comp_mu_,
                   TPF_compmu *)

extern "C" {

void compo1_mu_init_(void) {}
int comp_mu_add_user_fluid_(void) { return 0; }
double compo1_mu_(const double *, const double *, const int *, const int *) { return 0; }

}  // extern "C"
