// The in-memory stores of sliced tables: T1D (curves along a second
// variable) and T3D (T1D tables along a third variable).
#include <cstdio>

#include "tables/table_files/table_store.h"
#include "tables/table_files/table_store_internal.h"

namespace {

using namespace qor::tables;
using StoreT1D = TableStore<EntryT1D>;
using StoreT3D = TableStore<EntryT3D>;

// Only positive counts add to the sum, so a count of zero or below adds no points: {3, -1, 2}
// gives 5. The sum is a long long, so adding many int counts cannot overflow int.
long long TotalOf(const std::vector<int> &counts) {
  long long total = 0;
  for (int c : counts) total += c > 0 ? c : 0;
  return total;
}

// Builds one entry from caller arrays. There is one count and one y value per slice, and one x and
// one u value per point. The point total is the sum of the positive counts.
int AddT1D(const char *name, int slices, const int *counts, const double *x, const double *y,
           const double *u, char **units, int origin) {
  try {
    auto entry = std::make_unique<EntryT1D>();
    // The fixed 3 goes to SetCommon together with the units. XY tables pass their column count in
    // this position instead.
    SetCommon(*entry, name, units, 3, origin);
    entry->counts = CopyValues(counts, slices);
    const long long total = TotalOf(entry->counts);
    // x and u take the point total, and y takes the slice count. For counts {4, 2} that is 6 x
    // values, 6 u values and 2 y values.
    entry->x = CopyValues(x, total);
    entry->y = CopyValues(y, slices);
    entry->u = CopyValues(u, total);
    // The store takes ownership of the entry, and its Add result is the return value.
    return StoreT1D::Instance().Add(std::move(entry));
  } catch (const std::bad_alloc &) {
    MemoryError("rtablemd_add failed to malloc memory");
    // If an allocation fails, the unique_ptr frees the partly built entry. The call then reports
    // the failure and returns the store's current count.
    return StoreT1D::Instance().count();
  }
}

// Follows the same layout as AddT1D, plus one z value and one sliceCounts entry per part.
int AddT3D(const char *name, int parts, int slices, const int *counts, const int *sliceCounts,
           const double *x, const double *y, const double *z, const double *u, char **units,
           int origin) {
  try {
    auto entry = std::make_unique<EntryT3D>();
    SetCommon(*entry, name, units, 4, origin);
    entry->counts = CopyValues(counts, slices);
    // sliceCounts takes its size from parts, not from slices.
    entry->sliceCounts = CopyValues(sliceCounts, parts);
    const long long total = TotalOf(entry->counts);
    entry->x = CopyValues(x, total);
    entry->y = CopyValues(y, slices);
    entry->z = CopyValues(z, parts);
    entry->u = CopyValues(u, total);
    return StoreT3D::Instance().Add(std::move(entry));
  } catch (const std::bad_alloc &) {
    MemoryError("rtablem3d_add name, x_f_sizes, y_sizes, xvalues etc.");
    return StoreT3D::Instance().count();
  }
}

}  // namespace

extern "C" {

// This entry point fixes the origin to TABLE_ORIGIN_GIVEN. The *_add2 variant lets the caller
// choose the origin.
int rtablemd_add(const char *name, int slices, int *counts, double *x, double *y, double *u,
                 char **units) {
  return AddT1D(name, slices, counts, x, y, u, units, TABLE_ORIGIN_GIVEN);
}

int rtablemd_add2(const char *name, int slices, int *counts, double *x, double *y, double *u,
                  char **units, int origin) {
  return AddT1D(name, slices, counts, x, y, u, units, origin);
}

// Clears every output array pointer first, so they are null when the name is not found and the
// call returns -1. On success it returns the number of slices.
int rtablemd_from_memory(const char *name, int **counts, double **x, double **y, double **u,
                         TableHeader *header, int origin) {
  *counts = nullptr;
  *x = *y = *u = nullptr;
  const EntryT1D *entry = StoreT1D::Instance().Find(StoreName(name), origin);
  if (entry == nullptr) return -1;
  static const char kFailure[] = "rtablemd_from_memory failed to malloc memory";
  *counts = HandOut(entry->counts, kFailure);
  *x = HandOut(entry->x, kFailure);
  *y = HandOut(entry->y, kFailure);
  *u = HandOut(entry->u, kFailure);
  // Fills the header's units from the entry.
  GiveUnits(*entry, header);
  return static_cast<int>(entry->counts.size());
}

// Only finds tables stored under TABLE_ORIGIN_GIVEN. Tables added through *_add2 with another
// origin report 0 here.
int rtablemd_exist(const char *name) {
  return StoreT1D::Instance().Find(StoreName(name), TABLE_ORIGIN_GIVEN) != nullptr ? 1 : 0;
}

int rtablem3d_add(const char *name, int parts, int slices, int *counts, int *sliceCounts,
                  double *x, double *y, double *z, double *u, char **units) {
  return AddT3D(name, parts, slices, counts, sliceCounts, x, y, z, u, units, TABLE_ORIGIN_GIVEN);
}

int rtablem3d_add2(const char *name, int parts, int slices, int *counts, int *sliceCounts,
                   double *x, double *y, double *z, double *u, char **units, int origin) {
  return AddT3D(name, parts, slices, counts, sliceCounts, x, y, z, u, units, origin);
}

// Returns the slice count, like the T1D reader. The part count comes back through *parts.
int rtablem3d_from_memory(const char *name, int *parts, int **counts, int **sliceCounts,
                          double **x, double **y, double **z, double **u, TableHeader *header,
                          int origin) {
  *counts = *sliceCounts = nullptr;
  *x = *y = *z = *u = nullptr;
  const EntryT3D *entry = StoreT3D::Instance().Find(StoreName(name), origin);
  if (entry == nullptr) return -1;
  static const char kFailure[] = "rtablem3d_from_memory failed to malloc memory";
  *parts = static_cast<int>(entry->sliceCounts.size());
  *counts = HandOut(entry->counts, kFailure);
  *sliceCounts = HandOut(entry->sliceCounts, kFailure);
  *x = HandOut(entry->x, kFailure);
  *y = HandOut(entry->y, kFailure);
  *z = HandOut(entry->z, kFailure);
  *u = HandOut(entry->u, kFailure);
  GiveUnits(*entry, header);
  return static_cast<int>(entry->counts.size());
}

int rtablem3d_exist(const char *name) {
  return StoreT3D::Instance().Find(StoreName(name), TABLE_ORIGIN_GIVEN) != nullptr ? 1 : 0;
}

}  // extern "C"
