// T1D multi-splines: a function z(x, y) given as a family of curves z(x), one
// per ordinate y (a slice), each slice with its own abscissae. Every slice
// gets a 1-D spline of its own (cubic or linear); between the two slices
// around y the values are blended linearly in y. Kept in one process-wide
// store named by id.
#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "tables/splines/run_scoped_store.h"
#include "runtime/qorutils.h"
#include "tables/splines/multi_spline_blend.h"
#include "tables/splines/multi_spline_checks.h"
#include "tables/spline_services.h"

namespace {

using qor::tables::AcrossOrdinates;
using qor::tables::CombineAcrossOrdinates;
using qor::tables::OrdinateAxis;

struct MultiSplineSpace {
  int sliceCount = 0;
  std::vector<int> sliceSplines;  // 1-D spline id of each slice, in ordinate order
  std::vector<double> ordinates;  // y of each slice, ascending after creation
  int topMode = 0;                // 1 extrapolate, 2 hold, 3 cyclic y
  int bottomMode = 0;             // 1 extrapolate, otherwise hold
  int splineType = 0;             // 1 cubic slices, 0 linear slices
  int valueInterval = -2;
  int ySlopeInterval = -2;
  int xSlopeInterval = -2;
  double yRange = 0.0;
};

// The store of every T1D multi-spline of the run; the id is the index. The
// slice splines belong to the 1-D stores, which release them themselves.
using MultiSplineStore = qor::tables::RunScopedStore<MultiSplineSpace, &FreeAllMultiSplines>;

MultiSplineStore msplines;

MultiSplineSpace &UsableMultiSpline(const char *caller, int id) {
  if (id < 0 || id >= msplines.count()) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", caller, id);
    qorfprintf(stderr, "No multiple spline with this index has been created.\n");
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  return msplines.splines[static_cast<std::size_t>(id)];
}

// Where slice i's points start in the concatenated x and z arrays.
std::vector<std::size_t> SliceOffsets(int n, const int *npts) {
  std::vector<std::size_t> start(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) start[i + 1] = start[i] + static_cast<std::size_t>(npts[i]);
  return start;
}

// ContainsBadNum takes its array as writable; it only reads it.
int FirstBadNumber(int n, const double *values) {
  return ContainsBadNum(n, const_cast<double *>(values));
}

// The checks of the slices' points, in creation order: finite abscissae and
// values slice by slice, finite ordinates, strictly monotonic abscissae.
bool SlicePointsValid(int n, const int *npts, const double *x, const double *y, const double *z,
                      const std::vector<std::size_t> &start) {
  for (int i = 0; i < n; ++i) {
    const int bad = FirstBadNumber(npts[i], x + start[i]);
    if (bad != 0) {
      qorfprintf(stderr, "\n\nError in multiple splines: the %dth x-value", bad);
      qorfprintf(stderr, " of the spline # %d is NaN of Inf.", i + 1);
      return false;
    }
    const int badValue = FirstBadNumber(npts[i], z + start[i]);
    if (badValue != 0) {
      qorfprintf(stderr, "\n\nError in multiple splines: the %dth z-value", badValue);
      qorfprintf(stderr, " of the spline # %d is NaN of Inf.", i + 1);
      return false;
    }
  }
  const int badOrdinate = FirstBadNumber(n, y);
  if (badOrdinate != 0) {
    qorfprintf(stderr, "\n\nError in multiple splines: the %dth y-value is NaN of Inf.",
               badOrdinate);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const double *xs = x + start[i];
    int increasing = 0;
    int pair = 0;
    if (!CheckMonotonicity(xs, npts[i], &increasing, &pair)) {
      qorfprintf(stderr, "\n\nError in multiple splines: the x-values");
      qorfprintf(stderr, " of the spline # %d are not", i + 1);
      qorfprintf(stderr,
                 " strictly monotonic (see items %d and %d which values are %g and %g).\n\n",
                 pair + 1, pair + 2, xs[pair], xs[pair + 1]);
      return false;
    }
  }
  return true;
}

void PrintCyclicRefusal(const char *what) {
  qorfprintf(stderr, "\n\nError in multiple splines: ");
  qorfprintf(stderr, "for cyclic linear splines the first and ");
  qorfprintf(stderr, "%s", what);
}

// Cyclic slices need equal end values in every slice; a cyclic y axis needs
// its first and last slice (as given) to agree point by point.
bool CyclicDataValid(int n, const int *npts, const double *z, const std::vector<std::size_t> &start,
                     int leftMode, int topMode, int bottomMode) {
  if (leftMode == 3) {
    for (int i = 0; i < n; ++i) {
      const double *zs = z + start[i];
      if (!(zs[0] == zs[npts[i] - 1])) {
        PrintCyclicRefusal("last z-values must be the same.\n");
        qorfprintf(stderr, "This is not the case in the spline %d.\n\n", i + 1);
        return false;
      }
    }
  }
  if (topMode == 3 || bottomMode == 3) {
    if (npts[0] != npts[n - 1]) {
      PrintCyclicRefusal("last splines must have the same number of points.\n\n");
      return false;
    }
    const double *first = z + start[0];
    const double *last = z + start[n - 1];
    for (int k = 0; k < npts[0]; ++k) {
      if (!(first[k] == last[k])) {
        PrintCyclicRefusal("last z-values must be the same.\n\n");
        return false;
      }
    }
  }
  return true;
}

OrdinateAxis AxisOf(const MultiSplineSpace &s) {
  return {s.ordinates.data(), s.sliceCount, s.topMode, s.bottomMode, s.yRange};
}

enum class Quantity { Value, XSlope, YSlope };

double Evaluate(const char *caller, const int *id, const double *x, const double *y,
                const int *holdFlag, Quantity quantity) {
  MultiSplineSpace &s = UsableMultiSpline(caller, *id);
  const bool slopeInX = quantity == Quantity::XSlope;
  const auto slice = [&](int i) {
    const int spline = s.sliceSplines[static_cast<std::size_t>(i)];
    if (s.splineType == 1) return slopeInX ? getspd_(&spline, x) : getspl_(&spline, x);
    return slopeInX ? getlspd_(&spline, x, holdFlag) : getlspl_(&spline, x, holdFlag);
  };
  switch (quantity) {
    case Quantity::Value:
      return CombineAcrossOrdinates(AxisOf(s), *y, *holdFlag, s.valueInterval,
                                    AcrossOrdinates::Blend, slice);
    case Quantity::XSlope:
      return CombineAcrossOrdinates(AxisOf(s), *y, *holdFlag, s.xSlopeInterval,
                                    AcrossOrdinates::Blend, slice);
    case Quantity::YSlope:
      break;
  }
  return CombineAcrossOrdinates(AxisOf(s), *y, *holdFlag, s.ySlopeInterval,
                                AcrossOrdinates::Difference, slice);
}

}  // namespace

