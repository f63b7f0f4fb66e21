// Construction of n-D interpolations: axis reduction, the creators' checks,
// the common construction every kind shares, the piecewise-constant and
// multilinear creators, and the operations that change a record afterwards.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "runtime/qorutils.h"
#include "tables/splines/collinear_points.h"
#include "tables/nd_tables/nd_spline_record.h"

namespace qor::tables {

namespace {

// Minimum point count per active axis, indexed by NDKind: the constant kind needs one point, and
// the linear and cubic kinds need two each.
constexpr int kMinPoints[] = {1, 2, 2};
// Kind names for the point-count message, indexed by NDKind like kMinPoints.
const char *const kKindName[] = {"Constant", "Linear", "Cubic"};

int PointsOf(const int *points, int axis) { return points[axis]; }

// Number of table entries, or -1 when a table that large could not be
// indexed by the int strides of the record.
long long TableSize(int n, const int *points) {
  long long size = 1;
  for (int a = 0; a < n; ++a) {
    size *= points[a];
    // The product is checked after each factor, so it never exceeds INT_MAX times one int before
    // giving up. For example, axes of 50000 and 50000 points stop at the second factor.
    if (size > INT_MAX) return -1;
  }
  return size;
}

// The table permuted so that the new position k holds the present position
// from[k]; positions beyond `count` keep their place.
std::vector<double> TransposedTable(const NDSplineSpace &r, const std::vector<int> &from) {
  const int g = r.given;
  std::vector<double> out(r.table.size());
  std::vector<int> newPoints(static_cast<size_t>(g));
  // Point counts in the new order, which tell the odometer below where each position wraps.
  for (int k = 0; k < g; ++k) newPoints[static_cast<size_t>(k)] = r.points[static_cast<size_t>(from[static_cast<size_t>(k)])];
  std::array<int, kNDMaxAxes> index{};  // per new position
  // Walks the output in flat order with an odometer over the new positions, position 0 fastest,
  // reading each entry through the old strides. With points {2,3} and from {1,0}, newPoints is
  // {3,2}, and output 1 has index (1,0), so it reads table[1*strides[1]] = table[2].
  for (size_t flat = 0; flat < out.size(); ++flat) {
    int source = 0;
    for (int k = 0; k < g; ++k)
      source += index[static_cast<size_t>(k)] * r.strides[static_cast<size_t>(from[static_cast<size_t>(k)])];
    out[flat] = r.table[static_cast<size_t>(source)];
    // Advances the odometer: the first position that does not wrap stops the carry.
    for (int k = 0; k < g; ++k) {
      if (++index[static_cast<size_t>(k)] < newPoints[static_cast<size_t>(k)]) break;
      index[static_cast<size_t>(k)] = 0;
    }
  }
  return out;
}

// Reorders v in blocks of `block` entries, so that block k takes the old block from[k]. Entries
// past from.size() blocks are left alone. It reads from a copy, so from need not be its own
// inverse.
template <class T>
void Permute(std::vector<T> &v, const std::vector<int> &from, size_t block = 1) {
  std::vector<T> copy(v);
  for (size_t k = 0; k < from.size(); ++k)
    for (size_t b = 0; b < block; ++b)
      v[k * block + b] = copy[static_cast<size_t>(from[k]) * block + b];
}

// One active axis: drops points that carry no information, so that they are
// no cells to cross. The constant kind drops interior points repeating the
// value before them; the last point always stays, as it marks the end of the
// table (the range of the last interval, the cyclic period). The linear kind
// drops the middle point of exactly collinear triples.
void DropRedundantPoints(NDSplineSpace &r) {
  std::vector<double> &x = r.axes[0];
  std::vector<double> &y = r.table;
  const size_t n = x.size();
  // Points can be dropped only from a single active axis with three or more points. Otherwise the
  // record is left untouched.
  if (r.active != 1 || n <= 2) return;
  if (r.kind == kNDConstant) {
    // Compacts in place with kept as the write position, which never passes k. For example, values
    // 5,5,5,7,7 keep points 0, 3 and 4, giving 5,7,7.
    size_t kept = 1;
    for (size_t k = 1; k < n; ++k) {
      if (k + 1 < n && y[k] == y[k - 1]) continue;  // compares the given neighbours
      x[kept] = x[k];
      y[kept] = y[k];
      ++kept;
    }
    x.resize(kept);
    y.resize(kept);
  } else {
    DropCollinearPoints(x, y);
  }
  x.shrink_to_fit();
  y.shrink_to_fit();
  // The point count and strides follow the shortened axis. With one active axis, the table length
  // equals the new point count.
  r.points[0] = static_cast<int>(x.size());
  RecomputeStrides(r);
}

}  // namespace

NDReduction ReduceAxes(int n, const int *points) {
  NDReduction red;
  red.given = n;
  for (int a = 0; a < n; ++a) red.order[static_cast<size_t>(a)] = a;
  // Single-point axes go behind the others, which keep their relative order;
  // the last axis stays where it is.
  for (int i = n - 2; i >= 0; --i) {
    // Walking from the back means every axis behind i is already placed. The rotation sends a
    // single-point axis to the end and shifts the later ones forward by one. For example, points
    // {4,1,5} give order {0,2,1}.
    const int axis = red.order[static_cast<size_t>(i)];
    if (PointsOf(points, axis) > 1) continue;
    std::rotate(red.order.begin() + i, red.order.begin() + i + 1, red.order.begin() + n);
    red.moved = true;
  }
  // Active counts back over the trailing single-point axes but never drops below 1. Points {4,1,5}
  // give 2, and a table whose axes all hold one point gives 1.
  red.active = n;
  while (red.active > 1 && PointsOf(points, red.order[static_cast<size_t>(red.active - 1)]) <= 1)
    --red.active;
  return red;
}

bool CheckDimension(const char *creator, int n) {
  if (n > kNDMaxAxes) {
    qorfprintf(stderr, "\n\nCall to %s with dim=%d.", creator, n);
    qorfprintf(stderr, "\nMaximum dimension is %d.\n", kNDMaxAxes);
    return false;
  }
  if (n < 1) {
    qorfprintf(stderr, "\nThe dimension of splines must be strictly positive.\n");
    return false;
  }
  return true;
}

bool CheckPointCounts(NDKind kind, int n, const int *points, const NDReduction &reduction) {
  for (int p = 0; p < n; ++p) {
    // Positions are taken in the stored order, so only the leading active ones must reach the
    // kind's minimum.
    const int need = p < reduction.active ? kMinPoints[kind] : 1;
    if (PointsOf(points, reduction.order[static_cast<size_t>(p)]) >= need) continue;
    qorfprintf(stderr,
               "\n\n%s interpolation requires at least %d data points in each direction.\n",
               kKindName[kind], kMinPoints[kind]);
    qorfprintf(stderr, "Please check axis %d.\n\n", p + 1);
    return false;
  }
  return true;
}

bool CheckCommon(int n, const int *points, const double *const *axes, const double *table,
                 const int *indicators) {
  for (int a = 0; a < n; ++a) {
    for (int side = 0; side < 2; ++side) {
      // Indicators come in pairs per axis, with the low end at 2a and the high end at 2a+1. The
      // constant creator passes them already shifted up by one.
      const int code = indicators[2 * a + side];
      if (code >= 1 && code <= 3) continue;
      qorfprintf(stderr, "\n\nSpline interpolation requires the boundary condition");
      qorfprintf(stderr, " indicator be in range 1 to 3.\n\n");
      qorfprintf(stderr, "Please check the boundary conditions of axis %d.\n\n", a + 1);
      return false;
    }
  }
  for (int a = 0; a < n; ++a) {
    // A result of 0 means every value is finite; any other result is the item number that gets
    // reported.
    const int bad = ContainsBadNum(points[a], const_cast<double *>(axes[a]));
    if (bad == 0) continue;
    qorfprintf(stderr, "\n\nNaN or Inf found in axis data.\n");
    qorfprintf(stderr, "Please check item %d of axis %d.\n\n", bad, a + 1);
    return false;
  }
  // The table is scanned as one block whose length is the product of the point counts.
  const int bad = ContainsBadNum(static_cast<int>(TableSize(n, points)), const_cast<double *>(table));
  if (bad != 0) {
    qorfprintf(stderr, "\n\nNaN or Inf found in table data.\n");
    qorfprintf(stderr, "Please check item %d of table array.\n\n", bad);
    return false;
  }
  for (int a = 0; a < n; ++a) {
    int increasing = 0;
    int pair = 0;
    // On failure, pair indexes the offending pair of abscissae, which is printed with its two
    // values.
    if (CheckMonotonicity(axes[a], points[a], &increasing, &pair)) continue;
    qorfprintf(stderr, "\n\nSpline interpolation requires strictly monotonic x values.\n");
    qorfprintf(stderr, "Please check items %d and %d (resp. %g and %g) of axis %d.\n\n",
               pair + 1, pair + 2, axes[a][pair], axes[a][pair + 1], a + 1);
    return false;
  }
  return true;
}

void RecomputeStrides(NDSplineSpace &r) {
  // For example, points {4,3,5} give strides {1,4,12}, so stored position 0 varies fastest.
  int stride = 1;
  for (int p = 0; p < r.given; ++p) {
    r.strides[static_cast<size_t>(p)] = stride;
    stride *= r.points[static_cast<size_t>(p)];
  }
}

NDSplineSpace *BuildCommon(NDKind kind, int n, const int *points, const double *const *axes,
                           const double *table, const int *indicators, int discontinuityFlag,
                           const NDReduction &reduction) {
  const long long size = TableSize(n, points);
  // A table too large for int strides ends the run before any slot is taken.
  if (size < 0) MemoryError("CreateSplineSpace");
  NDSplineSpace &r = NDSplines().Create(n);
  // The record stays linear until the cyclic checks and the reordering have passed; only then does
  // it take its real kind.
  r.kind = kNDLinear;
  r.discontinuityFlag = discontinuityFlag;
  std::array<int, kNDMaxAxes> increasing{};
  try {
    for (int a = 0; a < n; ++a) {
      const size_t k = static_cast<size_t>(a);
      r.points[k] = points[a];
      r.indicators[2 * k] = indicators[2 * a];
      r.indicators[2 * k + 1] = indicators[2 * a + 1];
      int pair = 0;
      // Only the direction is used here, because the creators have already checked strict
      // monotonicity.
      CheckMonotonicity(axes[a], points[a], &increasing[k], &pair);
      // A single point counts as increasing: nothing to reverse.
      if (points[a] < 2) increasing[k] = 1;
      r.axes[k].resize(static_cast<size_t>(points[a]));
      // Copies the axis, reversing it when it decreases, so that every stored axis increases.
      transfer_array_(0, &points[a], axes[a], r.axes[k].data(), &increasing[k]);
    }
    RecomputeStrides(r);
    r.table.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateSplineSpace");
  }
  // The table is copied with the increasing flags of all n axes, so its lines follow any reversed
  // axis. This runs outside the try because the storage is already sized.
  transfer_array_(n - 1, points, table, r.table.data(), increasing.data());

  // The cyclic check runs before reordering, while stored positions still equal the caller's axes,
  // so the direction number in the message is the caller's. Only the low indicator marks an axis
  // as cyclic.
  for (int a = 0; a < n; ++a) {
    if (r.indicators[2 * static_cast<size_t>(a)] != 3) continue;
    if (check_ndcyclic_(n, a, r.points.data(), r.strides.data(), r.table.data())) continue;
    qorfprintf(stderr, "\n\nFor cyclic mode, the first and");
    qorfprintf(stderr, " the last u values must be identical.\n");
    qorfprintf(stderr, "Check the values of u in direction %d\n", a + 1);
    NDSplineStore::Release(r);
    return nullptr;
  }

  // When no axis moved, the reduced order is the identity and the record is already in it.
  if (reduction.moved) ApplyAxisOrder(r, reduction.order.data(), n);
  r.kind = kind;
  r.active = reduction.active;
  return &r;
}

void ApplyAxisOrder(NDSplineSpace &r, const int *newOrder, int count) {
  const int g = r.given;
  try {
    // from[k] is the present position that becomes position k; positions at or beyond count stay
    // in place. For example, count 2, newOrder {1,0} and g 3 give from {1,0,2}.
    std::vector<int> from(static_cast<size_t>(g));
    for (int k = 0; k < g; ++k) from[static_cast<size_t>(k)] = k < count ? newOrder[k] : k;
    // The table is transposed first because TransposedTable reads the present points and strides,
    // which the permutes below change.
    std::vector<double> table = TransposedTable(r, from);
    r.table.swap(table);
    Permute(r.points, from);
    Permute(r.axes, from);
    Permute(r.indicators, from, 2);
    // This vector stays empty until the cubic creator fills it after BuildCommon has reordered the
    // record, so the reorder there skips it.
    if (!r.extrapolationModes.empty()) Permute(r.extrapolationModes, from, 2);
    Permute(r.order, from);
    Permute(r.timeAxis, from);
    Permute(r.branches, from);
    // The remembered interval and cycle count move with their axis.
    std::vector<int> intervals(r.memory.begin(), r.memory.begin() + g);
    std::vector<int> cycles(r.memory.begin() + g, r.memory.end());
    Permute(intervals, from);
    Permute(cycles, from);
    std::copy(intervals.begin(), intervals.end(), r.memory.begin());
    std::copy(cycles.begin(), cycles.end(), r.memory.begin() + g);
  } catch (const std::bad_alloc &) {
    MemoryError("CreateSplineSpace");
  }
  // inverse is rebuilt from the permuted order. For example, order {2,0,1} gives inverse {1,2,0}.
  for (int p = 0; p < g; ++p) r.inverse[static_cast<size_t>(r.order[static_cast<size_t>(p)])] = p;
  // Strides come last, computed from the permuted points.
  RecomputeStrides(r);
}

}  // namespace qor::tables

