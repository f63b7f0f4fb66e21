/*
 * Implements the fatal-error path. QorExit hands the status to the current system's exit slot, and
 * if that slot is missing or returns, RaiseExit records the status in qorExitStatus and throws
 * ExitSignal. At an export boundary, StatusOfCurrentException runs inside a catch and turns the
 * active exception into the status to return. DisplayMessage falls back to stderr followed by a
 * fatal exit when no display slot exists. ModelQorExit is the function placed in the exit slot.
 */
#include "runtime/exit.h"

#include <cstdio>
#include <exception>
#include <new>

#include "runtime/messages.h"
#include "runtime/process_time.h"

extern "C" {
int qorExitStatus = 0;
}

namespace qor {

void RaiseExit(int status) {
  qorExitStatus = status;
  throw ExitSignal{status};
}

int StatusOfCurrentException(const char *exportName) noexcept {
  try {
    // Rethrowing the active exception lets the handlers below classify it. This is valid only
    // while a catch is running.
    throw;
  } catch (const ExitSignal &signal) {
    return signal.status;
  } catch (const std::bad_alloc &) {
    // Report it as any detected allocation failure, then take the status the
    // exit path recorded.
    try {
      // MemoryError is expected to end in ExitSignal, which supplies the status. If it returns or
      // throws anything else, 1 is used instead.
      MemoryError(exportName ? exportName : "unknown");
    } catch (const ExitSignal &signal) {
      return signal.status;
    } catch (...) {
    }
    qorExitStatus = 1;
    return 1;
  } catch (const std::exception &e) {
    try {
      // Printing is guarded because an exception leaving this noexcept function would terminate
      // the process.
      qorfprintf(stderr, "\n%s: unexpected error: %s\n", exportName ? exportName : "?", e.what());
    } catch (...) {
    }
    qorExitStatus = 1;
    return 1;
  } catch (...) {
    try {
      qorfprintf(stderr, "\n%s: unexpected error\n", exportName ? exportName : "?");
    } catch (...) {
    }
    qorExitStatus = 1;
    return 1;
  }
}

}  // namespace qor

extern "C" void QorExit(int status) {
  GlobalSystem *system = GetGlobalSystem();
  if (system != nullptr && system->slots.exit != nullptr) system->slots.exit(system, status);
  // No record, no exit slot, or a slot that returned: end here all the same.
  qor::RaiseExit(status);
}

// A null status pointer exits with status 1.
extern "C" void fqorxit_(int *status) { QorExit(status ? *status : 1); }

extern "C" int DisplayMessage(const char *text) {
  GlobalSystem *system = GetGlobalSystem();
  if (system != nullptr && system->slots.display != nullptr)
    return system->slots.display(system, text);
  if (text != nullptr) qorfprintf(stderr, "%s\n", text);
  QorExit(1);
  // Never reached, because QorExit always throws; it only satisfies the return type.
  return 0;
}

extern "C" void ModelQorExit(GlobalSystem * /*system*/, int status) {
  qorExitStatus = status;
  // ProcessTime(2) is called only for a non-zero status.
  if (status != 0) ProcessTime(2);
  qor::RaiseExit(status);
}
