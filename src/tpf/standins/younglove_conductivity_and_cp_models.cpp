// Stand-in owned by X9, the Younglove conductivity and the JANAF and polynomial ideal-gas models:
// the three module records and the Younglove conductivity, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"

TPF_STANDIN_MODULE(TPF_janaf, "TPF_janaf", InitGlobalTPFJanaf, FreeTPF_JANAF, start_janaf_,
                   TPF_janaf *)
TPF_STANDIN_MODULE(TPF_cppolynom, "TPF_cppolynom", InitGlobalTPFCppolynom, FreeTPF_CPPOLYNOM,
                   start_cppolynomial_, TPF_cppolynom *)
TPF_STANDIN_MODULE(TPF_younglam, "TPF_younglam", InitGlobalTPFYounglam, FreeTPF_YOUNGLAM,
                   start_younglam_, TPF_younglam *)

extern "C" {

int young_lam_add_user_fluid_(void) { return 0; }
double young_lam_(const double *, const double *, const int *, const int *) { return 0; }

}  // extern "C"
