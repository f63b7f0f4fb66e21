// Cost of whole integrations with the BDF integrator on the published test
// problems, with dense and column-compressed iteration matrices.
#include <benchmark/benchmark.h>

#include "../tests/support/bdf_run.h"
#include "../tests/support/problems/dae_problems.h"
#include "solvers/dassl/ddassl.h"

namespace {

namespace problems = qortest::problems;

void BM_RobertsonTo4e10(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The integrator is reset before each new run, so no timed iteration inherits state left by
    // the one before.
    qor::ResetBdfIntegrator();
    qortest::BdfRun run(problems::Robertson::Make(), kind);
    run.SetTolerances(1e-8, 1e-14);
    double tout = 0.4;
    // Twelve output times from 0.4 growing tenfold: k = 0 gives 0.4, k = 1 gives 4, and k = 11
    // gives 0.4e11 = 4e10, the end time in the benchmark's name.
    for (int k = 0; k <= 11; ++k, tout *= 10.0) run.Next(tout);
    benchmark::DoNotOptimize(run.y.data());
    // The counter is overwritten on every iteration, so it reports iwork[10] from the last run
    // only.
    state.counters["steps"] = static_cast<double>(run.iwork[10]);
  }
}
BENCHMARK(BM_RobertsonTo4e10)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QuickCheckGrid(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    qor::ResetBdfIntegrator();
    qortest::BdfRun run(problems::QuickCheck2::Make(), kind);
    run.SetTolerances(1e-8, 1e-8);
    // Five output times growing tenfold, from 0.01 to 100.
    for (double tout : {0.01, 0.1, 1.0, 10.0, 100.0}) run.Next(tout);
    benchmark::DoNotOptimize(run.y.data());
  }
}
BENCHMARK(BM_QuickCheckGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
