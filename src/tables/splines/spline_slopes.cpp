// Knot slopes of interpolating cubic splines along grid lines (the first
// derivative form the bicubic and tricubic patches are built from), and the
// symmetric tridiagonal solvers of their systems.
#include <new>
#include <vector>

#include "tables/nd_tables/nd_spline_record.h"
#include "tables/nd_tables/nd_cubic_kernels.h"
#include "runtime/messages.h"

extern "C" {

// Solves a symmetric tridiagonal system in place by an LDL^T factorisation. d holds the diagonal
// and e[i] the coupling of rows i and i+1. It overwrites e with the multipliers, d with the pivots
// and the strided b with the solution. x and the coefficient arrays are dense, while b steps by
// stride. For n == 1 only b[0] /= d[0] runs.
void TriDiagLDLtSolve(double *d, double *e, double *b, int n, int stride) {
  if (n < 1) return;
  for (int i = 1; i < n; ++i) {
    const double t = e[i - 1];
    e[i - 1] = t / d[i - 1];
    d[i] -= e[i - 1] * t;
    // Forward substitution runs in the same sweep as the factorisation, so each row of b is
    // reduced as soon as its multiplier exists.
    b[i * stride] -= e[i - 1] * b[(i - 1) * stride];
  }
  b[(n - 1) * stride] /= d[n - 1];
  // Back substitution divides by the pivot first, then removes the coupling to the already solved
  // row below.
  for (int i = n - 2; i >= 0; --i) b[i * stride] = b[i * stride] / d[i] - e[i] * b[(i + 1) * stride];
}

// Solves a symmetric tridiagonal system bordered by a last column. c[i] is the entry of row i in
// column n-1. For row n-2 that coupling is read from c[n-2], and e[n-2] is never read. On return
// d, e and c hold the factors and b the solution.
void CyclicTriDiagLDLtSolve(double *d, double *e, double *c, double *b, int n, int stride) {
  if (n < 2) {
    if (n == 1) b[0] /= d[0];
    return;
  }
  // Elimination of row i fills in the border of row i+1 (c[i+1]) and reduces the corner pivot
  // d[n-1]. It stops at n-3 because row n-2 meets the border in the diagonal band itself.
  for (int i = 0; i <= n - 3; ++i) {
    const double t = e[i];
    const double r = c[i];
    e[i] = t / d[i];
    c[i] = r / d[i];
    d[i + 1] -= e[i] * t;
    c[i + 1] -= c[i] * t;
    d[n - 1] -= c[i] * r;
  }
  const double r = c[n - 2];
  c[n - 2] = r / d[n - 2];
  d[n - 1] -= c[n - 2] * r;
  for (int i = 1; i <= n - 2; ++i) b[i * stride] -= e[i - 1] * b[(i - 1) * stride];
  // The border row is reduced last against every earlier row, since its coupling column reaches
  // all of them.
  double border = b[(n - 1) * stride];
  for (int i = 0; i < n - 1; ++i) border -= c[i] * b[i * stride];
  b[(n - 1) * stride] = border;
  for (int i = 0; i < n; ++i) b[i * stride] /= d[i];
  // Back substitution starts from the border unknown, because every other row depends on it
  // through c.
  b[(n - 2) * stride] -= c[n - 2] * b[(n - 1) * stride];
  for (int i = n - 3; i >= 0; --i) {
    b[i * stride] -= e[i] * b[(i + 1) * stride] + c[i] * b[(n - 1) * stride];
  }
}

// Estimates each knot slope from the parabola through three neighbouring points. For x = 0,1,2 and
// y = 0,1,4, δ0 = 1 and δ1 = 3, so dy = 0, 2, 4, which is the exact slope of x². Code 3 closes the
// curve periodically by reusing the last interval at both ends. Other codes extrapolate the end
// parabolas.
void derivd(const double *x, const double *y, double *dy, int n, int stride, int code) {
  if (n < 2) return;
  auto h = [&](int i) { return x[i + 1] - x[i]; };
  auto delta = [&](int i) { return (y[(i + 1) * stride] - y[i * stride]) / h(i); };
  if (n == 2) {
    dy[0] = dy[stride] = delta(0);
    return;
  }
  for (int i = 1; i + 1 < n; ++i) {
    dy[i * stride] = (h(i) * delta(i - 1) + h(i - 1) * delta(i)) / (h(i - 1) + h(i));
  }
  if (code == 3) {
    const int m = n - 2;
    // Periodic end: interval m = n-2 is treated as the one before knot 0, so both ends get the
    // same slope.
    dy[0] = (h(0) * delta(m) + h(m) * delta(0)) / (h(m) + h(0));
    dy[(n - 1) * stride] = dy[0];
    return;
  }
  dy[0] = delta(0) + h(0) / (h(0) + h(1)) * (delta(0) - delta(1));
  dy[(n - 1) * stride] =
      delta(n - 2) + h(n - 2) / (h(n - 2) + h(n - 3)) * (delta(n - 2) - delta(n - 3));
}

// Computes cubic spline knot slopes s_i from rows 2(1/h_{i-1}+1/h_i)s_i + s_{i-1}/h_{i-1} +
// s_{i+1}/h_i = 3(Δy_{i-1}/h²_{i-1} + Δy_i/h²_i). Code 2 takes the end slope already stored in dy,
// code 3 is periodic, and code 0 uses the r-weighted end row. Any other code uses 2s_0 + s_1 =
// 3δ_0, which gives a zero second derivative at the end. d, e and c need n entries.
void SplineCub(const double *x, const double *y, double *dy, int n, int lowCode, int highCode,
               double *d, double *e, double *q, double *c, int stride) {
  (void)q;
  if (n < 2) return;
  auto Y = [&](int i) { return y[i * stride]; };
  auto S = [&](int i) -> double & { return dy[i * stride]; };
  // With two knots and no given low slope, both knots take the chord slope whatever highCode is.
  if (n == 2 && lowCode != 2) {
    S(0) = S(1) = (Y(1) - Y(0)) / (x[1] - x[0]);
    return;
  }
  if (n == 3 && lowCode == 0) {
    derivd(x, y, dy, n, stride, 0);
    return;
  }
  // inv is 1/h and b is Δy/h². For example, h = 2 and Δy = 4 give inv = 0.5 and b = 1.
  std::vector<double> inv(static_cast<size_t>(n - 1)), b(static_cast<size_t>(n - 1));
  for (int i = 0; i + 1 < n; ++i) {
    inv[i] = 1.0 / (x[i + 1] - x[i]);
    b[i] = (Y(i + 1) - Y(i)) * inv[i] * inv[i];
  }
  if (lowCode == 3) {
    // Unknowns s_0 .. s_{n-2}; s_{n-1} = s_0 closes the period through the
    // bordering column (with three points both couplings meet in c_0).
    const int m = n - 1;
    for (int i = 0; i < m; ++i) {
      d[i] = i == 0 ? 2.0 * (inv[0] + inv[n - 2]) : 2.0 * (inv[i - 1] + inv[i]);
      S(i) = i == 0 ? 3.0 * (b[0] + b[n - 2]) : 3.0 * (b[i - 1] + b[i]);
      c[i] = 0.0;
    }
    for (int i = 0; i + 1 < m; ++i) e[i] = inv[i];
    // Corner couplings: row 0 couples to knot n-2 through the last interval, and row m-2 to the
    // closing knot through c.
    c[0] += inv[n - 2];
    c[m - 2] += inv[n - 3];
    CyclicTriDiagLDLtSolve(d, e, c, dy, m, stride);
    S(n - 1) = S(0);
    return;
  }
  for (int i = 1; i + 1 < n; ++i) {
    d[i] = 2.0 * (inv[i - 1] + inv[i]);
    S(i) = 3.0 * (b[i - 1] + b[i]);
  }
  for (int i = 0; i + 1 < n; ++i) e[i] = inv[i];
  // End rows first, then the given slopes move to their neighbours' rows.
  if (lowCode == 0) {
    // r = h1/h0. With equal spacing r = 1 and f = 1/4, the end row becomes 0.5·s0/h + s1/h =
    // 1.25·b0 + 0.25·b1.
    const double r = inv[0] / inv[1];
    const double f = 1.0 / (r * (r + 2.0) + 1.0);
    d[0] = f * (r + 1.0) * inv[0];
    S(0) = f * ((2.0 * r + 3.0) * b[0] + b[1]);
  } else if (lowCode != 2) {
    d[0] = 2.0 * inv[0];
    S(0) = 3.0 * b[0];
  }
  if (highCode == 0 && n >= 3) {
    const double r = inv[n - 3] / inv[n - 2];
    const double f = 1.0 / (r * (r + 2.0) + 1.0);
    d[n - 1] = f * (r + 1.0) * inv[n - 2];
    S(n - 1) = f * ((2.0 * r + 3.0) * b[n - 2] + b[n - 3]);
  } else if (highCode != 2) {
    d[n - 1] = 2.0 * inv[n - 2];
    S(n - 1) = 3.0 * b[n - 2];
  }
  // Rows with a given slope are left out of the solve. If both ends are given and n == 2, nothing
  // remains to solve.
  const int first = lowCode == 2 ? 1 : 0;
  const int last = highCode == 2 ? n - 2 : n - 1;
  if (last < first) return;
  // A given slope is moved to the right-hand side of its neighbour's row, scaled by the coupling
  // 1/h of the shared interval.
  if (lowCode == 2) S(1) -= inv[0] * S(0);
  if (highCode == 2) S(n - 2) -= inv[n - 2] * S(n - 1);
  // The offset pointers make the solver see rows first..last as rows 0.., so e+first still couples
  // row i to i+1.
  TriDiagLDLtSolve(d + first, e + first, dy + first * stride, last - first + 1, stride);
}

}  // extern "C"

namespace qor::tables {

// Sizes all four work buffers to longest. Slopes needs n ≤ longest, since the solver writes d, e
// and c up to row n-1. An allocation failure goes to MemoryError with the caller's routine name.
SplineCubWork::SplineCubWork(std::size_t longest, const char *routine) {
  try {
    d_.resize(longest);
    e_.resize(longest);
    q_.resize(longest);
    c_.resize(longest);
  } catch (const std::bad_alloc &) {
    MemoryError(routine);
  }
}

void SplineCubWork::Slopes(const double *x, const double *y, double *dy, int n, int lowCode,
                           int highCode, int stride) {
  SplineCub(x, y, dy, n, lowCode, highCode, d_.data(), e_.data(), q_.data(), c_.data(), stride);
}

void SplineCubWork::Release() {
  // Swapping with an empty temporary returns the capacity, which clear() would keep.
  std::vector<double>().swap(d_);
  std::vector<double>().swap(e_);
  std::vector<double>().swap(q_);
  std::vector<double>().swap(c_);
}

}  // namespace qor::tables
