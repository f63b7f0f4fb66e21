// Times, steps and values a host hands over must be finite numbers: a NaN
// passes every comparison an integrator makes and an infinite time is never
// reached, so such an argument is refused by name before it touches the run.
#ifndef QOR_FINITE_ARGUMENT_H
#define QOR_FINITE_ARGUMENT_H

#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/messages.h"

namespace qor {

// True for a finite value; otherwise false after "<export>: the <what> is
// <value>, not a finite number."
inline bool FiniteArgument(const char *exportName, const std::string &what, double value) {
  if (std::isfinite(value)) return true;
  qorfprintf(stderr, "%s: the %s is %g, not a finite number.\n", exportName, what.c_str(), value);
  return false;
}

}  // namespace qor
#endif
