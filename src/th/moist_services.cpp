// The moist-air entries that submodels call. Each forwards to one routine of
// the library unchanged; th_ma_rh_to_ah_ also gives the enthalpy at the
// humidity it found.
#include "th/moistair.h"

extern "C" void th_ma_trans_(const double *p, const double *Tc, const double *x, double *mu,
                             double *lam) {
  moist_trans_(p, Tc, x, mu, lam);
}

extern "C" int th_ma_ahsat_(const double *p, const double *T, double *xsat) {
  return moist_ahsat_(p, T, xsat);
}

// The enthalpy is computed whatever the status: judging an inconsistent
// definition (status 1) is the caller's business.
extern "C" void th_ma_rh_to_ah_(const double *p, const double *T, const double *rh, double *x,
                                double *h, int *status) {
  moist_rh_to_ah_(p, T, rh, x, status);
  *h = moist_temp_to_hspe_(p, T, x);
}

extern "C" void th_ma_ah_to_rh_(const double *p, const double *T, const double *x, double *rh,
                                double *fog) {
  moist_ah_to_rh_(p, T, x, rh, fog);
}

extern "C" void th_ma_ah_to_rh2_(const double *p, const double *T, const double *x, double *rh,
                                 double *fog, const int *capFlag) {
  moist_ah_to_rh2_(p, T, x, rh, fog, capFlag);
}

extern "C" double th_ma_temp_to_hspe_(const double *p, const double *T, const double *x) {
  return moist_temp_to_hspe_(p, T, x);
}

extern "C" void th_ma_pxt_to_rhoalfa_(const double *p, const double *x, const double *T,
                                      double *rho, double *alpha, double *cp) {
  moist_pxt_to_rhoalfa_(p, x, T, rho, alpha, cp);
}
