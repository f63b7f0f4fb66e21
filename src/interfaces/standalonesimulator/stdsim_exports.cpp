// The standalone-simulator API: start-up, host step and end of a run, each
// returning the exit status when a fatal error ended it.
#include "finite_argument.h"
#include "instance_check.h"
#include "quentorix_.h"
#include "runtime/exit.h"
#include "model/lifecycle.h"

extern "C" int STDSIMInitModel(double t0, double printInterval, double maxStep, double tolerance,
                               int errorType, int outputMode, int discontinuityPrintout,
                               int statistics, int runType, int cautious, int inputCount,
                               int outputCount, double *inputs, double *outputs) {
  return qor::GuardStatus("STDSIMInitModel", [&] {
    // Every export here needs an existing instance. A refusal returns 1, which is the same result
    // as a stop requested during start-up.
    GlobalSystem *system = qor::ExistingInstance("STDSIMInitModel");
    if (system == nullptr) return 1;
    // Refused before the start-up opens any file of the run.
    constexpr const char *kName = "STDSIMInitModel";
    // Only the four doubles are checked. The integer options, counts and pointers go to
    // qorInitModel as given.
    if (!qor::FiniteArgument(kName, "start time", t0) ||
        !qor::FiniteArgument(kName, "print interval", printInterval) ||
        !qor::FiniteArgument(kName, "maximum step", maxStep) ||
        !qor::FiniteArgument(kName, "tolerance", tolerance))
      return 1;
    qorInitModel(system, t0, printInterval, maxStep, tolerance, errorType, outputMode,
                 discontinuityPrintout, statistics, runType, cautious, inputCount, outputCount,
                 inputs, outputs);
    // qorInitModel's own result is not used here. Success is judged only by whether it left a stop
    // request on the instance.
    return system->stopRequest != 0 ? 1 : 0;
  });
}

extern "C" int STDSIMdoAStep2(double t, int inputCount, int outputCount, double *inputs,
                              double *outputs) {
  return qor::GuardStatus("STDSIMdoAStep2", [&] {
    GlobalSystem *system = qor::ExistingInstance("STDSIMdoAStep2");
    if (system == nullptr) return 1;
    if (!qor::FiniteArgument("STDSIMdoAStep2", "output time", t)) return 1;
    // The step result is inverted: a zero from qorDoAStep2 becomes 1, and any other value becomes
    // 0, matching the 0-for-success of the other two exports.
    return qorDoAStep2(system, t, inputCount, outputCount, inputs, outputs) == 0 ? 1 : 0;
  });
}

extern "C" int STDSIMTerminate(void) {
  return qor::GuardStatus("STDSIMTerminate", [&] {
    GlobalSystem *system = qor::ExistingInstance("STDSIMTerminate");
    if (system == nullptr) return 1;
    // Once an instance exists, this export returns 0 whatever qorTerminate does.
    qorTerminate(system);
    return 0;
  });
}
