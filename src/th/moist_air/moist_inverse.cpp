// Iterative inversions of a moist-air state: the temperature at a given
// specific enthalpy, the wet-bulb temperature and the humidity behind one,
// and a supersaturated state moved to saturation with its fog removed, at
// equal enthalpy or at equal heat exchanged. Every search stops after at most
// 12 passes and returns its last iterate.
#include <algorithm>
#include <cmath>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/qorutils.h"
#include "th/moist_air/moist_internal.h"
#include "th/moistair.h"
#include "thh/thhprops.h"

using namespace qor::moist;

namespace {

constexpr int kLastPass = 10;  // passes 0..11
constexpr double kTolerance = 1e-12;

// Switches the liquid library's range checks off for its lifetime and puts
// the caller's setting back however the scope is left, a fatal error
// included.
class LiquidChecksOff {
 public:
  LiquidChecksOff() {
    int off = 1;
    displayTHHwarnings_(&off, &previous_);
  }
  ~LiquidChecksOff() {
    int ignored = 0;
    displayTHHwarnings_(&previous_, &ignored);
  }
  // Turns the checks on for one final range check of the liquid.
  void CheckLiquidAt(double p, double T) {
    int on = 0, ignored = 0;
    displayTHHwarnings_(&on, &ignored);
    double tc = T - kCelsiusZero;
    int fluid = lw_index;
    thcheckpt_(&p, &tc, &fluid);
  }
  LiquidChecksOff(const LiquidChecksOff &) = delete;
  LiquidChecksOff &operator=(const LiquidChecksOff &) = delete;

 private:
  int previous_ = 0;
};

// Dew point: the temperature at which psat equals the vapour partial
// pressure pv, by Newton from the inverse spline.
double DewPoint(double pv) {
  double Td = SaturationStart(pv);
  for (int k = 0;; ++k) {
    const double dT = (pv - Psat(Td)) / DPsat(Td);
    Td += dT;
    if (std::fabs(dT / Td) < kTolerance || k > kLastPass) break;
  }
  return Td;
}

double SpecificHeat(double p, double x, double T) {
  double rho = 0.0, alpha = 0.0, cp = 0.0;
  moist_pxt_to_rhoalfa_(&p, &x, &T, &rho, &alpha, &cp);
  return cp;
}

double SaturationTemperature(double p) {
  double Tsat = 0.0;
  moist_tempSatK_(&p, &Tsat);
  return Tsat;
}

}  // namespace

// The dew point splits the search: at or below it the fog's latent heat
// steepens h(T), above it the air is dry. The liquid range checks stay off
// while the iterates wander; only the final fog temperature is checked.
extern "C" void moist_hspe_to_temp_(const double *p, const double *h, const double *x, double *T) {
  const Derived &d = Guarded();
  const double pv = *x * *p / (*x + d.cst_a);
  const double Td = DewPoint(pv);

  const bool fog = moist_temp_to_hspe_(p, &Td, x) >= *h;
  double Tlo = 1e-6, Thi = 1e6, t = 0.0;
  if (fog) {
    Thi = Td;
    t = (Td + 1e-6) / 2.0;
  } else {
    Tlo = Td;
    t = 1.5 * Td;
  }

  LiquidChecksOff checks;
  for (int k = 0;; ++k) {
    double c = SpecificHeat(*p, *x, t);
    if (fog) {
      const Parts at{*p, t};
      double dxs = 0.0;
      moist_dahsatdt_(p, &t, &dxs);
      c += dxs * (LvRef + at.Hv() - at.Hl()) / (1.0 + *x);
    }
    const double dT = (*h - moist_temp_to_hspe_(p, &t, x)) / c;
    t = std::min(std::max(t + dT, Tlo), Thi - 1e-6);
    if (std::fabs(dT / t) < kTolerance || k > kLastPass) break;
  }
  if (fog) checks.CheckLiquidAt(*p, t);
  *T = t;
}

