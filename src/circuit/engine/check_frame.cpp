/*
 * Implements the check frame's reporting: Warn and Fail print the caller's formatted line on the
 * error stream and raise the level, and Finish turns the highest level reached into a summary line
 * or the end of the run.
 */
#include "circuit/engine/check_frame.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/qorutils.h"

namespace qorcircuit {

void CheckFrame::Warn(const char *format, ...) {
  va_list args;
  va_start(args, format);
  qorvfprintf(stderr, format, args);
  va_end(args);
  // Raise keeps the larger level, so a warning after a failure leaves the frame fatal.
  Raise(kWarning);
}

void CheckFrame::Fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  qorvfprintf(stderr, format, args);
  va_end(args);
  Raise(kFatal);
}

void CheckFrame::Finish() const {
  if (level_ == kWarning) {
    qorfprintf(stderr, "\nWarning in %s instance %d.\n", type_, instance_);
  } else if (level_ >= kFatal) {
    qorfprintf(stderr, "\nFatal error in %s instance %d.\n", type_, instance_);
    qorfprintf(stderr, "Terminating the program.\n");
    QorExit(1);
  }
}

void WarnOnce(const char *type, int instance, double t) {
  qorfprintf(stderr, "\nWarning in %s instance %d (at t = %f s. This warning will not be repeated).\n",
             type, instance, t);
}

}  // namespace qorcircuit