extern "C" int CreateMultiSplineSpace(int n, const int *npts, const double *y, const double *x,
                                      const double *z, int leftEnd, double leftSlope, int rightEnd,
                                      double rightSlope, int leftMode, int rightMode,
                                      int splineType) {
  msplines.RegisterAtEndOnce();
  MultiSplineSpace s;
  try {
    s.sliceCount = n;
    s.sliceSplines.resize(static_cast<std::size_t>(n));
    s.ordinates.assign(y, y + n);
  } catch (const std::bad_alloc &) {
    MemoryError("CreateMultiSplineSpace");
  }
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const double *xs = x + start;
    const double *zs = z + start;
    int id;
    if (splineType == 1) {
      id = splinit_(&npts[i], xs, zs, &leftEnd, &leftSlope, &rightEnd, &rightSlope, &leftMode,
                    &rightMode);
    } else {
      id = lsplinit_(&npts[i], xs, zs, &leftMode, &rightMode);
    }
    if (id == -1) {
      // Slices made so far stay in their own stores until the end of the run.
      qorfprintf(stderr, "\nError in multiple spline structure initialisation.\n");
      qorfprintf(stderr, "Terminating program\n\n");
      return -1;
    }
    s.sliceSplines[static_cast<std::size_t>(i)] = id;
    start += static_cast<std::size_t>(npts[i]);
  }
  try {
    msplines.splines.push_back(std::move(s));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateMultiSplineSpace");
  }
  return 0;
}

