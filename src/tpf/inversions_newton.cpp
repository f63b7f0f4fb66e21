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

#include "fluids.h"
#include "runtime/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/numeric.h"
#include "tpf_core.h"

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

  static void Iterate(double p, double h, State &x, const TpfFluid &f, const int *fluid) {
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
      if (Converged(d.v / x.v, d.T / x.T)) return;
    }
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

  static void Iterate(double p, double s, State &x, const TpfFluid &f, const int *fluid) {
    for (int pass = 0; pass < 100; ++pass) {
      const double dpdv = tpf_dpdv_(&x.v, &x.T, fluid);
      const double dpdt = tpf_dpdt_(&x.v, &x.T, fluid);
      const double cv = tpf_dudt_(&x.v, &x.T, fluid);
      const double P = tpf_p_(&x.v, &x.T, fluid);
      const double S = tpf_s_(&x.v, &x.T, fluid);
      double J[4] = {cv / x.T, dpdt, dpdt, dpdv};
      double r[2] = {s - S, p - P};
      const State d = NewtonStep(J, r);
      const double rv = d.v / x.v, rT = d.T / x.T;
      if (rv < -0.5 || rT < -0.5) {
        if (std::fabs(rT) > std::fabs(rv)) {
          x.T *= 0.5;
          x.v -= 0.5 * d.v * rT;
        } else {
          x.v *= 0.5;
          x.T -= 0.5 * d.T * rv;
        }
        Bound(x, f);
        continue;
      }
      x.v += d.v;
      x.T += d.T;
      Bound(x, f);
      if (Converged(rv, rT)) return;
    }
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

  if (first) {
    if (subcritical) {
      const bool liquid = *y < sat.y_l;
      M[kV] = liquid ? sat.v_l : sat.v_v;
      M[kT] = sat.T;
    } else {
      M[kV] = 0.5 * f.vc;
      M[kT] = std::fmin(f.Tc + 10.0, f.Tmax);
    }
  }
  State x{M[kV], M[kT]};
  if (subcritical) {
    if (*y < sat.y_l && x.v > sat.v_l) x = {sat.v_l, sat.T};
    if (*y > sat.y_v && x.v < sat.v_v) x = {sat.v_v, sat.T};
  }
  Inversion::Iterate(*p, *y, x, f, fluid);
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
