#include "runtime/settings/registered_run_params.h"

#include <cmath>
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "linalg/scalar_functions.h"
#include "runtime/settings/run_options.h"

namespace qor {

RunParams &RegisteredRunParams() {
  static RunParams params;
  return params;
}

void ResetRunParams() { RegisteredRunParams() = RunParams{}; }

}  // namespace qor

namespace {
qor::RunParams &Params() { return qor::RegisteredRunParams(); }
constexpr double kMaxRepeatedSubtractions = 1 << 20;
}  // namespace

extern "C" void RegisterRunParams(int errorType, double tol, int discontinuityPrintout,
                                  int statistics, int activity, int cautious, int runType,
                                  int monitorTime, double tinc, double startTime,
                                  double finalTime, double maxStep) {
  qor::RunParams &p = Params();
  p.errorType = errorType;
  p.tolerance = tol;
  p.discontinuityPrintout = discontinuityPrintout;
  p.statistics = statistics;
  p.activity = activity;
  p.cautious = cautious;
  p.runType = runType;
  p.monitorTime = monitorTime;
  recordtinc_(tinc);
  // Passing equal start and final times keeps the final time the host set.
  if (finalTime > startTime) {
    p.initialTime = startTime;
    p.finalTime = finalTime;
  }
  p.maxTimeStep = maxStep;
}

extern "C" void CheckSimParams(double *atol, double *rtol, double *maxStep) {
  MapToleranceWithError(atol, rtol, Params().errorType);
  CheckMaxStep(maxStep);
}

extern "C" void CheckMaxStep(double *h) {
  if (h != nullptr && *h > Params().maxTimeStep) *h = Params().maxTimeStep;
}

extern "C" int setmaxstep_(const double *h) {
  if (h == nullptr || !(*h > 0)) {
    qorfprintf(stderr, "Invalid value for maximum time step in setmaxstep\n");
    return -1;
  }
  if (*h < Params().maxTimeStep) {
    Params().maxTimeStep = *h;
    return 1;
  }
  return 0;
}

extern "C" void setintol_(const double *tol, const int *type) {
  if (tol == nullptr || !(*tol > 0)) {
    qorfprintf(stderr, "Invalid value for error tolerance in setintol\n");
    return;
  }
  if (type == nullptr || *type < QOR_ERROR_MIXED || *type > QOR_ERROR_ABSOLUTE) {
    qorfprintf(stderr, "Invalid value error test in setintol\n");
    return;
  }
  Params().tolerance = *tol;
  Params().errorType = *type;
}

extern "C" void recordtinc_(double tinc) {
  // Ten ulps of slack: an output time computed a few roundings late still
  // counts as reached.
  Params().printInterval = tinc * (1.0 + 10.0 * GetMachEps());
}

extern "C" double gettinc_(void) { return Params().printInterval; }

extern "C" void UpgradeTout(double t, double *tinc, double *tout, double margin) {
  *tinc = gettinc_();
  // A NaN interval is refused as well: integrating with it would never reach
  // an output time.
  if (!(*tinc > 0)) {
    qorfprintf(stderr, "\nIllegal communication interval detected (%g).\n", *tinc);
    qorfprintf(stderr, "Value should be positive.\n");
    QorExit(1);
  }
  if (*tout > t && *tout - t > *tinc) {
    // Interval by interval, as the output times are placed; a far-off tout is
    // first brought near in one stride so that the loop stays short, and a
    // tout too large for the interval to move it ends the loop.
    const double intervals = std::floor((*tout - t - (*tinc + margin)) / *tinc);
    if (std::isfinite(intervals) && intervals > kMaxRepeatedSubtractions)
      *tout = std::fma(-(intervals - kMaxRepeatedSubtractions), *tinc, *tout);
    while (*tout - t > *tinc + margin) {
      const double next = *tout - *tinc;
      if (next == *tout) break;
      *tout = next;
    }
  }
}

extern "C" double getfinaltime_(void) { return Params().finalTime; }
extern "C" void setfinaltime_(double t) { Params().finalTime = t; }
extern "C" double getstarttime_(void) { return Params().initialTime; }
extern "C" void setstarttime_(double t) { Params().initialTime = t; }
extern "C" int getAllowedConsRestarts(void) { return Params().consecutiveRestarts; }
extern "C" void setAllowedConsRestarts(int n) { Params().consecutiveRestarts = n; }

extern "C" void EnforceQORInitStep(double h) {
  qorfprintf(stdout, "Setting time stepping initial value to %g...\n", h);
  Params().initialStep = h;
}

extern "C" double getQORInitStep(void) { return Params().initialStep; }

extern "C" int registertincmodifier_(void) {
  if (Params().tincModifier != -1) return 0;
  Params().tincModifier = 0;
  return 1;
}