namespace {

using namespace qor::tables;

// Shared body of the constant and linear creators. It returns the new id, or -1 after printing the
// message of the first check that fails.
int CreateMultilinear(NDKind kind, const char *creator, const int *n, const int *points,
                      const double *const *axes, const double *table, const int *indicators,
                      const int *discontinuityFlag) {
  const int given = *n;
  if (!CheckDimension(creator, given)) return -1;
  // Point counts are checked against the reduced order, so a single-point axis needs no more than
  // its one point.
  const NDReduction reduction = ReduceAxes(given, points);
  if (!CheckPointCounts(kind, given, points, reduction)) return -1;
  std::array<int, 2 * kNDMaxAxes> codes{};
  // A copy of the indicators, so that the constant kind can shift them without touching the
  // caller's array.
  for (int k = 0; k < 2 * given; ++k) codes[static_cast<size_t>(k)] = indicators[k];
  if (kind == kNDConstant) {
    for (int a = 0; a < given; ++a) {
      const int low = indicators[2 * a];
      const int high = indicators[2 * a + 1];
      // These limits apply to the caller's values, before the shift below.
      if (low >= 1 && low <= 2 && high >= 1 && high <= 2) continue;
      qorfprintf(stderr, "\n\nConstant interpolation requires the boundary condition");
      qorfprintf(stderr, " indicator be in range 1 to 2.\n\n");
      qorfprintf(stderr, "Please check the boundary conditions of axis %d.\n\n", a + 1);
      return -1;
    }
    // Stored one up, so that the multilinear rules read them: 2 holds the
    // end point's value, 3 is cyclic (low) or continues the last interval.
    for (int k = 0; k < 2 * given; ++k) ++codes[static_cast<size_t>(k)];
  }
  // CheckCommon sees the shifted codes, so a constant caller's 2 is checked as 3.
  if (!CheckCommon(given, points, axes, table, codes.data())) return -1;
  NDSplineSpace *record = BuildCommon(kind, given, points, axes, table, codes.data(),
                                      *discontinuityFlag, reduction);
  if (record == nullptr) return -1;
  try {
    // This runs after reordering, so when there is one active axis, axes[0] is that axis.
    DropRedundantPoints(*record);
  } catch (const std::bad_alloc &) {
    MemoryError("CreateSplineSpace");
  }
  return record->id;
}

}  // namespace

