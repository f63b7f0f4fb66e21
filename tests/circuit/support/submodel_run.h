// Shared by the submodel tests that call the submodel functions directly: a
// run with a current global system (the discontinuity harness) whose messages
// are captured, the run's printing phase and print bits, and the status with
// which a call ended the run.
#ifndef QOR_TEST_CIRCUIT_SUBMODEL_RUN_H
#define QOR_TEST_CIRCUIT_SUBMODEL_RUN_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "runtime/qorutils.h"

namespace qortest {

struct SubmodelRun : ::testing::Test {
  DiscontinuityHarness run;
  CaptureMessages capture;
  SubmodelRun() {
    // Moist air makes its saturation curve an expression, which reads the
    // run's global parameters: an empty parameter file keeps that quiet.
    std::ofstream(run.directory() / "m_.gp") << "# integer parameters\n# real parameters\n";
    capture.clear();
  }
  const std::string &err() const { return capture.err(); }

  // An evaluation that produces output, with the print bits given (2 asks
  // for power quantities); and one that does not.
  void Printing(int printBits = 0) {
    run.system()->options->printBits = printBits;
    SetIsPrinting(run.system());
  }
  void NotPrinting() { ClearIsPrinting(run.system()); }

  // The status with which `body` ended the run, or -1 when it returned.
  template <class Body>
  static int ExitStatus(Body &&body) {
    return qor::GuardStatus("test", [&] {
      body();
      return -1;
    });
  }
};

// The fatal lines of the check template.
inline std::string FatalLines(const std::string &type, int instance) {
  return "\nFatal error in " + type + " instance " + std::to_string(instance) +
         ".\nTerminating the program.\n";
}
inline std::string WarningLine(const std::string &type, int instance) {
  return "\nWarning in " + type + " instance " + std::to_string(instance) + ".\n";
}

}  // namespace qortest
#endif
