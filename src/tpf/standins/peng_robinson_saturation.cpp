// Stand-in owned by X5b, Peng-Robinson saturation and inversions: the engine's saturation states
// and inversions, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

extern "C" {

// Returns 0 without reading any argument or writing any of its three double outputs, so the
// caller's outputs keep what they held before the call.
double peng_robinson_sat_props_(const double *, double *, double *, double *, const int *,
                                const int *) {
  return 0;
}
double peng_robinson_sat_props_2_(const double *, double *, double *, double *, const int *,
                                  const int *) {
  return 0;
}
// Each void saturation routine here writes nothing, so every output stays as the caller passed it.
void peng_robinson_sat3_opt_(const double *, double *, double *, double *, const int *,
                             const int *) {}
void peng_robinson_sat_t_(const double *, const double *, double *, double *, double *, double *,
                          const int *, const int *) {}
void peng_robinson_sat2_t_(const double *, const double *, double *, double *, double *,
                           const int *, const int *) {}
void peng_robinson_sat3_t_(const double *, double *, double *, double *, const int *, const int *) {
}
// Returns 0 and leaves the first pointer unwritten, whereas mbwrx_vt_to_p_ writes 0 to its psat.
double peng_robinson_vt_to_p_(double *, const double *, const double *, const int *, const int *) {
  return 0;
}
// Returns 0 and leaves its int output untouched; the MBWR inversions write 0 to theirs.
double peng_robinson_pt_to_v_(const double *, const double *, const int *, int *, const int *) {
  return 0;
}
double peng_robinson_pt_to_v2_(const double *, const double *, int *, int *, const int *,
                               const int *) {
  return 0;
}
// Like the other inversions here, it writes nothing to its int output and answers 0.
double peng_robinson_pv_to_t_(const double *, const double *, const double *, const int *, int *,
                              const int *, const int *) {
  return 0;
}
double peng_robinson_temp_(const double *, const double *, const double *, int *, const int *) {
  return 0;
}

}  // extern "C"