extern "C" int csplinitnd_(const int *n, const int *pointsPerAxis, const double *const *axes,
                           const double *table, const int *indicators,
                           const int *discontinuityFlag) {
  return CreateMultilinear(kNDConstant, "csplinitnd", n, pointsPerAxis, axes, table, indicators,
                           discontinuityFlag);
}

extern "C" int lsplinitnd_(const int *n, const int *pointsPerAxis, const double *const *axes,
                           const double *table, const int *indicators,
                           const int *discontinuityFlag) {
  return CreateMultilinear(kNDLinear, "lsplinitnd", n, pointsPerAxis, axes, table, indicators,
                           discontinuityFlag);
}

// order[k] is the present stored position that becomes position k, and only the first `active`
// entries are read. The function returns 1 on success and 0 after a message.
extern "C" int splreorder_(const int *id, const int *order) {
  NDSplineSpace *r = NDSplines().Slot(*id);
  if (r == nullptr) {
    qorfprintf(stderr, "\n\nCall to splreorder with invalid index %d\n", *id);
    return 0;
  }
  // Slot also returns freed records, so a freed id gets its own message here.
  if (r->IsFree()) {
    qorfprintf(stderr, "\n\nThe spline %d seems to be freed.\n", *id);
    return 0;
  }
  if (r->kind == kNDCubic) {
    // The cell coefficients belong to the axis order they were built in.
    qorfprintf(stderr, "\n\nCall to splreorder for cubic spline.\n");
    return 0;
  }
  // Anything but a permutation of the active positions would read and write
  // outside the record.
  std::array<bool, kNDMaxAxes> seen{};
  for (int k = 0; k < r->active; ++k) {
    const int p = order[k];
    if (p < 0 || p >= r->active || seen[static_cast<size_t>(p)]) {
      qorfprintf(stderr,
                 "\n\nCall to splreorder with an order that is not a permutation of the %d "
                 "active axes (0 to %d).\n",
                 r->active, r->active - 1);
      return 0;
    }
    seen[static_cast<size_t>(p)] = true;
  }
  ApplyAxisOrder(*r, order, r->active);
  return 1;
}

