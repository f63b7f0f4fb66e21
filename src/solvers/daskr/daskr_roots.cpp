// Root finding of the DAE integrator: after the start, at each further call
// and after every step, the caller's root functions R(t, y, y') are checked
// for a change of sign or an exact zero over the part of the last step not
// yet searched, with the solution taken from the step's interpolant. The first
// root is located by the Illinois-modified secant method in reverse
// communication: droots_ proposes a point, drchek_ evaluates R there.
#include <algorithm>
#include <cmath>

#include "linalg/scalar_functions.h"
#include "linalg/blas_level1.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/time_resolution.h"

namespace {

namespace d = qor::daskr;

// droots_ answers.
constexpr int kEvaluate = 1;
constexpr int kRoot = 2;
constexpr int kZeroAtEnd = 3;
constexpr int kNoRoot = 4;

// What droots_ keeps between the calls of one search.
struct SecantSearch {
  double alpha = 1.0;    // Illinois weight of the end that stayed
  double x2 = 0.0;       // the trial point
  int imax = 0;          // component of the secant step (1-based)
  bool rightMoved = true;      // the end moved last: right (true) or left
  bool previousRight = false;  // the end moved before that
  bool located = false;
};

SecantSearch &Search() {
  static SecantSearch search;
  return search;
}

// +1 for v >= 0 (a zero counts as positive), -1 otherwise.
double Sign(double v) {
  double one = 1.0;
  return qor_d_sign(&one, &v);
}

// The component with a sign change between r0 and r (r(i) not 0) whose zero
// lies closest to the right end, the first on ties; 0 when none. zero tells
// whether some r(i) is exactly 0.
int ChooseComponent(int nrt, const double *r0, const double *r, bool &zero) {
  int imax = 0;
  double tmax = 0.0;
  zero = false;
  for (int i = 0; i < nrt; ++i) {
    if (r[i] == 0.0) {
      zero = true;
      continue;
    }
    if (Sign(r0[i]) == Sign(r[i])) continue;
    const double t2 = std::fabs(r[i] / (r[i] - r0[i]));
    if (t2 > tmax) {
      tmax = t2;
      imax = i + 1;
    }
  }
  return imax;
}

// A trial point closer than half of hmin to an end is moved inside the
// bracket: by a tenth of it when it is wide, else by half of hmin.
double PushInside(double x2, double x0, double x1, double hmin) {
  auto share = [&] {
    const double fracint = std::fabs(x1 - x0) / hmin;
    return fracint > 5.0 ? 0.1 : 0.5 / fracint;
  };
  if (std::fabs(x2 - x0) < 0.5 * hmin) x2 = x0 + share() * (x1 - x0);
  if (std::fabs(x1 - x2) < 0.5 * hmin) x2 = x1 - share() * (x1 - x0);
  return x2;
}

void Interpolate(double *tn, double x, double *y, double *yp, int *neq, int *kold, double *phi,
                 double *psi) {
  ddatrp_(tn, &x, y, yp, neq, kold, phi, psi);
}

// JOB 2: after a return at a root, R at T0 and just past it. Returns irt; the
// components zero at T0 are marked 1 in jroot meanwhile.
int PastFoundRoot(DaskrRootFunctions rt, int *nrt, int *neq, double *tn, double h, double hminr,
                  double *y, double *yp, double *phi, double *psi, int *kold, double *r0,
                  int *jroot, double *rwork, int *iwork, double *rpar, int *ipar) {
  double &t0 = rwork[d::rwork::T0];
  Interpolate(tn, t0, y, yp, neq, kold, phi, psi);
  rt(neq, &t0, y, yp, nrt, r0, rpar, ipar);
  ++iwork[d::iwork::NRTE];
  bool zero = false;
  for (int i = 0; i < *nrt; ++i) {
    if (r0[i] == 0.0) {
      zero = true;
      jroot[i] = 1;
    }
  }
  if (!zero) return 0;
  double minimal = hminr;
  double direction = h;
  const double temp1 = qor_d_sign(&minimal, &direction);
  t0 += temp1;
  if (qor::SignOfProduct(t0 - *tn, h) < 0.0) {
    Interpolate(tn, t0, y, yp, neq, kold, phi, psi);
  } else {
    const double share = temp1 / h;
    for (int i = 0; i < *neq; ++i) y[i] += share * phi[*neq + i];
  }
  rt(neq, &t0, y, yp, nrt, r0, rpar, ipar);
  ++iwork[d::iwork::NRTE];
  int irt = 0;
  for (int i = 0; i < *nrt; ++i) {
    if (r0[i] != 0.0) continue;
    if (jroot[i] == 1) return -2;  // zero at T0 and just past it
    jroot[i] = -1;
    irt = 1;
  }
  // The marks were only for this test: a component that left zero is no root.
  for (int i = 0; i < *nrt; ++i) {
    if (jroot[i] == 1) jroot[i] = 0;
  }
  return irt;
}

}  // namespace

