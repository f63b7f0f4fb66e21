// Stand-in owned by X2, the residual Helmholtz function, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "tpf/tpf_eos.h"

extern "C" {

double A_(const double *, const double *, const int *, const int *, const int *) { return 0; }
double dA_dt_(const double *, const double *, const int *, const int *, const int *) { return 0; }
double dA_drho_(const double *, const double *, const int *, const int *, const int *) { return 0; }
double d2A_dt2_(const double *, const double *, const int *, const int *, const int *) { return 0; }
double d2A_drho2_(const double *, const double *, const int *, const int *, const int *) {
  return 0;
}
double d2A_dtdrho_(const double *, const double *, const int *, const int *, const int *) {
  return 0;
}
double d3A_drho3_(const double *, const double *, const int *, const int *, const int *) {
  return 0;
}

}  // extern "C"
