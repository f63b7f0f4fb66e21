// Cost of the residual Helmholtz functional on the water path: a full set of
// derivatives at a new state (every stage recomputed), on the precomputed-power
// path of rank 0 and on the plain path (a user rank reading water's terms),
// and a repeated state served from the result cache.
#include <benchmark/benchmark.h>

#include "quiet_run.h"
#include "tpf/eos/helmholtz/helmholtz_functional_internal.h"
#include "tpf/tpf_eos.h"

namespace {

using Functional = double (*)(const double *, const double *, const int *);
constexpr Functional kAll[] = {a0_h1_,          da0_drho0_h1_,   da0_dt0_h1_,
                               d2a0_drho02_h1_, d2a0_dt02_h1_,   d2a0_dt0drho0_h1_,
                               d3a0_drho03_h1_, d3a0_dt03_h1_,   d3a0_drho0dt02_h1_,
                               d3a0_dt0drho02_h1_};

void AllResultsAtNewStates(benchmark::State &state, int rank) {
  qorbench::QuietRun run;
  start_h1_();
  tpf::h1::SetTermSourceForTesting(20, 0);
  double delta = 0.5, tau = 1.0;
  for (auto _ : state) {
    delta += 1e-6;
    tau += 1e-6;
    double sum = 0.0;
    for (Functional f : kAll) sum += f(&delta, &tau, &rank);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_NewStatePrecomputedPowers(benchmark::State &state) { AllResultsAtNewStates(state, 0); }
BENCHMARK(BM_NewStatePrecomputedPowers);

void BM_NewStatePlainPath(benchmark::State &state) { AllResultsAtNewStates(state, 20); }
BENCHMARK(BM_NewStatePlainPath);

void BM_RepeatedState(benchmark::State &state) {
  qorbench::QuietRun run;
  start_h1_();
  const double delta = 0.5, tau = 1.0;
  const int rank = 0;
  for (auto _ : state) benchmark::DoNotOptimize(d2a0_dt0drho0_h1_(&delta, &tau, &rank));
}
BENCHMARK(BM_RepeatedState);

}  // namespace
