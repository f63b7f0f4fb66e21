// The column-compressed LU factorisation in DGEFA's pivoting order, computed
// column by column (left-looking) in one dense work column.
//
// DGEFA's right-looking form updates every later column at every step: at
// step k each later column j exchanges rows k and pivots[k] and, when its row
// k then holds a non-zero t, gains t times the multipliers of column k. A
// column's updates depend only on the finished columns before it, so column
// j can take all of its steps 0..j-1 in a row, in the same order, before its
// own pivot is chosen. Each entry then sees exactly the operations of the
// right-looking form, in the same order, and the stored result is the same to
// the bit: the same entries (stored zeros included), the same values, pivots
// and diagonal positions. Held in a dense column with a bit per present row,
// an exchange is a swap and an update writes in place, instead of a search,
// a shift or a merge through a scratch list per column and step.
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "linalg/linpack.h"
#include "solvers/sparse/sparse_column_storage.h"
#include "solvers/sparse/sparse_lu.h"

namespace {

constexpr int kOne = 1;
// Room a column is given beyond its new length when it must grow.
constexpr int kGrowthSlack = 10;

using Word = std::uint64_t;
constexpr int kWordBits = 64;

// One column of the matrix spread out over its rows: the values, and a bit
// per row that says whether the column stores an entry there (an absent row
// holds 0.0). Emptied after every column, so its size is the only state
// carried from one factorisation to the next.
class WorkColumn {
 public:
  void Reserve(int rows) {
    const size_t words = static_cast<size_t>(rows + kWordBits - 1) / kWordBits + 1;
    if (values_.size() < static_cast<size_t>(rows)) values_.resize(static_cast<size_t>(rows), 0.0);
    if (present_.size() < words) present_.resize(words, 0);
  }

  bool Has(int r) const { return (present_[Index(r)] >> Bit(r)) & 1U; }
  double &operator[](int r) { return values_[static_cast<size_t>(r)]; }
  void Mark(int r) { present_[Index(r)] |= Word{1} << Bit(r); }

  void Load(const SparseMatrix *m, int column) {
    const double *values = m->colValues[column];
    const int *rows = m->colRows[column];
    for (int p = 0; p < m->colCount[column]; ++p) {
      values_[static_cast<size_t>(rows[p])] = values[p];
      Mark(rows[p]);
    }
  }

  // Exchanges rows a and b, entries and presence alike.
  void Exchange(int a, int b) {
    std::swap(values_[static_cast<size_t>(a)], values_[static_cast<size_t>(b)]);
    const bool hasA = Has(a);
    if (hasA != Has(b)) {
      Flip(a);
      Flip(b);
    }
  }

  // column := column + t x over the rows of x, in the merge's arithmetic: a
  // present entry becomes (t * x) + c, an absent one is created as t * x.
  void AddScaled(double t, const double *xValues, const int *xRows, int begin, int end) {
    for (int q = begin; q < end; ++q) {
      const int r = xRows[q];
      double &c = values_[static_cast<size_t>(r)];
      if (Has(r)) {
        c = (t * xValues[q]) + c;
      } else {
        c = t * xValues[q];
        Mark(r);
      }
    }
  }

  // The first present row >= r, or `end` when there is none below end.
  int NextPresent(int r, int end) const {
    if (r >= end) return end;
    size_t w = Index(r);
    Word bits = present_[w] & (~Word{0} << Bit(r));
    while (bits == 0) {
      ++w;
      if (static_cast<int>(w * kWordBits) >= end) return end;
      bits = present_[w];
    }
    const int found = static_cast<int>(w * kWordBits) + std::countr_zero(bits);
    return found < end ? found : end;
  }

  int CountBelow(int r) const {
    int count = 0;
    for (size_t w = 0; w < Index(r); ++w) count += std::popcount(present_[w]);
    return count + std::popcount(present_[Index(r)] & ((Word{1} << Bit(r)) - 1U));
  }

  int Count(int rows) const { return CountBelow(rows); }

  // Writes the present entries back into the column in row order and empties
  // the work column.
  void Store(SparseMatrix *m, int column, int rows) {
    const int count = Count(rows);
    if (count > m->colCapacity[column]) {
      qor::sparse::GrowColumn(m, column, count + kGrowthSlack, "SparseLU");
    }
    double *values = m->colValues[column];
    int *rowIndices = m->colRows[column];
    int p = 0;
    const size_t words = Index(rows) + 1;
    for (size_t w = 0; w < words; ++w) {
      Word bits = present_[w];
      present_[w] = 0;
      while (bits != 0) {
        const int r = static_cast<int>(w * kWordBits) + std::countr_zero(bits);
        bits &= bits - 1U;
        values[p] = values_[static_cast<size_t>(r)];
        rowIndices[p] = r;
        values_[static_cast<size_t>(r)] = 0.0;
        ++p;
      }
    }
    m->colCount[column] = count;
  }

