// Saturated states of a Helmholtz fluid from its saturation splines: at a
// temperature (a pure fluid's spline densities corrected by one equal-area
// pass of the equation, or, where that pass does not reach phase equilibrium
// at a stiff liquid, the state found from the pressure side), at a pressure
// (splines, and for a blend a Newton iteration on the two-phase law
// p = a(T) rho + b(T) of its glide), and the derivatives of a two-phase
// mixture. Outside the two-phase range every state operation gives the
// critical answer: the critical pressure or temperature, the critical density
// as vapour density and -1 as liquid density.
#include <algorithm>
#include <cmath>

#include "helmholtz_splines.h"
#include "tpf/eos/saturation_iterations.h"

namespace {

using tpf::helmholtz::Saturation;

struct Phases {
  double rho_v, rho_l;
};

void CriticalByT(const Saturation &s, double *rho_v, double *rho_l, double *p) {
  *rho_v = s.rhoc;
  *rho_l = -1.0;
  *p = s.pc;
}

void CriticalByP(const Saturation &s, double *rho_v, double *rho_l, double *T) {
  *rho_v = s.rhoc;
  *rho_l = -1.0;
  *T = s.Tc;
}

Phases SplinePhases(const Saturation &s, double T) {
  return {s.At(&TPF_helmz::rho_T_vap, T), s.At(&TPF_helmz::rho_T_liq, T)};
}

// Start of the full temperature variants: the spline densities up to Tc
// included. At a critical knot both spline densities are the critical
// density and the equal-area pass would divide 0 by 0: no two-phase state
// exists there either.
bool SplineStart(const Saturation &s, double T, Phases &ph) {
  if (T > s.Tc) return false;
  ph = SplinePhases(s, T);
  return ph.rho_l > ph.rho_v;
}

// One correction of both densities towards equal pressures and equal areas.
void EqualAreaPass(const Saturation &s, double T, Phases &ph) {
  const tpf::eos::PhasePressure vap{s.Pressure(ph.rho_v, T), s.Dpdv(ph.rho_v, T),
                                    s.D2pdv2(ph.rho_v, T)};
  const tpf::eos::PhasePressure liq{s.Pressure(ph.rho_l, T), s.Dpdv(ph.rho_l, T),
                                    s.D2pdv2(ph.rho_l, T)};
  const double D_v = 1.0 / ph.rho_v - 1.0 / ph.rho_l;
  const double I = helmholtz_intpdv_(&ph.rho_v, &ph.rho_l, &T, s.rank, s.slot);
  const tpf::eos::VolumeSteps d = tpf::eos::EqualAreaSteps(vap, liq, -I, D_v);
  ph.rho_v = 1.0 / (1.0 / ph.rho_v + d.vapour);
  ph.rho_l = 1.0 / (1.0 / ph.rho_l + d.liquid);
}

struct PhasePressures {
  double vapour, liquid;
};

PhasePressures PressuresOf(const Saturation &s, double T, const Phases &ph) {
  return {s.Pressure(ph.rho_v, T), s.Pressure(ph.rho_l, T)};
}

// A pure fluid's phases after the equal-area pass, and their pressures. Where
// the pass did not reach phase equilibrium at a stiff liquid (its pressure is
// ill-conditioned in its density at low pressure: at 273.75 K a water density
// 4e-4 kg/m3 off gives 1049 Pa against the vapour's 641 Pa), the phases
// become the saturated state found from the pressure side, from the vapour's
// pressure after the pass, or the spline state when that finds none; both
// pressures are then its one pressure, which every weight gives.
PhasePressures SettledPhases(const Saturation &s, double T, Phases &ph) {
  const PhasePressures pass = PressuresOf(s, T, ph);
  if (tpf::eos::PassReachedEquilibrium(
          pass.vapour, pass.liquid, 1.0 / ph.rho_v, 1.0 / ph.rho_l,
          [&] { return -helmholtz_intpdv_(&ph.rho_v, &ph.rho_l, &T, s.rank, s.slot); },
          [&] { return s.Dpdv(ph.rho_l, T); }))
    return pass;
  const double splinePressure = s.At(&TPF_helmz::P_T_liq, T);
  double p = tpf::eos::PressureSideStart(pass.vapour, splinePressure);
  Phases found = ph;
  const bool solved = tpf::eos::PressureSideSaturation(
      s, T, p, found.rho_v, found.rho_l, [&](double rho_v, double rho_l) {
        return -helmholtz_intpdv_(&rho_v, &rho_l, &T, s.rank, s.slot);
      });
  if (!solved) {
    found = SplinePhases(s, T);
    p = splinePressure;
  }
  ph = found;
  return {p, p};
}

// The mixture's pressure between the two phases' pressures at weight w on
// the vapour side; a negative mixture pressure built on a negative phase
// pressure falls back to the spline pressure.
double MixturePressure(const PhasePressures &phase, double w, double splinePressure) {
  const double p_v = phase.vapour, p_l = phase.liquid;
  const double pm = p_l + w * (p_v - p_l);
  return pm < 0.0 && (p_l < 0.0 || p_v < 0.0) ? splinePressure : pm;
}

// Vapour mass fraction of a mixture of mean density rho.
double Quality(const Phases &ph, double rho) {
  return ph.rho_v * (ph.rho_l - rho) / (rho * (ph.rho_l - ph.rho_v));
}

// Density of a mixture of vapour mass fraction x.
double MixtureDensity(const Phases &ph, double x) {
  return ph.rho_v * ph.rho_l / (ph.rho_v + x * (ph.rho_l - ph.rho_v));
}

double LawPressure(const Saturation &s, double T, double rho) {
  return s.At(&TPF_helmz::a_T_Pv_Sat, T) * rho + s.At(&TPF_helmz::b_T_Pv_Sat, T);
}

double MeanSplinePressure(const Saturation &s, double T) {
  return 0.5 * (s.At(&TPF_helmz::P_T_liq, T) + s.At(&TPF_helmz::P_T_vap, T));
}

void Write(const Phases &ph, double *rho_v, double *rho_l) {
  *rho_v = ph.rho_v;
  *rho_l = ph.rho_l;
}

// Blend at a mean density: bubble or dew pressure outside the glide, the
// two-phase law inside it.
double BlendPressureAtDensity(const Saturation &s, double T, const Phases &ph, double rho,
                              bool *inside) {
  *inside = false;
  if (rho >= ph.rho_l) return s.At(&TPF_helmz::P_T_liq, T);
  if (rho <= ph.rho_v) return s.At(&TPF_helmz::P_T_vap, T);
  *inside = true;
  return LawPressure(s, T, rho);
}

double BlendPressureAtQuality(const Saturation &s, double T, const Phases &ph, double x) {
  if (x <= 0.0) return s.At(&TPF_helmz::P_T_liq, T);
  if (x >= 1.0) return s.At(&TPF_helmz::P_T_vap, T);
  return LawPressure(s, T, MixtureDensity(ph, x));
}

// At a pressure: the phase densities of the splines at the temperature found.
void FinishAtPressure(const Saturation &s, double T, double *rho_v, double *rho_l, double *Tout) {
  Write(SplinePhases(s, T), rho_v, rho_l);
  *Tout = T;
}

// Saturation at a pressure: at or above the critical pressure the critical
// state; below it a pure fluid sits at its bubble temperature, and a blend at
// the temperature `glide` finds on its glide from there.
template <class Glide>
void AtPressure(double p, double *rho_v, double *rho_l, double *T, const int *rank,
                const int *slot, Glide &&glide) {
  const Saturation s(rank, slot);
  if (!(p < s.pc)) return CriticalByP(s, rho_v, rho_l, T);
  const double T_bub = s.At(&TPF_helmz::T_P_liq, p);
  FinishAtPressure(s, s.blend ? glide(s, T_bub) : T_bub, rho_v, rho_l, T);
}

// The temperature slopes of the two saturated densities.
Phases SplineSlopes(const Saturation &s, double T) {
  return {s.SlopeAt(&TPF_helmz::rho_T_vap, T), s.SlopeAt(&TPF_helmz::rho_T_liq, T)};
}

// Newton iteration of a blend's glide: steps until |dT| < 1e-12, 12 at most.
template <class Step>
double GlideNewton(double T, Step &&step) {
  int pass = 0;
  double dT = 0.0;
  do {
    dT = step(T);
    T += dT;
  } while (std::fabs(dT) >= 1e-12 && pass++ <= 10);
  return T;
}

double Dvdt(const Saturation &s, double T, double rho) {
  const double a = s.At(&TPF_helmz::a_T_Pv_Sat, T);
  const double da = s.SlopeAt(&TPF_helmz::a_T_Pv_Sat, T);
  const double db = s.SlopeAt(&TPF_helmz::b_T_Pv_Sat, T);
  return (da + db / rho) / (rho * a);
}

}  // namespace

