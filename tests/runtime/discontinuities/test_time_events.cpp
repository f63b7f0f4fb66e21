/*
 * Checks, with hand-chosen times, how the library handles time, smooth and input-change events
 * declared within one step. The fixture's CheckingStep sets up an accepted step at tlast and a
 * checking evaluation at tnow. Each test reads the record back through getnfg_, the Get...Discon
 * accessors and the record's fields. Events in (tlast, tnow] set the new flag, while later ones
 * only lower the future event, which an accepted step resets to the final time. Further tests
 * cover the fatal messages for a missing event, step estimates, sample requests and run-level
 * settings.
 */
#include <cmath>
#include <limits>
#include <string>

#include "../discontinuity_fixture.h"

namespace {

using TimeEvents = qortest::DiscontinuityFixture;
constexpr double kInf = std::numeric_limits<double>::infinity();

// These wrappers let tests pass literal times to the pointer-taking entry points.
void Distim(double t) { distim_(&t); }
void Sdistim(double t) { sdistim_(&t); }

TEST_F(TimeEvents, DistimSequenceOfOneStep) {
  CheckingStep(1.0, 2.0);  // final time 100
  EXPECT_EQ(GetFutureTimeDiscon(), 100.0);
  Distim(1.0);  // at the last step: already passed
  EXPECT_EQ(getnfg_(), 2);
  Distim(2.0);  // at the evaluation time: taken
  EXPECT_EQ(getnfg_(), 6);
  EXPECT_EQ(GetTimeDiscon(), 2.0);
  Distim(1.5);
  Distim(1.2);
  Distim(1.7);  // the earliest event of the step is kept
  EXPECT_EQ(GetTimeDiscon(), 1.2);
  *newFlag = 2;
  Distim(3.0);  // beyond the evaluation: remembered for later only
  EXPECT_EQ(getnfg_(), 2);
  EXPECT_EQ(GetFutureTimeDiscon(), 3.0);
  Distim(4.0);
  EXPECT_EQ(GetFutureTimeDiscon(), 3.0);
  EXPECT_EQ(GetTimeDiscon(), 1.2);
}

TEST_F(TimeEvents, OnlyCheckingEvaluationsDeclare) {
  for (int flag : {0, 1, 5}) {
    SetTimeAtLastStep(1.0);
    SetTimeAtThisStep(2.0);
    Evaluation(flag);
    Distim(1.5);
    Sdistim(1.5);
    Distim(50.0);
    // Non-checking evaluations (0, 1 and 5) keep their flag, leave the future event at the final
    // time and declare nothing, so asking for the event time is fatal.
    EXPECT_EQ(getnfg_(), flag);
    EXPECT_EQ(GetFutureTimeDiscon(), 100.0);
    EXPECT_EQ(qor::GuardStatus("t", [] { GetTimeDiscon(); return 0; }), 1);
  }
}

TEST_F(TimeEvents, NaNEventTimeIsIgnored) {
  CheckingStep(1.0, 2.0);
  // A NaN fails every comparison, so it becomes neither the step's event nor a future one.
  Distim(std::nan(""));
  EXPECT_EQ(getnfg_(), 2);
  EXPECT_EQ(GetFutureTimeDiscon(), 100.0);
}

// sdistim_ with sharp time events off: the smooth event and the time event
// compete, the time event winning a tie and the earliest event being kept.
struct EventCase {
  const char *what;
  const char *calls;  // 'd' distim_, 's' sdistim_, one per time
  double times[3];
  int flag;           // new flag afterwards
  int timeMark, smoothMark;
  double eventTime;   // time of the declared event
};

// Times fall inside the step (1.0, 2.0] unless a row says otherwise, and eventTime is 0 when
// nothing is declared. In the three-way row, 1.8 is declared, 1.4 replaces it as a smooth event,
// and 1.6 is later, so it leaves 1.4 in place.
const EventCase kEventCases[] = {
    {"smooth alone", "s", {1.5}, 8, 0, 1, 1.5},
    {"smooth, then earlier smooth", "ss", {1.5, 1.3}, 8, 0, 1, 1.3},
    {"smooth, then later smooth", "ss", {1.3, 1.5}, 8, 0, 1, 1.3},
    {"time event at a smooth event's time replaces it", "sd", {1.5, 1.5}, 6, 1, 0, 1.5},
    {"earlier time event replaces a smooth one", "sd", {1.5, 1.2}, 6, 1, 0, 1.2},
    {"later time event leaves the smooth one", "sd", {1.2, 1.5}, 8, 0, 1, 1.2},
    {"smooth at a time event's time is ignored", "ds", {1.5, 1.5}, 6, 1, 0, 1.5},
    {"earlier smooth replaces a time event", "ds", {1.5, 1.2}, 8, 0, 1, 1.2},
    {"smooth at the last step is ignored", "s", {1.0}, 2, 0, 0, 0},
    {"smooth at the evaluation time is taken", "s", {2.0}, 8, 0, 1, 2.0},
    {"three-way: the earliest wins", "dsd", {1.8, 1.4, 1.6}, 8, 0, 1, 1.4},
};

TEST_F(TimeEvents, SmoothAndTimeEventPrecedence) {
  for (const EventCase &c : kEventCases) {
    SCOPED_TRACE(c.what);
    // The record is cleared between rows, so no mark or sharp setting carries over.
    ClearDiscontinuityHandling(0, &Record());
    const int off = 0;
    SetDistimFlag(&off);
    CheckingStep(1.0, 2.0);
    for (int i = 0; c.calls[i] != '\0'; ++i) {
      if (c.calls[i] == 'd') Distim(c.times[i]);
      else Sdistim(c.times[i]);
    }
    EXPECT_EQ(getnfg_(), c.flag);
    EXPECT_EQ(Record().timeEventDeclared, c.timeMark);
    EXPECT_EQ(Record().smoothEventDeclared, c.smoothMark);
    if (c.timeMark) {
      EXPECT_EQ(GetTimeDiscon(), c.eventTime);
    }
    if (c.smoothMark) {
      EXPECT_EQ(GetTimeSmoothDiscon(), c.eventTime);
      // has_smooth_discon_been_declared answers 1 for an interval holding the event, even a single
      // point, and 0 for one that starts after it or when no event exists.
      EXPECT_EQ(has_smooth_discon_been_declared(c.eventTime, c.eventTime), 1);
      EXPECT_EQ(has_smooth_discon_been_declared(c.eventTime + 0.01, 3.0), 0);
    } else {
      EXPECT_EQ(has_smooth_discon_been_declared(-kInf, kInf), 0);
    }
  }
}

TEST_F(TimeEvents, SmoothEventBeyondTheStepLowersTheFutureEvent) {
  const int off = 0;
  SetDistimFlag(&off);
  CheckingStep(1.0, 2.0);
  // Sdistim(7.0) is beyond tnow 2.0, so it lowers the future event from 100 and declares nothing.
  Sdistim(7.0);
  EXPECT_EQ(getnfg_(), 2);
  EXPECT_EQ(GetFutureTimeDiscon(), 7.0);
}

TEST_F(TimeEvents, SharpTimeEventsTurnSmoothEventsIntoTimeEvents) {
  EXPECT_EQ(IsRealDistim(), 1);  // the default
  CheckingStep(1.0, 2.0);
  Sdistim(1.5);
  EXPECT_EQ(getnfg_(), 6);
  EXPECT_EQ(GetTimeDiscon(), 1.5);
}

TEST_F(TimeEvents, DisabledSmoothEventsAreIgnoredUntilTheNextStep) {
  const int off = 0;
  SetDistimFlag(&off);
  EXPECT_EQ(IsRealDistim(), 0);
  CheckingStep(1.0, 2.0);
  DisableSmoothFlag();
  Sdistim(1.5);
  Sdistim(5.0);
  EXPECT_EQ(getnfg_(), 2);
  EXPECT_EQ(GetFutureTimeDiscon(), 100.0);
  CheckingStep(1.0, 2.0);  // the accepted step re-enables them
  Sdistim(1.5);
  EXPECT_EQ(getnfg_(), 8);
}

TEST_F(TimeEvents, ChangedInputsGiveAnEventJustAfterTheLastStep) {
  struct Row { double tlast, tnow, expected; };
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Each expected time is the next double above tlast: a spacing of 2^-52 above 1.0, the smallest
  // denormal above 0, and 2^-53 just above -1.0, where the magnitude falls below 1.
  const Row rows[] = {
      {1.0, 2.0, 1.0 + std::ldexp(1.0, -52)},
      {0.0, 1.0, tiny},
      {-1.0, 0.0, -1.0 + std::ldexp(1.0, -53)},  // towards zero
  };
  for (const Row &r : rows) {
    ClearDiscontinuityHandling(0, &Record());
    SignalInputChange();
    CheckingStep(r.tlast, r.tnow);
    Sdistim(1e9);  // the argument is not used
    EXPECT_EQ(getnfg_(), 6);
    EXPECT_EQ(GetTimeDiscon(), r.expected) << r.tlast;
    // The changed-inputs mark stays set after the event is declared.
    EXPECT_EQ(HasModelInputsChanged(), 1);
  }
}

TEST_F(TimeEvents, StepTimesResetWhatTheyReset) {
  CheckingStep(1.0, 2.0);
  Distim(1.5);
  Distim(9.0);
  DisableSmoothFlag();
  SetTimeAtThisStep(2.5);  // a new evaluation forgets the declared event...
  EXPECT_EQ(Record().timeEventDeclared, 0);
  EXPECT_EQ(GetFutureTimeDiscon(), 9.0);  // ...but not the future one
  EXPECT_EQ(qortim_(), 2.5);
  EXPECT_EQ(Record().smoothEventsEnabled, 0);
  // This event, declared after the new evaluation, is also cleared by the accepted step below.
  Distim(1.5);
  SetTimeAtLastStep(2.0);  // an accepted step resets all of it
  EXPECT_EQ(Record().timeEventDeclared, 0);
  EXPECT_EQ(GetFutureTimeDiscon(), 100.0);
  EXPECT_EQ(Record().smoothEventsEnabled, 1);
  EXPECT_EQ(GetTimeAtLastStep(), 2.0);
  EXPECT_EQ(qortim_(), 2.5);
}

TEST_F(TimeEvents, MissingEventsAreFatalWithThreeLines) {
  SetTimeAtLastStep(1.0);
  EXPECT_EQ(qor::GuardStatus("t", [] { GetTimeDiscon(); return 0; }), 1);
  EXPECT_EQ(capture.err(),
            "Utility GetTimeDiscon reports the following error:\n"
            "Request for time of discontinuity when none has been reported.\n"
            "This error is fatal.\n");
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("t", [] { GetTimeSmoothDiscon(); return 0; }), 1);
  EXPECT_EQ(capture.err(),
            "Utility GetTimeSmoothDiscon reports the following error:\n"
            "Request for time of smooth discontinuity when none has been reported.\n"
            "This error is fatal.\n");
}

