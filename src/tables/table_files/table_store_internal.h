// The entries of the in-memory table stores and the store template they
// share (table_store.cpp, table_store_takes.cpp).
#ifndef QOR_TABLES_TABLE_STORE_INTERNAL_H
#define QOR_TABLES_TABLE_STORE_INTERNAL_H

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/messages.h"
#include "tables/table_files/table_header.h"

namespace qor::tables {

// A text of a C array that may be NULL.
using OptionalText = std::optional<std::string>;
using TextList = std::vector<OptionalText>;

struct EntryCommon {
  std::string name;
  TextList units;   // copies of the units given
  bool hasUnits = false;  // false: the units array was NULL
  int origin = 0;
};

struct Entry0D : EntryCommon {
  std::vector<double> values;
};

struct EntryND : EntryCommon {
  std::vector<int> points;
  std::vector<double> axes;
  std::vector<double> values;
};

struct EntryT1D : EntryCommon {
  std::vector<int> counts;
  std::vector<double> x, y, u;
};

struct EntryT3D : EntryCommon {
  std::vector<int> counts;       // points per slice
  std::vector<int> sliceCounts;  // slices per part
  std::vector<double> x, y, z, u;
};

struct EntryLines : EntryCommon {
  TextList lines;
};

struct EntryXY : EntryCommon {
  int rows = 0;
  int columns = 0;
  std::vector<double> values;
};

// One process-wide store: entries in the order added, emptied at the end of
// the run in which its first entry was added.
template <class Entry>
class TableStore {
 public:
  // Appends an entry and returns the new number of entries. The capacity
  // grows by 5 entries at a time: the stores stay short.
  int Add(std::unique_ptr<Entry> entry) {
    if (!registered_) {
      QorInstallAtEnd(&ReleaseAtEnd, 0);
      registered_ = true;
    }
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() + 5);
    entries_.push_back(std::move(entry));
    return static_cast<int>(entries_.size());
  }
  // The first entry with this name and origin, or nullptr.
  const Entry *Find(const std::string &name, int origin) const {
    for (const auto &entry : entries_)
      if (entry->origin == origin && entry->name == name) return entry.get();
    return nullptr;
  }
  int count() const { return static_cast<int>(entries_.size()); }
  static TableStore &Instance() {
    static TableStore store;
    return store;
  }

 private:
  static void ReleaseAtEnd(int /*status*/, int /*argument*/) {
    TableStore &store = Instance();
    std::vector<std::unique_ptr<Entry>>().swap(store.entries_);
    store.registered_ = false;
  }
  std::vector<std::unique_ptr<Entry>> entries_;
  bool registered_ = false;
};

// The name an entry is stored and looked up under: a leading
// "${full_circuit_name}" or the first "${circuit_name}" expanded.
std::string StoreName(const char *name);

TextList CopyTexts(char **texts, int n);
template <class T>
std::vector<T> CopyValues(const T *values, long long n) {
  if (n <= 0) return {};
  if (values == nullptr) return std::vector<T>(static_cast<size_t>(n), T{});
  return std::vector<T>(values, values + n);
}

// A new malloc'ed copy of values for the caller (NULL for none); a failed
// allocation ends the run with the message given.
template <class T>
T *HandOut(const std::vector<T> &values, const char *failure) {
  if (values.empty()) return nullptr;
  T *out = static_cast<T *>(std::malloc(sizeof(T) * values.size()));
  if (out == nullptr) {
    MemoryError(failure);
    return nullptr;
  }
  std::memcpy(out, values.data(), sizeof(T) * values.size());
  return out;
}

// The header's units become a copy of the entry's.
void GiveUnits(const EntryCommon &entry, TableHeader *header);

// Sets the common part of an entry.
void SetCommon(EntryCommon &entry, const char *name, char **units, int unitCount, int origin);

}  // namespace qor::tables
#endif
