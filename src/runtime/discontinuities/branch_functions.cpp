// Branch functions with the branch-locking rule of the discontinuity
// protocol, their smooth variants, rounding and the gravity constant.
#include "runtime/discontinuities/branch_functions.h"

#include <cmath>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

constexpr double kStandardGravity = 9.80665;

double &Gravity() {
  static double g = kStandardGravity;
  return g;
}

bool FreeEvaluation() { return getofg_() == QOR_DISCON_FREE; }

// Reports that the held branch is no longer the right one; disloc_ acts only
// in a checking evaluation.
void Report(bool cond) {
  const int c = cond ? 1 : 0;
  disloc_(&c);
}

// Above this many whole cycles the wrap jumps instead of stepping, so that a
// wildly large argument cannot hang the evaluation; below it, the repeated
// steps give the same rounding as always.
constexpr double kCycleStepLimit = 64;

void WrapDown(double &y, double &cycles, double hi, double d) {
  for (int guard = 0; y > hi && guard < 4096; ++guard) {
    const double k = std::floor((y - hi) / d);
    if (k > kCycleStepLimit) {
      cycles += k;
      y -= k * d;
    } else {
      cycles += 1;
      y -= d;
    }
  }
}

void WrapUp(double &y, double &cycles, double lo, double d) {
  for (int guard = 0; y < lo && guard < 4096; ++guard) {
    const double k = std::floor((lo - y) / d);
    if (k > kCycleStepLimit) {
      cycles -= k;
      y += k * d;
    } else {
      cycles -= 1;
      y += d;
    }
  }
}

}  // namespace

namespace qor {
void ResetGravity() { Gravity() = kStandardGravity; }
}  // namespace qor

extern "C" {

double dlimit_(const double *x, const double *lo, const double *hi, int *state) {
  if (FreeEvaluation()) {
    if (*x >= *hi) {
      *state = 1;
      return *hi;
    }
    if (*x <= *lo) {
      *state = -1;
      return *lo;
    }
    *state = 0;
    return *x;
  }
  if (*state == 1) {
    Report(*x < *hi);
    return *hi;
  }
  if (*state == -1) {
    Report(*x > *lo);
    return *lo;
  }
  Report(*x >= *hi);
  Report(*x <= *lo);
  return *x;
}

double llimit_(const double *x, const double *lo, int *state) {
  if (FreeEvaluation()) {
    if (*x <= *lo) {
      *state = -1;
      return *lo;
    }
    *state = 0;
    return *x;
  }
  if (*state == -1) {
    Report(*x > *lo);
    return *lo;
  }
  Report(*x <= *lo);
  return *x;
}

double absdis_(const double *x, int *state) {
  if (FreeEvaluation()) *state = *x >= 0 ? 1 : -1;
  if (*state == 1) {
    Report(*x < 0);
    return *x;
  }
  Report(*x >= 0);
  return -*x;
}

double lsqrta_(const double *x, const double *xcrit, int *state) {
  const double c = *xcrit;
  if (c <= 0) {
    qorfprintf(stderr, "\nThe value of xcrit must be strictly positive\n");
    qorfprintf(stderr, "xcrit = %g", c);
    qorfprintf(stderr, "\nTerminating program.\n");
    QorExit(1);
  }
  if (FreeEvaluation()) *state = *x >= c ? 1 : *x < -c ? -1 : 0;
  if (*state == 1) {
    Report(*x < c);
    return std::sqrt(std::fabs(*x));
  }
  if (*state == 0) {
    Report(*x >= c || *x < -c);
    return *x / std::sqrt(c);
  }
  Report(*x >= -c);
  return -std::sqrt(std::fabs(*x));
}

double modulo_(const double *x, const double *shift, const double *lo, const double *hi,
               double *cycles) {
  const bool free = FreeEvaluation();
  const double d = *hi - *lo;
  if (!(d > 0)) return *x;
  const double shifted = *x + *shift;
  if (firstc_() == 1) *cycles = std::trunc(shifted / d);
  double y = shifted - d * *cycles;
  if (free) {
    WrapDown(y, *cycles, *hi, d);
    WrapUp(y, *cycles, *lo, d);
  }
  Report(y > *hi || y < *lo);
  return y;
}

double sulimit_(const double *x, const double *hi, const double *w) {
  const double h = *hi, v = *x, width = *w;
  if (v >= h + width) return h;
  if (v <= h - width) return v;
  // hi - (x - hi - w)^2 / (4w), arranged to keep x's own digits dominant.
  const double b = (h + width) / (2 * width);
  return v * (b - v / (4 * width)) + (h - width) * (1 - (b + 1) / 2);
}

double sllimit_(const double *x, const double *lo, const double *w) {
  const double mx = -*x, mlo = -*lo;
  return -sulimit_(&mx, &mlo, w);
}

double slimit_(const double *x, const double *lo, const double *hi, const double *w) {
  const double upper = sulimit_(x, hi, w);
  return sllimit_(&upper, lo, w);
}

double sabs_(const double *x, const double *w) {
  const double v = *x, width = *w;
  if (v >= width) return v;
  if (v <= -width) return -v;
  return v * v / (2 * width) + width / 2;
}

double smooth_(const double *y0, const double *y1, const double *x, const double *x0,
               const double *x1) {
  // An empty transition band is a step at x0, as for polysmooth_, instead of
  // a 0/0 at x0.
  if (*x1 == *x0) return *x <= *x0 ? *y0 : *y1;
  const double s = std::tanh(8 * (*x - *x0) / (*x1 - *x0) - 4);
  return (*y0 * (1 - s) + *y1 * (1 + s)) / 2;
}

double polysmooth_(const double *y0, const double *y1, const double *x, const double *x0,
                   const double *x1) {
  if (*x <= *x0) return *y0;
  if (*x >= *x1) return *y1;
  const double b = (*x - *x0) / (*x1 - *x0);
  const double c = 1 - b;
  const double c5 = c * c * c * c * c;
  return *y1 + (*y0 - *y1) * c5 * (1 + b * (5 + b * (15 + b * (35 + b * 70))));
}

double qorround_(const double *x) {
  const double c = std::ceil(*x);
  return c - *x > 0.5 ? std::floor(*x) : c;
}

double getgravity_(void) { return Gravity(); }

void setgravity_(const double *g) { Gravity() = *g; }

}  // extern "C"
