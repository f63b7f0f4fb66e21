// Host exports that name the run files.
#include <string>

#include "instance_check.h"
#include "quentorix_.h"
#include "runtime/circuit_binding.h"
#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/global_system.h"
#include "model/lifecycle.h"
#include "system_setup.h"

namespace {

// The model instance, created on first need as the creating exports do.
GlobalSystem *InstanceCreatedIfNeeded() {
  // Reuses the registered instance when there is one; otherwise the instance built by
  // SASsetupsystem is registered, and SetGlobalSystem's return value is what the caller gets.
  if (GlobalSystem *system = GetGlobalSystem()) return system;
  return SetGlobalSystem(SASsetupsystem());
}

}  // namespace

extern "C" int _constructFileNames(const char *name, const char *extension) {
  // Unlike QORWorkingDir, this export needs no prior instance, which is why the message from
  // ExistingInstance points hosts here first.
  return qor::GuardStatus("_constructFileNames", [&] {
    return ConstructFileNames(InstanceCreatedIfNeeded(), name, extension);
  });
}

extern "C" int _changeResultFileName(const char *name) {
  // The export reports 1 whatever ChangeResultFileName does; 0 comes only from the guard's failure
  // value.
  return qor::GuardValue("_changeResultFileName", 0, [&] {
    ChangeResultFileName(InstanceCreatedIfNeeded(), name);
    return 1;
  });
}

extern "C" int QORWorkingDir(const char *directory) {
  return qor::GuardValue("QORWorkingDir", 0, [&] {
    GlobalSystem *system = qor::ExistingInstance("QORWorkingDir");
    if (system == nullptr) return 0;
    // An empty directory would put every run file under "/".
    if (directory == nullptr || directory[0] == '\0') {
      qorfprintf(stderr, "QORWorkingDir: no directory given; the run files keep their names.\n");
      return 0;
    }
    const char *circuit = QorBoundCircuitName();
    if (circuit == nullptr) {
      qorfprintf(stderr, "QORWorkingDir: no circuit is bound; the run files keep their names.\n");
      return 0;
    }
    std::string path(directory);
    // The emptiness check above makes back() valid. For example, "runs" with circuit "pump" gives
    // "runs/pump", and "runs\" gives "runs\pump".
    if (path.back() != '/' && path.back() != '\\') path += '/';
    path += circuit;
    // With a null extension, the bound circuit's name under the directory becomes the base for
    // every run file.
    ConstructFileNames(system, path.c_str(), nullptr);
    return 1;
  });
}
