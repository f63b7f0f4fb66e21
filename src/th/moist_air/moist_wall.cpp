// Convective exchange of a moist-air stream with a wall: a power-law Nusselt
// correlation kept above a floor by a smooth maximum, finned surfaces (dry or
// wet fins), and condensation on a wall colder than the stream's dew point.
#include <cmath>

#include "runtime/qorutils.h"
#include "th/moist_air/moist_internal.h"
#include "th/moistair.h"
#include "thh/thhprops.h"

using namespace qor::moist;

extern "C" double th_smooth_(const double *x0, const double *x1, const double *w) {
  const double s = (*x1 - *x0) * ln2 / *x0 / *w;
  if (s < -42.0) return *x0;
  if (s > 42.0) return *x1;
  return *x0 * (1.0 + std::log(std::exp(s) + 1.0) * *w / ln2);
}

namespace {

[[noreturn]] void EndRun() {
  QorExit(1);
  qor::RaiseExit(1);
}

// The smooth maximum divides by the Nusselt floor, and the transfer
// coefficient by the length.
void CheckWallData(double L, double nuMin) {
  if (!(nuMin > 0.0)) {
    qorfprintf(stderr,
               "\nWall convection with condensation: the minimum Nusselt number (%g) must be "
               "greater than 0.\n",
               nuMin);
    EndRun();
  }
  if (!(L > 0.0)) {
    qorfprintf(stderr,
               "\nWall convection with condensation: the characteristic length (%g m) must be "
               "greater than 0.\n",
               L);
    EndRun();
  }
}

double Enthalpy(double p, double T, double x) { return moist_temp_to_hspe_(&p, &T, &x); }

// Fin efficiency tanh(mL)/mL. A wet fin also carries the latent heat of the
// water condensing on it, which raises its effective heat capacity.
double FinEfficiency(double p, double x, double cp, double hc, double kf, double Tw, double xsw) {
  if (kf == 0.0) return 0.0;  // the limit of tanh(mL)/mL as mL grows
  double ratio = std::fabs(hc / kf);
  if (x > xsw) {
    const Parts wall{p, Tw};
    double dxs = 0.0;
    moist_dahsatdt_(&p, &Tw, &dxs);
    const double ce =
        (wall.CpA() + xsw * wall.CpV() + dxs * (LvRef + wall.Hv())) / (1.0 + xsw);
    ratio *= ce / cp;
  }
  const double mL = std::sqrt(ratio);
  return mL == 0.0 ? 1.0 : std::tanh(mL) / mL;
}

}  // namespace

extern "C" void moist_wall_conv_cond_(
    const double *T, const double *p, const double *x, const double *G, const double *Tw,
    const double *S, const double *L, const double *A, const double *kf, const double *finShare,
    const double *coef, double *m, double *u, double *Re, double *Pr, double *hc, double *Qw,
    double *Tout, double *xout, double *rhOut, double *xsw, double *mc, double *Hc, double *eta) {
  const double Cc = coef[0], a = coef[1], b = coef[2], nuMin = coef[3];
  CheckWallData(*L, nuMin);
  Guarded();

  double rho = 0.0, alpha = 0.0, cp = 0.0, mu = 0.0, lam = 0.0;
  moist_pxt_to_rhoalfa_(p, x, T, &rho, &alpha, &cp);
  const double Tc = *T - kCelsiusZero;
  moist_trans_(p, &Tc, x, &mu, &lam);
  const double h = Enthalpy(*p, *T, *x);

  *m = *G * *A;
  *u = *G / rho;
  *xsw = Xsat(*p, *Tw);

  *Re = *G * *L / mu;
  *Pr = mu * cp / lam;
  const double correlation = Cc * std::pow(*Re, a) * std::pow(*Pr, b);
  const double width = 0.01;
  const double Nu = th_smooth_(&nuMin, &correlation, &width);
  *hc = Nu * lam / *L;

  double U = 1.0;
  *eta = 0.0;
  if (*kf >= 0.0) {
    *eta = FinEfficiency(*p, *x, cp, *hc, *kf, *Tw, *xsw);
    U = 1.0 - (*finShare / 100.0) * (1.0 - *eta);
  }

  if (*m <= 0.0) {
    *Qw = 0.0;
    *mc = 0.0;
    *Hc = 0.0;
    *Tout = *Tw;
    if (*x > *xsw) {
      *xout = *xsw;
      *rhOut = 100.0;
      return;
    }
    *xout = *x;
  } else if (*x <= *xsw) {
    // Dry wall: sensible heat only, at most what brings the air to Tw.
    *xout = *x;
    *mc = 0.0;
    *Hc = 0.0;
    const double Qmax = *m * (h - Enthalpy(*p, *Tw, *x));
    *Qw = *hc * *S * U * (*T - *Tw);
    if (std::fabs(*Qw) > std::fabs(Qmax)) {
      *Qw = Qmax;
      *Tout = *Tw;
    } else {
      const double hOut = h - *Qw / *m;
      moist_hspe_to_temp_(p, &hOut, x, Tout);
    }
  } else {
    // Condensing wall: the outlet moves towards the wall state (Tw, xsw) by
    // the number of transfer units N, at most all the way.
    const double hlWall = Parts{*p, *Tw}.Hl();
    const double mcmax = *m * (*x - *xsw) / (1.0 + *x);
    const double Qmax =
        *m * h - *m * (1.0 + *xsw) / (1.0 + *x) * Enthalpy(*p, *Tw, *xsw) - mcmax * hlWall;
    const double N = *hc * *S * U / (*m * cp);
    if (N >= 1.0) {
      *Tout = *Tw;
      *xout = *xsw;
      *Qw = Qmax;
      *mc = mcmax;
    } else {
      *xout = *x + N * (*xsw - *x);
      *Tout = *T + N * (*Tw - *T);
      if (*xout > Xsat(*p, *Tout)) moist_fog_to_sat_isodh_(p, m, T, x, Tw, Tout, xout);
      *mc = *m * (*x - *xout) / (1.0 + *x);
      *Qw = *m * h - *m * (1.0 + *xout) / (1.0 + *x) * Enthalpy(*p, *Tout, *xout) - *mc * hlWall;
    }
    // The condensate leaves with the liquid library's own enthalpy.
    double tcWall = *Tw - kCelsiusZero;
    double pw = *p;
    int fluid = lw_index;
    *Hc = *mc * tfhpti_(&pw, &tcWall, &fluid);
  }

  double fog = 0.0;
  const int capFlag = 0;
  moist_ah_to_rh2_(p, Tout, xout, rhOut, &fog, &capFlag);
}
