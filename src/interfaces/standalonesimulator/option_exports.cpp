// Host exports that set run options outside the start-up's argument list.
#include "finite_argument.h"
#include "instance_check.h"
#include "quentorix_.h"
#include "runtime/exit.h"
#include "model/lifecycle.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/settings/run_options.h"

extern "C" int QORSetFinalTime(double t) {
  return qor::GuardValue("QORSetFinalTime", 0, [&] {
    // A NaN or infinite final time is refused here with a message and never reaches setfinaltime_,
    // since an infinite end is never reached.
    if (!qor::FiniteArgument("QORSetFinalTime", "final time", t)) return 0;
    setfinaltime_(t);
    return 1;
  });
}

// This works without a model instance; it only sets a run option.
extern "C" int QORDisableOptimizedSolver(int flag) {
  return qor::GuardValue("QORDisableOptimizedSolver", 0, [&] {
    // The switch is one-way: 0 leaves the optimized solver as it was rather than re-enabling it.
    if (flag != 0) disableintopt_();
    return 1;
  });
}

extern "C" int QORSetStabilizingOptions(int options) {
  return qor::GuardValue("QORSetStabilizingOptions", 0, [&] {
    // Stabilizing options are stored on the instance, so they can only be set after
    // _constructFileNames has created it.
    GlobalSystem *system = qor::ExistingInstance("QORSetStabilizingOptions");
    if (system == nullptr) return 0;
    qorSetHostStabilizingOptions(system, options);
    return 1;
  });
}

extern "C" int QORSetMinDisHanOption(int option) {
  return qor::GuardValue("QORSetMinDisHanOption", 0, [&] {
    GlobalSystem *system = qor::ExistingInstance("QORSetMinDisHanOption");
    if (system == nullptr) return 0;
    // As with the solver flag, option 0 does not disable MinDisHan; it only skips enabling it.
    if (option != 0) EnableMinDisHan(system);
    return 1;
  });
}

// This implicit model runs only under the variable-step integrator: the
// fixed-step set-up is accepted and ignored.
extern "C" int QORSetUpFixedStepSolver2(double, int, int, int, int, int, double, double) {
  return 1;
}

extern "C" int QORSetUpFixedStepSolver(double a, int b, int c, int d, int e, double f, double g) {
  // This forwards to the variable-step-only stub with 8 inserted as the fourth argument, so it
  // returns 1 for any input.
  return QORSetUpFixedStepSolver2(a, b, c, 8, d, e, f, g);
}
