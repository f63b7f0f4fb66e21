// Second derivatives (moments) of a one-axis n-D cubic spline: the same
// moment system as the 1-D cubic spline, on the stored axis and table, so
// that both give the same curve for the same data.
#include <vector>

#include "tables/splines/cubic_moments.h"
#include "tables/nd_tables/nd_spline_record.h"

extern "C" void CubicSplineCoeffs(NDSplineSpace *spline, const double *endSlopes) {
  NDSplineSpace &r = *spline;
  const int n = r.points[0];
  // The moments stay in array 4.
  std::vector<double> &m = r.construction[3];
  m.assign(static_cast<size_t>(n), 0.0);
  const int low = r.indicators[0];
  const int high = r.indicators[1];
  // Two points on a cyclic axis have equal values: the constant they are.
  if (low == 3 && n < 3) return;
  qor::tables::SolveCubicMoments(n, r.axes[0].data(), r.table.data(), low, high, endSlopes,
                                 m.data());
}
