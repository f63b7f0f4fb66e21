// 2-D bilinear splines: z(x1, x2) on a rectangular grid, bilinear inside the
// grid, with an out-of-range rule on each of the four sides (extrapolate the
// two grid lines nearest that side, hold the end line, or make the axis
// cyclic). Both intervals are located afresh on every call and held, under
// the object's flag, while the integrator holds branches. Kept in one
// process-wide store named by id.
#include "tables/splines/run_scoped_store.h"
#include "tables/splines/bilinear_spline_2d.h"

#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {

using qor::tables::HeldPoint;
using qor::tables::LocateHeld;

struct LinearSplineSpace2d {
  int nx = 0;
  int ny = 0;
  std::vector<double> x1;        // ascending
  std::vector<double> x2;        // ascending
  std::vector<double> grid;      // nx rows of ny: z at (x1[i], x2[j]) is grid[i * ny + j]
  std::vector<double> x1Slopes;  // nx-1 rows of ny, made on request
  std::vector<double> x2Slopes;  // nx rows of ny-1, made on request
  double x1Range = 0.0;
  double x2Range = 0.0;
  int x1LowMode = 0;  // 1 extrapolate, 2 hold, 3 cyclic axis
  int x1HighMode = 0;
  int x2LowMode = 0;
  int x2HighMode = 0;
  int valueIntervals[2] = {-2, -2};
  int slopeIntervals[2] = {-2, -2};  // shared by both derivative evaluators

  double z(int i, int j) const { return grid[static_cast<std::size_t>(i) * ny + j]; }
};

// The store of every 2-D bilinear spline of the run; the id is the index.
using LinearSpline2dStore = qor::tables::RunScopedStore<LinearSplineSpace2d, &FreeLinearSplineSpace2d>;

LinearSpline2dStore lsplines_2d;

LinearSplineSpace2d &UsableSpline2d(const char *caller, int id) {
  if (id < 0 || id >= lsplines_2d.count()) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", caller, id);
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
  }
  return lsplines_2d.splines[static_cast<std::size_t>(id)];
}

// ---- creation checks ---------------------------------------------------------

bool AxisMonotonic(const double *values, int n, const char *name) {
  int increasing = 0;
  int pair = 0;
  if (CheckMonotonicity(values, n, &increasing, &pair)) return true;
  qorfprintf(stderr, "\n\nFor 2D linear splines the %s", name);
  qorfprintf(stderr,
             " must be strictly monotonic (see items %d and %d which values are %g and %g).\n\n",
             pair + 1, pair + 2, values[pair], values[pair + 1]);
  return false;
}

bool ModeValid(int mode, const char *side) {
  if (mode >= 1 && mode <= 3) return true;
  qorfprintf(stderr, "\n\nFor 2D linear splines the %s data", side);
  qorfprintf(stderr, " out of range indicator must be 1, 2 or 3.\n\n");
  return false;
}

// z is given with x1 varying fastest: z at (x1[i], x2[j]) is z[i + nx j].
bool CyclicSidesMatch(int nx, int ny, const double *z, int x1LowMode, int x2LowMode) {
  const std::size_t rowLength = static_cast<std::size_t>(nx);
  if (x1LowMode == 3) {
    for (int j = 0; j < ny; ++j) {
      const double *line = z + rowLength * j;
      if (!(line[0] == line[nx - 1])) {
        qorfprintf(stderr, "\n\nFor cyclic 2D linear splines, the first and");
        qorfprintf(stderr, " the last x1 values must be the same\n");
        qorfprintf(stderr, "Check the %d column of z values\n", j + 1);
        return false;
      }
    }
  }
  if (x2LowMode == 3) {
    for (int i = 0; i < nx; ++i) {
      if (!(z[i] == z[i + rowLength * (ny - 1)])) {
        qorfprintf(stderr, "\n\nFor cyclic 2D linear splines, the first and");
        qorfprintf(stderr, " the last x2 values must be the same\n");
        qorfprintf(stderr, "Check the %d row of z values\n", i + 1);
        return false;
      }
    }
  }
  return true;
}

