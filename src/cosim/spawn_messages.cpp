#include "spawn_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {

const char *ExplainStartError(int errorCode) {
  switch (errorCode) {
    case E2BIG: return "Argument list exceeds 1024 bytes\n";
    case EINVAL: return "mode argument is invalid\n";
    case ENOENT: return "File or path is not found\n";
    // A file without execute permission gives EACCES here; it is reported as
    // a file that is not executable.
    case ENOEXEC:
    case EACCES: return "Specified file is not executable or has invalid executable-file format\n";
    case ENOMEM: return "Not enough memory is available to execute new process\n";
    default: return nullptr;
  }
}

}  // namespace

void ReportFailedStart(const char *name, int instance, int errorCode, const char *shownPath) {
  qorfprintf(stderr, "\n\n%s instance %d\n", name, instance);
  if (const char *line = ExplainStartError(errorCode)) qorfprintf(stderr, "%s", line);
  qorfprintf(stderr, "Can't start %s\n\n", shownPath);
  QorExit(1);
  std::abort();  // QorExit does not return
}
