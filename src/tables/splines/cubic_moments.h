// The moment system of an interpolating cubic spline of one variable, shared by
// the 1-D cubic splines and the one-axis n-D cubic kind so that both give the
// same curve for the same data.
#ifndef QOR_TABLES_CUBIC_MOMENTS_H
#define QOR_TABLES_CUBIC_MOMENTS_H

namespace qor::tables {

// The second derivatives (moments) at the n knots x (strictly increasing) of
// the cubic spline through y. End codes: low 1 natural, 3 cyclic (y[0] ==
// y[n-1], n >= 3; the high code and the slopes are then unused), any other
// code a given slope endSlopes[0]; high 1 natural, any other code a given
// slope endSlopes[1]. A slope is read only for an end that uses it. Work
// arrays are allocated here (std::bad_alloc on failure).
void SolveCubicMoments(int n, const double *x, const double *y, int lowEnd, int highEnd,
                       const double *endSlopes, double *moments);

}  // namespace qor::tables

#endif
