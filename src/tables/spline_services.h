/* Services of the table and spline store that the property libraries, the
 * submodels and the other interpolators call: 1-D cubic and linear splines,
 * T1D/T3D multi-splines, the 2-D bilinear spline, the n-D spline kernels, the
 * small-table look-ups and the table readers.
 *
 * C linkage, not exported from the model library. Unless said otherwise every
 * argument is passed by address. Objects are named by integer ids (their
 * index in a process-wide store freed at the end of the run); creators return
 * -1 after a message on the error stream.
 *
 * Discontinuity coupling: an evaluator with a hold flag keeps the interval of
 * the last free evaluation (getofg_() == 0) while the integrator holds
 * branches, continues that interval's piece beyond its ends, and reports the
 * crossing through disloc_ (distim_ for a spline of time, stepdn_ for a jump
 * across the seam of a cyclic spline) instead of switching. */
#ifndef QOR_TABLES_SPLINE_SERVICES_H
#define QOR_TABLES_SPLINE_SERVICES_H

#include "tables/splines/interval_kernels.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- 1-D cubic splines ------------------------------------------------------
 * n >= 3 points, x strictly monotonic (decreasing input is stored reversed;
 * "left" is always the smallest x). End conditions: left 1 natural, 2 given
 * slope, 3 cyclic (first and last y equal; right condition and slopes
 * unused); right 1 natural, 2 given slope. Range mode 1 continues a side as
 * a straight line with the end slope; any other mode continues the end
 * cubic. An invalid or freed id ends the run. */
int splinit_(const int *n, const double *x, const double *y, const int *leftEnd,
             const double *leftSlope, const int *rightEnd, const double *rightSlope,
             const int *leftRangeMode, const int *rightRangeMode);
double getspl_(const int *id, const double *x);
double getspd_(const int *id, const double *x);
/* Second derivative with the interval held in *branch by the caller (stored
 * in free evaluations, crossings reported in checking ones); refuses cyclic
 * splines. */
double getsp2_(const int *id, const double *x, int *branch);
/* Releases one spline (a bad id only warns); only the last id is reused.
 * Returns 0. */
double freespl_(const int *id);
/* Releases the whole store; registered for the end of the run. */
void FreeAllCubicSplines(void);

/* ---- 1-D linear splines -----------------------------------------------------
 * n >= 1 points, x strictly monotonic. Modes: 1 extrapolate the end segment,
 * 2 hold the end value, 3 cyclic (left mode; first and last y equal; a right
 * mode 3 acts as 2). Interior points equal to both neighbours and exactly
 * collinear middle points are dropped. Hold flag 1 takes part in segment
 * holding; any other value evaluates freely. */
int lsplinit_(const int *n, const double *x, const double *y, const int *leftMode,
              const int *rightMode);
double getlspl_(const int *id, const double *x, const int *holdFlag);
double getlspd_(const int *id, const double *x, const int *holdFlag);
/* Integral of the spline from x = 0 to *x. */
double getlspi_(const int *id, const double *x, const int *holdFlag);
/* The same three with a remembered segment owned by the caller. */
double getlspla_(const int *id, const double *x, const int *holdFlag, int *interval);
double getlspda_(const int *id, const double *x, const int *holdFlag, int *interval);
double getlspia_(const int *id, const double *x, const int *holdFlag, int *interval);
/* Integral of 1/y from the first point to *x, for positive ordinates (data
 * crossing zero give the logarithm of a negative ratio: NaN). A single-point
 * spline ends the run. */
double intinvbm_(const int *id, const double *x);
/* Marks (flag != 0) or unmarks a spline whose abscissa is the simulation
 * time: its crossings are then declared as time events. */
void lsplxtime_(const int *id, const int *flag);
double freelsp_(const int *id);
void FreeAllLinearSplines(void);

/* ---- Small tables owned by the caller ---------------------------------------
 * Linear interpolation with a caller-owned remembered interval: located in
 * free evaluations, held (and changes reported through dishan_, as an
 * immediate restart when within 1e-8 of the ordinate span) otherwise.
 * Extrapolation flag 1 continues the end segments, else the end values are
 * held. */
