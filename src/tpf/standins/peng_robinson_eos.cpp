// Stand-in owned by X5a, the Peng-Robinson equation of state: the engine's module record and its
// equation, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

TPF_STANDIN_MODULE(TPF_pr, "TPF_pr", InitGlobalTPFPRobinson, FreeTPF_PRn, start_pr_, TPF_pr *)

extern "C" {

void peng_robinson_critxy_(double *, double *, double *, const int *) {}
double peng_robinson_pressure_(const double *, const double *, const int *) { return 0; }
double peng_robinson_dpdt_(const double *, const double *, const int *) { return 0; }
double peng_robinson_dpdv_(const double *, const double *, const int *) { return 0; }
double peng_robinson_dudv_(const double *, const double *, const int *) { return 0; }
double peng_robinson_dudt_(const double *, const double *, const int *) { return 0; }
double peng_robinson_u_(const double *, const double *, const int *) { return 0; }
double peng_robinson_h_(const double *, const double *, const int *) { return 0; }
double peng_robinson_s_(const double *, const double *, const int *) { return 0; }
double peng_robinson_f_(const double *, const double *, const int *) { return 0; }

}  // extern "C"
