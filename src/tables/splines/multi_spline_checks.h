// Creation checks shared by the T1D and T3D multi-splines. Each prints its
// refusal on the error stream and returns false; the creator then gives -1.
#ifndef QOR_TABLES_MULTI_SPLINE_CHECKS_H
#define QOR_TABLES_MULTI_SPLINE_CHECKS_H

namespace qor::tables {

// Spline type 0 (linear) or 1 (cubic); then the left, right, top and bottom
// out-of-range modes, in that order, each 1, 2 or 3.
bool MultiSplineTypeAndModesValid(int splineType, int leftMode, int rightMode, int topMode,
                                  int bottomMode);

// An end with mode 1 extrapolates from its two outermost ordinates; when
// they are equal that blend divides by zero, so such a family is refused.
// `axisName` names the ordinates in the message ("y-values" ...).
bool MultiSplineEndOrdinatesDistinct(const double *ordinates, int n, int topMode, int bottomMode,
                                     const char *axisName);

}  // namespace qor::tables

#endif
