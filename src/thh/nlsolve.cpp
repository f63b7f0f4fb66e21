// The staged bracketed root finder: parabola, secant, bisection.
#include "thh/nlsolve.h"

#include <cmath>

#include "linalg/scalar_functions.h"
#include "runtime/qorutils.h"
#include "linalg/linpack.h"

namespace {

// Set by the first convergence test and kept for the life of the process.
int initialize = 1;
// Set once, to 1000 times d1mach(), on the first convergence test.
double uround = 0.0;

// The order matters: the controller advances the stage with ++stage.
enum Stage { kQuadratic = 0, kSecant = 1, kBisection = 2 };

// A point replaces the end whose value has its sign; a zero replaces hi.
void Bracket(double r, double fr, double &lo, double &hi, double &flo, double &fhi) {
  // A point whose value has flo's sign replaces lo. A point of the other sign, or a zero, replaces
  // hi, so fhi always has the opposite sign to flo or is zero. For example, with lo = 0, flo = -1,
  // r = 0.5 and fr = -0.2, lo becomes 0.5.
  if ((fr > 0.0 && flo > 0.0) || (fr < 0.0 && flo < 0.0)) {
    lo = r;
    flo = fr;
  } else {
    hi = r;
    fhi = fr;
  }
}

// Small relative to the size of the ends; the signed width, so a reversed
// bracket counts as converged.
int converged(double lo, double hi) {
  if (initialize != 0) {
    initialize = 0;
    uround = 1000.0 * d1mach();
  }
  return hi - lo <= uround * std::fmax(std::fabs(lo), std::fabs(hi)) ? 1 : 0;
}

bool Unusable(double v) { return BadNum(v) != 0; }

// One quadratic step; a failed one only moves the stage on.
void nlsol1(double &lo, double &x, double &hi, NlsolveFunction func, double &flo, double &fx,
            double &fhi, int &stage) {
  // Fits the parabola A r^2 + Bq r + Cq through (lo, flo), (x, fx) and (hi, fhi) in Lagrange form.
  // wl, wx and wh are each point's value divided by its basis denominator.
  const double d1 = x - lo;
  const double d2 = hi - lo;
  const double d3 = hi - x;
  // Coincident points would make a basis denominator zero.
  if (d1 == 0.0 || d2 == 0.0 || d3 == 0.0) {
    stage = kSecant;
    return;
  }
  const double wl = flo / (d1 * d2);
  const double wx = -fx / (d1 * d3);
  const double wh = fhi / (d2 * d3);
  const double A = wl + wx + wh;
  const double Bq = -(x + hi) * wl - (lo + hi) * wx - (lo + x) * wh;
  const double Cq = x * hi * wl + lo * hi * wx + lo * x * wh;
  if (A == 0.0 || Unusable(A)) {
    stage = kSecant;
    return;
  }
  const double delta = Bq * Bq - 4.0 * A * Cq;
  if (delta < 0.0 || Unusable(delta)) {
    stage = kSecant;
    return;
  }
  const double root = std::sqrt(delta);
  double r = (root - Bq) / 2.0 / A;
  // The "+" root is tried first and then the "-" root; only a root inside [lo, hi] is used.
  if (r < lo || r > hi) {
    r = (-Bq - root) / 2.0 / A;
    if (r < lo || r > hi) {
      stage = kSecant;
      return;
    }
  }
  // The old x is folded into the bracket before the new point is evaluated.
  Bracket(x, fx, lo, hi, flo, fhi);
  x = r;
  fx = func(&r);
}

// One secant step.
void nlsol2(double &lo, double &hi, NlsolveFunction func, double &flo, double &fhi, int &stage) {
  // This is a false-position step through the two ends. For example, lo = 0, flo = -1, hi = 2 and
  // fhi = 3 gives r = 0.5.
  double r = lo + flo * (lo - hi) / (fhi - flo);
  // A point on an end would not shrink the bracket, so the step hands over to bisection instead.
  if (Unusable(r) || r == lo || r == hi) {
    stage = kBisection;
    return;
  }
  const double fr = func(&r);
  Bracket(r, fr, lo, hi, flo, fhi);
}

// One bisection step; stalled when the bracket did not change.
void nlsol3(double &lo, double &hi, NlsolveFunction func, double &flo, double &fhi, int &stalled) {
  const double oldLo = lo;
  const double oldHi = hi;
  double r = (lo + hi) / 2.0;
  const double fr = func(&r);
  Bracket(r, fr, lo, hi, flo, fhi);
  // The bracket stalls once the midpoint rounds onto an end.
  stalled = lo == oldLo && hi == oldHi ? 1 : 0;
}

void nlsolv_controller(double *x, double lo, double hi, double flo, double fhi,
                       NlsolveFunction func, int max, int *status) {
  if (!(lo < *x && *x < hi)) *x = (lo + hi) * 0.5;
  // Reached when lo and hi have no representable point between them.
  if (*x == lo || *x == hi) {
    *status = 1;
    return;
  }
  double fx = func(x);
  if (fx == 0.0) {
    *status = 1;
    return;
  }
  int stage = kQuadratic;
  double width = hi - lo;
  for (int i = 0; i < max; ++i) {
    if (stage == kQuadratic) {
      nlsol1(lo, *x, hi, func, flo, fx, fhi, stage);
      if (stage == kQuadratic && (*x == lo || *x == hi)) {
        stage = kSecant;
        Bracket(*x, fx, lo, hi, flo, fhi);
      }
    }
    if (stage == kSecant) nlsol2(lo, hi, func, flo, fhi, stage);
    if (stage == kBisection) {
      int stalled = 0;
      nlsol3(lo, hi, func, flo, fhi, stalled);
      if (stalled != 0) {
        *x = (lo + hi) * 0.5;
        *status = 1;
        return;
      }
    }
    // Outside the quadratic stage, the estimate reported is the bracket's midpoint.
    if (stage != kQuadratic) *x = (lo + hi) * 0.5;
    if (stage == kQuadratic && fx == 0.0) {
      *status = 1;
      return;
    }
    if (fhi == 0.0) {
      *x = hi;
      *status = 1;
      return;
    }
    const double D = hi - lo;
    // The stage advances when a step shrank the bracket by less than about 0.1%. For example,
    // width 1 and D 0.9995 give 0.9995 * 1.001 = 1.0005, which is above 1, so the stage advances.
    if (stage != kBisection && D * 1.001 > width) {
      if (stage == kQuadratic) Bracket(*x, fx, lo, hi, flo, fhi);
      ++stage;
    }
    if (converged(lo, hi) != 0) {
      *x = (lo + hi) * 0.5;
      *status = 1;
      return;
    }
    width = D;
  }
  *status = 0;
}

}  // namespace

