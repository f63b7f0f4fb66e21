// The in-memory stores of value lists and grids (0D, n-D and the 1D, 2D, 3D
// forms of n-D entries), and the helpers every store shares.
#include "tables/table_files/table_store.h"

#include <cstdio>
#include <numeric>

#include "runtime/settings/paths.h"
#include "tables/table_files/table_store_internal.h"

namespace qor::tables {

// A null name becomes the empty name. When CheckCircuitName does not return 1 or yields no text,
// the name is kept as given, so adds and lookups compute the same key from the same input.
std::string StoreName(const char *name) {
  if (name == nullptr) return {};
  char *expanded = nullptr;
  if (CheckCircuitName(name, &expanded) == 1 && expanded != nullptr) {
    std::string result(expanded);
    // The expanded text is heap memory from CheckCircuitName. It is released with free once it has
    // been copied into the result.
    std::free(expanded);
    return result;
  }
  return name;
}

// A NULL entry is kept as an empty optional rather than dropped, so position i still belongs to
// the same axis or column. A NULL array or n <= 0 gives an empty list.
TextList CopyTexts(char **texts, int n) {
  TextList copies;
  if (texts == nullptr || n <= 0) return copies;
  copies.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (texts[i] != nullptr)
      copies.emplace_back(texts[i]);
    else
      copies.emplace_back(std::nullopt);
  }
  return copies;
}

// Units are copied only for a non-NULL array with a positive count. Otherwise units stay empty and
// hasUnits false, which GiveUnits later reads as "no units". Example: AddND with dim 2 passes
// unitCount 3.
void SetCommon(EntryCommon &entry, const char *name, char **units, int unitCount, int origin) {
  entry.name = StoreName(name);
  entry.hasUnits = units != nullptr && unitCount > 0;
  if (entry.hasUnits) entry.units = CopyTexts(units, unitCount);
  entry.origin = origin;
}

// The header's units are emptied first, so a take never leaves units from an earlier read. An
// entry without units leaves the header with 0 entries. A NULL unit stays NULL because resizing
// fills new entries with NULL.
void GiveUnits(const EntryCommon &entry, TableHeader *header) {
  if (header == nullptr) return;
  ResizeTableHeaderUnits(header, 0);
  if (!entry.hasUnits) return;
  ResizeTableHeaderUnits(header, static_cast<int>(entry.units.size()));
  for (size_t i = 0; i < entry.units.size(); ++i) {
    if (entry.units[i] && LocalCopyString(&header->units[i], entry.units[i]->c_str()) == 0)
      MemoryError("CopyStringList failed to malloc memory");
  }
}

}  // namespace qor::tables

namespace {

using namespace qor::tables;
using Store0D = TableStore<Entry0D>;
using StoreND = TableStore<EntryND>;

// Sizes of an n-D table: the sum and the product of the points (negative
// counts count as 0). -1 for a product beyond what memory can hold.
long long SumOf(const std::vector<int> &points) {
  // Summed in long long. Example: points {3, 4} need 7 axis values.
  return std::accumulate(points.begin(), points.end(), 0LL);
}
// Empty points or any count <= 0 gives 0 values. The bound is checked before multiplying, so the
// product cannot overflow. Example: {3, 4} gives 12, while a product past 2^40 gives -1.
long long ProductOf(const std::vector<int> &points) {
  long long product = points.empty() ? 0 : 1;
  for (int p : points) {
    if (p <= 0) return 0;
    if (product > (1LL << 40) / p) return -1;
    product *= p;
  }
  return product;
}

// The unit count is dim + 1: the unit of the values, then one per axis. Points are clamped at 0
// before the axis and value sizes are derived from them, so the stored arrays always match the
// stored points. NULL axes or values are stored as zeros.
int AddND(const char *name, int dim, const int *points, const double *axes, const double *values,
          char **units, int origin) {
  try {
    auto entry = std::make_unique<EntryND>();
    SetCommon(*entry, name, units, dim > 0 ? dim + 1 : 0, origin);
    entry->points = CopyValues(points, dim);
    for (int &p : entry->points)
      if (p < 0) p = 0;
    const long long product = ProductOf(entry->points);
    // A grid too large to hold takes the same path as a failed allocation.
    if (product < 0) throw std::bad_alloc();
    entry->axes = CopyValues(axes, SumOf(entry->points));
    entry->values = CopyValues(values, product);
    return StoreND::Instance().Add(std::move(entry));
  } catch (const std::bad_alloc &) {
    MemoryError("rtablend_add failed to malloc memory");
    // The entry was never added, so if MemoryError returns, the store's count is returned
    // unchanged.
    return StoreND::Instance().count();
  }
}

// The n-D entry of name and origin when it has the requested dimension (or
// any, for a request <= 0); prints why a dimension is refused.
const EntryND *FindND(const char *name, int requested, int origin) {
  // A requested dimension <= 0 accepts any stored dimension. Example: an entry with 2 axes asked
  // for with 1 prints the message and gives nullptr.
  const EntryND *entry = StoreND::Instance().Find(StoreName(name), origin);
  if (entry == nullptr) return nullptr;
  const int stored = static_cast<int>(entry->points.size());
  if (requested > 0 && requested != stored) {
    qorfprintf(stderr, "Table dimension does not correspond to requested value (%d and %d).\n",
               requested, stored);
    return nullptr;
  }
  return entry;
}

// Copies axis a (0-based) of an n-D entry for the caller.
double *HandOutAxis(const EntryND &entry, int a, const char *failure) {
  // Axes are stored back to back, so axis a starts after the points of all earlier axes. Example:
  // points {3, 4}, axis 1 starts at index 3 and spans 4 values. An axis of 0 points hands out
  // NULL.
  size_t first = 0;
  for (int i = 0; i < a; ++i) first += static_cast<size_t>(entry.points[i]);
  const std::vector<double> axis(entry.axes.begin() + static_cast<long>(first),
                                 entry.axes.begin() + static_cast<long>(first) + entry.points[a]);
  return HandOut(axis, failure);
}

}  // namespace

