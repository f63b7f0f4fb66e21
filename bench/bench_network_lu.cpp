// The steam network's own iteration matrix, factorised by the
// column-compressed LU and by the dense dgefa. The matrix is formed once, at
// the state of a run on the example inputs that bench_jacobian uses (t =
// 0.3 s), by the integrator's own forming (FormIterationMatrix: the column
// routine on the rows the network's row lists name); the step is the run's
// last one and cj = 1 / h, as at an order-1 step. What is timed
// is the factorisation alone, as the integrator repeats it within a run: the
// compressed matrix gets its columns back before every SparseLU, the dense
// one its copy before every dgefa. Counters: unknowns, entries (the matrix's
// stored non-zeros) and factor_entries (after fill-in). Run by hand:
//   build/bench/bench_network_lu
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "linalg/linpack.h"
#include "network_state.h"
#include "runtime/run_stats.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/sparse/sparse_lu.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

// The iteration matrix's columns (rows and values) and its dense copy
// (column-major), the order and the entries the LU leaves; empty when the
// network did not reach its state.
struct IterationMatrix {
  int n = 0;
  std::vector<double> dense;
  std::vector<std::vector<int>> rows;
  std::vector<std::vector<double>> values;
  long entries = 0;
  long factorEntries = 0;
  int info = 0;  // SparseLU's on the matrix: 0, or the step of a zero pivot
};

// Copies the kept columns into the compressed matrix m, whose columns were
// allocated by an earlier fill.
void PutColumns(const IterationMatrix &a, SparseMatrix *m) {
  for (int c = 0; c < a.n; ++c) {
    std::copy(a.values[c].begin(), a.values[c].end(), m->colValues[c]);
    std::copy(a.rows[c].begin(), a.rows[c].end(), m->colRows[c]);
    m->colCount[c] = static_cast<int>(a.values[c].size());
  }
}

IterationMatrix Form() {
  IterationMatrix a;
  qorbench::NetworkState &s = qorbench::HeldNetworkState();
  if (!s.ok || s.circuit->columnRows == nullptr) return a;
  const int n = int(s.y.size());
  const double h = GetGlobalSystem()->runStats->lastStep, cj = 1.0 / h;
  if (!(h > 0.0) || !std::isfinite(cj)) return a;
  // The error weights of the run's tolerance of 1e-6, mixed.
  std::vector<double> y = s.y, yp = s.yp, e(n), wt(n);
  for (int c = 0; c < n; ++c) wt[c] = 1e-6 * std::fabs(y[c]) + 1e-6;
  SparseMatrix *m = GetSparseMatrixPtr(n, n, 1);
  qor::FormIterationMatrix(GetGlobalSystem(), m, n, s.t, y.data(), yp.data(), s.base.data(), cj,
                           h, wt.data(), e.data(), std::numeric_limits<double>::epsilon());
  a.n = n;
  a.rows.resize(n);
  a.values.resize(n);
  a.dense.assign(static_cast<size_t>(n) * n, 0.0);
  for (int c = 0; c < n; ++c) {
    a.rows[c].assign(m->colRows[c], m->colRows[c] + m->colCount[c]);
    a.values[c].assign(m->colValues[c], m->colValues[c] + m->colCount[c]);
    for (int k = 0; k < m->colCount[c]; ++k)
      a.dense[m->colRows[c][k] + static_cast<size_t>(c) * n] = m->colValues[c][k];
    a.entries += m->colCount[c];
  }
  SparseLU(m, &a.info);
  for (int c = 0; c < n; ++c) a.factorEntries += m->colCount[c];
  FreeSparseMatrix(m);
  return a;
}

const IterationMatrix &Matrix() {
  static const IterationMatrix matrix = Form();
  return matrix;
}

bool Usable(benchmark::State &bench, const IterationMatrix &a) {
  if (a.n == 0) {
    bench.SkipWithError(
        "the steam network did not reach its state with a step, or has no column row lists");
    return false;
  }
  if (a.info != 0) {
    bench.SkipWithError("the iteration matrix has a zero pivot");
    return false;
  }
  bench.counters["unknowns"] = a.n;
  bench.counters["entries"] = double(a.entries);
  bench.counters["factor_entries"] = double(a.factorEntries);
  return true;
}

void SparseFactorise(benchmark::State &bench) {
  const IterationMatrix &a = Matrix();
  if (!Usable(bench, a)) return;
  SparseMatrix *m = GetSparseMatrixPtr(a.n, a.n, 1);
  // A first fill and factorisation leave every column its capacity for the
  // fill-in.
  for (int c = 0; c < a.n; ++c)
    IncludeExpandedColumnToSparseMatrix(m, &a.dense[static_cast<size_t>(c) * a.n], c);
  int info = 0;
  SparseLU(m, &info);
  for (auto _ : bench) {
    PutColumns(a, m);
    SparseLU(m, &info);
    benchmark::DoNotOptimize(m->colValues);
  }
  FreeSparseMatrix(m);
}

void DenseFactorise(benchmark::State &bench) {
  const IterationMatrix &a = Matrix();
  if (!Usable(bench, a)) return;
  const int n = a.n;
  std::vector<double> work(a.dense.size());
  std::vector<int> ipvt(n);
  for (auto _ : bench) {
    std::copy(a.dense.begin(), a.dense.end(), work.begin());
    int info = 0;
    dgefa(work.data(), &n, ipvt.data(), &info);
    benchmark::DoNotOptimize(work.data());
  }
}

BENCHMARK(SparseFactorise)->Name("NetworkSparseLU")->Unit(benchmark::kMicrosecond);
BENCHMARK(DenseFactorise)->Name("NetworkDenseDgefa")->Unit(benchmark::kMicrosecond);

}  // namespace