extern "C" {

// Exact zeros at either end return before the checks, even when xl equals xr. The ends may be
// passed in either order. status is 1 on success and 0 otherwise.
void nlsolv_(double *xl, double *x, double *xr, NlsolveFunction func, int *max, int *status) {
  if (*max < 1) {
    qorfprintf(stderr, "Error detected in nlsolv. max must be positive.\n");
    *status = 0;
    return;
  }
  const double fl = func(xl);
  if (fl == 0.0) {
    *x = *xl;
    *status = 1;
    return;
  }
  const double fr = func(xr);
  if (fr == 0.0) {
    *x = *xr;
    *status = 1;
    return;
  }
  if (*xl == *xr) {
    qorfprintf(stderr, "Error detected in nlsolv. xl and xr must be distinct.\n");
    *status = 0;
    return;
  }
  const bool ordered = *xl < *xr;
  const double lo = ordered ? *xl : *xr;
  const double hi = ordered ? *xr : *xl;
  const double flo = ordered ? fl : fr;
  const double fhi = ordered ? fr : fl;
  if ((flo < 0.0 && fhi < 0.0) || (flo > 0.0 && fhi > 0.0)) {
    qorfprintf(stderr, "Error detected in nlsolv.\n");
    qorfprintf(stderr, "func(xl) and func(xr) have the same sign.\n");
    *status = 0;
    return;
  }
  nlsolv_controller(x, lo, hi, flo, fhi, func, *max, status);
  if (*status == 0)
    qorfprintf(stderr, "Convergence not obtained in nlsolv using %d iterations\n", *max);
}

// The caller's end values are used as given: there is no reordering, sign check or check of max.
void nlsolvb_(double *xl, double *x, double *xr, double *fl, double *fr, NlsolveFunction func,
              int *max, int *status) {
  if (*fl == 0.0) {
    *x = *xl;
    *status = 1;
    return;
  }
  if (*fr == 0.0) {
    *x = *xr;
    *status = 1;
    return;
  }
  nlsolv_controller(x, *xl, *xr, *fl, *fr, func, *max, status);
  if (*status == 0)
    qorfprintf(stderr, "Convergence not obtained in nlsolvb using %d iterations\n", *max);
}

}  // extern "C"
