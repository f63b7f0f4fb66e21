/* Kernels of the n-D cubic construction: knot slopes of 1-D interpolating
 * cubic splines along strided grid lines, the symmetric tridiagonal solvers
 * they use, and the bicubic and tricubic cell coefficients. C linkage, every
 * size by value; none keeps state. */
#ifndef QOR_TABLES_ND_CUBIC_KERNELS_H
#define QOR_TABLES_ND_CUBIC_KERNELS_H

#include <vector>

#include "tables/spline_services.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Knot slopes dy[0], dy[stride], ... of the cubic spline through y[0],
 * y[stride], ... at x[0 .. n-1]. End codes: 1 natural, 2 slope given (already
 * in dy at that end), 3 at the low end periodic (y first = y last); 0 a
 * curvature-continuity end (no creator passes it). d, e, q, c: work arrays
 * of at least n doubles. */
void SplineCub(const double *x, const double *y, double *dy, int n, int lowCode, int highCode,
               double *d, double *e, double *q, double *c, int stride);
/* Knot slopes by three-point formulas; code 3 treats the line as periodic. */
void derivd(const double *x, const double *y, double *dy, int n, int stride, int code);
/* Symmetric tridiagonal system (diagonal d[n], off-diagonal e[n-1]) solved
 * in place in b (strided); d and e are overwritten by the factors. */
void TriDiagLDLtSolve(double *d, double *e, double *b, int n, int stride);
/* The same bordered by a last row and column c[n-1] (c[n-2] also carries the
 * ordinary coupling of the last two unknowns). */
void CyclicTriDiagLDLtSolve(double *d, double *e, double *c, double *b, int n, int stride);

/* The 16 coefficients c[p + 4q] of (x - x_i)^p (y - y_j)^q of every cell,
 * from the values and the x, y and mixed derivatives at the grid points. */
void coef_bicubic(const double *u, const double *ux, const double *uy, const double *uxy,
                  const double *x, const double *y, int nx, int ny,
                  std::vector<double> *cells);
void BiCubicSpline(const double *x, const double *y, const double *u, int nx, int ny,
                   std::vector<double> *cells, double *ux, double *uy, double *uxy,
                   const int *codes, const double *slopes);
/* out = A in, A the 64 x 64 integer tricubic matrix. */
void matmul64(double *out, const double *in);
void coef_tricubic(NDSplineSpace *spline);

#ifdef __cplusplus
}

#include <cstddef>

namespace qor::tables {

/* The four work arrays of SplineCub, sized for grid lines of up to `longest`
 * points; when they cannot be had the run ends through MemoryError(routine). */
class SplineCubWork {
 public:
  SplineCubWork(std::size_t longest, const char *routine);
  /* SplineCub along one line (n points, step stride) with these arrays. */
  void Slopes(const double *x, const double *y, double *dy, int n, int lowCode, int highCode,
              int stride);
  /* Gives the arrays back before the caller's own work goes on. */
  void Release();

 private:
  std::vector<double> d_, e_, q_, c_;
};

}  // namespace qor::tables
#endif
#endif
