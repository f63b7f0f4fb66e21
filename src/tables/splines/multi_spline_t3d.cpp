// T3D multi-splines: a function u(x, y, z) given as a family of T1D tables,
// one per z value. Each z value gets a T1D multi-spline of its own (a "set");
// between the two sets around z the values are blended linearly in z, with
// the same end rules and holding as the T1D blend in y. Kept in one
// process-wide store named by id.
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

struct MultiSpline3dSpace {
  int zCount = 0;
  std::vector<double> zValues;  // ascending after creation
  std::vector<int> sets;        // T1D multi-spline id of each z value, in z order
  int topMode = 0;              // 1 extrapolate, 2 hold, 3 cyclic z
  int bottomMode = 0;           // 1 extrapolate, otherwise hold
  int valueInterval = -2;
  int zSlopeInterval = -2;
  int ySlopeInterval = -2;
  int xSlopeInterval = -2;
  double zRange = 0.0;
};

// The store of every T3D multi-spline of the run; the id is the index. The
// sets belong to the T1D store, which releases them itself.
using MultiSpline3dStore = qor::tables::RunScopedStore<MultiSpline3dSpace, &FreeAllMulti3Splines>;

MultiSpline3dStore msplines_3d;

MultiSpline3dSpace &UsableMultiSpline3d(const char *caller, const char *what, int id) {
  if (id < 0 || id >= msplines_3d.count()) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", caller, id);
    qorfprintf(stderr, "No multiple %sspline with this index has been created.\n", what);
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  return msplines_3d.splines[static_cast<std::size_t>(id)];
}

// A NaN z value would scramble the ordering and every blend near it.
bool ZValuesFinite(int nz, const double *z) {
  const int bad = ContainsBadNum(nz, const_cast<double *>(z));  // only read
  if (bad == 0) return true;
  qorfprintf(stderr, "\n\nError in multiple splines: the %dth z-direction value is NaN or Inf.\n\n",
             bad);
  return false;
}

enum class Quantity { Value, XSlope, YSlope, ZSlope };

double Evaluate(const char *caller, const char *what, const int *id, const double *x,
                const double *y, const double *z, const int *holdFlag, Quantity quantity) {
  MultiSpline3dSpace &s = UsableMultiSpline3d(caller, what, *id);
  const auto set = [&](int i) {
    const int t1d = s.sets[static_cast<std::size_t>(i)];
    switch (quantity) {
      case Quantity::XSlope:
        return getmspdx_(&t1d, x, y, holdFlag);
      case Quantity::YSlope:
        return getmspdy_(&t1d, x, y, holdFlag);
      case Quantity::Value:
      case Quantity::ZSlope:
        break;
    }
    return getmspl_(&t1d, x, y, holdFlag);
  };
  const OrdinateAxis axis{s.zValues.data(), s.zCount, s.topMode, s.bottomMode, s.zRange};
  switch (quantity) {
    case Quantity::Value:
      return CombineAcrossOrdinates(axis, *z, *holdFlag, s.valueInterval, AcrossOrdinates::Blend,
                                    set);
    case Quantity::XSlope:
      return CombineAcrossOrdinates(axis, *z, *holdFlag, s.xSlopeInterval, AcrossOrdinates::Blend,
                                    set);
    case Quantity::YSlope:
      return CombineAcrossOrdinates(axis, *z, *holdFlag, s.ySlopeInterval, AcrossOrdinates::Blend,
                                    set);
    case Quantity::ZSlope:
      break;
  }
  return CombineAcrossOrdinates(axis, *z, *holdFlag, s.zSlopeInterval, AcrossOrdinates::Difference,
                                set);
}

}  // namespace

extern "C" int CreateMultiSpline3dSpace(int nz, int /*totalSlices*/, const int *npts,
                                        const int *nslices, const double *x, const double *y,
                                        const double *z, const double *u, int topMode,
                                        int bottomMode, int leftEnd, double leftSlope, int rightEnd,
                                        double rightSlope, int leftMode, int rightMode,
                                        int splineType) {
  msplines_3d.RegisterAtEndOnce();
  MultiSpline3dSpace s;
  try {
    s.zCount = nz;
    s.zValues.assign(z, z + nz);
    s.sets.resize(static_cast<std::size_t>(nz));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateMultiSpline3dSpace");
  }
  std::size_t firstSlice = 0;
  std::size_t firstPoint = 0;
  for (int i = 0; i < nz; ++i) {
    const int *setPoints = npts + firstSlice;
    const int id = msplinit_(&nslices[i], setPoints, x + firstPoint, y + firstSlice, u + firstPoint,
                             &topMode, &bottomMode, &leftEnd, &leftSlope, &rightEnd, &rightSlope,
                             &leftMode, &rightMode, &splineType);
    if (id == -1) {
      // Sets made so far stay in the T1D store until the end of the run.
      qorfprintf(stderr, "\nError in multiple spline structure initialisation.\n");
      qorfprintf(stderr, "Terminating program\n\n");
      return -1;
    }
    s.sets[static_cast<std::size_t>(i)] = id;
    for (int k = 0; k < nslices[i]; ++k) firstPoint += static_cast<std::size_t>(setPoints[k]);
    firstSlice += static_cast<std::size_t>(nslices[i]);
  }
  try {
    msplines_3d.splines.push_back(std::move(s));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateMultiSpline3dSpace");
  }
  return msplines_3d.count() - 1;
}

