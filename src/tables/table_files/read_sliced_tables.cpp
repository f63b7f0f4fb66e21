// Readers of sliced table files: T1D (curves u(x), one per value y of a
// second variable) and T3D (T1D tables, one per value z of a third).
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/messages.h"
#include "runtime/text/number_reader.h"
#include "tables/table_files.h"
#include "tables/table_files/table_reader_support.h"

namespace {

using namespace qor::tables;

// A count written as a number: truncated toward zero. A value outside the
// int range gives INT_MIN, which every caller refuses as negative.
int TruncatedCount(double value) {
  if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
    return INT_MIN;
  return static_cast<int>(std::trunc(value));
}

bool ReadPair(FILE *f, double *a, double *b) {
  return QorReadReal(f, a) == 1 && QorReadReal(f, b) == 1;
}

void PrintMachineLimits(const char *name) {
  qorfprintf(stderr,
             "The total number of points (more than %d) in '%s' will reach machine limits.\n",
             INT_MAX, name);
}

// What a sliced reader collects before handing it out.
struct SlicedTable {
  std::vector<int> counts;       // points per slice
  std::vector<int> sliceCounts;  // slices per part (T3D)
  std::vector<double> x, y, z, u;
  int points = 0;
};

// Reads n pairs x u onto the end of the table: false when the data ends or
// holds a non-number before n pairs are read. The arrays grow with what is
// read, not with the count a file declares.
bool ReadSlicePoints(FILE *f, SlicedTable &t, int n) {
  for (int i = 0; i < n; ++i) {
    double x = 0.0;
    double u = 0.0;
    if (!ReadPair(f, &x, &u)) return false;
    t.x.push_back(x);
    t.u.push_back(u);
  }
  t.points += n;
  return true;
}

// Appends slice number `slice` (from 1) at ordinate y with its n >= 1 points
// read from the file: false after a message when the total point count would
// pass the int range or the data end first.
bool ReadSlice(FILE *f, const char *name, SlicedTable &t, int slice, double y, int n) {
  if (INT_MAX - n < t.points) {
    PrintMachineLimits(name);
    return false;
  }
  t.y.push_back(y);
  t.counts.push_back(n);
  if (!ReadSlicePoints(f, t, n)) {
    qorfprintf(stderr, "\nUnexpected end of data in slice %d of file '%s'.\n", slice, name);
    return false;
  }
  return true;
}

// Opens a sliced table file and reads its header, checking the declared
// format: the stream, or an empty handle after a message.
qor::FileHandle OpenSlicedFile(FILE *opened, const char *name, TableHeader *header, int format) {
  qor::FileHandle f(opened);
  const int first = std::getc(f.get());
  if (first == EOF) {
    qorfprintf(stderr, "\nFile '%s' is empty?\n", name);
    return nullptr;
  }
  std::ungetc(first, f.get());
  if (ReadTableHeader(f.get(), header) == 0) {
    qorfprintf(stderr, "\nCheck header of file '%s'.\n", name);
    return nullptr;
  }
  if (CheckTableFormat(name, format, header->format) == 0) return nullptr;
  return f;
}

// The T1D blocks of a file: the slice count, or -1 after a message.
int ReadT1DBlocks(FILE *f, const char *name, SlicedTable &t) {
  double y = 0.0;
  double count = 0.0;
  while (ReadPair(f, &y, &count)) {
    const int slice = static_cast<int>(t.counts.size()) + 1;
    const int n = TruncatedCount(count);
    if (n < 1) {
      qorfprintf(stderr, "The number of points for slice %d is negative.\n", slice);
      return -1;
    }
    if (!ReadSlice(f, name, t, slice, y, n)) return -1;
  }
  return static_cast<int>(t.counts.size());
}

// The T3D parts of a file: the total slice count, or -1 after a message.
int ReadT3DParts(FILE *f, const char *name, SlicedTable &t) {
  double z = 0.0;
  double sliceCount = 0.0;
  while (ReadPair(f, &z, &sliceCount)) {
    const int part = static_cast<int>(t.z.size()) + 1;
    const int m = TruncatedCount(sliceCount);
    if (m < 1) {
      qorfprintf(stderr, "The number of slices for T1D part %d is negative.\n", part);
      return -1;
    }
    if (INT_MAX - m < static_cast<int>(t.counts.size())) {
      PrintMachineLimits(name);
      return -1;
    }
    t.z.push_back(z);
    t.sliceCounts.push_back(m);
    for (int s = 1; s <= m; ++s) {
      const int slice = static_cast<int>(t.counts.size()) + 1;
      double y = 0.0;
      double count = 0.0;
      if (!ReadPair(f, &y, &count)) {
        qorfprintf(stderr, "\nUnexpected end of data in T1D part %d of file '%s'.\n", part, name);
        return -1;
      }
      const int n = TruncatedCount(count);
      if (n < 1) {
        qorfprintf(stderr,
                   "The number of points for slice %d (slice %d in T1D part %d) is negative.\n",
                   slice, s, part);
        return -1;
      }
      if (!ReadSlice(f, name, t, slice, y, n)) return -1;
    }
  }
  return static_cast<int>(t.counts.size());
}

// Reads an opened sliced table file of the given format (header, format check,
// then its data through readData) into t and closes it: readData's count, or
// -1 after a message.
int ReadSlicedFile(FILE *opened, const char *name, TableHeader *header, int format,
                   int (*readData)(FILE *, const char *, SlicedTable &), SlicedTable &t) {
  qor::FileHandle f = OpenSlicedFile(opened, name, header, format);
  if (!f) return -1;
  try {
    return readData(f.get(), name, t);
  } catch (const std::bad_alloc &) {
    qorfprintf(stderr, "Memory allocation failed when reading '%s'.\n", name);
    return -1;
  }
}

template <class T>
T *HandOutCopy(const std::vector<T> &values) {
  if (values.empty()) return nullptr;
  T *out = static_cast<T *>(std::malloc(sizeof(T) * values.size()));
  if (out == nullptr) {
    MemoryError("rtablemd_ failed to malloc memory");
    return nullptr;
  }
  std::memcpy(out, values.data(), sizeof(T) * values.size());
  return out;
}

int SumOf(const int *counts, int n) {
  long long total = 0;
  for (int i = 0; i < n; ++i) total += counts[i];
  return static_cast<int>(total);
}

}  // namespace