// An infinite abscissa or a NaN or infinite grid value would turn whole
// cells into NaN without a word; such a table is refused.
bool ValuesFinite(const double *values, std::size_t n, const char *name) {
  for (std::size_t k = 0; k < n; ++k) {
    if (BadNum(values[k])) {
      qorfprintf(stderr, "\n\nFor 2D linear splines the %s must be finite (item %zu is %g).\n\n",
                 name, k + 1, values[k]);
      return false;
    }
  }
  return true;
}

// ---- evaluation ------------------------------------------------------------------

// What one axis contributes: the pair of grid lines to blend between
// (extrapolating linearly beyond them), or a single line held.
struct AxisLines {
  int low;
  int high;
  bool single;
};

AxisLines LinesOf(int interval, int n, int lowMode, int highMode) {
  if (interval <= -1) return lowMode == 1 ? AxisLines{0, 1, false} : AxisLines{0, 0, true};
  if (interval >= n - 1) {
    return highMode == 1 ? AxisLines{n - 2, n - 1, false} : AxisLines{n - 1, n - 1, true};
  }
  return {interval, interval + 1, false};
}

double Blend(double at, double a, double b, double va, double vb) {
  return ((b - at) * va + (at - a) * vb) / (b - a);
}

double Bilinear(const LinearSplineSpace2d &s, const AxisLines &l1, double x1, const AxisLines &l2,
                double x2) {
  const auto alongX2 = [&](int i) {
    if (l2.single) return s.z(i, l2.low);
    return Blend(x2, s.x2[l2.low], s.x2[l2.high], s.z(i, l2.low), s.z(i, l2.high));
  };
  if (l1.single) return alongX2(l1.low);
  return Blend(x1, s.x1[l1.low], s.x1[l1.high], alongX2(l1.low), alongX2(l1.high));
}

// Both axes wrapped when cyclic and located afresh; under flag 1 a held
// interval replaces the located one (reported through disloc_), and a point
// that crossed the seam of a cyclic axis is carried back by one period so
// that the held cell continues across it.
struct Located2d {
  HeldPoint x1;
  HeldPoint x2;
};

double CarriedAcrossSeam(const HeldPoint &p, int n, bool cyclic, double period) {
  if (!cyclic || p.interval == p.located) return p.at;
  if (p.interval == n - 2 && p.located == 0) return p.at + period;
  if (p.interval == 0 && p.located == n - 2) return p.at - period;
  return p.at;
}

Located2d Locate(const LinearSplineSpace2d &s, double x1, double x2, int flag,
                 int (&remembered)[2]) {
  const bool cyclic1 = s.x1LowMode == 3;
  const bool cyclic2 = s.x2LowMode == 3;
  Located2d p{LocateHeld(x1, s.x1.data(), s.nx, cyclic1, flag, remembered[0], true),
              LocateHeld(x2, s.x2.data(), s.ny, cyclic2, flag, remembered[1], true)};
  p.x1.at = CarriedAcrossSeam(p.x1, s.nx, cyclic1, s.x1Range);
  p.x2.at = CarriedAcrossSeam(p.x2, s.ny, cyclic2, s.x2Range);
  return p;
}

double ValueAt(LinearSplineSpace2d &s, double x1, double x2, int flag) {
  const Located2d p = Locate(s, x1, x2, flag, s.valueIntervals);
  return Bilinear(s, LinesOf(p.x1.interval, s.nx, s.x1LowMode, s.x1HighMode), p.x1.at,
                  LinesOf(p.x2.interval, s.ny, s.x2LowMode, s.x2HighMode), p.x2.at);
}

