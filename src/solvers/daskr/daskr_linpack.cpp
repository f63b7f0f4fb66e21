// Dense and banded LU factorisation and solve of the whole-run DAE
// integrator's direct linear method, in LINPACK's storage, pivot and status
// conventions, because that method builds its iteration matrix straight into
// this storage and keeps factors and pivots between calls.
//
// The elimination is column-oriented: every inner operation (scaling, axpy,
// dot) runs over contiguous elements of one column through the level-1 BLAS
// with unit stride. Reference BLAS's idamax returns the first index of the
// largest magnitude, the tie-break the pivot search relies on.
#include <algorithm>
#include <cstddef>

#include "solvers/daskr/daskr.h"

extern "C" {
int idamax_(const int *n, const double *x, const int *incx);
void dscal_(const int *n, const double *a, double *x, const int *incx);
void daxpy_(const int *n, const double *a, const double *x, const int *incx, double *y,
            const int *incy);
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
}

namespace {

constexpr int kUnit = 1;

// Column-major view with 1-based element access, as the algorithms are written.
class ColumnMajor {
 public:
  ColumnMajor(double *data, int lda) : data_(data), lda_(lda) {}
  double &operator()(int row, int col) const {
    return data_[static_cast<std::ptrdiff_t>(row - 1) +
                 static_cast<std::ptrdiff_t>(col - 1) * lda_];
  }

 private:
  double *data_;
  int lda_;
};

int FirstLargest(int n, double *x) { return idamax_(&n, x, &kUnit); }
void Scale(int n, double a, double *x) { dscal_(&n, &a, x, &kUnit); }
void Axpy(int n, double a, const double *x, double *y) { daxpy_(&n, &a, x, &kUnit, y, &kUnit); }
double Dot(int n, const double *x, const double *y) { return ddot_(&n, x, &kUnit, y, &kUnit); }

}  // namespace

extern "C" int dgefa1_(double *a, int *lda, int *n, int *ipvt, int *info) {
  const int size = *n;
  *info = 0;
  // An empty matrix has nothing to factor and no pivot entry to record.
  if (size < 1) return 0;
  const ColumnMajor m(a, *lda);
  for (int k = 1; k <= size - 1; ++k) {
    const int l = FirstLargest(size - k + 1, &m(k, k)) + k - 1;
    ipvt[k - 1] = l;
    // Equality test: a NaN pivot is not zero and the step goes on.
    if (m(l, k) == 0.0) {
      *info = k;
      continue;
    }
    if (l != k) std::swap(m(l, k), m(k, k));
    Scale(size - k, -1.0 / m(k, k), &m(k + 1, k));
    for (int j = k + 1; j <= size; ++j) {
      const double t = m(l, j);
      if (l != k) {
        m(l, j) = m(k, j);
        m(k, j) = t;
      }
      Axpy(size - k, t, &m(k + 1, k), &m(k + 1, j));
    }
  }
  ipvt[size - 1] = size;
  if (m(size, size) == 0.0) *info = size;
  return 0;
}

extern "C" int dgesl1_(double *a, int *lda, int *n, int *ipvt, double *b, int *job) {
  const int size = *n;
  const ColumnMajor m(a, *lda);
  auto rhs = [b](int i) -> double & { return b[i - 1]; };
  if (*job == 0) {
    // L y = b, replaying the interchanges in the order they were made.
    for (int k = 1; k <= size - 1; ++k) {
      const int l = ipvt[k - 1];
      const double t = rhs(l);
      if (l != k) {
        rhs(l) = rhs(k);
        rhs(k) = t;
      }
      Axpy(size - k, t, &m(k + 1, k), &rhs(k + 1));
    }
    // U x = y.
    for (int k = size; k >= 1; --k) {
      rhs(k) /= m(k, k);
      Axpy(k - 1, -rhs(k), &m(1, k), &rhs(1));
    }
    return 0;
  }
  // U^T y = b.
  for (int k = 1; k <= size; ++k) {
    const double t = Dot(k - 1, &m(1, k), &rhs(1));
    rhs(k) = (rhs(k) - t) / m(k, k);
  }
  // L^T x = y, undoing the interchanges in reverse order.
  for (int k = size - 1; k >= 1; --k) {
    rhs(k) += Dot(size - k, &m(k + 1, k), &rhs(k + 1));
    const int l = ipvt[k - 1];
    if (l != k) std::swap(rhs(l), rhs(k));
  }
  return 0;
}

