// The DAE integrator benchmark's problem descriptions and the two ways of
// running one: the integrator core (ddassl called with continuation between
// output times) and the whole driver through the host exports (a consistent
// start and an order-1 restart at every host step). References are computed
// before the clock starts and accuracy is judged after it stops, so the CPU
// time is the integration's alone.
#ifndef QOR_BENCH_DAE_PROBLEMS_H
#define QOR_BENCH_DAE_PROBLEMS_H

#include <functional>
#include <string>
#include <vector>

#include "problems/dae_problems.h"

namespace qorbench {

struct Checkpoint {
  double t;
  std::vector<double> reference;
};

struct DaeProblem {
  std::string name;
  std::function<qortest::problems::Problem()> make;
  std::vector<double> outputTimes;  // ascending; the last is the end time
  // Reference at an output time; empty when there is none at that time.
  std::function<std::vector<double>(double t)> reference;
  bool driverLevel = false;  // also run through the host exports
  bool eventDriven = false;  // the bouncing ball: impact times, driver only
};

// The reference of every output time, in output order (empty where none).
using References = std::vector<std::vector<double>>;
References ReferencesOf(const DaeProblem &problem);

// How a run meets its output times: stepping past them and interpolating
// (the integrator's own way), or stopping on each as a stop time.
enum class OutputRule { Interpolate, StopTimes };

struct CoreOptions {
  // -1 as the driver chooses (column-compressed above 50 unknowns), 0 dense,
  // 1 column-compressed.
  int storageKind = -1;
  double initialStep = 0.0;  // 0: the integrator's own first step
  int maxOrder = 5;
  OutputRule rule = OutputRule::Interpolate;
};

struct Figures {
  std::string level;        // "core" or "driver"
  int storageKind = 0;      // 0 dense, 1 column-compressed
  long steps = 0;
  long residualsCounted = 0;   // by the problem's own counter: every evaluation
  long residualsIntegrator = 0;  // as the integrator counts them (outside Jacobians for the core)
  long jacobians = 0;
  long errorTestFailures = 0;
  long convergenceFailures = 0;
  double cpuSeconds = 0.0;
  double scdMixed = 0.0;     // -log10 max |err| / (atol/rtol + |ref|)
  double scdRelative = 0.0;  // -log10 max |err| / |ref| over nonzero references
  double maxErrorOverAtol = 0.0;
  bool completed = false;
  int flag = 0;  // the integrator's return code where a run failed
};

// The accuracy of a run's outputs (one per output time reached) against the
// references, into f: the significant correct digits by the mixed measure,
// which divides the error by ratio + |ref| (ratio = atol / rtol, the test
// set's measure), and by the relative one; none for a run that failed.
void Judge(const std::vector<std::vector<double>> &outputs, const References &references,
           double ratio, double atol, Figures *f);

// Process CPU time in seconds, at the clock's full resolution.
double CpuSeconds();

// The first step both integrators of a comparison are given: the rule both
// would apply by themselves (a thousandth of the first output interval,
// shortened so that h |y'0| is half the weighted tolerance), with one norm.
double CommonInitialStep(const DaeProblem &problem, double rtol, double atol);

// The run with the smallest CPU time of `repeats` (the counts are the same
// in every repetition).
Figures FastestOf(int repeats, const std::function<Figures()> &run);

// Every problem of the benchmark, in report order.
const std::vector<DaeProblem> &AllProblems();

// rtol may be 0 (the quick check's pure absolute control). The references
// are the problem's (ReferencesOf), computed once by the caller.
Figures RunCore(const DaeProblem &problem, double rtol, double atol, const CoreOptions &options,
                const References &references);
Figures RunDriver(const DaeProblem &problem, double tolerance, const References &references);

// The bouncing ball runs to 3 s in host steps of 0.1 s.
constexpr double kBallHostStep = 0.1;
constexpr int kBallHostSteps = 30;
constexpr double kBallEnd = kBallHostStep * kBallHostSteps;

// Impact times of the bouncing ball through the driver, with the figures.
Figures RunBouncingBall(double tolerance, std::vector<double> *impacts);

// Significant correct digits of the first five impact times (relative to
// the exact ones; 0 digits when fewer than five were found).
double ImpactDigits(const std::vector<double> &impacts);

}  // namespace qorbench
#endif
