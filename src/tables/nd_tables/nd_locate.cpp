// Point location in an n-D table and the holding of cells under the
// discontinuity protocol: while the integrator holds branches, an
// interpolation created with the discontinuity flag 1 keeps the cells of the
// last free evaluation, continues them beyond their ends, and reports the
// change instead of making it.
#include <climits>
#include <cmath>

#include "runtime/qorutils.h"
#include "tables/nd_tables/nd_spline_record.h"

namespace qor::tables {

namespace {

// Whole periods between v and its wrapped value, as the int the memory keeps.
int CycleCount(double v, double wrapped, double period) {
  const double q = std::nearbyint((v - wrapped) / period);
  if (!(q == q)) return 0;
  if (q >= INT_MAX) return INT_MAX;
  if (q <= INT_MIN) return INT_MIN;
  return static_cast<int>(q);
}

// A cyclic coordinate of the constant and linear kinds. The number of whole
// periods taken off is a discrete state like the cell: a free evaluation
// chooses it; a held evaluation of a record that holds (flag 1, something
// remembered) keeps it, reports a different one, and so may land outside the
// table, where the end cells extend. A record that does not hold wraps freely.
double WrapHeld(NDSplineSpace &r, int p, double v, bool holding) {
  const int n = r.points[static_cast<size_t>(p)];
  const double *x = r.axes[static_cast<size_t>(p)].data();
  int &cycles = r.memory[static_cast<size_t>(r.given + p)];
  if (getofg_() == 0 || holding) return cyclicx2_(&v, x, &n, &cycles);
  const double wrapped = cyclicx_(&v, x, &n);
  if (r.discontinuityFlag == 1 && n >= 2) cycles = CycleCount(v, wrapped, x[n - 1] - x[0]);
  return wrapped;
}

}  // namespace

void LocateCells(NDSplineSpace &r, const double *point) {
  // Holding is possible only once a free evaluation (or the first one) has
  // chosen the cells.
  const bool holding = r.discontinuityFlag == 1 && r.memory[0] != -2;
  for (int p = 0; p < r.active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const int n = r.points[k];
    const double *x = r.axes[k].data();
    double v = point[r.order[k]];
    if (r.indicators[2 * k] == 3) {
      v = r.kind == kNDCubic ? cyclicx_(&v, x, &n) : WrapHeld(r, p, v, holding);
    }
    int interval = r.memory[k];
    if (interval == -2)
      interval = getintbin_(&v, x, &n);
    else
      checkint_(&v, x, &n, &interval);
    r.current[k] = interval;
    r.coordinates[k] = v;
  }
}

void HoldCells(NDSplineSpace &r, bool holdAllowed) {
  const int active = r.active;
  if (!holdAllowed || r.discontinuityFlag != 1 || getofg_() == 0 || r.memory[0] == -2) {
    for (int p = 0; p < active; ++p) r.memory[static_cast<size_t>(p)] = r.current[static_cast<size_t>(p)];
    return;
  }
  bool changed = false;
  for (int p = 0; p < active; ++p) {
    const size_t k = static_cast<size_t>(p);
    const int now = r.current[k];
    const int held = r.memory[k];
    if (now == held) continue;
    if (r.timeAxis[k] != 0) {
      // The simulation time reached the cell's lower abscissa: a time event.
      if (now != -1) {
        const double t = r.axes[k][static_cast<size_t>(now)];
        if (t <= r.coordinates[k]) distim_(&t);
      }
    } else {
      changed = true;
    }
    r.current[k] = held;
  }
  if (changed) {
    const int crossed = 1;
    disloc_(&crossed);
  }
}

}  // namespace qor::tables
