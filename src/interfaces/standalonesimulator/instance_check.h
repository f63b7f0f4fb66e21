// Exports that work on the model instance find it here; when the host has not
// created it yet they report that by name instead of touching a missing record.
#ifndef QOR_INSTANCE_CHECK_H
#define QOR_INSTANCE_CHECK_H

#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace qor {

inline GlobalSystem *ExistingInstance(const char *exportName) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr)
    qorfprintf(stderr, "%s: no model instance exists; create it first with _constructFileNames.\n",
               exportName);
  return system;
}

}  // namespace qor
#endif
