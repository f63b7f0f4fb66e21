// The moist-air entries that submodels call. Each forwards to one routine of
// the library unchanged; th_ma_rh_to_ah_ also gives the enthalpy at the
// humidity it found, and th_ma_fog_to_sat_ restates its enthalpy per kg of
// dry air for the library.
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

extern "C" void th_ma_hspe_to_temp_(const double *p, const double *h, const double *x, double *T) {
  moist_hspe_to_temp_(p, h, x, T);
}

extern "C" void th_ma_tempBulb_to_ah_(const double *p, const double *T, double *Twb, double *x,
                                      int *msgDone) {
  moist_tempBulb_to_ah_(p, T, Twb, x, msgDone);
}

extern "C" void th_ma_ah_to_tempBulb_(const double *p, const double *T, const double *x,
                                      double *Twb) {
  moist_ah_to_tempBulb_(p, T, x, Twb);
}

// The library works per kg of dry air; what remains after the fog is dropped
// carries the same enthalpy over 1 + xout kg of moist air.
extern "C" void th_ma_fog_to_sat_(const double *p, const double *T, const double *x, double *h,
                                  double *Tout, double *xout) {
  const double H = *h * (1.0 + *x);
  moist_fog_to_sat_(p, T, x, &H, Tout, xout);
  *h = H / (1.0 + *xout);
}

extern "C" void th_ma_cvol_(const double *p, const double *spare, const double *xin,
                            const double *hin, const double *T, const double *x, const double *h,
                            const double *min, const double *Q, const double *V, const double *mw,
                            double *dxdt, double *dTdt) {
  moist_cvol_(p, spare, xin, hin, T, x, h, min, Q, V, mw, dxdt, dTdt);
}

extern "C" void th_ma_cvol2_(const double *p, const double *T, const double *x, const double *mi,
                             const double *pi, const double *Ti, const double *xi, const int *n,
                             const double *mv, const double *Q, const double *V, double *mc,
                             double *Hc, double *dpdt, double *dTdt, double *dxdt) {
  moist_cvol2_(p, T, x, mi, pi, Ti, xi, n, mv, Q, V, mc, Hc, dpdt, dTdt, dxdt);
}
