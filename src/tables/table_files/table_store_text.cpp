// The in-memory stores of multi-line and XY tables, and the text copies the
// stores make.
#include <cstdio>

#include "runtime/heap_copy.h"
#include "tables/table_files/table_store.h"
#include "tables/table_files/table_store_internal.h"

namespace {

using namespace qor::tables;
using StoreLines = TableStore<EntryLines>;
using StoreXY = TableStore<EntryXY>;

// Negative row or column counts become 0, so the value count rows times columns is never negative.
// It is computed as a long long, so 3 rows and 2 columns copy 6 values.
int AddXY(const char *name, int rows, int columns, const double *values, char **units,
          int origin) {
  try {
    auto entry = std::make_unique<EntryXY>();
    entry->rows = rows > 0 ? rows : 0;
    entry->columns = columns > 0 ? columns : 0;
    // The column count is passed to SetCommon together with the units.
    SetCommon(*entry, name, units, entry->columns, origin);
    entry->values = CopyValues(values, static_cast<long long>(entry->rows) * entry->columns);
    return StoreXY::Instance().Add(std::move(entry));
  } catch (const std::bad_alloc &) {
    MemoryError("rtablexy_add failed to malloc memory");
    return StoreXY::Instance().count();
  }
}

// A multi-line table has no units, so SetCommon gets nullptr and 0.
int AddLines(const char *name, char **lines, int count, int origin) {
  try {
    auto entry = std::make_unique<EntryLines>();
    SetCommon(*entry, name, nullptr, 0, origin);
    entry->lines = CopyTexts(lines, count);
    return StoreLines::Instance().Add(std::move(entry));
  } catch (const std::bad_alloc &) {
    MemoryError("rtable_multi_line_add failed to calloc memory");
    return StoreLines::Instance().count();
  }
}

}  // namespace

extern "C" {

int rtable_multi_line_add(const char *name, char **lines, int count) {
  return AddLines(name, lines, count, TABLE_ORIGIN_GIVEN);
}

int rtable_multi_line_add2(const char *name, char **lines, int count, int origin) {
  return AddLines(name, lines, count, origin);
}

// *count is -1 when the name is not found. Otherwise it holds the number of copied lines, which is
// 0 when nothing is left.
char **rtableml_from_memory(const char *name, int *count, int *skip, int origin) {
  *count = -1;
  const EntryLines *entry = StoreLines::Instance().Find(StoreName(name), origin);
  if (entry == nullptr) return nullptr;
  // CopyStringList works on a C array of the entry's texts.
  std::vector<char *> view;
  view.reserve(entry->lines.size());
  // The view points into the stored strings without copying them. A stored line that is absent
  // becomes a null entry.
  for (const OptionalText &line : entry->lines)
    view.push_back(line ? const_cast<char *>(line->c_str()) : nullptr);
  // A nonzero *skip becomes the value 1 that CopyStringList tests for.
  int copied = 0;
  char **lines = CopyStringList(view.data(), static_cast<int>(view.size()), &copied,
                                skip != nullptr && *skip != 0 ? 1 : 0);
  *count = copied;
  return lines;
}

int rtableml_exist(const char *name) {
  return StoreLines::Instance().Find(StoreName(name), TABLE_ORIGIN_GIVEN) != nullptr ? 1 : 0;
}

int rtablexy_add(const char *name, int rows, int columns, double *values, char **units) {
  return AddXY(name, rows, columns, values, units, TABLE_ORIGIN_GIVEN);
}

int rtablexy_add2(const char *name, int rows, int columns, double *values, char **units,
                  int origin) {
  return AddXY(name, rows, columns, values, units, origin);
}

int rtablexy_from_memory(const char *name, int *rows, int *columns, double **values,
                         TableHeader *header, int origin) {
  *rows = *columns = 0;
  *values = nullptr;
  const EntryXY *entry = StoreXY::Instance().Find(StoreName(name), origin);
  if (entry == nullptr) return -1;
  *rows = entry->rows;
  *columns = entry->columns;
  *values = HandOut(entry->values, "rtablexy_from_memory failed to malloc memory");
  GiveUnits(*entry, header);
  // Returns the number of values, rows times columns.
  return entry->rows * entry->columns;
}

int rtablexy_exist(const char *name) {
  return StoreXY::Instance().Find(StoreName(name), TABLE_ORIGIN_GIVEN) != nullptr ? 1 : 0;
}

// Returns 0 only for a null destination or a failed allocation. A null text leaves *copy null and
// still counts as success.
int LocalCopyString(char **copy, const char *text) {
  if (copy == nullptr) {
    qorfprintf(stderr, "CopyString error : destination string is NULL.\n");
    return 0;
  }
  *copy = nullptr;
  if (text == nullptr) return 1;
  *copy = qor::HeapCopy(text);
  if (*copy == nullptr) {
    qorfprintf(stderr, "CopyString error : unable to allocate memory.\n");
    return 0;
  }
  return 1;
}

// Makes a fresh malloc'd copy of each entry. With skip == 1, entries that start with '#' are
// dropped, but null entries are kept as null copies. Any other nonzero skip value drops nothing.
char **CopyStringList(char **list, int count, int *copied, int skip) {
  if (copied != nullptr) *copied = 0;
  if (list == nullptr || count <= 0) return nullptr;
  auto **copies = static_cast<char **>(std::malloc(sizeof(char *) * static_cast<size_t>(count)));
  if (copies == nullptr) {
    MemoryError("CopyStringList failed to malloc memory");
    return nullptr;
  }
  int n = 0;
  for (int i = 0; i < count; ++i) {
    // For example, 4 entries with one '#' line and skip set give 3 copies.
    if (skip == 1 && list[i] != nullptr && list[i][0] == '#') continue;
    // If any copy fails, the copies already made and the block are freed, so the caller gets null
    // and owns nothing.
    if (LocalCopyString(&copies[n], list[i]) == 0) {
      for (int k = 0; k < n; ++k) std::free(copies[k]);
      std::free(copies);
      MemoryError("CopyStringList failed to malloc memory");
      return nullptr;
    }
    ++n;
  }
  // When every entry was dropped or there were none, the result is null, not an empty block.
  if (n == 0) {
    std::free(copies);
    return nullptr;
  }
  // The block was sized for count entries, so it is shrunk to the n entries actually kept.
  if (n < count) {
    // Shrinking cannot fail in practice; keep the larger block if it does.
    if (auto **shrunk = static_cast<char **>(std::realloc(copies, sizeof(char *) * n)))
      copies = shrunk;
  }
  if (copied != nullptr) *copied = n;
  return copies;
}

}  // extern "C"
