/* A root of a real function of one real variable inside a bracket where it
 * changes sign. The bracket is kept at every step and shrunk first by the
 * root of the parabola through its ends and an inner point, then by the
 * secant point of its ends, then by bisection, each way given up as soon as
 * a pass shrinks the bracket by less than about 0.1 %. The solve stops when
 * the bracket is small relative to its ends, when the function is exactly 0
 * at a point, or when bisection can no longer change the bracket.
 *
 * status: 1 when a root was found (or the bracket holds no double between
 * its ends), 0 after a message on the error stream. C linkage, not exported
 * from the model library. */
#ifndef QOR_THH_NLSOLVE_H
#define QOR_THH_NLSOLVE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef double (*NlsolveFunction)(double *x);

/* Evaluates f at both ends, checks them (max >= 1, distinct ends, a sign
 * change) and orders them. x: a start used when strictly inside, then the
 * root. */
void nlsolv_(double *xl, double *x, double *xr, NlsolveFunction func, int *max, int *status);

/* The same with fl = f(xl) and fr = f(xr) given, and no check at all: the
 * caller passes an ordered bracket (xl < xr) with a sign change. A reversed
 * bracket counts as converged at once. */
void nlsolvb_(double *xl, double *x, double *xr, double *fl, double *fr, NlsolveFunction func,
              int *max, int *status);

#ifdef __cplusplus
}
#endif
#endif
