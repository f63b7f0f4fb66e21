// Evaluation times, time events, smooth time events and sample requests of
// the discontinuity record.
#include <limits>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/discontinuities/discontinuity_record.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/state_writeback.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// futureEventTime only ever decreases here. SetTimeAtLastStep resets it to the final time.
void LowerFutureEvent(DiscontinuityHandling &d, double t) {
  if (t < d.futureEventTime) d.futureEventTime = t;
}

// Declares a time event inside the step (tlast, tnow]; the earliest event of
// the step is kept, and a time event wins over a smooth one at the same time.
void DeclareTimeEvent(DiscontinuityHandling &d, double t) {
  // Time events count only in the checking phase. Its smooth counterpart relies on sdistim_ to
  // check this.
  if (d.oldFlag != QOR_DISCON_CHECKING) return;
  // An event after the current step only lowers the future event time; it declares nothing for
  // this step.
  if (t > d.timeAtThisStep) {
    LowerFutureEvent(d, t);
    return;
  }
  // A NaN fails both comparisons and is dropped, as is an event at or before the last accepted
  // step, which was already handled.
  if (!(t <= d.timeAtThisStep) || t <= d.timeAtLastStep) return;  // NaN, or already passed
  if (d.smoothEventDeclared) {
    // A time event replaces a smooth one at the same or an earlier time. Example: smooth at 1.5,
    // then a time event at 1.5 wins, while one at 1.6 is ignored.
    if (t > d.smoothEventTime) return;
    d.smoothEventDeclared = 0;
  } else if (d.timeEventDeclared) {
    if (t < d.timeEventTime) d.timeEventTime = t;
    d.newFlag = QOR_DISCON_TIME_EVENT;
    return;
  }
  d.timeEventTime = t;
  d.timeEventDeclared = 1;
  d.newFlag = QOR_DISCON_TIME_EVENT;
}

// The mirror of DeclareTimeEvent for a smooth event: it replaces a declared
// time event only when strictly earlier.
void DeclareSmoothEvent(DiscontinuityHandling &d, double t) {
  if (t > d.timeAtThisStep) {
    LowerFutureEvent(d, t);
    return;
  }
  if (!(t <= d.timeAtThisStep) || t <= d.timeAtLastStep) return;
  if (d.timeEventDeclared) {
    // At equal times the declared time event stays. Example: time event at 1.5, then a smooth
    // event at 1.5 is ignored, while one at 1.4 replaces it.
    if (!(t < d.timeEventTime)) return;
    d.timeEventDeclared = 0;
  } else if (d.smoothEventDeclared) {
    if (t < d.smoothEventTime) d.smoothEventTime = t;
    d.newFlag = QOR_DISCON_SMOOTH_EVENT;
    return;
  }
  d.smoothEventTime = t;
  d.smoothEventDeclared = 1;
  d.newFlag = QOR_DISCON_SMOOTH_EVENT;
}

[[noreturn]] void NoEventDeclared(const char *utility, const char *what) {
  qorfprintf(stderr, "Utility %s reports the following error:\n", utility);
  qorfprintf(stderr, "Request for time of %s when none has been reported.\n", what);
  qorfprintf(stderr, "This error is fatal.\n");
  QorExit(1);
  qor::RaiseExit(1);  // QorExit does not return; this tells the compiler so
}

}  // namespace

extern "C" {

// Each trial of a step starts with no event declared. The next sample time is forgotten unless
// sample mode is on.
void SetTimeAtThisStep(double t) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  d.timeAtThisStep = t;
  d.timeEventDeclared = 0;
  d.smoothEventDeclared = 0;
  if (d.sampleMode == 0) d.nextSampleTime = kInfinity;
}

void SetTimeAtLastStep(double t) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  d.timeAtLastStep = t;
  d.timeEventDeclared = 0;
  d.smoothEventDeclared = 0;
  // Each accepted step restarts the future event at the final time and re-enables smooth events
  // that DisableSmoothFlag turned off.
  d.futureEventTime = getfinaltime_();
  d.smoothEventsEnabled = 1;
}

