// Test helper: a print function that captures what the library prints,
// separately for standard output and the error stream.
#ifndef QOR_TEST_CAPTURE_H
#define QOR_TEST_CAPTURE_H

#include <cstdarg>
#include <cstdio>
#include <string>

#include "runtime/messages.h"

namespace qortest {

struct Captured {
  std::string out;
  std::string err;
  std::string other;
};

inline Captured &CapturedText() {
  static Captured captured;
  return captured;
}

inline int CapturingPrint(FILE *stream, const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  Captured &c = CapturedText();
  (stream == stdout ? c.out : stream == stderr ? c.err : c.other) += text;
  return n;
}

// Installs the capturing print function for the lifetime of the object.
class CaptureMessages {
 public:
  CaptureMessages() {
    CapturedText() = Captured{};
    qorInstallFprintf(&CapturingPrint);
  }
  ~CaptureMessages() { qorInstallFprintf(&vfprintf); }
  const std::string &out() const { return CapturedText().out; }
  const std::string &err() const { return CapturedText().err; }
  void clear() { CapturedText() = Captured{}; }
};

}  // namespace qortest
#endif
