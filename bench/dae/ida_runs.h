// The benchmark's problems through SUNDIALS IDA, set up to match our
// integrator's runs: the same initial step, maximum order, stopping rule at
// output times and dense LU, and (unless asked otherwise) an iteration matrix
// from our difference quotient, so that the counts compare like for like.
#ifndef QOR_BENCH_DAE_IDA_RUNS_H
#define QOR_BENCH_DAE_IDA_RUNS_H

#include <vector>

#include "problems.h"

namespace qorbench {

struct IdaOptions {
  double initialStep = 0.0;  // 0: IDA's own first step
  int maxOrder = 5;
  OutputRule rule = OutputRule::Interpolate;
  // true: a user Jacobian with our increment rule; false: IDA's own
  // difference quotient (its increment differs: see compare_ida's header).
  bool ourDifferenceQuotient = true;
};

// The core comparison: one integration over all output times.
Figures RunIdaCore(const DaeProblem &problem, double rtol, double atol, const IdaOptions &options,
                   const References &references);

// As our driver runs a host step: stop at every output time and start
// afresh there (IDAReInit), rtol = atol = tolerance.
Figures RunIdaDriverLevel(const DaeProblem &problem, double tolerance,
                          const References &references);

// The bouncing ball with IDA's root finding on the height (falling only) and
// a re-initialisation with the reversed speed at each impact.
Figures RunIdaBall(double tolerance, std::vector<double> *impacts);

}  // namespace qorbench
#endif
