// Readers of table files holding plain values: a list of values (0D), a
// curve of x y pairs (1D) and grids of 1 to 8 axes (n-D).
#include <climits>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/text/number_reader.h"
#include "tables/table_files.h"
#include "tables/table_files/table_reader_support.h"

namespace {

using namespace qor::tables;

const char *ExpectedUnit(char **expected, int i) {
  return expected != nullptr ? expected[i] : nullptr;
}

// Counts the non-empty lines after the header (lines of blanks are empty);
// a long line counts as one line.
int CountValueLines(FILE *f) {
  qor::LineBuffer line;
  int lines = 0;
  while (qorfgetsclean(f, &line.data, &line.size, 1) != nullptr) ++lines;
  return lines;
}

// Counts the complete x y pairs from the stream position.
long long CountPairs(FILE *f) {
  long long pairs = 0;
  double x = 0.0;
  double y = 0.0;
  while (QorReadReal(f, &x) == 1 && QorReadReal(f, &y) == 1) ++pairs;
  return pairs;
}

// Reads n reals onto the end of values: false when fewer are there. The
// array grows with what is read, not with the count a file declares.
bool ReadReals(FILE *f, std::vector<double> &values, long long n) {
  for (long long i = 0; i < n; ++i) {
    double v = 0.0;
    if (QorReadReal(f, &v) != 1) return false;
    values.push_back(v);
  }
  return true;
}

// A malloc'ed copy of values into out; false when the allocation fails.
bool CopyOut(const std::vector<double> &values, CArray<double> &out) {
  if (!out.Resize(values.size())) return false;
  std::memcpy(out.data, values.data(), sizeof(double) * values.size());
  return true;
}

// Converts the axes and the table values of a grid into the expected units.
void ConvertGrid(const TableHeader *header, char **expected, int dim, const int *points,
                 double *axes, double *values) {
  if (expected == nullptr || !HasUnits(header)) return;
  long long first = 0;
  long long product = 1;
  for (int i = 1; i <= dim; ++i) {
    const int n = points[i - 1];
    const std::string what = "axis " + std::to_string(i);
    ConvertTableValues(HeaderUnit(header, i), ExpectedUnit(expected, i), axes + first, n,
                       what.c_str());
    first += n;
    product *= n;
  }
  ConvertTableValues(HeaderUnit(header, 0), ExpectedUnit(expected, 0), values,
                     static_cast<int>(product), "table");
}

// Step 7 and 8 of the grid reader on an open stream after the header: 1, or
// 0 after a message with nothing handed out.
int ReadGridData(FILE *f, const char *name, int dim, CArray<int> &points, CArray<double> &axes,
                 CArray<double> &values) {
  long long product = 1;
  long long sum = 0;
  for (int i = 0; i < dim; ++i) {
    if (QorReadInt(f, &points.data[i]) != 1) {
      qorfprintf(stderr, "Cannot read file '%s'.\n", name);
      return 0;
    }
  }
  for (int i = 0; i < dim; ++i) {
    const int n = points.data[i];
    if (n < 1) {
      qorfprintf(stderr, "The number of points for axis %d is negative.\n", i + 1);
      return 0;
    }
    // Every size of the table then fits a 32-bit int.
    if (INT_MAX / n < product) {
      qorfprintf(stderr,
                 "The total number of points (more than %d) in '%s' will reach machine limits.\n",
                 INT_MAX, name);
      return 0;
    }
    product *= n;
    sum += n;
  }
  try {
    std::vector<double> axisValues;
    std::vector<double> tableValues;
    if (!ReadReals(f, axisValues, sum)) {
      qorfprintf(stderr, "Cannot read x values from file '%s'.\n", name);
      return 0;
    }
    if (!ReadReals(f, tableValues, product)) {
      qorfprintf(stderr, "Cannot read u values from file '%s'.\n", name);
      return 0;
    }
    if (!CopyOut(axisValues, axes) || !CopyOut(tableValues, values)) throw std::bad_alloc();
  } catch (const std::bad_alloc &) {
    qorfprintf(stderr, "Memory allocation failed when reading '%s'.\n", name);
    return 0;
  }
  return 1;
}

// Whether a declared format is one the n-D reader takes: lists of values
// (0D), sliced tables (T1D, T3D) and free rows (XY) have readers of their
// own. Text-line tables are left to the curve reader's own format check.
bool IsGridFormat(int format) {
  switch (format) {
    case TABLE_FORMAT_0D:
    case TABLE_FORMAT_T1D:
    case TABLE_FORMAT_T3D:
    case TABLE_FORMAT_XY:
      return false;
    default:
      return true;
  }
}

void FreeGrid(int **points, double **axes, double **values) {
  std::free(*points);
  std::free(*axes);
  std::free(*values);
  *points = nullptr;
  *axes = nullptr;
  *values = nullptr;
}

void PrintGridSummary(const char *name, int dim, const int *points) {
  qorprintf("\nNumber of points read from file %s : ", name);
  for (int i = 0; i + 1 < dim; ++i) qorprintf("%d x ", points[i]);
  qorprintf("%d\n", points[dim - 1]);
}

}  // namespace

