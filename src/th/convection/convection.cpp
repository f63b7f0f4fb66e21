// Nusselt-number correlations: Churchill and Chu for vertical plates and
// horizontal cylinders, the classical horizontal-plate laws, the laminar and
// turbulent flat-plate laws, Hilpert's table for cylinders in cross flow, and
// the inclined-enclosure correlations of Hollands et al., Catton, and
// MacGregor and Emery.
#include "th/convection.h"

#include <cmath>
#include <cstdio>

#include "runtime/memo/exact_memo.h"
#include "runtime/qorutils.h"

namespace {

constexpr double kPi6 = 0.5235987755982988;
constexpr double kPi2 = 1.5707963267948966;
constexpr double k5Pi6 = 2.6179938779914944;
constexpr double kPi = 3.141592653589793;
constexpr double kQuarter = 0.25;
constexpr double kThird = 0.3333333333333333;
constexpr double kSixth = 0.16666666666666666;
constexpr double k9_16 = 0.5625;
constexpr double k8_27 = 0.2962962962962963;

// Rayleigh number at which the two horizontal-plate laws meet (3.6^12).
constexpr double kHotFaceUpTransition = 4738381.34;

// Churchill and Chu, vertical (or inclined, on Ra sin beta) plate.
double ChurchillChu(double x, double Pr) {
  const double d = std::pow(1.0 + std::pow(0.492 / Pr, k9_16), k8_27);
  const double s = 0.825 + 0.387 * std::pow(x, kSixth) / d;
  return s * s;
}

// Horizontal plate, hot face up (or cold face down). The law is chosen on the
// caller's Ra even when x is the Rayleigh number of another length.
double HotFaceUp(double x, double Ra) {
  return Ra < kHotFaceUpTransition ? 0.54 * std::pow(x, kQuarter) : 0.15 * std::pow(x, kThird);
}

// Horizontal plate, hot face down (or cold face up).
double HotFaceDown(double x) { return 0.27 * std::pow(x, kQuarter); }

// Ends the run; the value is never used.
double AngleError(const char *format, double beta) {
  qorfprintf(stderr, format, beta);
  QorExit(1);
  return std::nan("");
}

constexpr char kBelowZero[] =
    "\nAn inclination angle inferior to 0 (beta = %f rad) is not allowed for the calculation of "
    "external free convection for a plate.\n";
constexpr char kAbovePi[] =
    "\nAn inclinantion angle superior to PI (beta = %f rad) is not allowed for the calculation "
    "of external free convection for a plate.\n";

// The rows are tested in order with plain comparisons, so a NaN angle falls
// through every row to the last error.
double FreePlate(double Pr, double Ra, double beta, bool fluidWarmer, double r) {
  const double Rar3 = Ra * r * r * r;
  if (beta < 0.0) return AngleError(kBelowZero, beta);
  if (fluidWarmer) {
    if (beta == 0.0) return HotFaceDown(Ra);
    if (beta < kPi6) {
      const double n0 = HotFaceDown(Rar3);
      return n0 + (std::sin(beta) / std::sin(kPi6)) * (ChurchillChu(Ra * std::sin(kPi6), Pr) - n0);
    }
    if (beta <= kPi2) return ChurchillChu(Ra * std::sin(beta), Pr);
    if (beta < kPi) {
      const double n0 = HotFaceUp(Rar3, Ra);
      return n0 + std::sin(beta) * (ChurchillChu(Ra, Pr) - n0);
    }
    if (beta == kPi) return HotFaceUp(Ra, Ra);
  } else {
    if (beta == 0.0) return HotFaceUp(Ra, Ra);
    if (beta < kPi2) {
      const double n0 = HotFaceUp(Rar3, Ra);
      return n0 + std::sin(beta) * (ChurchillChu(Ra, Pr) - n0);
    }
    if (beta <= k5Pi6) return ChurchillChu(Ra * std::sin(beta), Pr);
    if (beta < kPi) {
      const double n0 = HotFaceDown(Rar3);
      return n0 + (std::sin(beta) / std::sin(kPi6)) * (ChurchillChu(Ra * std::sin(k5Pi6), Pr) - n0);
    }
    if (beta == kPi) return HotFaceDown(Ra);
  }
  return AngleError(kAbovePi, beta);
}

// Hilpert's constants for a cylinder in cross flow, by the Reynolds number
// at which each row starts.
struct HilpertRow {
  double from;
  double c;
  double m;
};
constexpr HilpertRow kHilpert[] = {
    {40000.0, 0.027, 0.805}, {4000.0, 0.193, 0.618}, {40.0, 0.683, 0.466}, {4.0, 0.911, 0.385}};

// Hilpert's law for a cylinder in cross flow, C Re^m Pr^(1/3).
double Hilpert(double Pr, double Re) {
  double c = 0.989;
  double m = 0.33;
  for (const HilpertRow &row : kHilpert) {
    if (Re >= row.from) {
      c = row.c;
      m = row.m;
      break;
    }
  }
  return c * std::pow(Re, m) * std::pow(Pr, kThird);
}

// Churchill and Chu, horizontal cylinder in free convection.
double FreeCylinder(double Pr, double Ra) {
  const double d = std::pow(1.0 + std::pow(0.559 / Pr, k9_16), k8_27);
  const double s = 0.6 + 0.387 * std::pow(Ra, kSixth) / d;
  return s * s;
}

// The cylinder laws remembered: an exchanger's gas-side Prandtl, Rayleigh and
// Reynolds numbers come back unchanged in every Jacobian column that leaves
// its gas and its wall alone.
qor::Remembered<&Hilpert> gHilpert;
qor::Remembered<&FreeCylinder> gFreeCylinder;

// Hollands et al. for a horizontal layer tilted by t (valid up to the
// critical tilt).
double TiltedLayer(double Ra, double t) {
  const double rc = Ra * std::cos(t);
  const double a = 1.0 - 1708.0 / rc;
  const double b = std::pow(rc / 5830.0, kThird) - 1.0;
  return 1.0 + 1.44 * (a > 0.0 ? a : 0.0) * (1.0 - 1708.0 * std::pow(std::sin(1.8 * t), 1.6) / rc) +
         (b > 0.0 ? b : 0.0);
}

// MacGregor and Emery, tall vertical enclosure.
double TallEnclosure(double Pr, double Ra, double A) {
  return 0.42 * std::pow(Ra, kQuarter) * std::pow(Pr, 0.012) * std::pow(A, -0.3);
}

}  // namespace