extern "C" {

int rtablemd_(const char *name, int **counts, double **x, double **y, double **u,
              char **expectedUnits) {
  name = NameOrEmpty(name);
  *counts = nullptr;
  *x = *y = *u = nullptr;
  HeaderPtr header = MakeHeader();
  int slices = rtablemd_from_memory(name, counts, x, y, u, header.get(), TABLE_ORIGIN_FILE);
  if (slices < 0) {
    FILE *opened = CommonFopen(name, "r");
    if (opened == nullptr) {
      slices = rtablemd_from_memory(name, counts, x, y, u, header.get(), TABLE_ORIGIN_GIVEN);
      if (slices < 0) {
        qorfprintf(stderr, "\nImpossible to open file '%s'.\n", name);
        return -1;
      }
    } else {
      SlicedTable t;
      slices = ReadSlicedFile(opened, name, header.get(), TABLE_FORMAT_T1D, ReadT1DBlocks, t);
      if (slices < 0) return -1;
      StoreUnits units(header.get(), 3);  // table, x, y
      rtablemd_add2(name, slices, t.counts.data(), t.x.data(), t.y.data(), t.u.data(),
                    units.data(), TABLE_ORIGIN_FILE);
      *counts = HandOutCopy(t.counts);
      *x = HandOutCopy(t.x);
      *y = HandOutCopy(t.y);
      *u = HandOutCopy(t.u);
    }
  }
  if (expectedUnits != nullptr && HasUnits(header.get()) && slices > 0) {
    const int points = SumOf(*counts, slices);
    ConvertTableValues(HeaderUnit(header.get(), 1), expectedUnits[1], *x, points, "X axis");
    ConvertTableValues(HeaderUnit(header.get(), 2), expectedUnits[2], *y, slices, "Y axis");
    ConvertTableValues(HeaderUnit(header.get(), 0), expectedUnits[0], *u, points, "table");
  }
  return slices;
}

int rtablem3d_(const char *name, int *parts, int **counts, int **slices, double **x, double **y,
               double **z, double **u, char **expectedUnits) {
  name = NameOrEmpty(name);
  *parts = 0;
  *counts = *slices = nullptr;
  *x = *y = *z = *u = nullptr;
  HeaderPtr header = MakeHeader();
  int total = rtablem3d_from_memory(name, parts, counts, slices, x, y, z, u, header.get(),
                                    TABLE_ORIGIN_FILE);
  if (total < 0) {
    FILE *opened = CommonFopen(name, "r");
    if (opened == nullptr) {
      total = rtablem3d_from_memory(name, parts, counts, slices, x, y, z, u, header.get(),
                                    TABLE_ORIGIN_GIVEN);
      if (total < 0) {
        qorfprintf(stderr, "\nImpossible to open file '%s'.\n", name);
        return -1;
      }
    } else {
      SlicedTable t;
      total = ReadSlicedFile(opened, name, header.get(), TABLE_FORMAT_T3D, ReadT3DParts, t);
      if (total < 0) return -1;
      *parts = static_cast<int>(t.z.size());
      qorprintf("\nNumber of points read from file %s :\n", name);
      qorprintf("%5d x points\n%5d y points\n%5d z points\n\n", t.points, total, *parts);
      StoreUnits units(header.get(), 4);  // table, x, y, z
      rtablem3d_add2(name, *parts, total, t.counts.data(), t.sliceCounts.data(), t.x.data(),
                     t.y.data(), t.z.data(), t.u.data(), units.data(), TABLE_ORIGIN_FILE);
      *counts = HandOutCopy(t.counts);
      *slices = HandOutCopy(t.sliceCounts);
      *x = HandOutCopy(t.x);
      *y = HandOutCopy(t.y);
      *z = HandOutCopy(t.z);
      *u = HandOutCopy(t.u);
    }
  }
  if (expectedUnits != nullptr && HasUnits(header.get()) && total > 0) {
    const int points = SumOf(*counts, total);
    ConvertTableValues(HeaderUnit(header.get(), 1), expectedUnits[1], *x, points, "X axis");
    ConvertTableValues(HeaderUnit(header.get(), 2), expectedUnits[2], *y, total, "Y axis");
    ConvertTableValues(HeaderUnit(header.get(), 3), expectedUnits[3], *z, *parts, "Z axis");
    ConvertTableValues(HeaderUnit(header.get(), 0), expectedUnits[0], *u, points, "table");
  }
  return total;
}

}  // extern "C"
