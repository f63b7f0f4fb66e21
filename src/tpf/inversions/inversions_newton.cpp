// (v, T) from a pressure and an enthalpy or an entropy, by the front end's
// own Newton methods on the properties of the thermodynamic front end. The
// caller owns a memory of four doubles {v, T, p, y} (y the enthalpy or the
// entropy): the last answer and the inputs it solved. It starts the next
// iteration and answers unchanged inputs at once. On the first evaluation of
// a run the start comes from saturation (below the critical pressure) or
// from the critical point; a locked evaluation reads the memory but never
// writes it, so the perturbed states of a Jacobian column do not move the
// start of the next free evaluation. Inside the two-phase dome the answer is
// the saturated mixture, with no iteration.
#include <cmath>

#include "tpf/components/component_access.h"
#include "tpf/frontend/fluids.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/dense_solve.h"
#include "tpf/tpf_core.h"

namespace {

// The saturated phases at the pressure and their enthalpies or entropies.
struct Saturation {
  double v_v = 0.0, v_l = 0.0, T = 0.0;
  double y_v = 0.0, y_l = 0.0;
};

// One state of the iteration.
struct State {
  double v, T;
};

// The fluid's bounds on the iterates.
void Bound(State &x, const TpfFluid &f) {
  if (x.v <= f.vmin) x.v = f.vmin;
  if (x.T >= f.Tmax) x.T = f.Tmax;
}

// The Newton step (dT, dv) of the 2 x 2 system J (dT, dv) = r, J by columns;
// a singular J gives (0, 0).
State NewtonStep(double J[4], double r[2]) {
  int n = 2;
  double d[2] = {0.0, 0.0};
  matsol_(&n, J, r, d);
  return {d[1], d[0]};
}

bool Converged(double rv, double rT) { return std::fabs(rv) <= 1e-14 && std::fabs(rT) <= 1e-14; }

// The Newton step of an isentropic state on (T, v): J (dT, dv) = (s - S,
// p - P) with the Jacobian of (s, p) by T and v.
State EntropyStep(double dpdv, double dpdt, double cv, double T, double ds, double dp) {
  double J[4] = {cv / T, dpdt, dpdt, dpdv};
  double r[2] = {ds, dp};
  return NewtonStep(J, r);
}

// The change an entropy iteration takes from a Newton step d at x, with
// r_v and r_T the step relative to v and T: a step that would lower v or T by
// more than half is replaced by halving the one that falls faster and moving
// the other by half its step scaled by that fall.
struct Taken {
  State d;
  bool damped;
};

Taken Damp(const State &x, const State &d, double rv, double rT) {
  if (!(rv < -0.5 || rT < -0.5)) return {d, false};
  if (std::fabs(rT) > std::fabs(rv)) return {{-0.5 * d.v * rT, -0.5 * x.T}, true};
  return {{-0.5 * x.v, -0.5 * d.T * rv}, true};
}

// An answer the iteration may keep: finite, mechanically stable (p falls
// as v grows), and meeting p and y far inside the rounding any later use
// could see. Above the critical pressure a fluid colder than the critical
// temperature is a compressed liquid, denser than its saturated liquid: a
// larger volume there is a state inside the equation's loops. Only answers
// that fail this are solved again.
bool SoundAnswer(double p, double y, const State &x, double P, double Y, double dpdv,
                 double yScale, const TpfFluid &f, const int *fluid) {
  if (!(std::isfinite(P) && std::isfinite(Y) && dpdv < 0.0)) return false;
  if (p > f.pc && x.T < f.Tc) {
    double v_v = 0.0, v_l = 0.0, psat = 0.0;
    tpf_sat3_(&x.T, &v_v, &v_l, &psat, fluid);
    if (x.v > v_l) return false;
  }
  return std::fabs(P - p) <= 1e-6 * std::fabs(p) && std::fabs(Y - y) <= 1e-6 * yScale;
}

// Pressure and enthalpy: steps limited to doubling or halving, at most 50
// passes.
struct ByEnthalpy {
  static Saturation Saturate(const double *p, const double *h, const int *fluid) {
    double rho_v = 0.0, rho_l = 0.0;
    Saturation s;
    tpf_sat4_p_(p, h, &rho_v, &rho_l, &s.T, fluid);
    s.v_v = 1.0 / rho_v;
    s.v_l = 1.0 / rho_l;
    double u_v = 0.0, u_l = 0.0;
    tpf_u_2p_(&s.T, &rho_v, &rho_l, &u_v, &u_l, fluid);
    s.y_v = u_v + *p * s.v_v;
    s.y_l = u_l + *p * s.v_l;
    return s;
  }

