// Tridiagonal solvers of the cubic splines: the plain Thomas algorithm and the
// sweep iteration that closes the period of a cyclic spline.
#include <new>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/splines/interval_kernels.h"

extern "C" void thomas_(const int *n, const double *a, double *b, const double *c, double *d,
                        double *u) {
  const int count = *n;
  if (count < 1) return;
  for (int i = 1; i < count; ++i) {
    const double m = a[i] / b[i - 1];
    b[i] -= c[i - 1] * m;
    d[i] -= m * d[i - 1];
  }
  u[count - 1] = d[count - 1] / b[count - 1];
  for (int i = count - 2; i >= 0; --i) u[i] = (d[i] - c[i] * u[i + 1]) / b[i];
}

namespace {
// Fixed sweep count: each sweep shrinks the error of the corner couplings by
// roughly two orders of magnitude for spline systems, so fifteen settle them
// to rounding.
constexpr int kSweeps = 15;
}  // namespace

extern "C" void modthomas(const int *n, const double *sub, const double *diag,
                          const double *super, const double *rhs, double *solution) {
  const int count = *n;
  if (count < 1) return;
  std::vector<double> a, b, c, d;
  try {
    a.resize(count);
    b.resize(count);
    c.resize(count);
    d.resize(count);
  } catch (const std::bad_alloc &) {
    MemoryError("modthomas");
  }
  const int last = count - 1;
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    a.assign(sub, sub + count);
    b.assign(diag, diag + count);
    c.assign(super, super + count);
    d.assign(rhs, rhs + count);
    a[0] = 0.0;
    c[last] = 0.0;
    // The first sweep takes the caller's estimates of the couplings; later
    // sweeps the couplings of the previous solution. A system of one row has
    // no previous solution to couple with, so it keeps the estimates.
    if (sweep == 0 || count < 2) {
      d[0] -= sub[0];
      d[last] -= super[last];
    } else {
      d[0] -= super[count - 2] * solution[count - 2];
      d[last] -= sub[1] * solution[1];
    }
    thomas_(&count, a.data(), b.data(), c.data(), d.data(), solution);
  }
}
