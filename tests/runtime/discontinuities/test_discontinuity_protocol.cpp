/*
 * Exercises the discontinuity record's flag protocol: the calls that raise the new flag in a
 * checking evaluation, resdis's merging of each submodel's flag into the evaluation's flag along
 * with its message log, the cold-start and input-change signals, and the clearing of the record
 * between runs. The fixture's helpers such as Evaluation, CheckingStep, SetSimTime and Record put
 * the flags and step times in place before each call. A fatal error ends the run through
 * qor::GuardStatus, which then returns 1, and the captured error stream is compared word for word.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../discontinuity_fixture.h"

namespace {

using DiscontinuityProtocol = qortest::DiscontinuityFixture;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Both feed the cold-start table, where a difference that comes out NaN has to count as a change.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(DiscontinuityProtocol, ClearedRecordHasItsWorkingDefaults) {
  const DiscontinuityHandling &d = Record();
  EXPECT_EQ(d.sharpTimeEvents, 1);
  EXPECT_EQ(d.smoothEventsEnabled, 1);
  EXPECT_EQ(d.firstPanic, 1);
  // The slot order starts as the identity, slot i at position i.
  for (int i = 0; i < QOR_DISCON_MESSAGES; ++i) EXPECT_EQ(d.slotOrder[i], i);
  EXPECT_EQ(d.oldFlag, 0);
  EXPECT_EQ(d.newFlag, 0);
  EXPECT_EQ(d.messageCount, 0);
  EXPECT_EQ(d.panicCount, 0);
  EXPECT_EQ(d.nextSampleTime, 0.0);
  EXPECT_EQ(d.futureEventTime, 0.0);
  // The flag addresses are the record's own, so the residual's cache and the
  // service calls see the same flags.
  EXPECT_EQ(oldFlag, &Record().oldFlag);
  EXPECT_EQ(newFlag, &Record().newFlag);
}

// One flag call: the old and new flags before it, the call and its arguments, the new flag after
// it and disloc_'s return, which is 1 only when that very call set the crossing (from 2 or from a
// restart 4).
struct FlagCase {
  const char *what;
  int oldFlag, newFlag;
  char call;  // 'l' disloc_(cond), 'h' dishan_(cond, restart)
  int cond, restart;
  int expectedNew;
  int expectedResult;  // disloc_ only
};

// Rows follow the flag protocol: only a checking evaluation (old flag 2) is
// ever raised; a crossing (3) beats a restart (4); 3, 6 and 8 stay.
const FlagCase kFlagCases[] = {
    {"checking, crossing", 2, 2, 'l', 1, 0, 3, 1},
    {"checking, no crossing", 2, 2, 'l', 0, 0, 2, 0},
    {"checking, restart wanted", 2, 2, 'h', 1, 1, 4, 0},
    {"checking, dishan without restart", 2, 2, 'h', 1, 0, 3, 0},
    {"restart turned into crossing by disloc_", 2, 4, 'l', 1, 0, 3, 1},
    {"restart turned into crossing by dishan_", 2, 4, 'h', 1, 0, 3, 0},
    {"restart stays restart", 2, 4, 'h', 1, 1, 4, 0},
    {"crossing stays on a restart request", 2, 3, 'h', 1, 1, 3, 0},
    {"crossing already raised", 2, 3, 'l', 1, 0, 3, 0},
    {"time event stays", 2, 6, 'l', 1, 0, 6, 0},
    {"smooth event stays", 2, 8, 'h', 1, 0, 8, 0},
    {"free evaluation", 0, 0, 'l', 1, 0, 0, 0},
    {"locked evaluation", 1, 1, 'l', 1, 0, 1, 0},
    {"locked evaluation, dishan", 1, 1, 'h', 1, 1, 1, 0},
    {"perturbation evaluation", 5, 5, 'l', 1, 0, 5, 0},
    {"any non-zero condition counts", 2, 2, 'l', -7, 0, 3, 1},
};

// Both flags are written through the record's addresses for each row, so no row leaks into the
// next, and the old flag has to come back unchanged.
TEST_F(DiscontinuityProtocol, FlagCallsRaiseOnlyInCheckingEvaluations) {
  for (const FlagCase &c : kFlagCases) {
    SCOPED_TRACE(c.what);
    *oldFlag = c.oldFlag;
    *newFlag = c.newFlag;
    int result = 0;
    // dishan_ returns nothing, so its rows keep result at 0.
    if (c.call == 'l') result = disloc_(&c.cond);
    else dishan_(&c.cond, &c.restart);
    EXPECT_EQ(getnfg_(), c.expectedNew);
    EXPECT_EQ(getofg_(), c.oldFlag);
    EXPECT_EQ(result, c.expectedResult);
  }
}

// In one evaluation a restart request gives 4, a crossing then lowers it to 3 with disloc_
// returning 1, a second crossing returns 0 since 3 is already set, and neither kind of dishan_
// call moves it off 3.
TEST_F(DiscontinuityProtocol, RestartThenCrossingInOneSubmodelCall) {
  Evaluation(2);
  const int yes = 1, no = 0;
  dishan_(&yes, &yes);
  EXPECT_EQ(getnfg_(), 4);
  EXPECT_EQ(disloc_(&yes), 1);
  EXPECT_EQ(getnfg_(), 3);
  EXPECT_EQ(disloc_(&yes), 0);
  dishan_(&yes, &yes);
  dishan_(&yes, &no);
  EXPECT_EQ(getnfg_(), 3);
}

// discon_ applies the rules to the flag passed in: only a 2 is raised, to 3 or with restart to 4,
// and unlike disloc_ it leaves a 4 as it is; the record's new flag stays at the free evaluation's
// 0.
TEST_F(DiscontinuityProtocol, DisconActsOnTheGivenFlagOnly) {
  struct Row { int flag, cond, restart, expected; };
  const Row rows[] = {{2, 1, 0, 3}, {2, 1, 1, 4}, {2, 0, 1, 2}, {0, 1, 1, 0}, {1, 1, 0, 1}, {4, 1, 0, 4}};
  Evaluation(0);
  for (const Row &r : rows) {
    int flag = r.flag;
    discon_(&flag, &r.cond, &r.restart);
    EXPECT_EQ(flag, r.expected) << r.flag << " " << r.cond << " " << r.restart;
  }
  EXPECT_EQ(getnfg_(), 0);  // the record is not touched
}

// disimp_ returns the held value except in a free evaluation, where it copies the proposal into
// the held value; a checking evaluation raises 3 only for a proposal that differs from what is
// held.
TEST_F(DiscontinuityProtocol, DisimpCopiesWhenFreeAndReportsWhenChecking) {
  int held = 1;
  const int proposed = 2;
  Evaluation(1);
  EXPECT_EQ(disimp_(&proposed, &held), 1);  // locked: held, nothing raised
  EXPECT_EQ(getnfg_(), 1);
  Evaluation(2);
  EXPECT_EQ(disimp_(&proposed, &held), 1);
  EXPECT_EQ(getnfg_(), 3);
  Evaluation(2);
  const int same = 1;
  EXPECT_EQ(disimp_(&same, &held), 1);
  EXPECT_EQ(getnfg_(), 2);
  Evaluation(0);
  EXPECT_EQ(disimp_(&proposed, &held), 2);
  EXPECT_EQ(held, 2);
  EXPECT_EQ(getnfg_(), 0);
}

TEST_F(DiscontinuityProtocol, DisiniSetsBothFlags) {
  const int flag = 2;
  disini_(&flag);
  EXPECT_EQ(*oldFlag, 2);
  EXPECT_EQ(*newFlag, 2);
}

// resdis after one submodel call that left `flag` in an evaluation whose
// merged flag so far is `ires` and whose entry flag is 2.
struct MergeCase {
  int ires, flag, merged;
};

// Merge rules: 6 and 8 override everything, 3 overrides 4 and 5, 5 overrides
// 4, and 7 is logged only. A 5 is kept back by a 3 alone, so it replaces an
// earlier 6 or 8 of the evaluation.
const MergeCase kMergeCases[] = {
    {2, 3, 3}, {6, 3, 6}, {8, 3, 8}, {4, 3, 3}, {5, 3, 3},
    {2, 4, 4}, {3, 4, 3}, {5, 4, 5}, {6, 4, 6}, {8, 4, 8},
    {2, 5, 5}, {4, 5, 5}, {3, 5, 3}, {6, 5, 5}, {8, 5, 5},
    {2, 6, 6}, {3, 6, 6}, {8, 6, 6},
    {2, 8, 8}, {6, 8, 8}, {3, 8, 8},
    {2, 7, 2}, {3, 7, 3},
};

// A 6 and an 8 are logged with their event time, so a time event is declared at 1.5 inside the
// step from 1 to 2 and a smooth event is marked on the record; logging a 6 with no declared event
// is fatal.
TEST_F(DiscontinuityProtocol, ResdisMergeTable) {
  SetTimeAtLastStep(1.0);
  SetTimeAtThisStep(2.0);
  Evaluation(2);
  const double t = 1.5;
  distim_(&t);  // a 6 needs a declared time event for its message stamp
  Record().smoothEventDeclared = 1;  // and an 8 a smooth one
  Record().smoothEventTime = 1.5;
  for (const MergeCase &c : kMergeCases) {
    int ires = c.ires, flag = c.flag, panicLogged = 0;
    const int entry = 2;
    resdis(&ires, &flag, &entry, "pipe", 3, &panicLogged);
    EXPECT_EQ(ires, c.merged) << "ires " << c.ires << " flag " << c.flag;
    EXPECT_EQ(flag, entry) << "the next submodel starts at the entry flag";
  }
}

// Flags 0 to 2 are not raised flags: the merged and submodel flags come back as they went in and
// nothing is logged.
TEST_F(DiscontinuityProtocol, ResdisLeavesFlagsUpToTwoAlone) {
  for (int flag0 : {0, 1, 2}) {
    int ires = flag0, flag = flag0, panicLogged = 0;
    const int entry = flag0;
    resdis(&ires, &flag, &entry, "valve", 1, &panicLogged);
    EXPECT_EQ(ires, flag0);
    EXPECT_EQ(flag, flag0);
  }
  // A locked evaluation whose submodel raised its own flag to 2 keeps it.
  int ires = 1, flag = 2, panicLogged = 0;
  const int entry = 1;
  resdis(&ires, &flag, &entry, "valve", 1, &panicLogged);
  EXPECT_EQ(ires, 1);
  EXPECT_EQ(flag, 2);
  EXPECT_EQ(Record().messageCount, 0);
}

struct BadFlagCase {
  int ires, flag, entry;
};

// A submodel flag above 8 or below the entry flag is fatal, and the message quotes the bad flag
// and the merged flag before it; the rows cover 9 over 2 and over 6, and 1, 0 and -1 each below
// its entry.
TEST_F(DiscontinuityProtocol, ResdisRefusesFlagsOutsideEntryToEight) {
  const BadFlagCase cases[] = {{2, 9, 2}, {6, 9, 2}, {2, 1, 2}, {1, 0, 1}, {2, -1, 0}};
  for (const BadFlagCase &c : cases) {
    capture.clear();
    int ires = c.ires, flag = c.flag, panicLogged = 0;
    EXPECT_EQ(qor::GuardStatus("t", [&] {
                resdis(&ires, &flag, &c.entry, "pump", 2, &panicLogged);
                return 0;
              }),
              1);
    EXPECT_EQ(capture.err(), "Submodel has set discontinuity flag to incorrect value " +
                                 std::to_string(c.flag) + "\nOld value was " +
                                 std::to_string(c.ires) + "\nTerminating program\n\n");
  }
}

// Each raised flag is logged with submodel name and instance, stamped at the checking evaluation's
// time 1.75; the 7 is logged although the merge table never keeps it, and nothing goes to the
// error stream.
TEST_F(DiscontinuityProtocol, ResdisLogsEachRaisedFlagWithItsStamp) {
  SetSimTime(1.75);  // the checking evaluation at 1.75
  CheckingStep(1.0, 1.75);
  int ires = 2, panicLogged = 0;
  const int entry = 2;
  for (int v : {3, 4, 5, 7}) {
    int flag = v;
    resdis(&ires, &flag, &entry, "pipe", v, &panicLogged);
  }
  const DiscontinuityHandling &d = Record();
  ASSERT_EQ(d.messageCount, 4);
  // Messages sit in the slots slotOrder names, while the stamps are indexed by message number.
  EXPECT_STREQ(d.messages[d.slotOrder[0]], "pipe instance 3 discontinuity at ");
  EXPECT_STREQ(d.messages[d.slotOrder[3]], "pipe instance 7 discontinuity at ");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.messageStamps[i], 1.75);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(DiscontinuityProtocol, TimeEventMessageIsStampedTwoDoublesBelowTheEvent) {
  SetSimTime(2.0);
  CheckingStep(1.0, 2.0);
  const double t = 1.5;
  distim_(&t);
  // distim_ has already raised the new flag to 6, so the submodel flag is read back from the
  // record.
  int ires = 2, flag = getnfg_(), panicLogged = 0;
  const int entry = 2;
  resdis(&ires, &flag, &entry, "timer", 1, &panicLogged);
  EXPECT_EQ(ires, 6);
  const DiscontinuityHandling &d = Record();
  ASSERT_EQ(d.messageCount, 1);
  EXPECT_STREQ(d.messages[d.slotOrder[0]], "timer instance 1 discontinuity at ");
  // Two ulps of 1.5 below it (ulp 2^-52 in [1, 2)).
  EXPECT_EQ(d.messageStamps[0], 1.5 - 2 * std::ldexp(1.0, -52));
  // The stamp survives the step back to exactly the event time.
  SetSimTime(1.5);
  EXPECT_EQ(Record().messageCount, 1);
}

TEST_F(DiscontinuityProtocol, EventAtZeroAndBelowZeroIsStampedBelowIt) {
  struct Row { double tlast, event, stamp; };
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Downwards from 0 are the negative subnormals; below -1 the ulp is 2^-52.
  const Row rows[] = {{-1.0, 0.0, -2 * tiny}, {-3.0, -1.0, -1.0 - 2 * std::ldexp(1.0, -52)}};
  for (const Row &r : rows) {
    // Clearing the record between rows puts each row's stamp in slot 0.
    ClearDiscontinuityHandling(0, &Record());
    CheckingStep(r.tlast, r.event);
    distim_(&r.event);
    int ires = 2, flag = 6, panicLogged = 0;
    const int entry = 2;
    resdis(&ires, &flag, &entry, "timer", 1, &panicLogged);
    EXPECT_EQ(Record().messageStamps[0], r.stamp) << r.event;
  }
}

// With the input-change signal set, the 50 passed to sdistim_ does not set the event: it comes one
// ulp after the last step time 1.0, and the message names the user rather than the submodel.
TEST_F(DiscontinuityProtocol, ChangedInputsAreLoggedAsUserTriggered) {
  SignalInputChange();
  CheckingStep(1.0, 2.0);
  const double unused = 50.0;
  sdistim_(&unused);  // an event right after the last step
  ASSERT_EQ(getnfg_(), 6);
  EXPECT_EQ(GetTimeDiscon(), 1.0 + std::ldexp(1.0, -52));
  int ires = 2, flag = 6, panicLogged = 0;
  const int entry = 2;
  resdis(&ires, &flag, &entry, "source", 1, &panicLogged);
  const DiscontinuityHandling &d = Record();
  ASSERT_EQ(d.messageCount, 1);
  EXPECT_STREQ(d.messages[d.slotOrder[0]], "User triggered discontinuity at ");
}

// No event is declared, so resdis's request for the time of the 6 through GetTimeDiscon ends the
// run.
TEST_F(DiscontinuityProtocol, SixWithoutDeclaredEventIsFatalWhenLogged) {
  CheckingStep(1.0, 2.0);
  int ires = 2, flag = 6, panicLogged = 0;
  const int entry = 2;
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              resdis(&ires, &flag, &entry, "timer", 1, &panicLogged);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(),
            "Utility GetTimeDiscon reports the following error:\n"
            "Request for time of discontinuity when none has been reported.\n"
            "This error is fatal.\n");
}

// With messages disabled a 6 is still merged, but nothing is logged and the event time is never
// asked for.
TEST_F(DiscontinuityProtocol, DisabledMessagesMergeWithoutLogging) {
  DisableMessages();
  CheckingStep(1.0, 2.0);
  int ires = 2, flag = 6, panicLogged = 0;  // no event declared: not even asked for
  const int entry = 2;
  resdis(&ires, &flag, &entry, "timer", 1, &panicLogged);
  EXPECT_EQ(ires, 6);
  EXPECT_EQ(Record().messageCount, 0);
}

// stepdn_ requests a panic step reduction; resdis logs it once, stamped at the current time 3.0,
// and sets panicLogged, after which it ignores every submodel flag of the evaluation.
TEST_F(DiscontinuityProtocol, PanicRequestIsLoggedOnceAndStopsTheMerge) {
  SetSimTime(3.0);
  CheckingStep(2.0, 3.0);
  stepdn_();
  int ires = 2, panicLogged = 0;
  const int entry = 2;
  int flag = 2;
  resdis(&ires, &flag, &entry, "pump", 4, &panicLogged);
  EXPECT_EQ(panicLogged, 1);
  // Further submodels of the evaluation: no validation, no logging, no merge.
  for (int v : {3, 9, -4, 6}) {
    flag = v;
    resdis(&ires, &flag, &entry, "valve", 1, &panicLogged);
    EXPECT_EQ(flag, v);
  }
  EXPECT_EQ(ires, 2);
  const DiscontinuityHandling &d = Record();
  ASSERT_EQ(d.messageCount, 1);
  EXPECT_STREQ(d.messages[d.slotOrder[0]], "pump instance 4 request for panic step reduction at ");
  EXPECT_EQ(d.messageStamps[0], 3.0);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(getredstep(), 1);
  // getredstep reports the request once: 1, then 0.
  EXPECT_EQ(getredstep(), 0);
}

struct ColdStartCase {
  const char *what;
  std::vector<double> oldInputs, newInputs;
  int stepCount, before, expected;
};

TEST_F(DiscontinuityProtocol, CheckIfColdStartNeedTable) {
  // One ulp above 1000: negligible for the state write-back, but the step test
  // moves the old value away from the new one, so any difference counts.
  const double oneUlp = std::nextafter(1000.0, 2000.0);
  // At step counts 0 and 1 the flag is left as it was; from step count 2 on it is set exactly when
  // some input differs, a NaN difference included, and cleared otherwise, also with no inputs at
  // all.
  const ColdStartCase cases[] = {
      {"first steps leave the flag", {1.0}, {2.0}, 0, 1, 1},
      {"second step leaves the flag", {1.0}, {2.0}, 1, 0, 0},
      {"unchanged inputs clear it", {1.0, 2.0}, {1.0, 2.0}, 2, 1, 0},
      {"any changed input sets it", {1.0, 2.0}, {1.0, 2.5}, 5, 0, 1},
      {"a one-ulp change sets it", {1000.0}, {oneUlp}, 3, 0, 1},
      {"NaN is a change", {kNaN}, {kNaN}, 3, 0, 1},
      {"infinity is a change", {kInf}, {kInf}, 3, 0, 1},  // inf - inf is NaN
      {"no inputs clear it", {}, {}, 3, 1, 0},
  };
  for (const ColdStartCase &c : cases) {
    int coldStart = c.before;
    CheckIfColdStartNeed(c.oldInputs.data(), c.newInputs.data(),
                         static_cast<int>(c.oldInputs.size()), c.stepCount, &coldStart);
    EXPECT_EQ(coldStart, c.expected) << c.what;
  }
}

TEST_F(DiscontinuityProtocol, InputSignal) {
  // The fixture starts with the signal cleared; it stays set until ResetInputSignal.
  EXPECT_EQ(HasModelInputsChanged(), 0);
  SignalInputChange();
  EXPECT_EQ(HasModelInputsChanged(), 1);
  ResetInputSignal();
  EXPECT_EQ(HasModelInputsChanged(), 0);
}

// Three runs reuse one record: QorCallAtEnd(0) clears the log, the panic counts, the reduction
// request and the input signal and restores firstPanic, and the next start-up hands back the same
// record.
TEST_F(DiscontinuityProtocol, EachRunStartsWithAClearedRecord) {
  DiscontinuityHandling *record = system->discontinuities;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    SetTimeAtThisStep(1.0 + run);
    SetSimTime(0.5);
    FlushMessage("pump instance 1 discontinuity at ");
    stepdn_();
    SignalInputChange();
    EXPECT_EQ(Record().messageCount, 1);
    EXPECT_EQ(GetPanicStepDowns(), 1);
    QorCallAtEnd(0);
    EXPECT_EQ(Record().messageCount, 0);
    EXPECT_EQ(GetPanicStepDowns(), 0);
    EXPECT_EQ(getredstep(), 0);
    EXPECT_EQ(HasModelInputsChanged(), 0);
    EXPECT_EQ(Record().firstPanic, 1);
    // The next start-up.
    EXPECT_EQ(InitDiscontinuityHandling(system), record);
  }
}

// Without the at-end calls, start-up alone has to clear what the run left.
TEST_F(DiscontinuityProtocol, StartUpClearsWhatAFailedRunLeft) {
  FlushMessage("left over");
  stepdn_();
  InitDiscontinuityHandling(system);  // a run that ended without its at-end calls
  EXPECT_EQ(Record().messageCount, 0);
  EXPECT_EQ(GetPanicStepDowns(), 0);
  EXPECT_EQ(getredstep(), 0);
}

// The services reach the record through the global system, so with none set the first call ends
// the run; the system is set again afterwards.
TEST_F(DiscontinuityProtocol, ServicesWithoutASystemEndTheRunWithAMessage) {
  SetGlobalSystem(nullptr);
  EXPECT_EQ(qor::GuardStatus("t", [] { return getofg_(); }), 1);
  EXPECT_EQ(capture.err(), "Discontinuity handling was called without a model system.\n");
  SetGlobalSystem(system);
}

}  // namespace
