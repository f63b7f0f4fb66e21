// The named data-store list of the global system: entries pushed at the head,
// found by (name, key).
#include <cstdlib>
#include <cstring>

#include "runtime/global_system.h"
#include "runtime/messages.h"

extern "C" DataStore *QorNewDataStore(GlobalSystem *system, const char *name, int key, void *data) {
  if (system == nullptr) return nullptr;
  // Both allocations run before one check; std::free ignores null, so whichever succeeded is
  // freed.
  auto *entry = static_cast<DataStore *>(std::calloc(1, sizeof(DataStore)));
  char *copy = strdup(name ? name : "");
  if (entry == nullptr || copy == nullptr) {
    std::free(entry);
    std::free(copy);
    MemoryError("QorNewDataStore");
  }
  entry->name = copy;
  entry->key = key;
  entry->data = data;
  // Head insertion means a newer entry with the same name and key shadows older ones, since the
  // search returns the first match.
  entry->next = system->dataStores;
  system->dataStores = entry;
  return entry;
}

extern "C" DataStore *QorFindDataStore(GlobalSystem *system, const char *name, int key) {
  if (system == nullptr || name == nullptr) return nullptr;
  for (DataStore *entry = system->dataStores; entry != nullptr; entry = entry->next)
    if (entry->key == key && std::strcmp(entry->name, name) == 0) return entry;
  return nullptr;
}

// Null both when no entry matches and when the stored data is itself null.
extern "C" void *QorGetDataStore(GlobalSystem *system, const char *name, int key) {
  DataStore *entry = QorFindDataStore(system, name, key);
  return entry ? entry->data : nullptr;
}

namespace qor {
// Frees the nodes and their name copies but never data, which callers supply; the head is reset so
// later lookups find nothing.
void FreeDataStores(GlobalSystem *system) {
  DataStore *entry = system->dataStores;
  while (entry != nullptr) {
    DataStore *next = entry->next;
    std::free(entry->name);
    std::free(entry);
    entry = next;
  }
  system->dataStores = nullptr;
}
}  // namespace qor
