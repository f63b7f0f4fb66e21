/*
 * Prints to stderr the advice given when an integrator stops on repeated panic step reductions:
 * the last discontinuity message, the stop time t, likely causes, remedies and the current step
 * size h.
 */
#include "solvers/panic_advice.h"

#include <cstdio>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"

void qor::PrintPanicStepAdvice(double t, double h) {
  PrintLastMessage(stderr);
  // Begins with "at t=", so it continues the message printed just before.
  qorfprintf(stderr, "at t=%g.\nThe integrator indicates that there is a ", t);
  qorfprintf(stderr, "problem with panic step reductions.\n\n");
  qorfprintf(stderr, "With Quillane submodels, this normally means that ");
  qorfprintf(stderr, "a value (such as a pressure or temperature) has ");
  qorfprintf(stderr, "reached a physically impossible value.\n\n");
  qorfprintf(stderr, "Try the Cautious option and/or a severe reduction ");
  qorfprintf(stderr, "in the maximum step size. Currently the step size ");
  qorfprintf(stderr, "used is %g.\n\n", h);
}
