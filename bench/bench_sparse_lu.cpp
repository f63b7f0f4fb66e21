// Factorise-and-solve cost of an iteration matrix on both storages: the
// column-compressed LU against the dense LINPACK pair, for orders around the
// model's unknown count and a few non-zeros per column.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "linalg/linpack.h"
#include "solvers/sparse/sparse_lu.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

// A diagonally weighted matrix with about `perColumn` off-diagonal entries
// per column, column-major. A positive bandwidth keeps them within that many
// rows of the diagonal (a network whose unknowns are numbered along its
// pipes); 0 scatters them over the whole column (the worst case for fill-in).
std::vector<double> IterationLikeMatrix(int n, int perColumn, int bandwidth) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_int_distribution<int> row(0, n - 1);
  std::uniform_int_distribution<int> offset(-bandwidth, bandwidth);
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int c = 0; c < n; ++c) {
    for (int k = 0; k < perColumn; ++k) {
      const int r = bandwidth > 0 ? std::clamp(c + offset(rng), 0, n - 1) : row(rng);
      a[r + c * n] = value(rng);
    }
    a[c + c * n] = 4.0 + value(rng);
  }
  return a;
}

void BM_SparseLUAndSolve(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = IterationLikeMatrix(n, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  SparseMatrix *m = GetSparseMatrixPtr(n, n, 1);
  std::vector<double> b(n, 1.0);
  for (auto _ : state) {
    ResetSparseMatrix(m);
    for (int c = 0; c < n; ++c) IncludeExpandedColumnToSparseMatrix(m, &a[c * n], c);
    int info = 0;
    SparseLU(m, &info);
    SparseSolve(m, b.data());
    benchmark::DoNotOptimize(b.data());
  }
  FreeSparseMatrix(m);
}

void BM_DenseLUAndSolve(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = IterationLikeMatrix(n, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  std::vector<double> work(a.size());
  std::vector<int> ipvt(n);
  std::vector<double> b(n, 1.0);
  for (auto _ : state) {
    work = a;
    int info = 0;
    dgefa(work.data(), &n, ipvt.data(), &info);
    dgesl(work.data(), &n, ipvt.data(), b.data());
    benchmark::DoNotOptimize(b.data());
  }
}

// The factorisation alone, as the integrator repeats it within a run: the
// matrix keeps its columns from the earlier Jacobians (the pattern rarely
// changes), its values are put back and it is factorised again; against the
// dense copy and dgefa of the same matrix.
void BM_SparseRefactoriseKeptColumns(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = IterationLikeMatrix(n, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  SparseMatrix *m = GetSparseMatrixPtr(n, n, 1);
  for (int c = 0; c < n; ++c) IncludeExpandedColumnToSparseMatrix(m, &a[c * n], c);
  // The input columns, put back before every factorisation.
  std::vector<std::vector<double>> values(n);
  std::vector<std::vector<int>> rows(n);
  for (int c = 0; c < n; ++c) {
    values[c].assign(m->colValues[c], m->colValues[c] + m->colCount[c]);
    rows[c].assign(m->colRows[c], m->colRows[c] + m->colCount[c]);
  }
  int info = 0;
  SparseLU(m, &info);
  long entries = 0, factorEntries = 0;
  for (int c = 0; c < n; ++c) entries += static_cast<long>(values[c].size());
  for (int c = 0; c < n; ++c) factorEntries += m->colCount[c];
  for (auto _ : state) {
    for (int c = 0; c < n; ++c) {
      std::copy(values[c].begin(), values[c].end(), m->colValues[c]);
      std::copy(rows[c].begin(), rows[c].end(), m->colRows[c]);
      m->colCount[c] = static_cast<int>(values[c].size());
    }
    SparseLU(m, &info);
    benchmark::DoNotOptimize(m->colValues);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["factor_entries"] = static_cast<double>(factorEntries);
  FreeSparseMatrix(m);
}

void BM_DenseFactorise(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = IterationLikeMatrix(n, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  std::vector<double> work(a.size());
  std::vector<int> ipvt(n);
  for (auto _ : state) {
    std::copy(a.begin(), a.end(), work.begin());
    int info = 0;
    dgefa(work.data(), &n, ipvt.data(), &info);
    benchmark::DoNotOptimize(work.data());
  }
}

// Arguments: order, off-diagonal entries per column, bandwidth (0: scattered).
#define QOR_LU_SHAPES \
  ->Args({50, 3, 0})->Args({169, 4, 0})->Args({169, 4, 8})->Args({400, 4, 0})->Args({400, 4, 8})
BENCHMARK(BM_SparseLUAndSolve) QOR_LU_SHAPES;
BENCHMARK(BM_DenseLUAndSolve) QOR_LU_SHAPES;
// The steam network's order: 169 unknowns.
#define QOR_NETWORK_SHAPES ->Args({169, 4, 0})->Args({169, 4, 8})->Args({169, 8, 20})
BENCHMARK(BM_SparseRefactoriseKeptColumns) QOR_NETWORK_SHAPES;
BENCHMARK(BM_DenseFactorise) QOR_NETWORK_SHAPES;

}  // namespace
