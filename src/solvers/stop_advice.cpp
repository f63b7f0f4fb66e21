/*
 * Prints to stderr the advice shown when an implicit integrator stops. For repeated panic step
 * reductions it repeats the last discontinuity message, then names the time and the step size. For
 * a singular Jacobian it prints general guidance only.
 */
#include "solvers/stop_advice.h"

#include <cstdio>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"

void qor::PrintPanicStepAdvice(double t, double h) {
  // The last message goes first because the next line, starting "at t=", reads as its
  // continuation.
  PrintLastMessage(stderr);
  qorfprintf(stderr, "at t=%g.\nThe integrator indicates that there is a ", t);
  qorfprintf(stderr, "problem with panic step reductions.\n\n");
  qorfprintf(stderr, "With Quillane submodels, this normally means that ");
  qorfprintf(stderr, "a value (such as a pressure or temperature) has ");
  qorfprintf(stderr, "reached a physically impossible value.\n\n");
  qorfprintf(stderr, "Try the Cautious option and/or a severe reduction ");
  qorfprintf(stderr, "in the maximum step size. Currently the step size ");
  qorfprintf(stderr, "used is %g.\n\n", h);
}

void qor::PrintSingularJacobianAdvice() {
  qorfprintf(stderr, "This means the equations being solved are badly conditioned.\n");
  qorfprintf(stderr, "A system of differential algebraic equations is being solved\n");
  qorfprintf(stderr, "and such systems do not always have a solution.\n");
  qorfprintf(stderr, "Check the parameters of the submodels.\n");
  qorfprintf(stderr, "If you have just added a new submodel, check the code.\n\n");
}
