// Conversions between ways of stating a moist-air state: specific enthalpy
// from temperature and humidity, and relative from absolute humidity and
// back. Water beyond the saturation humidity is liquid fog at the mixture
// temperature.
#include "th/moist_air/moist_internal.h"
#include "th/moistair.h"

using namespace qor::moist;

// Per kg of dry air the enthalpy is h_a + x (Lv + h_v) below saturation and
// h_a + xs (Lv + h_v) + (x - xs) h_l above it; divided by 1 + x it is per kg
// of moist air.
extern "C" double moist_temp_to_hspe_(const double *p, const double *T, const double *x) {
  Guarded();
  const Parts at{*p, *T};
  double H = at.Ha();
  if (*x > 0.0) {
    const double xs = Xsat(*p, *T);
    if (*x <= xs) {
      H += *x * (LvRef + at.Hv());
    } else {
      H += xs * (LvRef + at.Hv()) + (*x - xs) * at.Hl();
    }
  }
  return H / (1.0 + *x);
}

// x = cst_a pv / (p - pv) with pv = phi psat; above 100 % the vapour
// pressure stays psat and the surplus is fog.
extern "C" void moist_rh_to_ah_(const double *p, const double *T, const double *rh, double *x,
                                int *status) {
  const Derived &d = Guarded();
  if (*rh <= 0.0) {
    *x = 0.0;
    *status = 0;
    return;
  }
  const double phi = 0.01 * *rh;
  const double ps = Psat(*T);
  const double pv = *rh <= 100.0 ? phi * ps : ps;
  if (*p - pv <= EPS_PRESS) {
    *x = d.cst_a * phi * ps * INV_EPS_PRESS;
    *status = 1;
  } else {
    *x = d.cst_a * phi * ps / (*p - pv);
    *status = 0;
  }
}

// Vapour mole fraction times p over psat, capped at 100 % with the surplus
// as fog.
extern "C" void moist_ah_to_rh_(const double *p, const double *T, const double *x, double *rh,
                                double *fog) {
  const Derived &d = Guarded();
  if (*x <= 0.0) {
    *rh = 0.0;
    *fog = 0.0;
    return;
  }
  *rh = 100.0 * *x / (*x + d.cst_a) * *p / Psat(*T);
  if (*rh <= 100.0) {
    *fog = 0.0;
    return;
  }
  *rh = 100.0;
  *fog = *x - Xsat(*p, *T);
}

// Above saturation the relative humidity is 100 x / xs (more than 100 %),
// unless the caller asks for the cap, which turns the surplus into fog.
extern "C" void moist_ah_to_rh2_(const double *p, const double *T, const double *x, double *rh,
                                 double *fog, const int *capFlag) {
  const Derived &d = Guarded();
  const double xs = Xsat(*p, *T);
  *fog = 0.0;
  if (*x <= 0.0) {
    *rh = 0.0;
    return;
  }
  const double ps = Psat(*T);
  if (*x <= xs) {
    *rh = 100.0 * *x / (*x + d.cst_a) * *p / ps;
    return;
  }
  *rh = 100.0 * (*x / d.cst_a) * (*p - ps) / ps;
  if (*rh >= 100.0 && *capFlag == 1) {
    *rh = 100.0;
    *fog = *x - xs;
  }
}