extern "C" int splsetpt_(const int *id, const int *indices, const double *value) {
  // InUse rejects an out-of-range id and a freed id under one message.
  NDSplineSpace *r = NDSplines().InUse(*id);
  if (r == nullptr) {
    qorfprintf(stderr, "\n\nCall to splsetpt with invalid index %d\n", *id);
    return 0;
  }
  if (r->kind == kNDCubic) {
    qorfprintf(stderr, "\n\nCall to splsetpt for cubic spline.\n");
    return 0;
  }
  // Indices are grid indices per stored position, checked only for the active positions; a dropped
  // position has one point and adds nothing to the rank.
  for (int p = 0; p < r->active; ++p) {
    if (indices[p] >= 0 && indices[p] < r->points[static_cast<size_t>(p)]) continue;
    qorfprintf(stderr, "\n\nCall to splsetpt with invalid grid index %d on axis %d.\n",
               indices[p], p);
    return 0;
  }
  // getndrank_ ranks with position 0 fastest, which matches the strides. For example, points {4,3}
  // and indices {2,1} give 1*4+2 = 6.
  r->table[static_cast<size_t>(getndrank_(indices, r->points.data(), r->active))] = *value;
  // Integrals built from the old value would no longer match the table.
  std::vector<double>().swap(r->integrals);
  return 1;
}

