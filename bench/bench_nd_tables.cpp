// Cost of evaluating n-D multilinear tables at a point that moves little
// between calls (the cells are found by a walk from the remembered ones): the
// value costs 2^axes corner reads, all first derivatives one gathering per
// axis.
#include <benchmark/benchmark.h>

#include <vector>

#include "quiet_run.h"
#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {

using Run = qorbench::QuietRun;

// A table of `axes` axes with 10 points each, values of a smooth function.
int CreateTable(int axes) {
  const int n = 10;
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = i * 0.1;
  std::vector<const double *> axisList(static_cast<size_t>(axes), x.data());
  std::vector<int> points(static_cast<size_t>(axes), n);
  size_t size = 1;
  for (int a = 0; a < axes; ++a) size *= n;
  std::vector<double> table(size);
  for (size_t k = 0; k < size; ++k) table[k] = static_cast<double>(k % 97) * 0.01;
  std::vector<int> codes(2 * static_cast<size_t>(axes), 1);
  const int flag = 1;
  return lsplinitnd_(&axes, points.data(), axisList.data(), table.data(), codes.data(), &flag);
}

void BM_MultilinearValue(benchmark::State &state) {
  Run run;
  const int axes = static_cast<int>(state.range(0));
  const int id = CreateTable(axes);
  std::vector<double> point(static_cast<size_t>(axes), 0.05);
  double v = 0.0;
  for (auto _ : state) {
    point[0] += 0.0137;
    if (point[0] >= 0.9) point[0] = 0.0;
    spleval_(&id, point.data(), &v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_MultilinearValue)->Arg(1)->Arg(3)->Arg(5)->Arg(8);

void BM_MultilinearAllDerivatives(benchmark::State &state) {
  Run run;
  const int axes = static_cast<int>(state.range(0));
  const int id = CreateTable(axes);
  std::vector<double> point(static_cast<size_t>(axes), 0.05);
  std::vector<double> gradient(static_cast<size_t>(axes));
  for (auto _ : state) {
    point[0] += 0.0137;
    if (point[0] >= 0.9) point[0] = 0.0;
    splevalalld_(&id, point.data(), gradient.data());
    benchmark::DoNotOptimize(gradient.data());
  }
}
BENCHMARK(BM_MultilinearAllDerivatives)->Arg(1)->Arg(3)->Arg(5);

}  // namespace