extern "C" int msplinit_(const int *slices, const int *pointsPerSlice, const double *x,
                         const double *sliceY, const double *u, const int *topMode,
                         const int *bottomMode, const int *leftIndicator, const double *leftSlope,
                         const int *rightIndicator, const double *rightSlope, const int *leftMode,
                         const int *rightMode, const int *curveType) {
  const int n = *slices;
  if (n < 2) {
    qorfprintf(stderr, "\n\nFor multiple splines there must be");
    qorfprintf(stderr, " at least 2 splines!\n\n");
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    if (pointsPerSlice[i] < 2) {
      qorfprintf(stderr, "\n\nFor multiple splines, each spline must");
      qorfprintf(stderr, " have at least 2 data points.\n");
      qorfprintf(stderr, "This is not the case for the spline # %d\n\n", i + 1);
      return -1;
    }
  }
  const std::vector<std::size_t> start = SliceOffsets(n, pointsPerSlice);
  if (!SlicePointsValid(n, pointsPerSlice, x, sliceY, u, start)) return -1;
  if (!qor::tables::MultiSplineTypeAndModesValid(*curveType, *leftMode, *rightMode, *topMode,
                                                 *bottomMode)) {
    return -1;
  }
  if (!CyclicDataValid(n, pointsPerSlice, u, start, *leftMode, *topMode, *bottomMode)) return -1;
  if (!qor::tables::MultiSplineEndOrdinatesDistinct(sliceY, n, *topMode, *bottomMode, "y-values")) {
    return -1;
  }

  if (CreateMultiSplineSpace(n, pointsPerSlice, sliceY, x, u, *leftIndicator, *leftSlope,
                             *rightIndicator, *rightSlope, *leftMode, *rightMode,
                             *curveType) == -1) {
    return -1;
  }
  MultiSplineSpace &s = msplines.splines.back();
  s.topMode = *topMode;
  s.bottomMode = *bottomMode;
  s.valueInterval = -2;
  s.ySlopeInterval = -2;
  s.xSlopeInterval = -2;
  s.splineType = *curveType;
  // Order the slices by ordinate, each keeping its spline.
  for (int k = 0; k < n - 1; ++k) {
    for (int l = k + 1; l < n; ++l) {
      if (s.ordinates[l] < s.ordinates[k]) {
        std::swap(s.ordinates[l], s.ordinates[k]);
        std::swap(s.sliceSplines[l], s.sliceSplines[k]);
      }
    }
  }
  const double span = s.ordinates[n - 1] - s.ordinates[0];
  s.yRange = span < 0 ? -span : span;
  return msplines.count() - 1;
}

extern "C" double getmspl_(const int *id, const double *x, const double *y, const int *holdFlag) {
  return Evaluate("getmspl_", id, x, y, holdFlag, Quantity::Value);
}

extern "C" double getmspdx_(const int *id, const double *x, const double *y, const int *holdFlag) {
  return Evaluate("getmspdx_", id, x, y, holdFlag, Quantity::XSlope);
}

extern "C" double getmspdy_(const int *id, const double *x, const double *y, const int *holdFlag) {
  return Evaluate("getmspdy_", id, x, y, holdFlag, Quantity::YSlope);
}

extern "C" void FreeAllMultiSplines(void) { msplines.Reset(); }