// The slope along one axis: the difference quotient of the values on the two
// grid lines of that axis's (held) interval, at the other coordinate; 0
// where the value holds an end line.
double SlopeAt(LinearSplineSpace2d &s, double x1, double x2, int flag, int axis) {
  const Located2d p = Locate(s, x1, x2, flag, s.slopeIntervals);
  const bool alongX1 = axis == 1;
  const AxisLines l = alongX1 ? LinesOf(p.x1.interval, s.nx, s.x1LowMode, s.x1HighMode)
                              : LinesOf(p.x2.interval, s.ny, s.x2LowMode, s.x2HighMode);
  if (l.single) return 0.0;
  if (alongX1) {
    const double a = s.x1[l.low];
    const double b = s.x1[l.high];
    return (ValueAt(s, b, p.x2.at, 0) - ValueAt(s, a, p.x2.at, 0)) / (b - a);
  }
  const double a = s.x2[l.low];
  const double b = s.x2[l.high];
  return (ValueAt(s, p.x1.at, b, 0) - ValueAt(s, p.x1.at, a, 0)) / (b - a);
}

}  // namespace

extern "C" int CreateLinearSplineSpace2d(int nx, int ny, const double *x1, const double *x2,
                                         const double *z, int reverseX1, int reverseX2) {
  lsplines_2d.RegisterAtEndOnce();
  LinearSplineSpace2d s;
  try {
    s.nx = nx;
    s.ny = ny;
    s.x1.resize(static_cast<std::size_t>(nx));
    s.x2.resize(static_cast<std::size_t>(ny));
    s.grid.resize(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (int i = 0; i < nx; ++i) s.x1[i] = x1[reverseX1 ? nx - 1 - i : i];
    for (int j = 0; j < ny; ++j) s.x2[j] = x2[reverseX2 ? ny - 1 - j : j];
    for (int i = 0; i < nx; ++i) {
      const std::size_t from1 = static_cast<std::size_t>(reverseX1 ? nx - 1 - i : i);
      for (int j = 0; j < ny; ++j) {
        const std::size_t from2 = static_cast<std::size_t>(reverseX2 ? ny - 1 - j : j);
        s.grid[static_cast<std::size_t>(i) * ny + j] =
            z[from1 + static_cast<std::size_t>(nx) * from2];
      }
    }
    lsplines_2d.splines.push_back(std::move(s));
  } catch (const std::bad_alloc &) {
    MemoryError("CreateLinearSplineSpace2d");
  }
  return lsplines_2d.count();
}

extern "C" int lsplini2_(const int *nx, const int *ny, const double *x1, const double *x2,
                         const double *z, const int *x1LowMode, const int *x1HighMode,
                         const int *x2LowMode, const int *x2HighMode) {
  if (*nx < 2 || *ny < 2) {
    qorfprintf(stderr, "\n\nFor 2D linear splines there must be");
    qorfprintf(stderr, " at least 2 data points in each direction.\n\n");
    return -1;
  }
  if (!AxisMonotonic(x1, *nx, "x-values") || !AxisMonotonic(x2, *ny, "y-values")) return -1;
  if (!ModeValid(*x1LowMode, "left-hand") || !ModeValid(*x2LowMode, "left-hand") ||
      !ModeValid(*x1HighMode, "right-hand") || !ModeValid(*x2HighMode, "right-hand")) {
    return -1;
  }
  if (!CyclicSidesMatch(*nx, *ny, z, *x1LowMode, *x2LowMode)) return -1;
  const std::size_t points = static_cast<std::size_t>(*nx) * static_cast<std::size_t>(*ny);
  if (!ValuesFinite(x1, static_cast<std::size_t>(*nx), "x-values") ||
      !ValuesFinite(x2, static_cast<std::size_t>(*ny), "y-values") ||
      !ValuesFinite(z, points, "z-values")) {
    return -1;
  }

  const int reverseX1 = x1[0] > x1[*nx - 1] ? 1 : 0;
  const int reverseX2 = x2[0] > x2[*ny - 1] ? 1 : 0;
  const int count = CreateLinearSplineSpace2d(*nx, *ny, x1, x2, z, reverseX1, reverseX2);
  LinearSplineSpace2d &s = lsplines_2d.splines.back();
  s.x1LowMode = *x1LowMode;
  s.x1HighMode = *x1HighMode;
  s.x2LowMode = *x2LowMode;
  s.x2HighMode = *x2HighMode;
  s.valueIntervals[0] = s.valueIntervals[1] = -2;
  s.slopeIntervals[0] = s.slopeIntervals[1] = -2;
  const double span1 = x1[0] - x1[*nx - 1];
  const double span2 = x2[0] - x2[*ny - 1];
  s.x1Range = span1 < 0 ? -span1 : span1;
  s.x2Range = span2 < 0 ? -span2 : span2;
  return count - 1;
}

extern "C" double getlspl2_(const int *id, const double *x1, const double *x2,
                            const int *holdFlag) {
  return ValueAt(UsableSpline2d("getlspl2_", *id), *x1, *x2, *holdFlag);
}

extern "C" double getlspdx_(const int *id, const double *x1, const double *x2,
                            const int *holdFlag) {
  return SlopeAt(UsableSpline2d("getlspdx_", *id), *x1, *x2, *holdFlag, 1);
}

// Its invalid-id message keeps its established wording, which names
// "getlsp2d_".
extern "C" double getlspdy_(const int *id, const double *x1, const double *x2,
                            const int *holdFlag) {
  return SlopeAt(UsableSpline2d("getlsp2d_", *id), *x1, *x2, *holdFlag, 2);
}

extern "C" void setlspl2point_(const int *id, int i, int j, double value) {
  LinearSplineSpace2d &s = UsableSpline2d("setlspl2point_", *id);
  if (i < 0 || i >= s.nx || j < 0 || j >= s.ny) {
    // Writing outside the grid would corrupt the store.
    qorfprintf(stderr, "\n\nCall to setlspl2point_ with invalid grid point (%d, %d)\n", i, j);
    qorfprintf(stderr, "The grid has %d x %d points.\n", s.nx, s.ny);
    qorfprintf(stderr, "Terminating program.\n\n");
    QorExit(1);
    return;
  }
  s.grid[static_cast<std::size_t>(i) * s.ny + j] = value;
}

extern "C" void ComputeSlopes2d(const int *id, int direction) {
  LinearSplineSpace2d &s = UsableSpline2d("ComputeSlopes2d", *id);
  if (direction != 1 && direction != 2) {
    qorfprintf(stderr, "\n\nFor 2D linear splines the derivation");
    qorfprintf(stderr, " direction must be 1 or 2.\n\n");
    QorExit(1);
    return;
  }
  try {
    if (direction == 1) {
      std::vector<double> slopes(static_cast<std::size_t>(s.nx - 1) * s.ny);
      for (int i = 0; i + 1 < s.nx; ++i) {
        for (int j = 0; j < s.ny; ++j) {
          slopes[static_cast<std::size_t>(i) * s.ny + j] =
              (s.z(i + 1, j) - s.z(i, j)) / (s.x1[i + 1] - s.x1[i]);
        }
      }
      s.x1Slopes = std::move(slopes);
    } else {
      const int columns = s.ny - 1;
      std::vector<double> slopes(static_cast<std::size_t>(s.nx) * columns);
      for (int i = 0; i < s.nx; ++i) {
        for (int j = 0; j < columns; ++j) {
          slopes[static_cast<std::size_t>(i) * columns + j] =
              (s.z(i, j + 1) - s.z(i, j)) / (s.x2[j + 1] - s.x2[j]);
        }
      }
      s.x2Slopes = std::move(slopes);
    }
  } catch (const std::bad_alloc &) {
    MemoryError("ComputeSlopes2d");
  }
}

extern "C" void FreeLinearSplineSpace2d(void) { lsplines_2d.Reset(); }

namespace qor::tables {

std::vector<double> LinearSpline2dSlopes(int id, int direction) {
  if (id < 0 || id >= lsplines_2d.count()) return {};
  const LinearSplineSpace2d &s = lsplines_2d.splines[static_cast<std::size_t>(id)];
  if (direction == 1) return s.x1Slopes;
  if (direction == 2) return s.x2Slopes;
  return {};
}

}  // namespace qor::tables