  static bool Sound(double p, double h, const State &x, const TpfFluid &f, const int *fluid) {
    const double H = tpf_h_(&x.v, &x.T, fluid), P = tpf_p_(&x.v, &x.T, fluid);
    return SoundAnswer(p, h, x, P, H, tpf_dpdv_(&x.v, &x.T, fluid), std::fabs(h) + p * x.v, f,
                       fluid);
  }

  static bool Iterate(double p, double h, State &x, const TpfFluid &f, const int *fluid) {
    for (int pass = 0; pass < 50; ++pass) {
      const double dpdv = tpf_dpdv_(&x.v, &x.T, fluid);
      const double dpdt = tpf_dpdt_(&x.v, &x.T, fluid);
      const double cv = tpf_dudt_(&x.v, &x.T, fluid);
      const double P = tpf_p_(&x.v, &x.T, fluid);
      const double H = tpf_h_(&x.v, &x.T, fluid);
      double J[4] = {cv + x.v * dpdt, dpdt, x.T * dpdt + x.v * dpdv, dpdv};
      double r[2] = {h - H, p - P};
      State d = NewtonStep(J, r);
      d.v = std::fmin(std::fmax(d.v, -0.5 * x.v), x.v);
      d.T = std::fmin(std::fmax(d.T, -0.5 * x.T), x.T);
      x.v += d.v;
      x.T += d.T;
      Bound(x, f);
      if (x.T < 0.0) x.T = 0.0;
      if (Converged(d.v / x.v, d.T / x.T)) return true;
    }
    return false;
  }
};

// Pressure and entropy: a step that would lower v or T by more than half is
// replaced by halving the one that falls faster, at most 100 passes.
struct ByEntropy {
  static Saturation Saturate(const double *p, const double * /*s*/, const int *fluid) {
    Saturation s;
    tpf_dpdtsat_(p, &s.v_v, &s.v_l, &s.T, fluid);
    s.y_v = tpf_s_(&s.v_v, &s.T, fluid);
    s.y_l = tpf_s_(&s.v_l, &s.T, fluid);
    return s;
  }

  static bool Sound(double p, double s, const State &x, const TpfFluid &f, const int *fluid) {
    const double S = tpf_s_(&x.v, &x.T, fluid), P = tpf_p_(&x.v, &x.T, fluid);
    return SoundAnswer(p, s, x, P, S, tpf_dpdv_(&x.v, &x.T, fluid), std::fabs(s) + p * x.v / x.T,
                       f, fluid);
  }

  static bool Iterate(double p, double s, State &x, const TpfFluid &f, const int *fluid) {
    for (int pass = 0; pass < 100; ++pass) {
      const double dpdv = tpf_dpdv_(&x.v, &x.T, fluid);
      const double dpdt = tpf_dpdt_(&x.v, &x.T, fluid);
      const double cv = tpf_dudt_(&x.v, &x.T, fluid);
      const double P = tpf_p_(&x.v, &x.T, fluid);
      const double S = tpf_s_(&x.v, &x.T, fluid);
      const State d = EntropyStep(dpdv, dpdt, cv, x.T, s - S, p - P);
      const double rv = d.v / x.v, rT = d.T / x.T;
      const Taken t = Damp(x, d, rv, rT);
      x.v += t.d.v;
      x.T += t.d.T;
      Bound(x, f);
      if (!t.damped && Converged(rv, rT)) return true;
    }
    return false;
  }
};

// The memory's layout.
enum Slot4 { kV = 0, kT = 1, kP = 2, kY = 3 };

template <class Inversion>
void Invert(const double *p, const double *y, double *v, double *T, double *M, const int *fluid) {
  const TpfFluid &f = tpf::Fluid(*fluid);
  const bool first = firstc_() != 0;
  const bool locked = getofg_() == 1;
  if (!first && M[kY] == *y && M[kP] == *p) {
    *v = M[kV];
    *T = M[kT];
    return;
  }

  // Below the critical pressure the saturated phases bound the dome. At pc
  // itself the engines give the critical answer (no liquid): such a state is
  // solved as a supercritical one.
  Saturation sat;
  bool subcritical = false;
  if (*p <= f.pc) {
    sat = Inversion::Saturate(p, y, fluid);
    subcritical = sat.v_l > 0.0;
  }
  if (subcritical && sat.y_l <= *y && *y <= sat.y_v) {
    *T = sat.T;
    *v = sat.v_l + (sat.v_v - sat.v_l) * (*y - sat.y_l) / (sat.y_v - sat.y_l);
    if (first || !locked) {
      M[kV] = *v;
      M[kT] = *T;
    }
    return;
  }

  // The run's own start: the saturated phase on the answer's side, or a
  // state near the critical point.
  State coldStart{0.5 * f.vc, std::fmin(f.Tc + 10.0, f.Tmax)};
  if (subcritical) coldStart = {*y < sat.y_l ? sat.v_l : sat.v_v, sat.T};
  if (first) {
    M[kV] = coldStart.v;
    M[kT] = coldStart.T;
  }
  State x{M[kV], M[kT]};
  if (subcritical) {
    if (*y < sat.y_l && x.v > sat.v_l) x = {sat.v_l, sat.T};
    if (*y > sat.y_v && x.v < sat.v_v) x = {sat.v_v, sat.T};
  }
  const State warm = x;
  const bool converged = Inversion::Iterate(*p, *y, x, f, fluid);
  // A remembered start far from the answer can lead the iteration through
  // the equation's unstable loops, onto a state of the right p and y that no
  // stable fluid has, or out of the equation's range. Such an answer is
  // solved again from the run's own start. A converged answer can only be
  // such a state above the critical pressure below the critical
  // temperature; elsewhere it is kept without a further evaluation.
  const bool suspect = !converged || (*p > f.pc && x.T < f.Tc);
  if (suspect && !Inversion::Sound(*p, *y, x, f, fluid) &&
      (warm.v != coldStart.v || warm.T != coldStart.T)) {
    x = coldStart;
    Inversion::Iterate(*p, *y, x, f, fluid);
  }
  *v = x.v;
  *T = x.T;
  if (!locked && !std::isnan(x.v)) {
    M[kV] = x.v;
    M[kT] = x.T;
    M[kP] = *p;
    M[kY] = *y;
  }
}

}  // namespace