double linter_(const double *x, const double *xs, const double *ys, const int *n, int *interval,
               const int *extrapolate);
double lintde_(const double *x, const double *xs, const double *ys, const int *n, int *interval,
               const int *extrapolate);
/* Bilinear on a p x q grid (value (i, j) at i + p j). */
double linter2_(const double *x1, const double *x2, const int *p, const double *xs1, const int *q,
                const double *xs2, const double *values, int *interval1, int *interval2,
                const int *extrapolate);
/* Acceleration of a mass of variable size under viscous, quadratic and dry
 * friction, with a stick/slip *state (1 forward, -1 backward, 0 stuck) held
 * by the discontinuity protocol. */
void linert_varmass_(const double *mass, const double *massRate, const double *force,
                     const double *viscous, const double *dryFriction, double *breakaway,
                     const double *quadratic, double *velocity, double *acceleration, int *state);

/* ---- T1D multi-splines ---------------------------------------------------------
 * z(x, y) from n >= 2 slices: slice i has pointsPerSlice[i] >= 2 points, its
 * abscissae and values following those of slices 0 .. i-1 in x and u, and
 * its ordinate sliceY[i]. One 1-D spline per slice (curve type 1 cubic through
 * splinit_ with the end indicators and slopes, 0 linear through lsplinit_;
 * both with the left and right modes), blended linearly in y between the two
 * slices around y. Below the lowest slice bottom mode 1 extrapolates from the
 * lowest two, else holds the lowest; above the highest top mode 1
 * extrapolates, 2 holds, 3 makes y cyclic over the slices' range. An
 * extrapolating end whose two outermost ordinates are equal is refused.
 * Hold flag 1: each evaluator holds its own y interval (and linear slices
 * their x segments) while the integrator holds branches. An invalid id ends
 * the run. */
int msplinit_(const int *slices, const int *pointsPerSlice, const double *x,
              const double *sliceY, const double *u, const int *topMode, const int *bottomMode,
              const int *leftIndicator, const double *leftSlope, const int *rightIndicator,
              const double *rightSlope, const int *leftMode, const int *rightMode,
              const int *curveType);
/* Appends a record with one slice spline per slice, in the order given (the
 * rest is filled by msplinit_): 0, or -1 when a slice spline failed. */
int CreateMultiSplineSpace(int n, const int *pointsPerSlice, const double *sliceY,
                           const double *x, const double *u, int leftIndicator, double leftSlope,
                           int rightIndicator, double rightSlope, int leftMode, int rightMode,
                           int curveType);
double getmspl_(const int *id, const double *x, const double *y, const int *holdFlag);
double getmspdx_(const int *id, const double *x, const double *y, const int *holdFlag);
double getmspdy_(const int *id, const double *x, const double *y, const int *holdFlag);
/* Releases the whole store; registered for the end of the run. */
void FreeAllMultiSplines(void);

/* ---- T3D multi-splines ---------------------------------------------------------
 * u(x, y, z) from nz >= 2 T1D tables ("sets"), set i at partZ[i] with
 * slicesPerPart[i] >= 2 slices; pointsPerSlice and sliceY run over all slices
 * set after set, x and u over all points in the same order; the total slice
 * count is not used. Every set is a T1D multi-spline with the same modes,
 * indicators, slopes and type; the sets are blended linearly in z with the
 * same bottom and top rules. Non-finite z values are refused. */
int m3dsplinit_(const int *parts, const int *totalSlices, const int *pointsPerSlice,
                const int *slicesPerPart, const double *x, const double *sliceY,
                const double *partZ, const double *u, const int *topMode, const int *bottomMode,
                const int *leftIndicator, const double *leftSlope, const int *rightIndicator,
                const double *rightSlope, const int *leftMode, const int *rightMode,
                const int *curveType);
/* Appends a record with one set per z value, in the order given: its id, or
 * -1 when a set failed. */
