// The steam network on its example inputs, through the exports as a host
// runs it:
// - Residual: one full residual at the state the run holds at t = 1 s,
//   reached by host steps of 0.1 s;
// - HostStep/0.1s and HostStep/1s: one host step from t = 1 s on, with the
//   run's work per step as counters (search_residuals: the residuals made
//   by the consistent-start searches, included in residuals);
// - Run20s: ./run.sh's run, from 0 to 20 s in host steps of 0.1 s with a
//   final time of 20 s, start-up included, once;
// - Run100s: a run from 0 to 100 s in host steps of 1 s, once.
// The other runs' final time is 100 s, as a host sets it for that span. The
// rate counter sim_s_per_cpu_s is simulated seconds per CPU second of the
// process; the goals are at least 20 for HostStep/0.1s, at least 100 for
// HostStep/1s, and Run20s within one CPU second. The long runs can be left
// out:
//   build/bench/bench_network --benchmark_filter=-Run
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "network_run.h"
#include "quentorix_circuit.h"
#include "runtime/settings/run_type_flags.h"

namespace {

constexpr double kSpan = 100.0;
constexpr double kMidRun = 1.0;

// What the integrator asked of the network. The run statistics count
// residuals and Jacobian columns together as function evaluations, and do
// not count consistent-start searches, so the network's two entries are
// wrapped: a search is a stretch of residuals made with the consistent-start
// flag set (every search opens with a residual and closes with one made
// after the flag is cleared); the residuals made during searches are also
// counted apart.
struct Tally {
  int64_t residuals = 0;
  int64_t columns = 0;
  int64_t searches = 0;
  int64_t searchResiduals = 0;
  bool searching = false;
};
Tally tally;

void CountedResidual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                     int *ires) {
  ++tally.residuals;
  const bool searching = isconstartrun_() != 0;
  if (searching && !tally.searching) ++tally.searches;
  if (searching) ++tally.searchResiduals;
  tally.searching = searching;
  quentorix_circuit()->res(system, t, y, yp, delta, ires);
}

void CountedColumn(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                   int column) {
  ++tally.columns;
  quentorix_circuit()->Jres(system, t, y, yp, delta, column);
}

const QorCircuitDescriptor *CountedNetwork() {
  static const QorCircuitDescriptor counted = [] {
    QorCircuitDescriptor c = *quentorix_circuit();
    c.res = &CountedResidual;
    c.Jres = &CountedColumn;
    // The counted columns write the rows the network's columns write.
    static QorColumnRows rows{};
    if (c.columnRows != nullptr) {
      rows = *c.columnRows;
      rows.column = &CountedColumn;
      c.columnRows = &rows;
    }
    return c;
  }();
  return &counted;
}

// The counts so far of the run and of the wrapped entries.
struct Work {
  int64_t bdfSteps, jacobians, residuals, columns, searches, searchResiduals;

  static Work Now() {
    const RunStatsStruct &s = *GetGlobalSystem()->runStats;
    int64_t bdf = 0;
    for (int64_t n : s.bdfSteps) bdf += n;
    return {bdf,           s.jacobianEvaluations, tally.residuals,
            tally.columns, tally.searches,        tally.searchResiduals};
  }
};

// Per-iteration means of the work done since `from`, and the rate of
// simulated seconds per CPU second for `simulated` seconds per iteration.
void ReportWork(benchmark::State &bench, const Work &from, double simulated) {
  const Work to = Work::Now();
  const auto mean = [&](int64_t before, int64_t after) {
    return benchmark::Counter(double(after - before), benchmark::Counter::kAvgIterations);
  };
  bench.counters["bdf_steps"] = mean(from.bdfSteps, to.bdfSteps);
  bench.counters["residuals"] = mean(from.residuals, to.residuals);
  bench.counters["jacobians"] = mean(from.jacobians, to.jacobians);
  bench.counters["columns"] = mean(from.columns, to.columns);
  bench.counters["searches"] = mean(from.searches, to.searches);
  bench.counters["search_residuals"] = mean(from.searchResiduals, to.searchResiduals);
  bench.counters["sim_s_per_cpu_s"] =
      benchmark::Counter(simulated, benchmark::Counter::kIsIterationInvariantRate);
}

// The run held between benchmarks, for its print interval; a run of another
// interval replaces it. A new run is brought to kMidRun by host steps.
std::unique_ptr<qorbench::NetworkRun> held;
double heldInterval = 0.0;

qorbench::NetworkRun *MidRun(double interval) {
  if (held == nullptr || heldInterval != interval) {
    held.reset();  // one run at a time
    held = std::make_unique<qorbench::NetworkRun>(CountedNetwork(), interval, kSpan);
    heldInterval = interval;
    for (int k = 1; held->ok() && k * interval <= kMidRun + 1e-9; ++k) held->StepTo(k * interval);
  }
  return held->ok() ? held.get() : nullptr;
}

void Residual(benchmark::State &bench) {
  if (MidRun(0.1) == nullptr) {
    bench.SkipWithError("the steam network did not reach its mid-run state");
    return;
  }
  const GlobalSystem *s = GetGlobalSystem();
  std::vector<double> y(s->y, s->y + s->numUnknowns), yp(s->yp, s->yp + s->numUnknowns);
  std::vector<double> delta(y.size());
  const QorCircuitDescriptor *network = quentorix_circuit();
  for (auto _ : bench) {
    int ires = 1;
    network->res(GetGlobalSystem(), s->time, y.data(), yp.data(), delta.data(), &ires);
    benchmark::DoNotOptimize(delta.data());
  }
  bench.counters["unknowns"] = double(y.size());
}

void HostStep(benchmark::State &bench, double step) {
  qorbench::NetworkRun *run = MidRun(step);
  if (run == nullptr) {
    bench.SkipWithError("the steam network did not reach its mid-run state");
    return;
  }
  Work from = Work::Now();
  for (auto _ : bench) {
    if (run->time() + step > run->finalTime() + 1e-9) {
      // The span is used up: the same run again from its start.
      bench.PauseTiming();
      held.reset();
      run = MidRun(step);
      if (run != nullptr) from = Work::Now();
      bench.ResumeTiming();
      if (run == nullptr) break;
    }
    if (!run->StepTo(run->time() + step)) break;
  }
  if (run == nullptr || !run->ok()) {
    bench.SkipWithError("a host step failed");
    return;
  }
  ReportWork(bench, from, step);
}

// A whole run from 0 to `span` in host steps of `step`, start-up included,
// as a host runs it.
void WholeRun(benchmark::State &bench, double span, double step) {
  const int steps = int(span / step + 0.5);
  for (auto _ : bench) {
    held.reset();
    // The start-up clears the run statistics: they count from zero.
    const Work from{0, 0, tally.residuals, tally.columns, tally.searches, tally.searchResiduals};
    qorbench::NetworkRun run(CountedNetwork(), step, span);
    for (int k = 1; run.ok() && k <= steps; ++k) run.StepTo(k * step);
    if (!run.ok()) {
      bench.SkipWithError("the run failed");
      return;
    }
    ReportWork(bench, from, span);
  }
}

void Run20s(benchmark::State &bench) { WholeRun(bench, 20.0, 0.1); }
void Run100s(benchmark::State &bench) { WholeRun(bench, kSpan, 1.0); }

BENCHMARK(Residual)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(HostStep, 0.1s, 0.1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(HostStep, 1s, 1.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Run20s)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(Run100s)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  held.reset();  // the run ends while the library's stores still exist
  benchmark::Shutdown();
  return 0;
}