TEST_F(TimeEvents, EstimateNumberOfSteps) {
  CheckingStep(0.0, 1.0);
  Distim(10.0);
  // The steps needed to reach the future event at 10 are (10 - t) / h, and 0 once t reaches or
  // passes it.
  EXPECT_EQ(EstimateNumberOfSteps(2.0, 0.5), 16.0);  // (10 - 2) / 0.5
  EXPECT_EQ(EstimateNumberOfSteps(10.0, 0.5), 0.0);
  EXPECT_EQ(EstimateNumberOfSteps(12.0, 0.5), 0.0);
}

TEST_F(TimeEvents, SamplesAreRequestedInCheckingEvaluations) {
  system->firstCall = 0;
  SetTimeAtThisStep(2.0);
  EXPECT_EQ(get_sample_time(), kInf);
  Evaluation(2);
  double t = 3.0;
  // Requests return 0 and keep the earliest time: 3.0, then 2.5, then 2.8 leave 2.5.
  EXPECT_EQ(qorsample_(&t), 0);
  t = 2.5;
  EXPECT_EQ(qorsample_(&t), 0);
  t = 2.8;
  EXPECT_EQ(qorsample_(&t), 0);
  EXPECT_EQ(get_sample_time(), 2.5);
  // The requested time 2.5 lies in [2.0, 2.5] but not in [2.6, 3.0].
  EXPECT_EQ(is_sample_in_step(2.0, 2.5), 1);
  EXPECT_EQ(is_sample_in_step(2.6, 3.0), 0);
  Evaluation(1);  // a locked evaluation requests nothing
  t = 2.2;
  EXPECT_EQ(qorsample_(&t), 0);
  EXPECT_EQ(get_sample_time(), 2.5);

  // The integrator evaluates at the sample time.
  set_is_sample_time();
  EXPECT_EQ(is_sample_time(), 1);
  SetTimeAtThisStep(2.5);  // sample mode keeps the requested time
  EXPECT_EQ(get_sample_time(), 2.5);
  t = 2.5;
  // In sample mode only the exact sample time answers 1.
  EXPECT_EQ(qorsample_(&t), 1);
  t = 2.6;
  EXPECT_EQ(qorsample_(&t), 0);
  clear_is_sample_time();
  EXPECT_EQ(is_sample_time(), 0);
  EXPECT_EQ(get_sample_time(), kInf);
}