int CreateMultiSpline3dSpace(int parts, int totalSlices, const int *pointsPerSlice,
                             const int *slicesPerPart, const double *x, const double *sliceY,
                             const double *partZ, const double *u, int topMode, int bottomMode,
                             int leftIndicator, double leftSlope, int rightIndicator,
                             double rightSlope, int leftMode, int rightMode, int curveType);
double getm3dspl_(const int *id, const double *x, const double *y, const double *z,
                  const int *holdFlag);
double getm3dspdx_(const int *id, const double *x, const double *y, const double *z,
                   const int *holdFlag);
double getm3dspdy_(const int *id, const double *x, const double *y, const double *z,
                   const int *holdFlag);
double getm3dspdz_(const int *id, const double *x, const double *y, const double *z,
                   const int *holdFlag);
void FreeAllMulti3Splines(void);

/* ---- 2-D bilinear spline -------------------------------------------------------
 * z(x1, x2) on an nx x ny grid (each >= 2, axes strictly monotonic, values
 * finite), z given with x1 varying fastest: z(x1[i], x2[j]) = z[i + nx j].
 * Side modes: 1 extrapolate the two grid lines nearest that side, 2 hold the
 * end line, 3 on a low side makes that axis cyclic (on a high side of a
 * non-cyclic axis it holds). Both intervals are located afresh on every call;
 * with hold flag 1 they are held while the integrator holds branches (the
 * value and the two derivatives: one pair each for the value, one shared by
 * the derivatives). An invalid id ends the run. */
int lsplini2_(const int *nx, const int *ny, const double *x1, const double *x2, const double *z,
              const int *x1LowMode, const int *x1HighMode, const int *x2LowMode,
              const int *x2HighMode);
/* Appends a record holding copies of the axes and the grid, an axis (with its
 * grid lines) reversed when its flag is set; returns the new count. */
int CreateLinearSplineSpace2d(int nx, int ny, const double *x1, const double *x2,
                              const double *z, int reverseX1, int reverseX2);
double getlspl2_(const int *id, const double *x1, const double *x2, const int *holdFlag);
double getlspdx_(const int *id, const double *x1, const double *x2, const int *holdFlag);
double getlspdy_(const int *id, const double *x1, const double *x2, const int *holdFlag);
/* Overwrites the stored (ascending) grid value at row i (x1), column j (x2);
 * a point outside the grid ends the run. */
void setlspl2point_(const int *id, int i, int j, double value);
/* Fills the difference-quotient table of direction 1 (x1) or 2 (x2). */
void ComputeSlopes2d(const int *id, int direction);
void FreeLinearSplineSpace2d(void);

/* ---- n-D splines ----------------------------------------------------------------
 * Tables of up to 8 axes: points per axis, one abscissa array per axis
 * (increasing or decreasing), the table with the first axis varying fastest,
 * two boundary indicators per axis (low, high) and a discontinuity flag (1:
 * non-free evaluations keep the cells of the last free one and report a
 * change through disloc_, or distim_ on a time axis). Axes of a single point
 * are dropped from the evaluation. Creators return the id, or -1 after
 * messages. Evaluations take a point in the caller's axes (every given axis)
 * and return 1 when they wrote their result, 0 after a message; second
 * derivatives come packed as the upper triangle of the given axes, row by
 * row. The record and the shared construction are in
 * "tables/nd_spline_record.h". */
typedef struct NDSplineSpace NDSplineSpace;

/* Piecewise constant: each cell takes the value of its lower corner.
 * Indicators: 1 hold the end point's value; 2 at the low end cyclic, at the
 * high end continue the last interval's value. */
int csplinitnd_(const int *n, const int *pointsPerAxis, const double *const *axes,
                const double *table, const int *indicators, const int *discontinuityFlag);
/* Multilinear. Indicators: 1 extrapolate the end cell, 2 hold the end value,
 * 3 at the low end cyclic (at the high end 3 extrapolates). */
int lsplinitnd_(const int *n, const int *pointsPerAxis, const double *const *axes,
                const double *table, const int *indicators, const int *discontinuityFlag);