extern "C" {

int rtable0d_add(const char *name, int count, double *values) {
  return rtable0d_add2(name, count, values, nullptr, TABLE_ORIGIN_GIVEN);
}

// The units argument is ignored: SetCommon is called without units, so hasUnits stays false.
int rtable0d_add2(const char *name, int count, double *values, char ** /*units*/, int origin) {
  try {
    auto entry = std::make_unique<Entry0D>();
    SetCommon(*entry, name, nullptr, 0, origin);  // the 0D store keeps no units
    entry->values = CopyValues(values, count);
    return Store0D::Instance().Add(std::move(entry));
  } catch (const std::bad_alloc &) {
    MemoryError("rtable0d_add failed to malloc memory");
    return Store0D::Instance().count();
  }
}

// The outputs are set before the lookup so that a miss leaves them defined. An entry with no
// values returns 0 with *values NULL.
int rtable0d_from_memory(const char *name, int *count, double **values, int origin) {
  *count = -1;
  *values = nullptr;
  const Entry0D *entry = Store0D::Instance().Find(StoreName(name), origin);
  if (entry == nullptr) return -1;
  *values = HandOut(entry->values, "rtable0d_from_memory failed to malloc memory");
  *count = static_cast<int>(entry->values.size());
  return *count;
}

// Only tables given in memory count here; cached copies of files do not.
int rtable0d_exist(const char *name) {
  return Store0D::Instance().Find(StoreName(name), TABLE_ORIGIN_GIVEN) != nullptr ? 1 : 0;
}

int rtablend_add(const char *name, int dim, int *points, double *axes, double *values,
                 char **units) {
  return AddND(name, dim, points, axes, values, units, TABLE_ORIGIN_GIVEN);
}

int rtablend_add2(const char *name, int dim, int *points, double *axes, double *values,
                  char **units, int origin) {
  return AddND(name, dim, points, axes, values, units, origin);
}

// *dim is both the requested dimension and the stored one on return. On a miss, only the arrays
// are reset.
int rtablend_from_memory(const char *name, int *dim, int **points, double **axes,
                         double **values, TableHeader *header, int origin) {
  *points = nullptr;
  *axes = nullptr;
  *values = nullptr;
  const EntryND *entry = FindND(name, *dim, origin);
  if (entry == nullptr) return -1;
  static const char kFailure[] = "rtablend_from_memory failed to malloc memory";
  *dim = static_cast<int>(entry->points.size());
  *points = HandOut(entry->points, kFailure);
  *axes = HandOut(entry->axes, kFailure);
  *values = HandOut(entry->values, kFailure);
  // The header's units are replaced only after all three arrays are handed out.
  GiveUnits(*entry, header);
  return static_cast<int>(entry->values.size());
}

// Looks only at given tables. *dim is written only on a hit.
int rtablend_exist(const char *name, int *dim) {
  const EntryND *entry = StoreND::Instance().Find(StoreName(name), TABLE_ORIGIN_GIVEN);
  if (entry == nullptr) return 0;
  if (dim != nullptr) *dim = static_cast<int>(entry->points.size());
  return 1;
}

// The address of count serves as a one-entry points array; x is the single axis.
int rtable1d_add(const char *name, int count, double *x, double *y) {
  return AddND(name, 1, &count, x, y, nullptr, TABLE_ORIGIN_GIVEN);
}

int rtable1d_add2(const char *name, int count, double *x, double *y, char **units, int origin) {
  return AddND(name, 1, &count, x, y, units, origin);
}

// With a single axis, the whole axes array is x.
int rtable1d_from_memory(const char *name, int *count, double **x, double **y,
                         TableHeader *header, int origin) {
  *count = -1;
  *x = nullptr;
  *y = nullptr;
  const EntryND *entry = FindND(name, 1, origin);
  if (entry == nullptr) return -1;
  static const char kFailure[] = "rtablend_from_memory failed to malloc memory";
  *count = entry->points[0];
  *x = HandOut(entry->axes, kFailure);
  *y = HandOut(entry->values, kFailure);
  GiveUnits(*entry, header);
  return static_cast<int>(entry->values.size());
}

// The axes are laid out as the n-D form expects: all x values, then all y values. A NULL array is
// padded with zeros; a negative count adds nothing.
int rtable2d_add(const char *name, int nx, int ny, double *x, double *y, double *z) {
  int points[2] = {nx, ny};
  try {
    std::vector<double> axes = CopyValues(x, nx);
    const std::vector<double> yy = CopyValues(y, ny);
    axes.insert(axes.end(), yy.begin(), yy.end());
    return AddND(name, 2, points, axes.data(), z, nullptr, TABLE_ORIGIN_GIVEN);
  } catch (const std::bad_alloc &) {
    MemoryError("rtablend_add failed to malloc memory");
    return StoreND::Instance().count();
  }
}

// This take has no header parameter, so no units are handed out.
int rtable2d_from_memory(const char *name, int *nx, int *ny, double **x, double **y, double **z,
                         int origin) {
  *nx = *ny = -1;
  *x = *y = *z = nullptr;
  const EntryND *entry = FindND(name, 2, origin);
  if (entry == nullptr) return -1;
  static const char kFailure[] = "rtablend_from_memory failed to malloc memory";
  *nx = entry->points[0];
  *ny = entry->points[1];
  *x = HandOutAxis(*entry, 0, kFailure);
  *y = HandOutAxis(*entry, 1, kFailure);
  *z = HandOut(entry->values, kFailure);
  return static_cast<int>(entry->values.size());
}

// Axes are concatenated x, then y, then z, matching the order HandOutAxis later slices them in.
int rtable3d_add(const char *name, int nx, int ny, int nz, double *x, double *y, double *z,
                 double *values) {
  int points[3] = {nx, ny, nz};
  try {
    std::vector<double> axes = CopyValues(x, nx);
    const std::vector<double> yy = CopyValues(y, ny);
    const std::vector<double> zz = CopyValues(z, nz);
    axes.insert(axes.end(), yy.begin(), yy.end());
    axes.insert(axes.end(), zz.begin(), zz.end());
    return AddND(name, 3, points, axes.data(), values, nullptr, TABLE_ORIGIN_GIVEN);
  } catch (const std::bad_alloc &) {
    MemoryError("rtablend_add failed to malloc memory");
    return StoreND::Instance().count();
  }
}

// Each axis is sliced out of the shared axes array; the values are handed out whole.
int rtable3d_from_memory(const char *name, int *nx, int *ny, int *nz, double **x, double **y,
                         double **z, double **values, int origin) {
  *nx = *ny = *nz = -1;
  *x = *y = *z = *values = nullptr;
  const EntryND *entry = FindND(name, 3, origin);
  if (entry == nullptr) return -1;
  static const char kFailure[] = "rtablend_from_memory failed to malloc memory";
  *nx = entry->points[0];
  *ny = entry->points[1];
  *nz = entry->points[2];
  *x = HandOutAxis(*entry, 0, kFailure);
  *y = HandOutAxis(*entry, 1, kFailure);
  *z = HandOutAxis(*entry, 2, kFailure);
  *values = HandOut(entry->values, kFailure);
  return static_cast<int>(entry->values.size());
}

}  // extern "C"
