// Stand-in owned by X6b, the hydrogen transport properties: the engine's module record and
// operations, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_transport.h"

TPF_STANDIN_MODULE(TPF_speclam, "TPF_speclam", InitGlobalTPFSpeclam, FreeTPF_SPECLAM,
                   start_speclam_, TPF_speclam *)

extern "C" {

void spec_lam_init_(const int *) {}
double spec_mu_(const double *, const double *, const int *) { return 0; }
double spec_lam_(const double *, const double *, const int *) { return 0; }

}  // extern "C"