extern "C" int m3dsplinit_(const int *parts, const int *totalSlices, const int *pointsPerSlice,
                           const int *slicesPerPart, const double *x, const double *sliceY,
                           const double *partZ, const double *u, const int *topMode,
                           const int *bottomMode, const int *leftIndicator, const double *leftSlope,
                           const int *rightIndicator, const double *rightSlope, const int *leftMode,
                           const int *rightMode, const int *curveType) {
  const int nz = *parts;
  if (nz < 2) {
    qorfprintf(stderr, "\n\nFor multiple splines there must be");
    qorfprintf(stderr, " at least 2 splines in the z-direction!\n\n");
    return -1;
  }
  for (int i = 0; i < nz; ++i) {
    if (slicesPerPart[i] < 2) {
      qorfprintf(stderr, "\n\nFor multiple splines, each z-direction must");
      qorfprintf(stderr, " have at least 2 data points.\n");
      qorfprintf(stderr, "This is not the case for the spline # %d\n\n", i + 1);
      return -1;
    }
  }
  if (!qor::tables::MultiSplineTypeAndModesValid(*curveType, *leftMode, *rightMode, *topMode,
                                                 *bottomMode)) {
    return -1;
  }
  if (!ZValuesFinite(nz, partZ)) return -1;
  if (!qor::tables::MultiSplineEndOrdinatesDistinct(partZ, nz, *topMode, *bottomMode,
                                                    "z-direction values")) {
    return -1;
  }

  const int id = CreateMultiSpline3dSpace(
      nz, *totalSlices, pointsPerSlice, slicesPerPart, x, sliceY, partZ, u, *topMode, *bottomMode,
      *leftIndicator, *leftSlope, *rightIndicator, *rightSlope, *leftMode, *rightMode, *curveType);
  if (id == -1) return -1;
  MultiSpline3dSpace &s = msplines_3d.splines[static_cast<std::size_t>(id)];
  s.topMode = *topMode;
  s.bottomMode = *bottomMode;
  s.valueInterval = -2;
  s.zSlopeInterval = -2;
  s.ySlopeInterval = -2;
  s.xSlopeInterval = -2;
  // Order the sets by z, each keeping its T1D multi-spline.
  for (int k = 0; k < nz - 1; ++k) {
    for (int l = k + 1; l < nz; ++l) {
      if (s.zValues[l] < s.zValues[k]) {
        std::swap(s.zValues[l], s.zValues[k]);
        std::swap(s.sets[l], s.sets[k]);
      }
    }
  }
  const double span = s.zValues[nz - 1] - s.zValues[0];
  s.zRange = span < 0 ? -span : span;
  return id;
}

extern "C" double getm3dspl_(const int *id, const double *x, const double *y, const double *z,
                             const int *holdFlag) {
  return Evaluate("getm3dspl_", "3d ", id, x, y, z, holdFlag, Quantity::Value);
}

extern "C" double getm3dspdx_(const int *id, const double *x, const double *y, const double *z,
                              const int *holdFlag) {
  return Evaluate("getm3dspdx_", "3d ", id, x, y, z, holdFlag, Quantity::XSlope);
}

extern "C" double getm3dspdy_(const int *id, const double *x, const double *y, const double *z,
                              const int *holdFlag) {
  return Evaluate("getm3dspdy_", "3d ", id, x, y, z, holdFlag, Quantity::YSlope);
}

// Its invalid-id message keeps its established wording, which names
// "getmspdz_" and the T1D store.
extern "C" double getm3dspdz_(const int *id, const double *x, const double *y, const double *z,
                              const int *holdFlag) {
  return Evaluate("getmspdz_", "", id, x, y, z, holdFlag, Quantity::ZSlope);
}

extern "C" void FreeAllMulti3Splines(void) { msplines_3d.Reset(); }
