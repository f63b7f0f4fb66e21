/*
 * Builds a rank's ten saturation splines from one set of working points and reports the checked
 * ones that fail. SaturationPoints sizes its six arrays once, Set fills each point and derives its
 * mean and squared half difference, and BuildSaturationCurves then fits each curve through one
 * pair of those arrays and writes the ids through the caller's handles.
 */
#include "tpf/eos/saturation_curves.h"

#include <cstdio>
#include <new>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace tpf::eos {
namespace {

// The checked curves in the order of their report.
struct CheckedCurve {
  SaturationCurve curve;
  const char *message;
};
constexpr CheckedCurve kCheckedCurves[] = {
    {kPofT, "\nUnable to create P(T) saturation curve."},
    {kTofP, "\nUnable to create T(P) saturation curve."},
    {kRhomOfT, "\nUnable to create rhom(T) saturation curve."},
    {kDrhoOfT, "\nUnable to create drho(T) saturation curve."},
    {kRhomOfP, "\nUnable to create rhom(P) saturation curve."},
    {kDrhoOfP, "\nUnable to create drho(P) saturation curve."},
};

// Zero curvature at both ends, straight-line continuation beyond them.
int NaturalSpline(int n, const double *x, const double *y) {
  const int natural = 1;
  const int linear = 1;
  const double unusedSlope = 0.0;
  return splinit_(&n, x, y, &natural, &unusedSlope, &natural, &unusedSlope, &linear, &linear);
}

}  // namespace

SaturationPoints::SaturationPoints(int count, const char *routine) {
  try {
    for (std::vector<double> *a : {&P, &T, &mean, &sqhalf, &liquid, &vapour})
      a->assign(static_cast<size_t>(count), 0.0);
  } catch (const std::bad_alloc &) {
    MemoryError(routine);  // ends the run
  }
}

void SaturationPoints::Set(int i, double p, double t, double rhoLiquid, double rhoVapour) {
  // i must be below the count given to the constructor, since indexing is unchecked.
  P[i] = p;
  T[i] = t;
  liquid[i] = rhoLiquid;
  vapour[i] = rhoVapour;
  // For liquid 500 and vapour 100: half 200, sqhalf 40000, mean 300.
  const double half = (rhoLiquid - rhoVapour) * 0.5;
  sqhalf[i] = half * half;
  mean[i] = (rhoLiquid + rhoVapour) * 0.5;
}

int BuildSaturationCurves(int n, const double *P, const double *T, const double *mean,
                          const double *sqhalf, const double *liquid, const double *vapour,
                          int *const handles[kSaturationCurves]) {
  struct Axes {
    const double *x, *y;
  };
  // Rows follow the SaturationCurve order, so row kDrhoOfT (the sixth) pairs T with sqhalf.
  const Axes axes[kSaturationCurves] = {
      {T, P},      {P, T},    {T, mean},   {T, liquid}, {T, vapour},
      {T, sqhalf}, {P, mean}, {P, liquid}, {P, vapour}, {P, sqhalf},
  };
  for (int curve = 0; curve < kSaturationCurves; ++curve)
    *handles[curve] = NaturalSpline(n, axes[curve].x, axes[curve].y);
  // All ten curves are built before any check, and result keeps looping so every failed checked
  // curve gets its message.
  int result = 0;
  for (const CheckedCurve &c : kCheckedCurves) {
    if (*handles[c.curve] < 0) {
      qorfprintf(stderr, "%s", c.message);
      result = -1;
    }
  }
  return result;
}

void SaturationCurvesFatal(const char *routine) {
  qorfprintf(stderr, "\nFatal error in %s", routine);
  qorfprintf(stderr, "\nTerminating program.\n");
  QorExit(1);
}

}  // namespace tpf::eos
