// Stand-in owned by W8, the MBWR engine: the engine's module record, its
// equation at density and temperature, its critical point and its user-rank
// reservation, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

TPF_STANDIN_MODULE(TPF_mbwr, "TPF_mbwr", InitGlobalTPFMbwr, FreeTPF_MBWR, start_mbwr_, int)

extern "C" {

double mbwrx_pressure_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_dpdv_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_dpdt_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_dudv_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_dudt_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_u_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_h_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_s_(const double *, const double *, const int *, const int *) { return 0; }
double mbwrx_f_(const double *, const double *, const int *, const int *) { return 0; }

void mbwrx_critxy_(double *pc, double *vc, double *Tc, const int *) { *pc = *vc = *Tc = 0.0; }
int mbwrx_add_user_fluid_(void) { return 0; }

}  // extern "C"