 private:
  static size_t Index(int r) { return static_cast<size_t>(r) / kWordBits; }
  static int Bit(int r) { return r % kWordBits; }
  void Flip(int r) { present_[Index(r)] ^= Word{1} << Bit(r); }

  std::vector<double> values_;
  std::vector<Word> present_;
};

// Process-wide, as the factorisation never nests: the work column and the
// steps that exchanged rows, grown to the largest matrix seen.
struct FactorScratch {
  WorkColumn column;
  std::vector<int> exchangeSteps;
};

FactorScratch &Scratch() {
  static FactorScratch scratch;
  return scratch;
}

// Steps 0..steps-1 of the elimination on the loaded work column, in order.
// A step changes the column only when its exchange moves a row or its row k
// is present, so the walk jumps from present row to present row and stops at
// every step that exchanged rows on the way (its exchange may bring a present
// row up to k).
void ApplyFinishedSteps(const SparseMatrix *m, WorkColumn &w, const std::vector<int> &exchanges,
                        int steps) {
  size_t nextExchange = 0;
  int from = 0;
  while (true) {
    int k = w.NextPresent(from, steps);
    const bool exchanges_here = nextExchange < exchanges.size() && exchanges[nextExchange] <= k;
    if (exchanges_here) k = exchanges[nextExchange];
    if (k >= steps) return;
    if (exchanges_here) {
      w.Exchange(k, m->pivots[k]);
      ++nextExchange;
    }
    const double t = w[k];
    if (t != 0.0) {
      w.AddScaled(t, m->colValues[k], m->colRows[k], m->diagPos[k] + 1, m->colCount[k]);
    }
    from = k + 1;
  }
}

}  // namespace

extern "C" void SparseLU(SparseMatrix *m, int *info) {
  const int n = m->columns;
  *info = 0;
  if (n < 1) return;
  const int rows = m->rows > n ? m->rows : n;
  FactorScratch &scratch = Scratch();
  WorkColumn &w = scratch.column;
  w.Reserve(rows);
  std::vector<int> &exchanges = scratch.exchangeSteps;
  exchanges.clear();

  // Steps taken so far: n - 1 when every step succeeds, else the failed one
  // (whose column and the later ones keep the earlier steps' updates only).
  int steps = n - 1;
  for (int j = 0; j < n; ++j) {
    w.Load(m, j);
    ApplyFinishedSteps(m, w, exchanges, j < steps ? j : steps);
    if (j >= steps) {
      w.Store(m, j, rows);
      continue;
    }

    // Step j: the diagonal position, the pivot and the exchange.
    const int diagonal = w.NextPresent(j, rows);
    if (w.Count(rows) == 0 || diagonal == rows) {
      *info = j + 1;
      steps = j;
      w.Store(m, j, rows);
      continue;
    }
    const int p = w.CountBelow(j);
    m->diagPos[j] = p;
    int l = diagonal;
    double largest = std::fabs(w[diagonal]);
    for (int r = w.NextPresent(diagonal + 1, rows); r < rows; r = w.NextPresent(r + 1, rows)) {
      if (std::fabs(w[r]) > largest) {
        l = r;
        largest = std::fabs(w[r]);
      }
    }
    if (largest == 0.0) {
      *info = j + 1;
      steps = j;
      w.Store(m, j, rows);
      continue;
    }
    m->pivots[j] = l;
    if (l != j) {
      w.Exchange(j, l);
      exchanges.push_back(j);
    }
    w.Store(m, j, rows);

    // The multipliers, negated, as DGEFA scales them.
    double *values = m->colValues[j];
    const double t = -1.0 / values[p];
    const int below = m->colCount[j] - p - 1;
    dscal(&below, &t, values + p + 1, &kOne);
  }
  if (*info != 0) return;
  if (GetMatValue(m, n - 1, n - 1) == 0.0) {
    *info = n;
    return;
  }
  m->pivots[n - 1] = n - 1;
  m->diagPos[n - 1] = m->colCount[n - 1] - 1;
}