extern "C" {

int droots_(int *nrt, double *hmin, int *jflag, double *x0, double *x1, double *r0, double *r1,
            double *rx, double *x, int *jroot) {
  SecantSearch &s = Search();
  const int n = *nrt;
  bool zero = false;
  if (*jflag != kEvaluate) {
    s.imax = ChooseComponent(n, r0, r1, zero);
    if (s.imax == 0) {
      qor::blas::Copy(n, r1, rx);
      *x = *x1;
      if (!zero) {
        *jflag = kNoRoot;
        return 0;
      }
      for (int i = 0; i < n; ++i) {
        jroot[i] = r1[i] == 0.0 ? static_cast<int>(-Sign(r0[i])) : 0;
      }
      *jflag = kZeroAtEnd;
      return 0;
    }
    // A sign change: the first secant step takes alpha = 1.
    s.located = false;
    s.rightMoved = true;
    s.previousRight = false;
  } else {
    const int previous = s.imax;
    s.imax = ChooseComponent(n, r0, rx, zero);
    const bool change = s.imax > 0;
    if (!change) s.imax = previous;
    s.previousRight = s.rightMoved;
    if (change || zero) {
      // The root lies in [x0, x2], or exactly at x2.
      *x1 = s.x2;
      qor::blas::Copy(n, rx, r1);
      s.rightMoved = true;
      s.located = !change;
    } else {
      *x0 = s.x2;
      qor::blas::Copy(n, rx, r0);
      s.rightMoved = false;
      s.located = false;
    }
    if (std::fabs(*x1 - *x0) <= *hmin) s.located = true;
  }

  if (!s.located) {
    if (s.rightMoved != s.previousRight) {
      s.alpha = 1.0;
    } else if (s.rightMoved) {
      s.alpha *= 0.5;
    } else {
      s.alpha *= 2.0;
    }
    const int k = s.imax - 1;
    s.x2 = *x1 - (*x1 - *x0) * r1[k] / (r1[k] - s.alpha * r0[k]);
    s.x2 = PushInside(s.x2, *x0, *x1, *hmin);
    *jflag = kEvaluate;
    *x = s.x2;
    return 0;
  }

  // The root is the right end of the final bracket.
  *jflag = kRoot;
  *x = *x1;
  qor::blas::Copy(n, r1, rx);
  for (int i = 0; i < n; ++i) {
    jroot[i] = 0;
    if (r1[i] == 0.0) {
      jroot[i] = static_cast<int>(-Sign(r0[i]));
    } else if (std::isnan(r0[i]) || std::isnan(r1[i]) || Sign(r0[i]) != Sign(r1[i])) {
      jroot[i] = static_cast<int>(Sign(r1[i] - r0[i]));
    }
  }
  return 0;
}

int drchek_(int *job, void *rt, int *nrt, int *neq, double *tn, double *tout, double *y,
            double *yp, double *phi, double *psi, int *kold, double *r0, double *r1, double *rx,
            int *jroot, int *irt, double *uround, int *info3, double *rwork, int *iwork,
            double *rpar, int *ipar) {
  const auto roots = reinterpret_cast<DaskrRootFunctions>(rt);
  const double h = psi[0];
  double &t0 = rwork[d::rwork::T0];
  *irt = 0;
  for (int i = 0; i < *nrt; ++i) jroot[i] = 0;
  // The smallest step that still tells two times apart.
  double hminr = (std::fabs(*tn) + std::fabs(h)) * *uround * 100.0;
  auto anyZero = [&](const double *r) {
    for (int i = 0; i < *nrt; ++i) {
      if (r[i] == 0.0) return true;
    }
    return false;
  };

  if (*job == 1) {
    Interpolate(tn, t0, y, yp, neq, kold, phi, psi);
    roots(neq, &t0, y, yp, nrt, r0, rpar, ipar);
    iwork[d::iwork::NRTE] = 1;
    if (!anyZero(r0)) return 0;
    // A zero at the start: look just past it.
    const double temp2 = std::max(hminr / std::fabs(h), 0.1);
    t0 += temp2 * h;
    for (int i = 0; i < *neq; ++i) y[i] += temp2 * phi[*neq + i];
    roots(neq, &t0, y, yp, nrt, r0, rpar, ipar);
    ++iwork[d::iwork::NRTE];
    if (anyZero(r0)) *irt = -1;
    return 0;
  }

  if (*job == 2) {
    if (iwork[d::iwork::IRFND] != 0) {
      *irt = PastFoundRoot(roots, nrt, neq, tn, h, hminr, y, yp, phi, psi, kold, r0, jroot, rwork,
                           iwork, rpar, ipar);
      if (*irt != 0) return 0;
    }
    // Nothing was stepped since the last return: nothing new to search.
    if (*tn == rwork[d::rwork::TLAST]) return 0;
  }

  // The interval (T0, T1] not yet searched, T1 the step's end or TOUT.
  double t1 = *tn;
  if (*info3 != 1 && qor::SignOfProduct(*tout - *tn, h) < 0.0) {
    t1 = *tout;
    if (qor::SignOfProduct(t1 - t0, h) <= 0.0) return 0;
  }
  Interpolate(tn, t1, y, yp, neq, kold, phi, psi);
  roots(neq, &t1, y, yp, nrt, r1, rpar, ipar);
  ++iwork[d::iwork::NRTE];

  int jflag = 0;
  double x = t1;
  for (;;) {
    droots_(nrt, &hminr, &jflag, &t0, &t1, r0, r1, rx, &x, jroot);
    if (jflag > kEvaluate) break;
    Interpolate(tn, x, y, yp, neq, kold, phi, psi);
    roots(neq, &x, y, yp, nrt, rx, rpar, ipar);
    ++iwork[d::iwork::NRTE];
  }
  t0 = x;
  qor::blas::Copy(*nrt, rx, r0);
  if (jflag == kNoRoot) return 0;
  Interpolate(tn, x, y, yp, neq, kold, phi, psi);
  *irt = 1;
  return 0;
}

}  // extern "C"
