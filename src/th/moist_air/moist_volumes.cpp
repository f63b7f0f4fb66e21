// State derivatives of moist-air control volumes: one held at constant
// pressure whose outflow carries the volume's own state, and a closed rigid
// one whose pressure varies and whose water above saturation condenses out
// at once.
#include "runtime/dense_solve.h"
#include "th/moist_air/moist_internal.h"
#include "th/moistair.h"

using namespace qor::moist;

namespace {

struct Density {
  double rho, alpha, cp;
};

Density DensityAt(double p, double x, double T) {
  Density d{};
  moist_pxt_to_rhoalfa_(&p, &x, &T, &d.rho, &d.alpha, &d.cp);
  return d;
}

}  // namespace

// The mass rho V stays fixed. Above saturation a change of x shifts water
// between vapour and fog, and warming evaporates fog: both enter the
// effective heat capacity and the enthalpy slope in x.
extern "C" void moist_cvol_(const double *p, const double * /*spare*/, const double *xin,
                            const double *hin, const double *T, const double *x, const double *h,
                            const double *min, const double *Q, const double *V,
                            const double *mw, double *dxdt, double *dTdt) {
  Guarded();
  const Density d = DensityAt(*p, *x, *T);
  const double mass = *V * d.rho;
  const double x1 = 1.0 + *x;
  *dxdt = x1 * (*mw + *min * (*xin - *x) / (1.0 + *xin)) / mass;

  const Parts at{*p, *T};
  const double ha = at.Ha();
  const double hv = LvRef + at.Hv();
  const Saturation s = SaturationAt(*p, *T);
  double dhdx = 0.0, ce = d.cp;
  if (*x <= s.xs) {
    dhdx = (hv - ha) / (x1 * x1);
  } else {
    const double hl = at.Hl();
    dhdx = ((hl - ha) + s.xs * (hl - hv)) / (x1 * x1);
    ce = d.cp + s.dxsdT * (hv - hl) / x1;
  }
  // The added water enters as vapour at the volume's temperature.
  *dTdt = (*Q + *min * (*hin - *h) + *mw * (hv - *h) - mass * dhdx * *dxdt) / (mass * ce);
}

namespace {

// What enters the closed volume: total mass, enthalpy, water and dry air,
// the vapour injection included.
struct Inflow {
  double W = 0.0, H = 0.0, water = 0.0, air = 0.0;
};

Inflow SumInflows(double p, double T, const double *mi, const double *pi, const double *Ti,
                  const double *xi, int n, double mv) {
  Inflow in;
  in.W = mv;
  in.H = mv * (LvRef + Parts{p, T}.Hv());
  in.water = mv;
  for (int i = 0; i < n; ++i) {
    const double x1 = 1.0 + xi[i];
    in.W += mi[i];
    in.H += mi[i] * moist_temp_to_hspe_(&pi[i], &Ti[i], &xi[i]);
    in.water += mi[i] * xi[i] / x1;
    in.air += mi[i] / x1;
  }
  return in;
}

struct VolumeState {
  double V, M, x, h, hl;
  double drhodp, drhodT, drhodx;
  double dhdp, dhdT, dhdx;
  double dxsdp, dxsdT;
};

struct Rates {
  double dpdt, dTdt, dxdt, mc;
};

// Mass, energy, saturation kept and water balance in (dp/dt, dT/dt, dx/dt,
// mc), column by column; a singular matrix gives zeros.
Rates SaturatedRates(const VolumeState &v, const Inflow &in, double Q) {
  const double V = v.V, M = v.M;
  double A[16] = {
      V * v.drhodp, M * v.dhdp - V, v.dxsdp, 0.0,            // d/dt p
      V * v.drhodT, M * v.dhdT,     v.dxsdT, 0.0,            // d/dt T
      V * v.drhodx, M * v.dhdx,     -1.0,    M / (1.0 + v.x),  // d/dt x
      1.0,          v.hl - v.h,     0.0,     1.0};           // mc
  double b[4] = {in.W, Q + in.H - in.W * v.h, 0.0, in.water - v.x * in.air};
  double r[4] = {0.0, 0.0, 0.0, 0.0};
  int n = 4;
  matsol_(&n, A, b, r);
  return {r[0], r[1], r[2], r[3]};
}

// The same balances without condensate, by elimination.
Rates UnsaturatedRates(const VolumeState &v, const Inflow &in, double Q) {
  const double V = v.V, M = v.M;
  Rates r{};
  r.dxdt = (1.0 + v.x) / M * (in.water - v.x * in.air);
  const double work = M * v.dhdp - V;
  r.dTdt = (Q + in.H - in.W * v.h - M * v.dhdx * r.dxdt -
            work * (in.W - V * v.drhodx * r.dxdt) / (V * v.drhodp)) /
           (M * v.dhdT - work * v.drhodT / v.drhodp);
  r.dpdt = (in.W - V * v.drhodT * r.dTdt - V * v.drhodx * r.dxdt) / (V * v.drhodp);
  r.mc = 0.0;
  return r;
}

}  // namespace

extern "C" void moist_cvol2_(const double *p, const double *T, const double *x, const double *mi,
                             const double *pi, const double *Ti, const double *xi, const int *n,
                             const double *mv, const double *Q, const double *V, double *mc,
                             double *Hc, double *dpdt, double *dTdt, double *dxdt) {
  Guarded();
  const Density d = DensityAt(*p, *x, *T);
  VolumeState v{};
  v.V = *V;
  v.M = *V * d.rho;
  v.x = *x;
  v.h = moist_temp_to_hspe_(p, T, x);
  v.hl = Parts{*p, *T}.Hl();
  moist_drho_(p, T, x, &d.rho, &v.drhodp, &v.drhodT, &v.drhodx);
  moist_dh_(p, T, x, &d.rho, &v.dhdp, &v.dhdT, &v.dhdx);
  const Saturation s = SaturationAt(*p, *T);
  v.dxsdp = s.dxsdp;
  v.dxsdT = s.dxsdT;

  const Inflow in = SumInflows(*p, *T, mi, pi, Ti, xi, *n, *mv);
  Rates r{};
  bool condensing = false;
  if (*x >= s.xs) {
    r = SaturatedRates(v, in, *Q);
    // A negative condensate would mean evaporation: the gas is then left
    // unsaturated instead.
    condensing = r.mc >= 0.0;
  }
  if (!condensing) r = UnsaturatedRates(v, in, *Q);
  *mc = r.mc;
  *Hc = r.mc * v.hl;
  *dpdt = r.dpdt;
  *dTdt = r.dTdt;
  *dxdt = r.dxdt;
}
