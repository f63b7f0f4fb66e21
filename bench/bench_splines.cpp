// Cost of the interpolation kernels on the path of every table evaluation:
// locating a point that moves little between calls, and evaluating the 1-D
// splines and the small-table look-up there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "quiet_run.h"
#include "runtime/qorutils.h"
#include "tables/spline_services.h"

namespace {

using Run = qorbench::QuietRun;

// Builds n evenly spaced points 0, 0.1, …, (n-1)*0.1. For n = 16 the last is 1.5, so the sweep
// below wraps after about 110 steps. For n = 1024 the last is 102.3, so it wraps after about 7470
// steps.
std::vector<double> Grid(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = i * 0.1;
  return x;
}

void BM_CheckintSlowPoint(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Grid(n);
  // This is kept across iterations and passed by pointer, so each call starts from the interval
  // the previous call left. With steps of 0.0137 and a spacing of 0.1, the point stays in one
  // interval for about seven calls.
  int interval = 0;
  double v = 0.0;
  for (auto _ : state) {
    v += 0.0137;
    if (v >= x.back()) v = 0.0;
    benchmark::DoNotOptimize(checkint_(&v, x.data(), &n, &interval));
  }
}
// The sizes 16 and 1024 show how the cost depends on the number of grid points.
BENCHMARK(BM_CheckintSlowPoint)->Arg(16)->Arg(1024);

void BM_Bisection(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Grid(n);
  double v = 0.0;
  for (auto _ : state) {
    v += 0.0137;
    if (v >= x.back()) v = 0.0;
    // No interval is passed, so nothing carries from one call to the next, unlike the benchmark
    // above.
    benchmark::DoNotOptimize(getint_(&v, x.data(), &n));
  }
}
BENCHMARK(BM_Bisection)->Arg(16)->Arg(1024);

void BM_CubicSplineValue(benchmark::State &state) {
  Run run;
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Grid(n);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[i] = std::sin(x[i]);
  const int natural = 1, mode = 1;
  const double slope = 0.0;
  // The spline is built once, outside the timed loop, and getspl_ evaluates it through the
  // returned id.
  const int id = splinit_(&n, x.data(), y.data(), &natural, &slope, &natural, &slope, &mode, &mode);
  double v = 0.0;
  for (auto _ : state) {
    v += 0.0137;
    if (v >= x.back()) v = 0.0;
    benchmark::DoNotOptimize(getspl_(&id, &v));
  }
}
BENCHMARK(BM_CubicSplineValue)->Arg(200);

void BM_LinearSplineHeldValue(benchmark::State &state) {
  Run run;
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Grid(n);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[i] = std::sin(x[i]);
  const int mode = 2, hold = 1;
  const int id = lsplinit_(&n, x.data(), y.data(), &mode, &mode);
  double v = 0.0;
  for (auto _ : state) {
    v += 0.0137;
    if (v >= x.back()) v = 0.0;
    benchmark::DoNotOptimize(getlspl_(&id, &v, &hold));
  }
}
BENCHMARK(BM_LinearSplineHeldValue)->Arg(200);

void BM_LinterLookup(benchmark::State &state) {
  Run run;
  const int n = 50;
  const std::vector<double> x = Grid(n);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[i] = x[i] * x[i];
  const int extrapolate = 1;
  // Starts at -2 and is passed by pointer, so any value linter_ stores there carries into the next
  // call.
  int interval = -2;
  double v = 0.0;
  for (auto _ : state) {
    v += 0.0137;
    if (v >= x.back()) v = 0.0;
    benchmark::DoNotOptimize(linter_(&v, x.data(), y.data(), &n, &interval, &extrapolate));
  }
}
BENCHMARK(BM_LinterLookup);

}  // namespace
