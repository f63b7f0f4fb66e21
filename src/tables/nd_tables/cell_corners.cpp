// Kernels of the multilinear cell: gathering the corner values of a cell from
// a table stored first axis fastest, and linear interpolation and difference
// of a pair of corners.
#include <cstdio>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"

extern "C" double lininterp(double x, double xa, double xb, double ya, double yb) {
  // A flat pair stays exactly flat: no rounding from the line formula, even
  // far outside the pair.
  if (ya == yb) return ya;
  return ((xa - x) * yb - (xb - x) * ya) / (xa - xb);
}

extern "C" double lindiffer(double xa, double xb, double ya, double yb) {
  return (yb - ya) / (xb - xa);
}

extern "C" int fill_array4_(const int *axes, const int *corners, const int *strides,
                            const int *intervals, const double *table, double *cornerValues,
                            int *indices) {
  const int d = *axes;
  int base = 0;
  for (int j = 0; j < d; ++j) base += strides[j] * intervals[j];
  for (int c = 0; c < *corners; ++c) {
    int index = base;
    for (int j = 0; j < d; ++j)
      if ((c >> j) & 1) index += strides[j];
    indices[c] = index;
    cornerValues[c] = table[index];
  }
  return *corners;
}

extern "C" int fill_array3_(const int *axes, const int *corners, const int *strides,
                            const int *intervals, const double *table, double *cornerValues) {
  constexpr int kMaxCorners = 256;  // 2^8, the corners of an eight-axis cell
  if (*corners > kMaxCorners || *axes > 8) {
    qorfprintf(stderr, "\n\nfill_array3 gathers at most %d corners of at most 8 axes.\n",
               kMaxCorners);
    return 0;
  }
  int indices[kMaxCorners];
  return fill_array4_(axes, corners, strides, intervals, table, cornerValues, indices);
}

namespace {

// Level k covers the axes order[0 .. k]; its 2^(k+1) corners are the corners
// of level k-1 from the base and, behind them, the same from one step along
// axis order[k].
void GatherInOrder(int level, const int *order, const int *strides, const int *intervals,
                   int base, const double *table, double *out) {
  const int axis = order[level];
  base += intervals[axis] * strides[axis];
  if (level == 0) {
    out[0] = table[base];
    out[1] = table[base + strides[axis]];
    return;
  }
  const int half = 1 << level;
  GatherInOrder(level - 1, order, strides, intervals, base, table, out);
  GatherInOrder(level - 1, order, strides, intervals, base + strides[axis], table, out + half);
}

// The same in natural order, the index built by Horner's rule from the top
// axis down: index * n_k + interval_k, so that axis 0 varies fastest.
void GatherNatural(int level, const int *points, const int *intervals, int base,
                   const double *table, double *out) {
  const int index = base * points[level] + intervals[level];
  if (level == 0) {
    out[0] = table[index];
    out[1] = table[index + 1];
    return;
  }
  const int half = 1 << level;
  GatherNatural(level - 1, points, intervals, index, table, out);
  GatherNatural(level - 1, points, intervals, index + 1, table, out + half);
}

}  // namespace

extern "C" void fill_array2_(const int *lastLevel, const int *axisOrder, const int *strides,
                             const int *intervals, const int *base, const double *table,
                             double *cornerValues) {
  if (*lastLevel < 0) return;
  GatherInOrder(*lastLevel, axisOrder, strides, intervals, *base, table, cornerValues);
}

extern "C" void fill_array_(const int *level, const int *pointsPerAxis, const int *intervals,
                            const int *base, const double *table, double *cornerValues) {
  if (*level < 0) return;
  GatherNatural(*level, pointsPerAxis, intervals, *base, table, cornerValues);
}
