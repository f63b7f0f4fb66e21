/* Kernels every interpolator stands on: locating a point among sorted
 * abscissae, wrapping a cyclic argument into its period, the strict
 * monotonicity test of the creators, and the tridiagonal solvers of the cubic
 * splines.
 *
 * Interval convention, shared by every interpolator: for abscissae
 * x[0] < ... < x[n-1] and a point v, the interval is -1 when v < x[0], i when
 * x[i] <= v < x[i+1], and n-1 when v >= x[n-1]. A remembered interval starts
 * at -2 ("none yet").
 *
 * C linkage, arguments by address (counts of CheckMonotonicity by value);
 * none of these allocates except modthomas. */
#ifndef QOR_TABLES_INTERVAL_KERNELS_H
#define QOR_TABLES_INTERVAL_KERNELS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Interval of *v among the n increasing abscissae x, by bisection. */
int getint_(const double *v, const double *x, const int *n);
int getintbin_(const double *v, const double *x, const int *n);

/* Brings *interval to the interval of *v, walking from the value passed in
 * (first clamped into -1 .. n-1). Returns 0 when the interval passed in was
 * valid and holds v, else 1. */
int checkint_(const double *v, const double *x, const int *n, int *interval);
/* The same, but a failed test locates afresh by bisection. */
int checkint2_(const double *v, const double *x, const int *n, int *interval);

/* *v brought into [x[0], x[n-1]) by whole periods x[n-1] - x[0]. */
double cyclicx_(const double *v, const double *x, const int *n);
/* *v minus (*cycles) periods. In a free evaluation *cycles takes the count of
 * whole periods of v; otherwise it is held and a different count is reported
 * through disloc_, so the evaluation may continue outside the period. */
double cyclicx2_(const double *v, const double *x, const int *n, int *cycles);

/* 1 when the n values are strictly monotonic (increasing sets *increasing to
 * 1), else 0 with *pair the 0-based position i of the first pair (i, i+1)
 * that breaks it. Fewer than two values: 1 with *increasing 0. */
int CheckMonotonicity(const double *values, int n, int *increasing, int *pair);

/* Solves a[i] u[i-1] + b[i] u[i] + c[i] u[i+1] = d[i], i = 0 .. n-1, without
 * pivoting; a[0] and c[n-1] are not read; b and d are overwritten. */
void thomas_(const int *n, const double *a, double *b, const double *c, double *d, double *u);

/* The periodic system of the cyclic cubic spline: as thomas_, plus the corner
 * couplings of row 0 with u[n-2] and of row n-1 with u[1]. On entry sub[0]
 * and super[n-1] hold estimates of those couplings (already multiplied out);
 * fifteen sweeps move the couplings to the right-hand side and solve the
 * remaining tridiagonal system, each sweep with the couplings of the
 * previous solution. The inputs are left unchanged. */
void modthomas(const int *n, const double *sub, const double *diag, const double *super,
               const double *rhs, double *solution);

#ifdef __cplusplus
}

namespace qor::tables {

/* The held-interval protocol of the interpolators that hold an interval per
 * axis under their own discontinuity flag (multi-splines, 2-D splines):
 *  1. the point is wrapped into the period when the axis is cyclic;
 *  2. on the first evaluation of the run (or with locateAfresh) the interval
 *     is found by bisection, otherwise by a walk from the remembered one;
 *  3. only with the object's flag 1: a free evaluation (or nothing
 *     remembered yet, -2 or any value naming no interval) stores the new
 *     interval; otherwise a different interval is reported through disloc_
 *     and the remembered one is used, its piece continued beyond its ends;
 *  4. with any other flag the new interval is used and the remembered one is
 *     left as it was. */
struct HeldPoint {
  double at;     /* the point, wrapped when the axis is cyclic */
  int interval;  /* the interval to evaluate on */
  int located;   /* the interval the point lies in (differs while one is held) */
};
HeldPoint LocateHeld(double v, const double *x, int n, bool cyclic, int objectFlag,
                     int &remembered, bool locateAfresh = false);

}  // namespace qor::tables
#endif
#endif