/* Cubic, one to three active axes. Indicators: 1 natural, 2 given end slope
 * (endSlopes: low, high per axis), 3 at the low end cyclic (a high 3 without
 * a low 3 acts as 2). Extrapolation modes (low, high per axis): 1 a straight
 * line with the end slope, 2 the end cell's polynomial continued. */
int splinitnd_(const int *n, const int *pointsPerAxis, const double *const *axes,
               const double *table, const int *indicators, const double *endSlopes,
               const int *extrapolationModes, const int *discontinuityFlag);
/* Releases one record (its slot is reused): 1, or 0 after a message. */
int splfree_(const int *id);
void FreeAllNDSplines(void);
/* Puts the active axes into a new order (order[k]: the present stored
 * position, from 0, that becomes position k): 1, or 0 after a message. */
int splreorder_(const int *id, const int *order);
/* Sets the table value at a grid point (an index per active axis, stored
 * order, from 0): 1, or 0 after a message. Not for the cubic kind. */
int splsetpt_(const int *id, const int *indices, const double *value);
/* Marks (flag 1) a stored axis (from 0) as the simulation time, so that its
 * cell changes in held evaluations are declared as time events; a cyclic
 * axis is never a time axis. 1, or 0 after a message. */
int splxtime_(const int *id, const int *axis, const int *flag);

int spleval_(const int *id, const double *point, double *result);
/* The "v" forms take one pointer per given coordinate, then the result
 * pointer(s). */
int splevalv_(const int *id, ...);
/* First partial derivative along the caller's axis direction (1 .. given). */
int splevald_(const int *id, const int *direction, const double *point, double *result);
int splevalvd_(const int *id, const int *direction, ...);
int splevalalld_(const int *id, const double *point, double *results);
int splevalvalld_(const int *id, ...);
/* Second partial derivative along directions[0] and directions[1]. */
int splevald2_(const int *id, const int *directions, const double *point, double *result);
int splevalvd2_(const int *id, const int *directions, ...);
int splevalalld2_(const int *id, const double *point, double *packed);
int splevalvalld2_(const int *id, ...);
/* Integral from 0 along the single active axis (constant and linear kinds). */
int splevali_(const int *id, const double *point, double *result);
/* 1 when some axis of the point (one coordinate per active axis, stored
 * order) has just left the table's range, else 0. */
int splextrapol_(const int *id, const double *point);
/* x limited to [low, high], the side (*branch -1, 0, 1) chosen in free
 * evaluations and held, with the crossing reported, in the others. */
double spldlimit_(const double *x, const double *low, const double *high, int *branch);

/* Flat index of a grid point, first axis fastest. */
int getndrank_(const int *indices, const int *pointsPerAxis, int axes);
/* Copies an axis (level 0) or a table of level + 1 axes, reversing the
 * entries along every axis whose increasing flag is 0. */
void transfer_array_(int level, const int *pointsPerAxis, const double *source,
                     double *destination, const int *increasing);
/* 1 when along `axis` the first and the last value of every grid line are
 * identical (a NaN never is), else 0. */
int check_ndcyclic_(int axes, int axis, const int *pointsPerAxis, const int *strides,
                    const double *table);
void CubicSplineCoeffs(NDSplineSpace *spline, const double *endSlopes);
void RecursiveCubic(NDSplineSpace *spline, int lastAxis, int offset, const double *endSlopes);
void TriCubicSpline(NDSplineSpace *spline, const double *endSlopes);

double EvalCubic(double x, const double *knots, const double *values, const double *second);
double EvalCubicOverDx(double x, const double *knots, const double *values,
                       const double *second);
double EvalCubicOverDx2(double x, const double *knots, const double *second);
double EvalMonoCubic(void);

