// The advice the implicit integrators print when a run stops because
// submodels kept asking for panic step reductions: the submodel's own last
// message, then what the reductions usually mean and what to try.
#ifndef QOR_SOLVERS_PANIC_ADVICE_H
#define QOR_SOLVERS_PANIC_ADVICE_H

namespace qor {

// Prints to stderr the last discontinuity message and the advice, naming
// the time t the integrator stopped at and its step size h.
void PrintPanicStepAdvice(double t, double h);

}  // namespace qor

#endif
