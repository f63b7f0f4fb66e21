// Cost of the full isentropic-temperature build of a liquid: 20 x 20 x 20
// points over the water of the moist-air library's full range, each with its
// trapezoidal estimate and its refinement on entropy.
#include <benchmark/benchmark.h>

#include "quiet_run.h"
#include "th/moistair.h"
#include "thh/thhprops.h"

namespace {

void BM_FluidIsentropicBuild(benchmark::State &state) {
  for (auto _ : state) {
    qorbench::QuietRun run;
    RegisterThFluidProp_(MoistAirWaterCharacteristic, "water", 1, 0);
    int n = 1;
    benchmark::DoNotOptimize(tfcreate_isentropic_temp_(&n));
  }
}
BENCHMARK(BM_FluidIsentropicBuild)->Unit(benchmark::kMillisecond);

void BM_GammaSplineBuild(benchmark::State &state) {
  for (auto _ : state) {
    qorbench::QuietRun run;
    RegisterThFluidProp_(MoistAirWaterCharacteristic, "water", 1, 0);
    int n = 1;
    benchmark::DoNotOptimize(tfcreate_gamma_spline_(&n));
  }
}
BENCHMARK(BM_GammaSplineBuild)->Unit(benchmark::kMillisecond);

}  // namespace