double EvalBicubic(const double *point, const double *corner, const double *patch);
double EvalBicubicOverDx(const double *point, const double *corner, const double *patch);
double EvalBicubicOverDy(const double *point, const double *corner, const double *patch);
double EvalBicubicOverDx2(const double *point, const double *corner, const double *patch);
double EvalBicubicOverDy2(const double *point, const double *corner, const double *patch);
double EvalBicubicOverDxDy(const double *point, const double *corner, const double *patch);
void EvalBicubicOverAllDx(const double *point, const double *corner, const double *patch,
                          double *derivatives);
void EvalBicubicOverAllDx2(const double *point, const double *corner, const double *patch,
                           double *derivatives);

/* Σ_r w^r evaluator(block r) and its w-derivative, the bicubic evaluator
 * working in the cell's normalised coordinates. */
double TricubicFromBicubic(const double *point, const double *widths, const double *corner,
                           const double *patch,
                           double (*evaluator)(const double *, const double *, const double *));
double TricubicOverDzFromBicubic(const double *point, const double *widths,
                                 const double *corner, const double *patch,
                                 double (*evaluator)(const double *, const double *,
                                                     const double *));
double EvalTricubic(const double *point, const double *widths, const double *corner,
                    const double *patch);
double EvalTricubicOverDx(const double *point, const double *widths, const double *corner,
                          const double *patch);
double EvalTricubicOverDy(const double *point, const double *widths, const double *corner,
                          const double *patch);
double EvalTricubicOverDz(const double *point, const double *widths, const double *corner,
                          const double *patch);
double EvalTricubicOverDx2(const double *point, const double *widths, const double *corner,
                           const double *patch);
double EvalTricubicOverDy2(const double *point, const double *widths, const double *corner,
                           const double *patch);
double EvalTricubicOverDz2(const double *point, const double *widths, const double *corner,
                           const double *patch);
double EvalTricubicOverDxDy(const double *point, const double *widths, const double *corner,
                            const double *patch);
double EvalTricubicOverDxDz(const double *point, const double *widths, const double *corner,
                            const double *patch);
double EvalTricubicOverDyDz(const double *point, const double *widths, const double *corner,
                            const double *patch);
void EvalTricubicOverAllDx(const double *point, const double *widths, const double *corner,
                           const double *patch, double *derivatives);
void EvalTricubicOverAllDx2(const double *point, const double *widths, const double *corner,
                            const double *patch, double *derivatives);

/* The line through (xa, ya), (xb, yb) at x, continued beyond them; equal
 * ordinates give that ordinate exactly, wherever x lies. */
double lininterp(double x, double xa, double xb, double ya, double yb);
/* (yb - ya) / (xb - xa). */
double lindiffer(double xa, double xb, double ya, double yb);
/* Corner gathering of a multilinear cell: corner c takes one step along axis
 * j where bit j of c is set; *corners entries are written (those beyond
 * 2^axes repeat the cell's corners). fill_array4_ also leaves each corner's
 * flat table index in `indices` and returns *corners; fill_array3_ supplies
 * that scratch itself (at most 256 corners, else 0 after a message). */
int fill_array4_(const int *axes, const int *corners, const int *strides, const int *intervals,
                 const double *table, double *cornerValues, int *indices);
int fill_array3_(const int *axes, const int *corners, const int *strides, const int *intervals,
                 const double *table, double *cornerValues);
/* The same corners with the axes taken in axisOrder (entry 0 fastest): bit k
 * of a corner's place is a step along axis axisOrder[k]; levels 0 ..
 * *lastLevel, table index starting from *base. */
void fill_array2_(const int *lastLevel, const int *axisOrder, const int *strides,
                  const int *intervals, const int *base, const double *table,
                  double *cornerValues);
/* The same in the natural axis order, the flat index built by Horner's rule
 * from the points per axis. */
void fill_array_(const int *level, const int *pointsPerAxis, const int *intervals,
                 const int *base, const double *table, double *cornerValues);

/* ---- Table readers ---------------------------------------------------------------
 * New arrays for the caller to free; a negative count (and null arrays) when
 * the file cannot be read. */
void rtable0d_(const char *name, int *count, double **values);
void rtable1d_(const char *name, int *count, double **x, double **y);

#ifdef __cplusplus
}
#endif
#endif