extern "C" {

void Nu_extconv_free_plate_(const double *Pr, const double *Ra, const double *beta,
                            const double *fluidT, const double *wallT, const double *r,
                            double *Nu) {
  *Nu = FreePlate(*Pr, *Ra, *beta, *fluidT > *wallT, *r);
}

void Nu_extconv_forced_plate_(const double *Pr, const double *Re, double *Nu) {
  const double prandtl = std::pow(*Pr, kThird);
  *Nu = *Re < 31836.0 ? 0.664 * std::pow(*Re, 0.5) * prandtl
                      : 0.0296 * std::pow(*Re, 0.8) * prandtl;
}

void Nu_extconv_free_cyl_(const double *Pr, const double *Ra, double *Nu) {
  *Nu = gFreeCylinder(*Pr, *Ra);
}

void Nu_extconv_forced_cyl_(const double *Pr, const double *Re, double *Nu) {
  *Nu = gHilpert(*Pr, *Re);
}

void th_Nu_extconv_free_plate_(const double *Pr, const double *Ra, const double *beta,
                               const double *fluidT, const double *wallT, const double *r,
                               double *Nu) {
  Nu_extconv_free_plate_(Pr, Ra, beta, fluidT, wallT, r, Nu);
}
void th_Nu_extconv_forced_plate_(const double *Pr, const double *Re, double *Nu) {
  Nu_extconv_forced_plate_(Pr, Re, Nu);
}
void th_Nu_extconv_free_cyl_(const double *Pr, const double *Ra, double *Nu) {
  Nu_extconv_free_cyl_(Pr, Ra, Nu);
}
void th_Nu_extconv_forced_cyl_(const double *Pr, const double *Re, double *Nu) {
  Nu_extconv_forced_cyl_(Pr, Re, Nu);
}

double th_enclosure_Nu_(const double *Pr, const double *Ra, const double *tau,
                        const double *tauCrit, const double *A) {
  const double pr = *Pr;
  const double ra = *Ra;
  const double t = *tau;
  const double tc = *tauCrit;
  const double a = *A;
  double nu = 0.0;
  if (a < 12.0) {
    const double x = pr / (0.2 + pr) * ra;
    double n90 = 0.0;
    if (a < 2.0)
      n90 = 0.18 * std::pow(x, 0.29);
    else if (a < 10.0)
      n90 = 0.22 * std::pow(x, 0.28) * std::pow(a, -0.25);
    else
      n90 = TallEnclosure(pr, ra, a);
    if (t <= tc) {
      const double n0 = TiltedLayer(ra, 0.0);
      nu = n0 * std::pow(n90 / n0, t / tc) * std::pow(std::sin(tc), t / (4.0 * tc));
    } else if (t <= kPi2) {
      nu = n90 * std::pow(std::sin(t), kQuarter);
    } else {
      nu = 1.0 + (n90 - 1.0) * std::sin(t);
    }
  } else {
    if (t <= tc)
      nu = TiltedLayer(ra, t);
    else if (t <= kPi2)
      nu = TallEnclosure(pr, ra, a) * std::pow(std::sin(t), kQuarter);
    else
      nu = 1.0 + (TallEnclosure(pr, ra, a) - 1.0) * std::sin(t);
  }
  return nu < 1.0 ? 1.0 : nu;
}

double th_enclosure_tauCrit_(const double *A) {
  double y = 1.614 * *A - 1.6;
  if (y <= 0.0) y = 0.0;
  const double degrees = 45.038 * std::pow(y, 0.138);
  if (degrees >= 70.0) return 1.2217304763960306;
  return degrees * kPi / 180.0;
}

}  // extern "C"
