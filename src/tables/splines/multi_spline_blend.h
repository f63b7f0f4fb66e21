// The blend shared by the T1D and T3D multi-splines: a family of curves (or
// of whole T1D sets) ordered along one axis, combined linearly between the
// two members around the requested ordinate, with the family's bottom and top
// rules beyond its ends and the held-interval protocol along the axis.
#ifndef QOR_TABLES_MULTI_SPLINE_BLEND_H
#define QOR_TABLES_MULTI_SPLINE_BLEND_H

#include "tables/splines/interval_kernels.h"

namespace qor::tables {

// The ordering axis of a family: ascending ordinates and the end rules.
struct OrdinateAxis {
  const double *ordinates;
  int count;       // at least 2
  int topMode;     // above the last: 1 extrapolate, 3 cyclic axis, else hold the last member
  int bottomMode;  // below the first: 1 extrapolate, else hold the first member
  double range;    // |last - first|: the period of a cyclic axis
};

enum class AcrossOrdinates {
  Blend,       // the members' values blended linearly in the ordinate
  Difference,  // the difference quotient of the pair: the slope along the axis
};

// Combines member(i) (a callable giving member i's quantity at the fixed
// other arguments) across the axis at ordinate y. `remembered` is the
// evaluator's own remembered interval, held under objectFlag 1.
template <class Member>
double CombineAcrossOrdinates(const OrdinateAxis &axis, double y, int objectFlag, int &remembered,
                              AcrossOrdinates how, Member &&member) {
  const int n = axis.count;
  const bool cyclic = axis.topMode == 3;
  const HeldPoint p = LocateHeld(y, axis.ordinates, n, cyclic, objectFlag, remembered);
  double at = p.at;
  if (cyclic && p.interval != p.located) {
    // A held piece next to the seam is continued across it: the wrapped point
    // is moved back by one period to the side the held piece lies on.
    if (p.interval == n - 2 && p.located == 0) at += axis.range;
    if (p.interval == 0 && p.located == n - 2) at -= axis.range;
  }

  int low;
  int high;
  if (p.interval <= -1) {
    if (axis.bottomMode != 1) return how == AcrossOrdinates::Blend ? member(0) : 0.0;
    low = 0;
    high = 1;
  } else if (p.interval >= n - 1) {
    if (axis.topMode != 1) return how == AcrossOrdinates::Blend ? member(n - 1) : 0.0;
    low = n - 2;
    high = n - 1;
  } else {
    low = p.interval;
    high = p.interval + 1;
  }
  const double yl = axis.ordinates[low];
  const double yh = axis.ordinates[high];
  const double vl = member(low);
  const double vh = member(high);
  if (how == AcrossOrdinates::Difference) return (vh - vl) / (yh - yl);
  // Linear in the ordinate, also outside [yl, yh] (extrapolated end, held piece).
  return ((yh - at) * vl + (at - yl) * vh) / (yh - yl);
}

}  // namespace qor::tables

#endif