extern "C" {

void rtable0du_(const char *name, int *count, double **values, char **expectedUnits) {
  name = NameOrEmpty(name);
  *count = -1;
  *values = nullptr;
  // The 0D store keeps no units: a table taken from it is handed out as kept.
  if (rtable0d_from_memory(name, count, values, TABLE_ORIGIN_FILE) >= 0) return;
  qor::FileHandle f(CommonFopen(name, "r"));
  if (!f) {
    if (rtable0d_from_memory(name, count, values, TABLE_ORIGIN_GIVEN) < 0)
      qorfprintf(stderr, "\nImpossible to open file '%s'.\n", name);
    return;
  }
  HeaderPtr header = MakeHeader();
  if (ReadTableHeader(f.get(), header.get()) == 0) {
    qorfprintf(stderr, "\nCheck header of file '%s'.\n", name);
    return;
  }
  const int lines = CountValueLines(f.get());
  if (lines == 0) return;

  std::rewind(f.get());
  SkipTableHeader(f.get(), nullptr);
  CArray<double> read;
  if (!read.Resize(static_cast<size_t>(lines))) {
    MemoryError("rtable0du");
    return;
  }
  qor::LineBuffer line;
  int n = 0;
  while (n < lines && qorfgetsclean(f.get(), &line.data, &line.size, 1) != nullptr) {
    if (QorParseReal(line.data, &read.data[n], nullptr) != 1) {
      // The values end at the first line that does not begin with a number;
      // those before it are handed out as they are.
      *count = n;
      *values = n > 0 ? read.Release() : nullptr;
      return;
    }
    ++n;
  }
  f.reset();
  *count = n;
  rtable0d_add2(name, n, read.data, header->units, TABLE_ORIGIN_FILE);
  if (expectedUnits != nullptr && HasUnits(header.get()))
    ConvertTableValues(HeaderUnit(header.get(), 0), expectedUnits[0], read.data, n, nullptr);
  *values = read.Release();
}

void rtable0d_(const char *name, int *count, double **values) {
  rtable0du_(name, count, values, nullptr);
}

void rtable1du_(const char *name, int *count, double **x, double **y, char **expectedUnits) {
  name = NameOrEmpty(name);
  *count = -1;
  *x = *y = nullptr;
  HeaderPtr header = MakeHeader();
  int found = rtable1d_from_memory(name, count, x, y, header.get(), TABLE_ORIGIN_FILE);
  if (found < 0) {
    qor::FileHandle f(CommonFopen(name, "r"));
    if (!f) {
      found = rtable1d_from_memory(name, count, x, y, header.get(), TABLE_ORIGIN_GIVEN);
      if (found < 0) {
        qorfprintf(stderr, "\nImpossible to open file '%s'.\n", name);
        return;
      }
    } else {
      const int first = std::getc(f.get());
      if (first == EOF) {
        qorfprintf(stderr, "\nFile '%s' is empty?\n", name);
        return;
      }
      std::ungetc(first, f.get());
      if (ReadTableHeader(f.get(), header.get()) == 0) {
        qorfprintf(stderr, "\nCheck header of file '%s'.\n", name);
        return;
      }
      if (CheckTableFormat(name, TABLE_FORMAT_1D, header->format) == 0) return;
      // Only a curve of x y pairs is read here: a columns line must say 2.
      if (header->columns != -1 && header->columns != 2) {
        qorfprintf(stderr, "\nFile '%s' contains more than 2 columns.\n", name);
        return;
      }
      const long long pairs = CountPairs(f.get());
      if (pairs == 0) {
        qorfprintf(stderr, "\nFile '%s' contains no data.\n", name);
        return;
      }
      if (pairs > INT_MAX) {
        qorfprintf(stderr,
                   "The total number of points (more than %d) in '%s' will reach machine "
                   "limits.\n",
                   INT_MAX, name);
        return;
      }
      std::rewind(f.get());
      SkipTableHeader(f.get(), nullptr);
      CArray<double> xs;
      CArray<double> ys;
      if (!xs.Resize(static_cast<size_t>(pairs)) || !ys.Resize(static_cast<size_t>(pairs))) {
        MemoryError("rtable1du");
        return;
      }
      for (long long i = 0; i < pairs; ++i) {
        QorReadReal(f.get(), &xs.data[i]);
        QorReadReal(f.get(), &ys.data[i]);
      }
      f.reset();
      *count = static_cast<int>(pairs);
      qorprintf("\nNumber of x-y pairs read from file %s : %d\n\n", name, *count);
      StoreUnits units(header.get(), 2);
      rtable1d_add2(name, *count, xs.data, ys.data, units.data(), TABLE_ORIGIN_FILE);
      *x = xs.Release();
      *y = ys.Release();
    }
  }
  if (expectedUnits != nullptr && HasUnits(header.get())) {
    ConvertTableValues(HeaderUnit(header.get(), 1), expectedUnits[1], *x, *count, "axis");
    ConvertTableValues(HeaderUnit(header.get(), 0), expectedUnits[0], *y, *count, "table");
  }
}

void rtable1d_(const char *name, int *count, double **x, double **y) {
  rtable1du_(name, count, x, y, nullptr);
}

int rtablend_(const char *name, int *dim, int **points, double **axes, double **values,
              char **expectedUnits) {
  name = NameOrEmpty(name);
  *points = nullptr;
  *axes = nullptr;
  *values = nullptr;
  HeaderPtr header = MakeHeader();
  int stored = *dim;
  if (rtablend_from_memory(name, &stored, points, axes, values, header.get(),
                           TABLE_ORIGIN_FILE) < 0) {
    qor::FileHandle f(CommonFopen(name, "r"));
    stored = *dim;
    if (!f) {
      if (rtablend_from_memory(name, &stored, points, axes, values, header.get(),
                               TABLE_ORIGIN_GIVEN) < 0) {
        qorfprintf(stderr, "\nImpossible to open file '%s'.\n", name);
        return 0;
      }
    } else {
      if (ReadTableHeader(f.get(), header.get()) == 0) {
        qorfprintf(stderr, "\nCheck header of file '%s'.\n", name);
        return 0;
      }
      const bool declared = header->format != TABLE_FORMAT_UNKNOWN;
      const int declaredDim = TableFormatToDim_(header.get());
      if (*dim >= 1 && declared && declaredDim != *dim) {
        qorfprintf(stderr, "Table dimension does not correspond to input value (%d and %d).\n",
                   declaredDim, *dim);
        return 0;
      }
      if (*dim <= 0 && !declared) {
        qorfprintf(stderr, "Unable to detect the dimension of the table in file '%s'.\n", name);
        return 0;
      }
      if (declared && !IsGridFormat(header->format)) {
        char word[QOR_TABLE_FORMAT_NAME_SIZE];
        TableFormatName(word, header->format);
        qorfprintf(stderr,
                   "\nThe file '%s' seems to be a '%s' table whereas a grid of 1 to 8 axes is "
                   "expected.\n",
                   name, word);
        return 0;
      }
      if (*dim <= 0) *dim = declaredDim;
      CArray<int> counts;
      if (!counts.Resize(static_cast<size_t>(*dim))) {
        qorfprintf(stderr, "Memory allocation failed when reading '%s'.\n", name);
        return 0;
      }
      if (*dim == 1) {
        // A curve is read by the 1D reader, which converts what it returns.
        f.reset();
        int pairs = -1;
        rtable1du_(name, &pairs, axes, values, expectedUnits);
        if (*axes == nullptr) return 0;
        counts.data[0] = pairs;
        *points = counts.Release();
        return 1;
      }
      CArray<double> axisValues;
      CArray<double> tableValues;
      if (ReadGridData(f.get(), name, *dim, counts, axisValues, tableValues) == 0) return 0;
      f.reset();
      PrintGridSummary(name, *dim, counts.data);
      StoreUnits units(header.get(), *dim + 1);
      rtablend_add2(name, *dim, counts.data, axisValues.data, tableValues.data, units.data(),
                    TABLE_ORIGIN_FILE);
      *points = counts.Release();
      *axes = axisValues.Release();
      *values = tableValues.Release();
      stored = *dim;
    }
  }
  if (stored < 1) {
    // A table given in memory without an axis is a list of values.
    qorfprintf(stderr, "\nThe table '%s' has no axis: it is no grid of 1 to 8 axes.\n", name);
    FreeGrid(points, axes, values);
    return 0;
  }
  *dim = stored;
  ConvertGrid(header.get(), expectedUnits, *dim, *points, *axes, *values);
  return 1;
}

int rtable2du_(const char *name, int *nx, int *ny, double **x, double **y, double **z,
               char **expectedUnits) {
  *nx = *ny = -1;
  *x = *y = *z = nullptr;
  int dim = 2;
  int *points = nullptr;
  if (rtablend_(name, &dim, &points, x, z, expectedUnits) == 0) return 0;
  *nx = points[0];
  *ny = points[1];
  std::free(points);
  // x is the whole axis array; y a copy of the second axis.
  *y = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(*ny)));
  if (*y == nullptr) MemoryError("rtable2du");
  std::memcpy(*y, *x + *nx, sizeof(double) * static_cast<size_t>(*ny));
  return 1;
}

int rtable2d_(const char *name, int *nx, int *ny, double **x, double **y, double **z) {
  return rtable2du_(name, nx, ny, x, y, z, nullptr);
}

int rtable3du_(const char *name, int *nx, int *ny, int *nz, double **x, double **y, double **z,
               double **values, char **expectedUnits) {
  *nx = *ny = *nz = -1;
  *x = *y = *z = *values = nullptr;
  int dim = 3;
  int *points = nullptr;
  if (rtablend_(name, &dim, &points, x, values, expectedUnits) == 0) return 0;
  *nx = points[0];
  *ny = points[1];
  *nz = points[2];
  std::free(points);
  *y = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(*ny)));
  *z = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(*nz)));
  if (*y == nullptr || *z == nullptr) MemoryError("rtable3du");
  std::memcpy(*y, *x + *nx, sizeof(double) * static_cast<size_t>(*ny));
  std::memcpy(*z, *x + *nx + *ny, sizeof(double) * static_cast<size_t>(*nz));
  return 1;
}

int rtable3d_(const char *name, int *nx, int *ny, int *nz, double **x, double **y, double **z,
              double **values) {
  return rtable3du_(name, nx, ny, nz, x, y, z, values, nullptr);
}

}  // extern "C"
