// Properties of a moist-air state beyond its enthalpy: viscosity and
// conductivity by a Wilke-type mixing of dry air and vapour; density,
// expansion coefficient and specific heat, fog counted as liquid; and the
// partial derivatives of enthalpy and density that a closed volume needs.
#include <cmath>

#include "th/moist_air/moist_internal.h"
#include "th/moistair.h"

using namespace qor::moist;

extern "C" void moist_trans_(const double *p, const double *Tc, const double *x, double *mu,
                             double *lam) {
  const Derived &d = Guarded();
  const Parts at{*p, *Tc + kCelsiusZero};
  const double muA = at.MuA();
  const double lamA = at.LamA();
  if (*x <= 0.0) {
    *mu = muA;
    *lam = lamA;
    return;
  }
  const double muV = at.MuV();
  const double lamV = at.LamV();
  const double y = *x / d.cst_a;  // moles of vapour per mole of dry air
  const double ya = 1.0 / (1.0 + y);
  const double yv = 1.0 - ya;

  // In this order: with yv underflowing to 0 the ratios become infinite and
  // the vapour terms drop out, leaving the dry-air values.
  const double s = std::sqrt(muV) / std::sqrt(muA);
  const double q1 = s / d.cst_c;
  const double q2 = (ya / yv) * s / d.cst_b;
  const double q3 = (q1 + 2.0 + 1.0 / q1) / d.cst_d;
  *mu = muV / (1.0 + q3 * q2) + muA / (1.0 + q3 / q2);

  const double root = 1.0 + std::sqrt(lamV / lamA) * d.cst_c;
  const double phi = root * root / std::sqrt(8.0 * (1.0 + d.cst_a));
  *lam = lamA / (1.0 + (yv / ya) * phi * lamA / lamV) + lamV / (1.0 + (ya / yv) * phi);
}

extern "C" void moist_pxt_to_rhoalfa_(const double *p, const double *x, const double *T,
                                      double *rho, double *alpha, double *cp) {
  const Derived &d = Guarded();
  const Parts at{*p, *T};
  *alpha = 1.0 / *T;  // ideal gas, also with fog
  if (*x <= 0.0) {
    *cp = at.CpA();
    *rho = *p / (d.r_da * *T);
    return;
  }
  const double xs = Xsat(*p, *T);
  if (*x <= xs) {
    *cp = (at.CpA() + *x * at.CpV()) / (1.0 + *x);
    *rho = *p * (1.0 + *x) / ((d.r_da + *x * d.r_wv) * *T);
    return;
  }
  // Saturated gas plus the liquid volume of the fog, per kg of dry air.
  *cp = (at.CpA() + xs * at.CpV() + (*x - xs) * at.CpL()) / (1.0 + *x);
  *rho = (1.0 + *x) / (*T * (d.r_da + xs * d.r_wv) / *p + (*x - xs) * at.Vl());
}

extern "C" void moist_dh_(const double *p, const double *T, const double *x, const double *rho,
                          double *dhdp, double *dhdT, double *dhdx) {
  Guarded();
  const Parts at{*p, *T};
  const Saturation s = SaturationAt(*p, *T);
  const double x1 = 1.0 + *x;
  if (*x <= s.xs) {
    *dhdp = 0.0;
    *dhdT = (at.CpA() + *x * at.CpV()) / x1;
    *dhdx = (LvRef + at.Hv() - at.Ha()) / (x1 * x1);
    return;
  }
  const double hv = at.Hv(), hl = at.Hl(), ha = at.Ha();
  const double latent = LvRef + hv - hl;
  // The fog's volume term is divided by the moist-air density passed in.
  *dhdp = ((*x - s.xs) * (1.0 - *T * at.AlphaL()) / *rho + s.dxsdp * latent) / x1;
  *dhdT = (at.CpA() + s.xs * at.CpV() + (*x - s.xs) * at.CpL() + s.dxsdT * latent) / x1;
  *dhdx = ((1.0 + s.xs) * hl - s.xs * (LvRef + hv) - ha) / (x1 * x1);
}

extern "C" void moist_drho_(const double *p, const double *T, const double *x, const double *rho,
                            double *drhodp, double *drhodT, double *drhodx) {
  const Derived &d = Guarded();
  const Saturation s = SaturationAt(*p, *T);
  const double r = *rho;
  if (*x <= s.xs) {
    const double rMix = d.r_da + *x * d.r_wv;
    *drhodp = r / *p;
    *drhodT = -r / *T;
    *drhodx = *p * (d.r_da - d.r_wv) / (rMix * rMix * *T);
    return;
  }
  const Parts at{*p, *T};
  const double vl = at.Vl();
  const double G = -r * r / (1.0 + *x);
  const double R = d.r_da + s.xs * d.r_wv;
  const double vapourShift = *T * d.r_wv / *p - vl;
  // The two liquid terms are divided by the moist-air density passed in.
  *drhodp = G * (-*T * R / (*p * *p) - (*x - s.xs) / (r * at.BulkL()) + s.dxsdp * vapourShift);
  *drhodT = G * (R / *p + (*x - s.xs) * at.AlphaL() / r + s.dxsdT * vapourShift);
  *drhodx = r / (1.0 + *x) * (1.0 - r * vl);
}
