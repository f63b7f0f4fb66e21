// The DAE integrator benchmark's problem descriptions and the two ways of
// running one: the integrator core (ddassl called with continuation between
// output times) and the whole driver through the host exports (a consistent
// start and an order-1 restart at every host step).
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

struct Figures {
  std::string level;        // "core" or "driver"
  int storageKind = 0;      // 0 dense, 1 column-compressed
  long steps = 0;
  long residualsCounted = 0;   // by the problem's own counter
  long residualsIntegrator = 0;  // as the integrator counts them
  long jacobians = 0;
  long errorTestFailures = 0;
  long convergenceFailures = 0;
  double cpuSeconds = 0.0;
  double scdMixed = 0.0;     // -log10 max |err| / (atol/rtol + |ref|)
  double scdRelative = 0.0;  // -log10 max |err| / |ref| over nonzero references
  double maxErrorOverAtol = 0.0;
  bool completed = false;
};

// Every problem of the benchmark, in report order.
const std::vector<DaeProblem> &AllProblems();

// rtol may be 0 (the quick check's pure absolute control).
Figures RunCore(const DaeProblem &problem, double rtol, double atol);
Figures RunDriver(const DaeProblem &problem, double tolerance);

// Impact times of the bouncing ball through the driver, with the figures.
Figures RunBouncingBall(double tolerance, std::vector<double> *impacts);

}  // namespace qorbench
#endif
