// The process-wide store of one kind of interpolation object: an object's id is
// its index, and the whole store is released at the end of the run in which
// its first object was created.
#ifndef QOR_TABLES_RUN_SCOPED_STORE_H
#define QOR_TABLES_RUN_SCOPED_STORE_H

#include <cstddef>
#include <cstdio>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/messages.h"

namespace qor::tables {

template <class Space, void (*FreeAll)(void)>
class RunScopedStore {
 public:
  std::vector<Space> splines;

  int count() const { return static_cast<int>(splines.size()); }

  // Registers the release of the whole store with the end of the run, once
  // per run, on the first creation.
  void RegisterAtEndOnce() {
    if (registered_) return;
    QorInstallAtEnd(&ReleaseAtEnd, 0);
    registered_ = true;
  }

  void Reset() {
    std::vector<Space>().swap(splines);
    registered_ = false;
  }

  // Frees the object with this id: release(space) gives back its data and the
  // object is marked freed. An unknown or already freed id is a non-fatal
  // warning naming the routine and the kind of object. Only the last id is
  // given back, so ids already handed out stay valid.
  template <class Release>
  void Free(int id, const char *routine, const char *kind, Release &&release) {
    const int n = count();
    if (id < 0 || id >= n) {
      qorfprintf(stderr, "\n\nWarning.\n\nCall to %s with invalid index %d\n", routine, id);
      qorfprintf(stderr, "No %s with this index has been created.\n", kind);
      qorfprintf(stderr, "Non-fatal error.\n\n");
    } else if (splines[static_cast<std::size_t>(id)].freed) {
      qorfprintf(stderr, "\n\nWarning.\n\nCall to %s with index %d\n", routine, id);
      qorfprintf(stderr, "This %s has already been freed.\n", kind);
      qorfprintf(stderr, "Non-fatal error.\n\n");
    } else {
      Space &space = splines[static_cast<std::size_t>(id)];
      release(space);
      space.freed = 1;
    }
    if (n > 0 && id == n - 1) splines.pop_back();
  }

 private:
  static void ReleaseAtEnd(int /*status*/, int /*argument*/) { FreeAll(); }
  bool registered_ = false;
};

}  // namespace qor::tables
#endif
