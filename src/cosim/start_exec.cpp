// Running an external program to completion on behalf of a submodel.
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cosim.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "runtime/at_end.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/settings/paths.h"
#include "spawn_messages.h"

namespace {

// Releases the heap text from CheckEnvVar with free.
struct FreeDeleter {
  void operator()(char *text) const { std::free(text); }
};

}  // namespace

// Unlike the co-simulation starts, this waits for the program to finish before it returns; search
// is handed to qor_spawn and also switches off the access test.
extern "C" void qor_start_exec(const char *name, int *instance, const char *path, char **argv,
                               int search) {
  char *expansion = nullptr;
  CheckEnvVar(path, &expansion);
  const std::unique_ptr<char, FreeDeleter> expanded(expansion);
  // When CheckEnvVar leaves no expansion, the path is used as given.
  const char *program = expanded ? expanded.get() : path;

  // With search set, the spawn alone decides whether the program can be found.
  if (!search && qor_file_access(program, 4) != 0) {
    qorfprintf(stderr, "\n\n%s instance %d\n", name, *instance);
    qorfprintf(stderr, "File '%s' does not exist or is not an executable.\nFatal.\n\n", path);
    QorExit(1);
  }
  // Without a list of its own the program receives its path alone.
  std::string argument0(program);
  // The copy gives argv a writable, terminated string that lives until the function returns, which
  // covers the spawn.
  char *pathOnly[] = {argument0.data(), nullptr};
  pid_t pid = -1;
  // The two -1 descriptors make the child share this process's output and error streams.
  const int rc = qor_spawn(program, argv != nullptr ? argv : pathOnly, search, -1, -1, &pid);
  if (rc != 0) ReportFailedStart(name, *instance, rc, path);
  (void)qor_wait_child(pid, nullptr);  // the program's own outcome is not examined
  qorfprintf(stderr, "Child is %d\n", static_cast<int>(pid));
  // The pid is registered but removeIndFile ignores it and only deletes QORfileind at the end of
  // the run.
  QorInstallAtEnd(&removeIndFile, static_cast<int>(pid));
}

extern "C" void startexec(const char *name, int *instance, const char *path, char **argv) {
  qor_start_exec(name, instance, path, argv, 0);
}

extern "C" void startexecp(const char *name, int *instance, const char *path, char **argv) {
  // Passes search = 1 to qor_spawn and skips the access test.
  qor_start_exec(name, instance, path, argv, 1);
}