extern "C" int dgbfa_(double *abd, int *lda, int *n, int *ml, int *mu, int *ipvt, int *info) {
  const int size = *n;
  const int lower = *ml;
  const int upper = *mu;
  const int m = lower + upper + 1;
  *info = 0;
  if (size < 1) return 0;
  const ColumnMajor band(abd, *lda);

  // Clear the fill-in rows of the first columns that the first steps reach;
  // later columns are cleared one per step, just before a step can touch them.
  const int firstFill = upper + 2;
  const int lastFill = std::min(size, m) - 1;
  for (int jz = firstFill; jz <= lastFill; ++jz) {
    for (int i = m + 1 - jz; i <= lower; ++i) band(i, jz) = 0.0;
  }
  int jz = lastFill;
  int ju = 0;

  for (int k = 1; k <= size - 1; ++k) {
    ++jz;
    if (jz <= size && lower >= 1) {
      for (int i = 1; i <= lower; ++i) band(i, jz) = 0.0;
    }
    const int lm = std::min(lower, size - k);
    int l = FirstLargest(lm + 1, &band(m, k)) + m - 1;
    ipvt[k - 1] = l + k - m;
    if (band(l, k) == 0.0) {
      *info = k;
      continue;
    }
    if (l != m) std::swap(band(l, k), band(m, k));
    Scale(lm, -1.0 / band(m, k), &band(m + 1, k));

    ju = std::min(std::max(ju, upper + ipvt[k - 1]), size);
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      --l;
      --mm;
      const double t = band(l, j);
      if (l != mm) {
        band(l, j) = band(mm, j);
        band(mm, j) = t;
      }
      Axpy(lm, t, &band(m + 1, k), &band(mm + 1, j));
    }
  }
  ipvt[size - 1] = size;
  if (band(m, size) == 0.0) *info = size;
  return 0;
}

extern "C" int dgbsl_(double *abd, int *lda, int *n, int *ml, int *mu, int *ipvt, double *b,
                      int *job) {
  const int size = *n;
  const int lower = *ml;
  const int m = lower + *mu + 1;
  const ColumnMajor band(abd, *lda);
  auto rhs = [b](int i) -> double & { return b[i - 1]; };
  if (*job == 0) {
    // L y = b; with no sub-diagonal there is nothing to eliminate.
    if (lower != 0) {
      for (int k = 1; k <= size - 1; ++k) {
        const int lm = std::min(lower, size - k);
        const int l = ipvt[k - 1];
        const double t = rhs(l);
        if (l != k) {
          rhs(l) = rhs(k);
          rhs(k) = t;
        }
        Axpy(lm, t, &band(m + 1, k), &rhs(k + 1));
      }
    }
    // U x = y.
    for (int k = size; k >= 1; --k) {
      rhs(k) /= band(m, k);
      const int lm = std::min(k, m) - 1;
      Axpy(lm, -rhs(k), &band(m - lm, k), &rhs(k - lm));
    }
    return 0;
  }
  // U^T y = b.
  for (int k = 1; k <= size; ++k) {
    const int lm = std::min(k, m) - 1;
    const double t = Dot(lm, &band(m - lm, k), &rhs(k - lm));
    rhs(k) = (rhs(k) - t) / band(m, k);
  }
  // L^T x = y.
  if (lower != 0) {
    for (int k = size - 1; k >= 1; --k) {
      const int lm = std::min(lower, size - k);
      rhs(k) += Dot(lm, &band(m + 1, k), &rhs(k + 1));
      const int l = ipvt[k - 1];
      if (l != k) std::swap(rhs(l), rhs(k));
    }
  }
  return 0;
}
