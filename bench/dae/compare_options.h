// compare_ida's command line: its options, their checks and its usage text.
// Kept apart from the runs so that it builds without SUNDIALS.
#ifndef QOR_BENCH_DAE_COMPARE_OPTIONS_H
#define QOR_BENCH_DAE_COMPARE_OPTIONS_H

#include <string>
#include <vector>

namespace qorbench {

struct CompareOptions {
  bool sweep = false;
  bool stopTimes = false;       // both integrators stop at every output time
  bool idaOwnQuotient = false;  // IDA forms its iteration matrix itself
  std::string csv = "compare_ida_sweep.csv";
  std::string problem;  // empty: all
  double rtol = 0.0;    // 0: the whole range
  int repeats = 5;
};

enum class ParseOutcome { Run, Help, Refused };

// Reads argv[1..argc-1] into *options. `problems` are the names --problem
// accepts. A refusal leaves in *message why (one line, without the usage).
ParseOutcome ParseCompareOptions(int argc, const char *const *argv,
                                 const std::vector<std::string> &problems,
                                 CompareOptions *options, std::string *message);

// The usage and option list that --help prints, naming the problems.
std::string CompareUsage(const std::vector<std::string> &problems);

}  // namespace qorbench
#endif
