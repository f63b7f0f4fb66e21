// Helpers shared by the table file readers.
#ifndef QOR_TABLES_TABLE_READER_SUPPORT_H
#define QOR_TABLES_TABLE_READER_SUPPORT_H

#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/text/file_handle.h"
#include "tables/table_files/table_header.h"

namespace qor::tables {

struct HeaderDeleter {
  void operator()(TableHeader *header) const { FreeTableHeader(header); }
};
using HeaderPtr = std::unique_ptr<TableHeader, HeaderDeleter>;
inline HeaderPtr MakeHeader() { return HeaderPtr(NewTableHeader()); }

// A missing name is read as the empty name, which opens nothing.
inline const char *NameOrEmpty(const char *name) { return name != nullptr ? name : ""; }

// Entry i of a unit array, or NULL beyond its end or without one.
inline const char *HeaderUnit(const TableHeader *header, int i) {
  if (header == nullptr || header->units == nullptr || i < 0 || i >= header->unitCount)
    return nullptr;
  return header->units[i];
}
inline bool HasUnits(const TableHeader *header) {
  return header != nullptr && header->units != nullptr && header->unitCount > 0;
}

// The header's units laid out as the n entries a store adder copies (NULL
// past the header's own). A header read under one format may hold fewer
// units than the kind of table read from it keeps, so an adder is never
// handed the header's own array. data() is NULL for a header without units.
class StoreUnits {
 public:
  StoreUnits(const TableHeader *header, int n) {
    if (!HasUnits(header) || n < 1) return;
    units_.resize(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i)
      units_[static_cast<size_t>(i)] = const_cast<char *>(HeaderUnit(header, i));
  }
  char **data() { return units_.empty() ? nullptr : units_.data(); }

 private:
  std::vector<char *> units_;
};

// An array handed to the caller: malloc'ed, freed unless released.
template <class T>
struct CArray {
  T *data = nullptr;
  CArray() = default;
  CArray(const CArray &) = delete;
  CArray &operator=(const CArray &) = delete;
  ~CArray() { std::free(data); }
  // Grows (or allocates) to n elements; false when the allocation fails.
  bool Resize(size_t n) {
    void *grown = std::realloc(data, sizeof(T) * (n > 0 ? n : 1));
    if (grown == nullptr) return false;
    data = static_cast<T *>(grown);
    return true;
  }
  T *Release() {
    T *out = data;
    data = nullptr;
    return out;
  }
};

}  // namespace qor::tables
#endif
