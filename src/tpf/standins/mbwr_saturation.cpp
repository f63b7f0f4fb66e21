// Stand-in owned by W9b, the MBWR saturation states by temperature and the
// inversions, until that issue replaces this file.
// Every operation answers 0, writes 0 to its outputs, or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

extern "C" {

void mbwrx_sat_t_(const double *, const double *, double *v_v, double *v_l, double *p, double *x,
                  const int *, const int *) {
  *v_v = *v_l = *p = *x = 0.0;
}
void mbwrx_sat2_t_(const double *, const double *, double *v_v, double *v_l, double *p,
                   const int *, const int *) {
  *v_v = *v_l = *p = 0.0;
}
void mbwrx_sat3_t_(const double *, double *v_v, double *v_l, double *p, const int *, const int *) {
  *v_v = *v_l = *p = 0.0;
}
double mbwrx_vt_to_p_(double *psat, const double *, const double *, const int *, const int *) {
  *psat = 0.0;
  return 0.0;
}
double mbwr_pt_to_v_(const double *, const double *, int *, int *warning, const int *,
                     const int *) {
  *warning = 0;
  return 0.0;
}
double mbwrx_pt_to_v_(const double *, const double *, const int *, int *count, const int *) {
  *count = 0;
  return 0.0;
}
double mbwrx_pv_to_t_(const double *, const double *, const double *, const int *, int *count,
                      const int *, const int *) {
  *count = 0;
  return 0.0;
}
double mbwrx_temp_(const double *, const double *, const double *, int *count, const int *,
                   const int *) {
  *count = 0;
  return 0.0;
}

}  // extern "C"