extern "C" {

void tpf_ph_to_tv_(const double *p, const double *h, double *v, double *T, double *memory,
                   const int *fluid) {
  Invert<ByEnthalpy>(p, h, v, T, memory, fluid);
}

void tpf_ps_to_tv_(const double *p, const double *s, double *v, double *T, double *memory,
                   const int *fluid) {
  Invert<ByEntropy>(p, s, v, T, memory, fluid);
}

}  // extern "C"

// ---- The isentropic enthalpy rise between two components. ----

namespace {

// What the state request of a component gives.
struct ComponentState {
  double T = 0.0, h = 0.0, x = 0.0, rho_v = 0.0, rho_l = 0.0, Tsat = 0.0;
};

ComponentState Request(const int *component, double *p, double *rho) {
  ComponentState a;
  int state = 0;
  tpf_thermo_2_(component, p, rho, &a.T, &a.h, &a.x, &a.rho_v, &a.rho_l, &a.Tsat, &state);
  return a;
}

// An outlet state on (T, rho).
struct Outlet {
  double T, rho;
};

// The isentropic change: the inlet's entropy and enthalpy, the outlet
// pressure with its saturated states, and the inlet's memory of the outlet
// state, which a locked evaluation never writes.
struct Isentrope {
  int fluid;
  bool locked;
  double s1, h1, p2;
  ComponentState sat2;
  double s_v2 = 0.0, s_l2 = 0.0;  // outlet saturated entropies, when p2 has a dome
  double *memory;                 // {T, rho}

