// Published DAE test problems through the BDF integrator: cost and accuracy
// per problem, tolerance and level. Run by hand:
//   build/bench/bench_dae [--benchmark_filter=heat]
// Counters: steps, res (the problem's own count), res_int (the integrator's
// count), jac, etf / cvf (error-test / convergence failures), scd (mixed
// measure), scd_rel (relative), err_atol (largest error / atol), sparse
// (1 column-compressed iteration matrix), ok (the run completed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "problems.h"

namespace {

void Report(benchmark::State &state, const qorbench::Figures &f) {
  state.counters["steps"] = static_cast<double>(f.steps);
  state.counters["res"] = static_cast<double>(f.residualsCounted);
  state.counters["res_int"] = static_cast<double>(f.residualsIntegrator);
  state.counters["jac"] = static_cast<double>(f.jacobians);
  state.counters["etf"] = static_cast<double>(f.errorTestFailures);
  state.counters["cvf"] = static_cast<double>(f.convergenceFailures);
  state.counters["scd"] = f.scdMixed;
  state.counters["scd_rel"] = f.scdRelative;
  state.counters["err_atol"] = f.maxErrorOverAtol;
  state.counters["sparse"] = f.storageKind;
  state.counters["ok"] = f.completed ? 1 : 0;
}

void Register(const std::string &name, std::function<qorbench::Figures()> run) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [run](benchmark::State &state) {
                                 qorbench::Figures f;
                                 for (auto _ : state) f = run();
                                 Report(state, f);
                               })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

std::string Tol(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", t);
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  const double tolerances[] = {1e-4, 1e-6, 1e-8};
  for (const qorbench::DaeProblem &problem : qorbench::AllProblems()) {
    if (problem.eventDriven) {
      for (double tol : tolerances)
        Register(problem.name + "/driver/tol:" + Tol(tol), [tol] {
          std::vector<double> impacts;
          return qorbench::RunBouncingBall(tol, &impacts);
        });
      continue;
    }
    // Computed once, outside every timed run.
    const auto refs = std::make_shared<const qorbench::References>(qorbench::ReferencesOf(problem));
    if (problem.name.rfind("quick_check", 0) == 0)
      Register(problem.name + "/core/rtol:0/atol:1e-3",
               [&problem, refs] { return qorbench::RunCore(problem, 0.0, 1e-3, {}, *refs); });
    for (double tol : tolerances)
      Register(problem.name + "/core/tol:" + Tol(tol),
               [&problem, tol, refs] { return qorbench::RunCore(problem, tol, tol, {}, *refs); });
    if (problem.driverLevel)
      for (double tol : tolerances)
        Register(problem.name + "/driver/tol:" + Tol(tol),
                 [&problem, tol, refs] { return qorbench::RunDriver(problem, tol, *refs); });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
