// The command line of qorhost: what it asks for, read and checked before the
// model library is loaded.
#ifndef QORHOST_OPTIONS_H
#define QORHOST_OPTIONS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "old_results.h"

namespace qorhost {

struct Options {
  std::string lib;
  std::optional<std::string> circuit;
  std::optional<std::string> ext;
  double t0 = 0.0;
  bool t0Given = false;
  std::optional<double> printInterval;
  std::optional<double> maxStep;
  double tol = 1e-6;
  int errorType = 0;
  int outputMode = 0;
  int discPrintout = 0;
  int stats = 0;
  int runType = 8;
  int cautious = 0;
  int inputCount = 0;
  int outputCount = 0;
  std::optional<double> tend;
  std::optional<double> dt;
  std::vector<double> steps;
  std::optional<double> finalTime;
  std::optional<std::string> dispatchCsv;
  bool redirect = false;
  int runs = 1;
  bool unload = true;
  bool optimizedJacobian = true;
  bool summary = false;
  std::vector<std::pair<int, double>> setDoubles;  // entry, value; in command-line order
  // A continuation's old results file as the run found it; t0 is its last time.
  std::optional<OldResults> continued;
};

// Reads and checks the command line. A wrong one, or a continuation that
// cannot go on from its results file, is refused on the error stream with
// exit 2 before any file is touched; --help prints every option and exits 0.
Options ParseCommandLine(int argc, char **argv);

}  // namespace qorhost

#endif
