// One Jacobian of the steam network at a state of a run on its example
// inputs: the 169 columns by partial re-evaluation (the model's default)
// against 169 full residuals, each column on a copy of the same base
// residual and after the warm-start memories are put back, as the integrator
// forms it. Times are CPU time of the process (the machine may be shared).
// After both have run, the ratio of their mean times is printed: the goal is
// a Jacobian by columns at most 0.04 of 169 full residuals. Run by hand:
//   build/bench/bench_jacobian
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "network_state.h"
#include "runtime/evaluation_memory.h"

namespace {

// Mean CPU seconds of one Jacobian by each path, for the closing ratio.
double columnsSeconds = 0.0, residualsSeconds = 0.0;
constexpr double kGoalRatio = 0.04;

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The 169 columns as ddajac perturbs them, by the column entry or by full
// residuals; returns the mean time of one Jacobian. Like ddajac, the columns
// keep the row vector at the base residual and put back only the rows each
// column writes (the network's column row lists); a full residual starts from
// a copy of the base residual.
template <bool kByColumns>
void Jacobian(benchmark::State &bench) {
  qorbench::NetworkState &s = qorbench::HeldNetworkState();
  if (!s.ok) {
    bench.SkipWithError("the steam network did not reach its state");
    return;
  }
  std::vector<double> y = s.y, yp = s.yp, rows = s.base;
  const QorColumnRows *lists = s.circuit->columnRows;
  if (lists != nullptr && (lists->column != s.circuit->Jres || lists->columns != int(y.size())))
    lists = nullptr;
  const double h = 1e-3, cj = 1.0 / h;
  double seconds = 0.0;
  long jacobians = 0;
  for (auto _ : bench) {
    const double start = ProcessSeconds();
    qor::JacobianMemoryScope memories;
    for (int c = 0; c < int(y.size()); ++c) {
      const double del = (y[c] + 1.4901161193847656e-08 * std::fmax(std::fabs(y[c]), 1.0)) - y[c];
      y[c] += del;
      yp[c] += cj * del;
      if (!kByColumns || lists == nullptr) rows = s.base;
      memories.BeforePerturbation();
      if (kByColumns)
        s.circuit->Jres(GetGlobalSystem(), s.t, y.data(), yp.data(), rows.data(), c);
      else
        s.Residual(y.data(), yp.data(), rows.data());
      benchmark::DoNotOptimize(rows.data());
      if (kByColumns && lists != nullptr)
        for (int k = lists->start[c]; k < lists->start[c + 1]; ++k)
          rows[lists->rows[k]] = s.base[lists->rows[k]];
      y[c] = s.y[c];
      yp[c] = s.yp[c];
    }
    memories.Finish();
    seconds += ProcessSeconds() - start;
    ++jacobians;
  }
  (kByColumns ? columnsSeconds : residualsSeconds) = seconds / double(jacobians);
  bench.counters["columns"] = double(y.size());
  bench.counters["us_per_column"] = 1e6 * seconds / double(jacobians) / double(y.size());
}

BENCHMARK(Jacobian<true>)
    ->Name("JacobianByColumns")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(Jacobian<false>)
    ->Name("JacobianByFullResiduals")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (columnsSeconds > 0.0 && residualsSeconds > 0.0)
    std::printf("one Jacobian (CPU): %.3f ms by columns, %.3f ms by full residuals, ratio %.4f"
                " (goal: at most %.2f)\n",
                1e3 * columnsSeconds, 1e3 * residualsSeconds, columnsSeconds / residualsSeconds,
                kGoalRatio);
  benchmark::Shutdown();
  return 0;
}
