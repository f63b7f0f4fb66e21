// The advice the implicit integrators print when a run stops for a reason the
// user can act on: submodels that kept asking for panic step reductions, or
// an iteration matrix that stayed singular.
#ifndef QOR_SOLVERS_STOP_ADVICE_H
#define QOR_SOLVERS_STOP_ADVICE_H

namespace qor {

// Prints to stderr the last discontinuity message and the advice, naming
// the time t the integrator stopped at and its step size h.
void PrintPanicStepAdvice(double t, double h);

// Prints to stderr what a repeatedly singular Jacobian usually means and
// what to check; the caller has named the time and step.
void PrintSingularJacobianAdvice();

}  // namespace qor

#endif