extern "C" {

// ---- Saturation at a temperature ----

void helmholtz_sat1_t_(const double *T, const double *rho, double *rho_v, double *rho_l, double *p,
                       const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  Phases ph{};
  if (!SplineStart(s, *T, ph)) return CriticalByT(s, rho_v, rho_l, p);
  if (!s.blend) {
    EqualAreaPass(s, *T, ph);
    const PhasePressures phase = SettledPhases(s, *T, ph);
    *p = MixturePressure(phase, Quality(ph, *rho), s.At(&TPF_helmz::P_T_liq, *T));
  } else {
    bool inside = false;
    *p = BlendPressureAtDensity(s, *T, ph, *rho, &inside);
    if (inside) ph = {s.At(&TPF_helmz::rho_P_vap, *p), s.At(&TPF_helmz::rho_P_liq, *p)};
  }
  Write(ph, rho_v, rho_l);
}

void helmholtz_sat1_t_opt_(const double *T, const double *rho, double *rho_v, double *rho_l,
                           double *p, const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return CriticalByT(s, rho_v, rho_l, p);
  const Phases ph = SplinePhases(s, *T);
  if (!s.blend) {
    *p = s.At(&TPF_helmz::P_T_liq, *T);
  } else {
    bool inside = false;
    *p = BlendPressureAtDensity(s, *T, ph, *rho, &inside);
  }
  Write(ph, rho_v, rho_l);
}

void helmholtz_sat2_t_(const double *T, const double *x, double *rho_v, double *rho_l, double *p,
                       const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  Phases ph{};
  if (!SplineStart(s, *T, ph)) return CriticalByT(s, rho_v, rho_l, p);
  if (!s.blend) {
    EqualAreaPass(s, *T, ph);
    *p = MixturePressure(SettledPhases(s, *T, ph), *x, s.At(&TPF_helmz::P_T_liq, *T));
  } else {
    *p = BlendPressureAtQuality(s, *T, ph, *x);
  }
  Write(ph, rho_v, rho_l);
}

void helmholtz_sat2_t_opt_(const double *T, const double *x, double *rho_v, double *rho_l,
                           double *p, const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return CriticalByT(s, rho_v, rho_l, p);
  const Phases ph = SplinePhases(s, *T);
  *p = s.blend ? BlendPressureAtQuality(s, *T, ph, *x) : s.At(&TPF_helmz::P_T_liq, *T);
  Write(ph, rho_v, rho_l);
}

void helmholtz_sat3_t_(const double *T, double *rho_v, double *rho_l, double *p, const int *rank,
                       const int *slot) {
  const Saturation s(rank, slot);
  Phases ph{};
  if (!SplineStart(s, *T, ph)) return CriticalByT(s, rho_v, rho_l, p);
  if (s.blend) {
    // The mean of the bubble and dew pressures, as the weights 0 and 1 give
    // them. The equation's pressure at the splined liquid density would
    // amplify the density's interpolation error by the liquid's bulk modulus
    // over the pressure (R410A at 200.19 K: 2.6e4 times 5e-8, the mean
    // 6.7e-4 low).
    *p = std::min(MeanSplinePressure(s, *T), s.pc);
  } else {
    EqualAreaPass(s, *T, ph);
    *p = std::min(MixturePressure(SettledPhases(s, *T, ph), 0.5, MeanSplinePressure(s, *T)), s.pc);
  }
  Write(ph, rho_v, rho_l);
}

void helmholtz_sat3_t_opt_(const double *T, double *rho_v, double *rho_l, double *p,
                           const int *rank, const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return CriticalByT(s, rho_v, rho_l, p);
  Write(SplinePhases(s, *T), rho_v, rho_l);
  *p = s.blend ? MeanSplinePressure(s, *T) : s.At(&TPF_helmz::P_T_liq, *T);
}

// ---- Saturation at a pressure ----

void helmholtz_sat3_p_opt_(const double *p, double *rho_v, double *rho_l, double *T,
                           const int *rank, const int *slot) {
  AtPressure(*p, rho_v, rho_l, T, rank, slot, [&](const Saturation &s, double T_bub) {
    return 0.5 * (T_bub + s.At(&TPF_helmz::T_P_vap, *p));
  });
}

void helmholtz_sat1_p_opt_(const double *p, const double *rho, double *rho_v, double *rho_l,
                           double *T, const int *rank, const int *slot) {
  AtPressure(*p, rho_v, rho_l, T, rank, slot, [&](const Saturation &s, double T_bub) {
    const Phases edge{s.At(&TPF_helmz::rho_P_vap, *p), s.At(&TPF_helmz::rho_P_liq, *p)};
    const double T_dew = s.At(&TPF_helmz::T_P_vap, *p);
    if (*rho >= edge.rho_l) return T_bub;
    if (*rho <= edge.rho_v) return T_dew;
    const double x = Quality(edge, *rho);
    return GlideNewton(x * T_dew + (1.0 - x) * T_bub, [&](double t) {
      const double da = s.SlopeAt(&TPF_helmz::a_T_Pv_Sat, t);
      const double db = s.SlopeAt(&TPF_helmz::b_T_Pv_Sat, t);
      return (*p - LawPressure(s, t, *rho)) / (da * *rho + db);
    });
  });
}

void helmholtz_sat2_p_opt_(const double *p, const double *x, double *rho_v, double *rho_l,
                           double *T, const int *rank, const int *slot) {
  AtPressure(*p, rho_v, rho_l, T, rank, slot, [&](const Saturation &s, double T_bub) {
    if (*x <= 0.0) return T_bub;
    const double T_dew = s.At(&TPF_helmz::T_P_vap, *p);
    if (*x >= 1.0) return T_dew;
    return GlideNewton(*x * T_dew + (1.0 - *x) * T_bub, [&](double t) {
      const Phases ph = SplinePhases(s, t);
      const Phases slope = SplineSlopes(s, t);
      const double rho_m = MixtureDensity(ph, *x);
      const double a = s.At(&TPF_helmz::a_T_Pv_Sat, t);
      const double da = s.SlopeAt(&TPF_helmz::a_T_Pv_Sat, t);
      const double db = s.SlopeAt(&TPF_helmz::b_T_Pv_Sat, t);
      const double drho_m = rho_m * rho_m *
                            (*x * slope.rho_v / (ph.rho_v * ph.rho_v) +
                             (1.0 - *x) * slope.rho_l / (ph.rho_l * ph.rho_l));
      return (*p - LawPressure(s, t, rho_m)) / (da * rho_m + a * drho_m + db);
    });
  });
}

// h is on the engine's scale: ideal-gas internal energy plus helmholtz_h_.
void helmholtz_sat4_p_opt_(const double *p, const double *h, double *rho_v, double *rho_l,
                           double *T, const int *rank, const int *slot) {
  AtPressure(*p, rho_v, rho_l, T, rank, slot, [&](const Saturation &s, double T_bub) {
    const int *cpRank = &tpf::IdealGasModel(*tpf::PropertyTable(), *slot).rank;
    const auto enthalpy = [&](double rho, double t) {
      return cpexp_helmholtz_u_(&t, cpRank, slot) + helmholtz_h_(&rho, &t, rank, slot);
    };
    const double T_dew = s.At(&TPF_helmz::T_P_vap, *p);
    const double h_v = enthalpy(s.At(&TPF_helmz::rho_P_vap, *p), T_dew);
    const double h_l = enthalpy(s.At(&TPF_helmz::rho_P_liq, *p), T_bub);
    if (*h <= h_l) return T_bub;
    if (*h >= h_v) return T_dew;
    // Residual cp of a phase: cv - T (dp/dT)^2 / (dp/dv).
    const auto cp = [&](double rho, double t) {
      const double dpdt = s.Dpdt(rho, t);
      return helmholtz_cv_(&rho, &t, rank, slot) - t * dpdt * dpdt / s.Dpdv(rho, t);
    };
    const double lo = std::min(T_bub, T_dew), hi = std::max(T_bub, T_dew);
    double t = T_bub + (*h - h_l) / (h_v - h_l) * (T_dew - T_bub);
    int pass = 0;
    double dT = 0.0;
    do {
      const Phases ph = SplinePhases(s, t);
      const Phases slope = SplineSlopes(s, t);
      const double a = s.At(&TPF_helmz::a_T_Pv_Sat, t), b = s.At(&TPF_helmz::b_T_Pv_Sat, t);
      const double u0 = cpexp_helmholtz_u_(&t, cpRank, slot);
      const double hv = helmholtz_h_(&ph.rho_v, &t, rank, slot) + u0;
      const double hl = helmholtz_h_(&ph.rho_l, &t, rank, slot) + u0;
      const double c_v = cp(ph.rho_v, t), c_l = cp(ph.rho_l, t);
      const double rho_m = (*p - b) / a;
      const double x = Quality(ph, rho_m);
      const double dvdt = helmholtz_sat1_t_dvdt_(&t, &rho_m, rank, slot);
      const double vl2 = slope.rho_l / (ph.rho_l * ph.rho_l);
      const double vv2 = slope.rho_v / (ph.rho_v * ph.rho_v);
      const double dxdT =
          ph.rho_v * ph.rho_l / (ph.rho_l - ph.rho_v) * (vl2 + dvdt + (vv2 - vl2) * x);
      const double dhdT = (c_v - c_l) * x + c_l + (hv - hl) * dxdT;
      dT = (*h - (hl + x * (hv - hl))) / dhdT;
      t = std::clamp(t + dT, lo, hi);
    } while (std::fabs(dT) >= 1e-12 && pass++ <= 10);
    return t;
  });
}

// ---- Derivatives of a two-phase mixture (0 at or above Tc) ----

double helmholtz_sat1_t_dpdv_(const double *T, const double *rho, const int *rank,
                              const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return 0.0;
  return -s.At(&TPF_helmz::a_T_Pv_Sat, *T) * *rho * *rho;
}

double helmholtz_sat1_t_dpdt_(const double *T, const double *rho, const int *rank,
                              const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return 0.0;
  return *rho * s.SlopeAt(&TPF_helmz::a_T_Pv_Sat, *T) + s.SlopeAt(&TPF_helmz::b_T_Pv_Sat, *T);
}

// Along the two-phase law at constant pressure; a pure fluid (a = 0) has none.
double helmholtz_sat1_t_dvdt_(const double *T, const double *rho, const int *rank,
                              const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return 0.0;
  return Dvdt(s, *T, *rho);
}

// Residual (du/dT) at constant mean density: each phase moves along its
// saturation curve and the quality shifts between them. The ideal-gas part
// depends on T alone, so the caller adds the ideal-gas cv.
double helmholtz_sat1_t_dudt_(const double *T, const double *rho, const int *rank,
                              const int *slot) {
  const Saturation s(rank, slot);
  if (!(*T < s.Tc)) return 0.0;
  Phases ph{};
  double p = 0.0;
  helmholtz_sat1_t_opt_(T, rho, &ph.rho_v, &ph.rho_l, &p, rank, slot);
  const double x = ph.rho_v / *rho * (ph.rho_l - *rho) / (ph.rho_l - ph.rho_v);
  const double dvv = -s.SlopeAt(&TPF_helmz::rho_T_vap, *T) / (ph.rho_v * ph.rho_v);
  const double dvl = -s.SlopeAt(&TPF_helmz::rho_T_liq, *T) / (ph.rho_l * ph.rho_l);
  const double dxdT = -(dvl + x * (dvv - dvl)) / (1.0 / ph.rho_v - 1.0 / ph.rho_l);
  const auto c = [&](double r, double dvdT) {
    return helmholtz_cv_(&r, T, rank, slot) + helmholtz_dudv_(&r, T, rank, slot) * dvdT;
  };
  const double c_v = c(ph.rho_v, dvv), c_l = c(ph.rho_l, dvl);
  const double du = helmholtz_u_(&ph.rho_v, T, rank, slot) - helmholtz_u_(&ph.rho_l, T, rank, slot);
  return (c_v - c_l) * x + c_l + du * dxdT;
}

}  // extern "C"
