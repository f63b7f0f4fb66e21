/* Branch functions that submodels, property libraries and the expression
 * evaluator call in their equations. Those with a discrete branch hold it in a
 * variable the caller owns: a new branch is chosen only in a free evaluation
 * (getofg_() == 0); otherwise the function is evaluated on the held branch and
 * the condition under which the branch would change is reported through
 * disloc_. The smooth variants have no branch. Arguments come by address. */
#ifndef QOR_BRANCH_FUNCTIONS_H
#define QOR_BRANCH_FUNCTIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* x limited to [lo, hi]; state -1 at lo, 0 inside, 1 at hi. */
double dlimit_(const double *x, const double *lo, const double *hi, int *state);
/* x limited from below by lo; state -1 at lo, 0 above. */
double llimit_(const double *x, const double *lo, int *state);
/* |x| with a sign branch (1 or -1). */
double absdis_(const double *x, int *state);
/* Signed square root, linear within (-xcrit, xcrit); state 1, 0 or -1. */
double lsqrta_(const double *x, const double *xcrit, int *state);
/* x + shift wrapped into [lo, hi], with the number of whole cycles taken off. */
double modulo_(const double *x, const double *shift, const double *lo, const double *hi,
               double *cycles);

/* Smooth limits: quadratic blends of width 2w around the limit. */
double sulimit_(const double *x, const double *hi, const double *w);
double sllimit_(const double *x, const double *lo, const double *w);
double slimit_(const double *x, const double *lo, const double *hi, const double *w);
double sabs_(const double *x, const double *w);
/* Transitions from y0 at x0 to y1 at x1: hyperbolic tangent, and the degree-9
 * polynomial whose first four derivatives vanish at both ends. */
double smooth_(const double *y0, const double *y1, const double *x, const double *x0,
               const double *x1);
double polysmooth_(const double *y0, const double *y1, const double *x, const double *x0,
                   const double *x1);

/* x rounded to an integer value, halves upwards. */
double qorround_(const double *x);

/* The gravity constant of the process, 9.80665 m/s2 until set. */
double getgravity_(void);
void setgravity_(const double *g);

#ifdef __cplusplus
}

namespace qor {
/* Restores the standard gravity; runs never reset it, tests do. */
void ResetGravity();
}  // namespace qor
#endif
#endif