// Adiabatic saturation: the air takes up liquid water at Tw until saturated
// at Tw. The search runs in u = ln(Tsat - Tw), which keeps every iterate
// below the boiling point.
extern "C" void moist_ah_to_tempBulb_(const double *p, const double *T, const double *x,
                                      double *Twb) {
  Guarded();
  const double Tsat = SaturationTemperature(*p);
  // The wet bulb cannot lie above the boiling point, and the log-space step
  // has no room left there.
  if (*T >= Tsat) {
    *Twb = Tsat;
    return;
  }
  constexpr double Tlow = 173.15;
  const Parts low{*p, Tlow};
  const Parts dry{*p, *T};
  const double Hlow = low.Ha() + *x * low.Hv();
  const double H = dry.Ha() + *x * (LvRef + dry.Hv());
  const double L0 = std::log(H - Hlow);

  double Tw = *T;
  for (int k = 0;; ++k) {
    Tw = std::max(std::min(Tw, Tsat), Tlow);
    const Parts at{*p, Tw};
    const Saturation s = SaturationAt(*p, Tw);
    const double hl = at.Hl();
    const double latent = LvRef + at.Hv() - hl;
    const double F = at.Ha() + *x * hl + s.xs * latent - Hlow;
    const double S = at.CpA() + *x * at.CpL() + s.dxsdT * latent + s.xs * (at.CpV() - at.CpL());
    const double du = (L0 - std::log(F)) * F / (-(Tsat - Tw) * S);
    Tw = Tsat - (Tsat - Tw) * std::exp(du);
    if (std::fabs(du / Tw) < kTolerance || k > kLastPass) break;
  }
  *Twb = Tw;
}

// The wet-bulb balance solved for x. A wet bulb above the boiling point is
// lowered to it, and the air is then as humid as the pressure allows.
extern "C" void moist_tempBulb_to_ah_(const double *p, const double *T, double *Twb, double *x,
                                      int *msgDone) {
  Guarded();
  const double Tsat = SaturationTemperature(*p);
  if (*Twb > Tsat) {
    if (*msgDone == 0) {
      qorfprintf(stderr,
                 "At t=%f s, wet-bulb temperature is higher than maximum allowed temperature "
                 "(%f degC > %f degC) considering P = %f barA! It has been reset to maximum "
                 "allowed temperature (%f degC).\n",
                 qortim_(), *Twb - kCelsiusZero, Tsat - kCelsiusZero, *p * 1e-5,
                 Tsat - kCelsiusZero);
      *msgDone = 1;
    }
    *Twb = Tsat;
    const double rh = 100.0 * (*p - 10.0 * EPS_PRESS) / Psat(*T);
    int status = 0;
    moist_rh_to_ah_(p, T, &rh, x, &status);
    return;
  }
  const Parts wet{*p, *Twb};
  const Parts dry{*p, *T};
  const double xs = Xsat(*p, *Twb);
  const double r = LvRef + wet.Hv() - wet.Hl();
  *x = (wet.Ha() - dry.Ha() + xs * r) / (dry.Hv() - wet.Hv() + r);
}

// Drops the fog at equal enthalpy per kg of dry air: Newton in relative
// steps on the saturated enthalpy h_a + xs (Lv + h_v).
extern "C" void moist_fog_to_sat_(const double *p, const double *T, const double *x,
                                  const double *H, double *Tout, double *xout) {
  Guarded();
  if (*x <= Xsat(*p, *T)) {
    *Tout = *T;
    *xout = *x;
    return;
  }
  double Tn = *T, xs = 0.0;
  for (int k = 0;; ++k) {
    const Parts at{*p, Tn};
    const Saturation s = SaturationAt(*p, Tn);
    xs = s.xs;
    const double vapour = LvRef + at.Hv();
    const double Hs = at.Ha() + xs * vapour;
    const double c = at.CpA() + xs * at.CpV() + s.dxsdT * vapour;
    const double r = (*H - Hs) / (Tn * c);
    Tn *= 1.0 + r;
    if (std::fabs(r) < kTolerance || k > kLastPass) break;
  }
  *Tout = Tn;
  *xout = xs;  // taken before the last step
}

// Moves (T, x) along the saturation curve until the heat the flow gave up,
// its lost water leaving as liquid at Tw, is what it was at the given state.
extern "C" void moist_fog_to_sat_isodh_(const double *p, const double *m, const double *Tin,
                                        const double *xin, const double *Tw, double *T,
                                        double *x) {
  const double h1 = moist_temp_to_hspe_(p, Tin, xin);
  const double hw = Parts{*p, *Tw}.Hl();
  const double share = *m / (1.0 + *xin);
  const auto exchanged = [&](double t, double xo) {
    return *m * h1 - share * (1.0 + xo) * moist_temp_to_hspe_(p, &t, &xo) - share * (*xin - xo) * hw;
  };
  const double E0 = exchanged(*T, *x);
  for (int k = 0;; ++k) {
    const Saturation s = SaturationAt(*p, *T);
    *x = s.xs;
    const double cp = SpecificHeat(*p, *x, *T);
    const double E = exchanged(*T, *x);
    const double dE = -share * (cp * (1.0 + *x) + s.dxsdT * (LvRef + Parts{*p, *T}.Hv() - hw));
    // Without a flow every saturated state exchanges the same nothing.
    if (dE == 0.0) break;
    const double dT = (E0 - E) / dE;
    *T += dT;
    if (std::fabs(dT / *T) < kTolerance || k > kLastPass) break;
  }
}
