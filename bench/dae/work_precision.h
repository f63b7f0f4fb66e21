// The tolerance sweep's records: one CSV row per problem, integrator and
// tolerance, and the summary that compares the two integrators at equal
// accuracy by interpolating their work-precision curves.
#ifndef QOR_BENCH_DAE_WORK_PRECISION_H
#define QOR_BENCH_DAE_WORK_PRECISION_H

#include <cstdio>
#include <string>
#include <vector>

#include "problems.h"

namespace qorbench {

struct SweepRow {
  std::string problem;
  std::string integrator;  // "ours" or "ida"
  std::string jacobian;    // how the iteration matrix was formed
  std::string rule;        // "interpolate" or "stop_times"
  double rtol = 0.0;
  double atol = 0.0;
  double initialStep = 0.0;  // 0: the integrator's own
  int maxOrder = 5;
  Figures figures;
};

void WriteCsvHeader(std::FILE *out);
void WriteCsvRow(std::FILE *out, const SweepRow &row);

// One point of a work-precision curve: digits reached and the work done.
struct WorkPoint {
  double scd;
  double work;
};

// log10 of the work at the given digits, linear in (scd, log10 work) between
// the neighbouring points of the curve ordered by scd; NaN outside the curve
// or where a work is not positive.
double LogWorkAt(std::vector<WorkPoint> curve, double scd);

// Per problem, at whole digits inside the range both integrators reached
// (the middle of the range when it holds none): the ratios ours / IDA of
// residual calls, Jacobians, steps and CPU time, to three significant digits.
void PrintSummary(std::FILE *out, const std::vector<SweepRow> &rows);

}  // namespace qorbench
#endif