TEST_F(TimeEvents, FirstEvaluationAlwaysSamples) {
  // A fresh system is at its first call, where any requested time samples, whatever the step time.
  ASSERT_EQ(firstc_(), 1);
  SetTimeAtThisStep(0.0);
  Evaluation(0);
  double t = 42.0;
  EXPECT_EQ(qorsample_(&t), 1);
}

}  // namespace

namespace {

using TimeEventsOfTheRun = qortest::DiscontinuityFixture;

TEST_F(TimeEventsOfTheRun, AcceptedStepsResetTheFutureEventToTheFinalTime) {
  // The future event after an accepted step follows the registered final time, here 250 instead of
  // 100.
  setfinaltime_(250.0);
  SetTimeAtLastStep(3.0);
  EXPECT_EQ(GetFutureTimeDiscon(), 250.0);
}

TEST_F(TimeEventsOfTheRun, StabilisingRunsForgetChangedInputs) {
  // In a stabilising run sdistim_ clears the changed-inputs mark without declaring anything, so
  // the next call becomes a plain sharp event.
  ValidateRuntype(QOR_RUN_STABILIZING);
  SignalInputChange();
  SetTimeAtLastStep(1.0);
  SetTimeAtThisStep(2.0);
  Evaluation(1);  // forgotten even outside a checking evaluation
  double t = 1.5;
  sdistim_(&t);
  EXPECT_EQ(HasModelInputsChanged(), 0);
  Evaluation(2);
  sdistim_(&t);  // now an ordinary (sharp) event at t
  EXPECT_EQ(getnfg_(), 6);
  EXPECT_EQ(GetTimeDiscon(), 1.5);
}

}  // namespace
