// Stand-in owned by W8, the MBWR engine: the engine's module record, its
// critical point and its user-rank reservation, until that issue replaces this
// file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

TPF_STANDIN_MODULE(TPF_mbwr, "TPF_mbwr", InitGlobalTPFMbwr, FreeTPF_MBWR, start_mbwr_, int)

extern "C" {

void mbwrx_critxy_(double *pc, double *vc, double *Tc, const int *) { *pc = *vc = *Tc = 0.0; }
int mbwrx_add_user_fluid_(void) { return 0; }

}  // extern "C"
