#include "solvers/linear_analysis/la_storage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/messages.h"

namespace {

qor::LAStorageAllocator gAllocator = nullptr;

// The scratch crosses a C interface and is released with free(), so it is
// plain heap memory; a length of 0 still gets a block, so that NULL always
// means failure.
double *AllocateDoubles(long count) {
  const size_t n = count > 0 ? static_cast<size_t>(count) : 1;
  void *p = gAllocator != nullptr ? gAllocator(n * sizeof(double))
                                  : std::malloc(n * sizeof(double));
  return static_cast<double *>(p);
}

double **AllocatePointers(int count) {
  const size_t bytes = static_cast<size_t>(count) * sizeof(double *);
  void *p = gAllocator != nullptr ? gAllocator(bytes) : std::malloc(bytes);
  return static_cast<double **>(p);
}

void ReportStorageFailure() {
  qorfprintf(stderr, "\n\nCan't malloc storage for linear analysis array\n\n");
}

// Sorts ascending by exchanging neighbours, stopping after the first pass
// without an exchange. A NaN compares neither way and is never moved, which
// keeps the result defined for a column that went bad.
void BubbleSort(double *v, int n) {
  for (int pass = 0; pass < n - 1; ++pass) {
    bool exchanged = false;
    for (int k = 0; k + 1 < n - pass; ++k) {
      if (v[k] > v[k + 1]) {
        std::swap(v[k], v[k + 1]);
        exchanged = true;
      }
    }
    if (!exchanged) return;
  }
}

// The middle value of the tightest triple of a sorted table: the value on
// which the extrapolations agree best.
double TightestMiddle(const double *v, int count) {
  if (count < 3) return v[0];
  int best = 0;
  double bestSpread = v[2] - v[0];
  for (int k = 1; k + 2 < count; ++k) {
    const double spread = v[k + 2] - v[k];
    if (spread < bestSpread) {
      bestSpread = spread;
      best = k;
    }
  }
  return v[best + 1];
}

}  // namespace

namespace qor {
void SetLAStorageAllocator(LAStorageAllocator allocator) { gAllocator = allocator; }
}  // namespace qor

extern "C" int CreateLAStorage(double **save1, double **save2, double ***columns, double **work,
                               int save, int rows, int neq) {
  double *first = nullptr;
  double *second = nullptr;
  double **buffers = nullptr;
  double *scratch = nullptr;
  auto fail = [&](bool report) {
    if (report) ReportStorageFailure();
    FreeLAStorage(first, second, buffers, scratch);
    return 0;
  };

  if (save != 0) {
    if ((first = AllocateDoubles(neq)) == nullptr) return fail(true);
    if (save2 != nullptr && (second = AllocateDoubles(neq)) == nullptr) return fail(true);
  }
  if ((buffers = AllocatePointers(QOR_LA_ESTIMATES)) == nullptr) return fail(true);
  // Buffers not yet made are NULL, so a failure part-way frees exactly those
  // made.
  std::fill(buffers, buffers + QOR_LA_ESTIMATES, nullptr);
  for (int k = 0; k < QOR_LA_ESTIMATES; ++k) {
    if ((buffers[k] = AllocateDoubles(rows)) == nullptr) return fail(false);
  }
  if (work != nullptr && (scratch = AllocateDoubles(std::max(rows, neq))) == nullptr) {
    return fail(false);
  }

  if (save != 0) {
    *save1 = first;
    if (save2 != nullptr) *save2 = second;
  }
  *columns = buffers;
  if (work != nullptr) *work = scratch;
  return 1;
}

extern "C" void FreeLAStorage(double *save1, double *save2, double **columns, double *work) {
  std::free(save1);
  std::free(save2);
  if (columns != nullptr) {
    for (int k = 0; k < QOR_LA_ESTIMATES; ++k) std::free(columns[k]);
    std::free(columns);
  }
  std::free(work);
}

extern "C" int AllZeros(int n, const double *values) {
  for (int i = 0; i < n; ++i) {
    if (values[i] != 0.0) return 0;
  }
  return 1;
}

extern "C" void ApplyRichardson(double *values, int n, double ratio, double factor) {
  // Each level eliminates the next even power of the step from the level
  // below; the table is filled level after level in place.
  double *below = values;
  double q = ratio;
  for (int count = n; count > 1; --count) {
    double *level = below + count;
    for (int j = 0; j + 1 < count; ++j) level[j] = (q * below[j] - below[j + 1]) / (q - 1.0);
    below = level;
    q *= factor;
  }
}

extern "C" void ImproveAccuracy(double **columns, int rows, int n, double ratio, double *out) {
  if (n <= 0) return;
  const long tableSize = static_cast<long>(n) * (n + 1) / 2;
  double *table = AllocateDoubles(tableSize);
  for (int r = 0; r < rows; ++r) {
    if (table == nullptr) {
      out[r] = columns[0][r];
      continue;
    }
    bool allZero = true;
    for (int k = 0; k < n; ++k) {
      table[k] = columns[k][r];
      allZero = allZero && table[k] == 0.0;
    }
    if (allZero) {
      out[r] = 0.0;
      continue;
    }
    ApplyRichardson(table, n, ratio, ratio);
    BubbleSort(table, static_cast<int>(tableSize));
    out[r] = TightestMiddle(table, static_cast<int>(tableSize));
  }
  std::free(table);
}