double qortim_(void) { return qor::CurrentDiscontinuities().timeAtThisStep; }

double GetTimeAtLastStep(void) { return qor::CurrentDiscontinuities().timeAtLastStep; }

double GetFutureTimeDiscon(void) { return qor::CurrentDiscontinuities().futureEventTime; }

void distim_(const double *t) { DeclareTimeEvent(qor::CurrentDiscontinuities(), *t); }

void sdistim_(const double *t) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  // A stabilising run clears the changed-inputs flag before anything else, so it never forces the
  // event below.
  if (d.inputsChanged == 1 && isstabrun_()) d.inputsChanged = 0;
  if (d.oldFlag != QOR_DISCON_CHECKING) return;
  if (d.inputsChanged == 1) {
    // Changed inputs act at once: an event just after the last accepted step.
    const double tlast = d.timeAtLastStep;
    // The target is always above tlast. Example: tlast 2 gives 4.1, and tlast -3 gives 6.1.
    const double target = tlast >= 0 ? 2 * tlast + 0.1 : -2 * tlast + 0.1;
    DeclareTimeEvent(d, nextnum(tlast, target));
  } else if (d.sharpTimeEvents == 1) {
    DeclareTimeEvent(d, *t);
  } else if (d.smoothEventsEnabled == 1) {
    DeclareSmoothEvent(d, *t);
  }
}

double GetTimeDiscon(void) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  // Asking for the time when no time event was declared in this step ends the run.
  if (!d.timeEventDeclared) NoEventDeclared("GetTimeDiscon", "discontinuity");
  return d.timeEventTime;
}

double GetTimeSmoothDiscon(void) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (!d.smoothEventDeclared) NoEventDeclared("GetTimeSmoothDiscon", "smooth discontinuity");
  return d.smoothEventTime;
}

int has_smooth_discon_been_declared(double t0, double t1) {
  const DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  return d.smoothEventDeclared && t0 <= d.smoothEventTime && d.smoothEventTime <= t1 ? 1 : 0;
}

double EstimateNumberOfSteps(double t, double h) {
  const DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  // The result is not rounded. Example: a future event at 10, t 4 and h 0.5 give 12 steps.
  if (t >= d.futureEventTime) return 0.0;
  return (d.futureEventTime - t) / h;
}

void SetDistimFlag(const int *v) { qor::CurrentDiscontinuities().sharpTimeEvents = *v; }

int IsRealDistim(void) { return qor::CurrentDiscontinuities().sharpTimeEvents; }

void DisableSmoothFlag(void) { qor::CurrentDiscontinuities().smoothEventsEnabled = 0; }

int qorsample_(const double *t) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  // Whenever firstc_() reports 1, every request is treated as a sample.
  if (firstc_() == 1) return 1;
  // In sample mode a request matches only a time exactly equal to the current step time.
  if (d.sampleMode == 1 && *t == d.timeAtThisStep) return 1;
  // In the checking phase the earliest requested time is kept, which is what is_sample_in_step and
  // get_sample_time then report.
  if (d.oldFlag == QOR_DISCON_CHECKING && *t < d.nextSampleTime) d.nextSampleTime = *t;
  return 0;
}

int is_sample_in_step(double t0, double t1) {
  const DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  return t0 <= d.nextSampleTime && d.nextSampleTime <= t1 ? 1 : 0;
}

double get_sample_time(void) { return qor::CurrentDiscontinuities().nextSampleTime; }

void set_is_sample_time(void) { qor::CurrentDiscontinuities().sampleMode = 1; }

void clear_is_sample_time(void) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  d.sampleMode = 0;
  // Leaving sample mode also forgets the pending sample time.
  d.nextSampleTime = kInfinity;
}

int is_sample_time(void) { return qor::CurrentDiscontinuities().sampleMode; }

}  // extern "C"
