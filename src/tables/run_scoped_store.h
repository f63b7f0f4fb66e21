// The process-wide store of one kind of interpolation object: an object's id is
// its index, and the whole store is released at the end of the run in which
// its first object was created.
#ifndef QOR_TABLES_RUN_SCOPED_STORE_H
#define QOR_TABLES_RUN_SCOPED_STORE_H

#include <vector>

#include "runtime/at_end.h"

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

 private:
  static void ReleaseAtEnd(int /*status*/, int /*argument*/) { FreeAll(); }
  bool registered_ = false;
};

}  // namespace qor::tables
#endif