  void Remember(double T, double rho) const {
    if (locked || std::isnan(T)) return;
    memory[0] = T;
    memory[1] = rho;
  }
  double EnthalpyAt(double rho, double T) const {
    return tpf_u_2_(&rho, &T, &fluid) + p2 / rho;
  }
  // Inside the outlet's dome the isentropic state is the saturated mixture of
  // the inlet's entropy: no iteration.
  double TwoPhaseRise() const {
    const double xs = (s1 - s_l2) / (s_v2 - s_l2);
    const double rho_v = sat2.rho_v, rho_l = sat2.rho_l;
    const double rho = rho_v * rho_l / (rho_v + xs * (rho_l - rho_v));
    Remember(sat2.Tsat, rho);
    const double h_v = EnthalpyAt(rho_v, sat2.Tsat), h_l = EnthalpyAt(rho_l, sat2.Tsat);
    return xs * (h_v - h_l) + h_l - h1;
  }
  // Newton on (T, v) with the density carried, without bounds.
  Outlet Iterate(Outlet o) const {
    for (int pass = 0; pass < 100; ++pass) {
      const double dpdv = tpf_dpdv_2_(&o.rho, &o.T, &fluid);
      const double dpdt = tpf_dpdt_2_(&o.rho, &o.T, &fluid);
      const double cv = tpf_dudt_2_(&o.rho, &o.T, &fluid);
      const double P = tpf_p_2_(&o.rho, &o.T, &fluid);
      const double S = tpf_s_2_(&o.rho, &o.T, &fluid);
      const State d = EntropyStep(dpdv, dpdt, cv, o.T, s1 - S, p2 - P);
      const double rv = d.v * o.rho, rT = d.T / o.T;
      const Taken t = Damp({1.0 / o.rho, o.T}, d, rv, rT);
      o.T += t.d.T;
      o.rho = o.rho / (1.0 + o.rho * t.d.v);
      if (!t.damped && Converged(rv, rT)) break;
    }
    return o;
  }
};

// The inlet entropy: a two-phase inlet mixes its saturated phases' entropies.
double InletEntropy(const TpfComponent &in, const ComponentState &a, double rho1, int fluid) {
  if (in.phase != TPF_PHASE_TWO_PHASE) return tpf_s_2_(&rho1, &a.T, &fluid);
  const double s_v = tpf_s_2_(&a.rho_v, &a.Tsat, &fluid);
  const double s_l = tpf_s_2_(&a.rho_l, &a.Tsat, &fluid);
  return s_l + a.x * (s_v - s_l);
}

// Above the critical pressure from a vapour-like inlet: the state on the
// critical isochore at p2 brackets the isentrope from the vapour side; a
// lower entropy is found by the secant between it and the inlet's isochore.
Outlet SupercriticalStart(const Isentrope &is, const TpfFluid &f, double T1, double rho1) {
  const int start = 1, fluid = is.fluid;
  int unused = 0;
  double rho_a = is.sat2.rho_v, Ta_start = 1.01 * f.Tc, p2 = is.p2;
  const double Ta = tpf_pv_to_t_(&p2, &rho_a, &Ta_start, &start, &unused, &fluid);
  const double sa = tpf_s_2_(&rho_a, &Ta, &fluid);
  if (is.s1 >= sa) return {Ta, rho_a};
  double Tb_start = T1;
  const double Tb = tpf_pv_to_t_(&p2, &rho1, &Tb_start, &start, &unused, &fluid);
  const double sb = tpf_s_2_(&rho1, &Tb, &fluid);
  const double w = (sb - is.s1) / (sa - sb);
  return {Tb - w * (Ta - Tb), rho1 - w * (rho_a - rho1)};
}

}  // namespace

extern "C" double tpf_dhis_comp_(double *p1, double *p2, double *rho1, double *rho2,
                                 const int *inlet, const int *outlet) {
  TpfComponent &in = tpf::ComponentOrExit(*inlet, "tpf_dhis_comp_");
  (void)tpf::ComponentViewOrExit(*outlet, "tpf_dhis_comp_");
  const TpfFluid &f = tpf::FluidOfComponent(in, "tpf_dhis_comp_");
  const int fluid = in.fluid;
  const ComponentState a1 = Request(inlet, p1, rho1);
  Isentrope is{fluid, getofg_() == 1, 0.0, a1.h, *p2, Request(outlet, p2, rho2),
               0.0, 0.0, in.isentropic_out};
  is.s1 = InletEntropy(in, a1, *rho1, fluid);

  // Below the critical pressure the outlet's saturated entropies bound the
  // dome. At pc itself the engines give no liquid: the state is solved as a
  // supercritical one.
  const bool dome = *p2 <= f.pc && is.sat2.rho_l > 0.0;
  if (dome) {
    is.s_v2 = tpf_s_2_(&is.sat2.rho_v, &is.sat2.Tsat, &fluid);
    is.s_l2 = tpf_s_2_(&is.sat2.rho_l, &is.sat2.Tsat, &fluid);
  }
  const bool wet = dome && is.s_l2 <= is.s1 && is.s1 <= is.s_v2;

  if (firstc_() != 0) {
    Outlet start{a1.T, *rho1};
    if (dome) {
      if (wet) return is.TwoPhaseRise();
      if (is.s1 > is.s_v2) start = {is.sat2.Tsat, is.sat2.rho_v};
    } else if (!(*p1 > f.pc || in.phase == TPF_PHASE_LIQUID)) {
      start = SupercriticalStart(is, f, a1.T, *rho1);
    }
    is.memory[0] = start.T;
    is.memory[1] = start.rho;
  }

  Outlet o{is.memory[0], is.memory[1]};
  if (dome && *p1 < f.pc && *p2 < f.pc) {
    if (wet) return is.TwoPhaseRise();
    if (is.s1 < is.s_l2 && o.rho < is.sat2.rho_l) o = {is.sat2.Tsat, is.sat2.rho_l};
    if (is.s1 > is.s_v2 && o.rho > is.sat2.rho_v) o = {is.sat2.Tsat, is.sat2.rho_v};
  }
  o = is.Iterate(o);
  is.Remember(o.T, o.rho);
  return is.EnthalpyAt(o.rho, o.T) - is.h1;
}
