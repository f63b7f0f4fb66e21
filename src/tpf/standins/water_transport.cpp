// Stand-in owned by X4, water viscosity and conductivity and the surface tension: the surface-
// tension module record and the polynomial and surface-tension engines, until that issue replaces
// this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_transport.h"

TPF_STANDIN_MODULE(TPF_sigma, "TPF_sigma", InitGlobalTPFSigma, FreeTPF_SIGMA, start_sigma_,
                   TPF_sigma *)

extern "C" {

void sigma0_init_(const double *, const int *) {}
void sigma1_init_(const double *, const int *) {}
int sigma_add_user_fluid_(void) { return 0; }
double sigma_0_(const double *, const int *) { return 0; }
double sigma_1_(const double *, const int *) { return 0; }
double poly_mu_(const double *, const double *, const int *) { return 0; }
double poly_lam_(const double *, const double *, const int *) { return 0; }

}  // extern "C"
