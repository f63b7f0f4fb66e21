/* The fatal-error path. Every fatal condition ends in QorExit, whose exit slot
 * records the status and raises one C++ signal; each export catches it at its
 * boundary and returns the status (or its failure value) to the host. */
#ifndef QOR_EXIT_H
#define QOR_EXIT_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The status last passed to the exit slot (0 until then). */
extern int qorExitStatus;

void QorExit(int status);
void fqorxit_(int *status);
int DisplayMessage(const char *text);
/* The model's exit function, installed in the exit slot. */
void ModelQorExit(GlobalSystem *system, int status);

#ifdef __cplusplus
}

#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace qor {

/* Raised by the exit path; deliberately not a std::exception, so that no
 * generic handler on the way swallows a fatal error. */
struct ExitSignal {
  int status;
};

[[noreturn]] void RaiseExit(int status);

/* Reports an exception that reached an export boundary and returns the status
 * the export hands back: the exit status for a fatal error, 1 for anything
 * else (an allocation failure is reported as MemoryError of the export). */
int StatusOfCurrentException(const char *exportName) noexcept;

/* Runs body at an export boundary. The STDSIM exports return the status. */
template <class Body>
int GuardStatus(const char *exportName, Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return StatusOfCurrentException(exportName);
  }
}

/* Runs body at an export boundary and returns failValue when a fatal error
 * (or any other exception) ended it. */
template <class R, class Body>
R GuardValue(const char *exportName, R failValue, Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    (void)StatusOfCurrentException(exportName);
    return failValue;
  }
}

/* Carries a fatal error across a C frame (a qsort comparator, an expat
 * handler, a host callback): the callback body runs under Call(), which keeps
 * the signal instead of unwinding through C; once the C routine has returned,
 * Rethrow() raises it again on the C++ side. */
class CallbackBridge {
 public:
  template <class R, class Body>
  R Call(R valueOnFailure, Body &&body) noexcept {
    if (pending_) return valueOnFailure;
    try {
      return std::forward<Body>(body)();
    } catch (...) {
      pending_ = std::current_exception();
      return valueOnFailure;
    }
  }
  template <class Body>
  void CallVoid(Body &&body) noexcept {
    if (pending_) return;
    try {
      std::forward<Body>(body)();
    } catch (...) {
      pending_ = std::current_exception();
    }
  }
  bool Failed() const noexcept { return static_cast<bool>(pending_); }
  void Rethrow() {
    if (pending_) {
      std::exception_ptr e = std::exchange(pending_, nullptr);
      std::rethrow_exception(e);
    }
  }

 private:
  std::exception_ptr pending_;
};

}  // namespace qor
#endif
#endif