extern "C" int splxtime_(const int *id, const int *axis, const int *flag) {
  NDSplineSpace *r = NDSplines().Slot(*id);
  if (r == nullptr) {
    qorfprintf(stderr, "\n\nCall to splxtime with invalid index %d\n", *id);
    return 0;
  }
  // axis is a 0-based stored position, not the caller's 1-based direction.
  const int p = *axis;
  if (p < 0 || p >= r->active) {
    qorfprintf(stderr, "\n\nCall to splxtime with invalid axis index %d\n", p);
    return 0;
  }
  // A cyclic axis is never a time axis.
  if (*flag == 0 || r->indicators[2 * static_cast<size_t>(p)] != 3)
    r->timeAxis[static_cast<size_t>(p)] = *flag;
  // The call reports success even when a nonzero flag on a cyclic axis was not stored.
  return 1;
}

namespace {

// The cubic coefficients of a freshly built record; false when the work
// arrays could not be allocated.
bool BuildCubicCoefficients(NDSplineSpace &r, const double *slopes) {
  try {
    // The solver is chosen by the active count, which splinitnd_ has already limited to 1 .. 3.
    switch (r.active) {
      case 1: CubicSplineCoeffs(&r, slopes); break;
      case 2: RecursiveCubic(&r, 1, 0, slopes); break;
      default: TriCubicSpline(&r, slopes); break;
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  // Only the one-axis kind keeps a field: its second derivatives.
  for (size_t k = 0; k < r.construction.size(); ++k) {
    if (r.active == 1 && k == 3) continue;
    // Each field is swapped with an empty vector, so its storage is freed and not merely cleared.
    std::vector<double>().swap(r.construction[k]);
  }
  return true;
}

}  // namespace

extern "C" int splinitnd_(const int *n, const int *pointsPerAxis, const double *const *axes,
                          const double *table, const int *indicators, const double *endSlopes,
                          const int *extrapolationModes, const int *discontinuityFlag) {
  const int given = *n;
  if (!CheckDimension("splinitnd", given)) return -1;
  const NDReduction reduction = ReduceAxes(given, pointsPerAxis);
  // The cubic limit applies to active axes, so a table with more given axes passes when the extra
  // axes hold one point each.
  if (reduction.active > 3) {
    qorfprintf(stderr, "\n\nCall to splinitnd with dim=%d.", given);
    if (reduction.active < given) qorfprintf(stderr, "(simplified to %d).", reduction.active);
    qorfprintf(stderr, "\nMaximum dimension is %d for cubic interpolation.\n", 3);
    return -1;
  }
  if (!CheckPointCounts(kNDCubic, given, pointsPerAxis, reduction)) return -1;
  // Extrapolation modes are read in the caller's axis order, two per axis.
  for (int a = 0; a < given; ++a) {
    const int low = extrapolationModes[2 * a];
    const int high = extrapolationModes[2 * a + 1];
    if (low >= 1 && low <= 2 && high >= 1 && high <= 2) continue;
    qorfprintf(stderr, "\n\nCubic interpolation requires the extrapolation mode");
    qorfprintf(stderr, " indicator be in range 1 to 2.\n\n");
    qorfprintf(stderr, "Please check 'ext_mode' on axis %d.\n\n", a + 1);
    return -1;
  }
  if (!CheckCommon(given, pointsPerAxis, axes, table, indicators)) return -1;
  // A high cyclic code without a cyclic low end has no partner end to join:
  // it is a given end slope, in every cubic kind alike.
  std::array<int, 2 * kNDMaxAxes> codes{};
  for (int a = 0; a < given; ++a) {
    codes[2 * static_cast<size_t>(a)] = indicators[2 * a];
    const int high = indicators[2 * a + 1];
    // For example, low 1 with high 3 is stored as 1 and 2, while low 3 with high 3 stays cyclic.
    codes[2 * static_cast<size_t>(a) + 1] = (high == 3 && indicators[2 * a] != 3) ? 2 : high;
  }
  NDSplineSpace *record = BuildCommon(kNDCubic, given, pointsPerAxis, axes, table, codes.data(),
                                      *discontinuityFlag, reduction);
  if (record == nullptr) return -1;
  NDSplineSpace &r = *record;
  // Modes and slopes follow their axes into the stored order.
  std::array<double, 2 * kNDMaxAxes> slopes{};
  try {
    // The modes are assigned only after BuildCommon, so its reorder skipped them, and the loop
    // below places them by hand.
    r.extrapolationModes.assign(2 * static_cast<size_t>(given), 1);
  } catch (const std::bad_alloc &) {
    MemoryError("CreateSplineSpace");
  }
  for (int p = 0; p < given; ++p) {
    // order maps stored position p back to the caller's axis a, whose mode and slope that position
    // takes.
    const int a = r.order[static_cast<size_t>(p)];
    for (int end = 0; end < 2; ++end) {
      r.extrapolationModes[2 * static_cast<size_t>(p) + end] = extrapolationModes[2 * a + end];
      slopes[2 * static_cast<size_t>(p) + end] = endSlopes[2 * a + end];
    }
  }
  // On failure the slot is released, so its id can be reused.
  if (!BuildCubicCoefficients(r, slopes.data())) {
    qorfprintf(stderr, "\n\nUnable to allocate memory for cubic spline.\n");
    NDSplineStore::Release(r);
    return -1;
  }
  return r.id;
}
