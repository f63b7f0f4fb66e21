// The explicit-model driver end to end: a record at every print time on
// problems with known or published solutions, the discontinuity count of its
// restarts, time events and samples, the limit on consecutive restarts and
// the panic stop.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "runtime/exit.h"
#include "runtime/state_writeback.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "solvers/explicit/explicit_driver.h"
#include "solvers/lsoda/lsoda_state.h"

namespace {

using qortest::explicit_problems::AlwaysCrossing;
using qortest::explicit_problems::Exponential;
using qortest::explicit_problems::Hires;
using qortest::explicit_problems::PanicAsker;
using qortest::explicit_problems::Sampler;
using qortest::explicit_problems::TimeEventLag;

class ExplicitDriver : public qortest::ExplicitRunTest {
 protected:
  void SetUp() override {
    ExplicitRunTest::SetUp();
    qor::lsoda::ResetLsoda();
    qor::ResetStateChangeMarks();
  }
  void TearDown() override {
    EnforceQORInitStep(0.0);
    qor::ResetStateChangeMarks();
    ExplicitRunTest::TearDown();
  }
  // A host step from t to tend that the driver refuses before any record, with
  // the exit status 1 and the message `expected`.
  void ExpectStepRefused(const qortest::ExplicitRunOptions &o, double t, double tend,
                         const std::string &expected) {
    Start(Exponential::Descriptor(), o);
    RecordEveryOutput();
    ASSERT_EQ(IntegrateInit(system, t), 1);
    const size_t before = records().size();
    capture.clear();
    try {
      IntegrateStep(system, t, tend);
      FAIL() << "the step goes on";
    } catch (const qor::ExitSignal &e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(capture.err(), expected);
    EXPECT_EQ(records().size(), before);
  }
  ExplicitSolverMember *member() const {
    return static_cast<ExplicitSolverMember *>(system->solver);
  }
  int64_t BdfSteps() const {
    int64_t sum = 0;
    for (int k = 0; k < 5; ++k) sum += member()->bdf[k];
    return sum;
  }
  // The records' times, each record's first state checked against the
  // closed form at its time.
  template <class Exact>
  std::vector<double> CheckedRecordTimes(Exact exact, double tolerance) const {
    std::vector<double> times;
    for (const qortest::OutputRecord &r : records()) {
      times.push_back(r.t);
      EXPECT_NEAR(r.y[0], exact(r.t), tolerance) << "the record at " << r.t;
    }
    return times;
  }
  // The records of the output slot (flag 1) at time t.
  std::vector<qortest::OutputRecord> RecordsAt(double t) const {
    std::vector<qortest::OutputRecord> at;
    for (const qortest::OutputRecord &r : records())
      if (r.t == t) at.push_back(r);
    return at;
  }
};

TEST_F(ExplicitDriver, DecayHasARecordAtEveryPrintTime) {
  qor::lsoda::ResetLsoda();
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 1.0;
  o.maxStep = 0.1;
  o.tolerance = 1e-8;
  Start(Exponential::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  EXPECT_EQ(GetNumDisc(system), 0) << "the start's restart";
  ASSERT_EQ(IntegrateStep(system, 0.0, 0.5), 1);
  ASSERT_EQ(IntegrateStep(system, 0.5, 1.0), 1);
  EXPECT_EQ(GetNumDisc(system), 2) << "one restart per interval start";
  int atPrintTimes = 0;
  for (const qortest::OutputRecord &r : records()) {
    if (r.flag != 1) continue;
    EXPECT_NEAR(r.y[0], std::exp(-r.t), 1e-6) << "t " << r.t;
    const double k = r.t / 0.25;
    if (std::fabs(k - std::round(k)) < 1e-12) ++atPrintTimes;
  }
  EXPECT_GE(atPrintTimes, 4);
  EXPECT_NEAR(y()[0], std::exp(-1.0), 1e-6);
}

TEST_F(ExplicitDriver, HiresMatchesThePublishedReference) {
  const double interval = 80.45305;
  qortest::ExplicitRunOptions o;
  o.printInterval = interval;
  o.finalTime = Hires::kEnd;
  o.maxStep = Hires::kEnd;
  o.tolerance = 1e-8;
  o.errorType = 0;  // mixed
  Start(Hires::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  for (int k = 1; k <= 4; ++k)
    ASSERT_EQ(IntegrateStep(system, (k - 1) * interval, k * interval), 1) << "interval " << k;
  for (int k = 1; k <= 4; ++k) {
    bool found = false;
    for (const qortest::OutputRecord &r : records())
      found = found || (r.flag == 1 && std::fabs(r.t - k * interval) <= 1e-12 * r.t);
    EXPECT_TRUE(found) << "a record at " << k * interval;
  }
  const std::vector<qortest::OutputRecord> last = RecordsAt(Hires::kEnd);
  ASSERT_EQ(last.size(), 1u);
  const std::vector<double> reference = Hires::ReferenceAtEnd();
  for (size_t i = 0; i < reference.size(); ++i)
    EXPECT_NEAR(last[0].y[i], reference[i], 1e-3 * reference[i]) << "component " << i;
  EXPECT_GT(BdfSteps(), 0);
  EXPECT_EQ(GetNumDisc(system), 4) << "one restart per interval start";
}

TEST_F(ExplicitDriver, TimeEventRestartsJustAfterTheEventTime) {
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 2.0;
  o.tolerance = 1e-8;
  o.discontinuityPrintout = 1;
  Start(TimeEventLag::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  const int64_t before = GetNumDisc(system);
  ASSERT_EQ(IntegrateStep(system, 0.0, 2.0), 1);

  std::vector<qortest::OutputRecord> atEvent = RecordsAt(TimeEventLag::kEventTime);
  ASSERT_FALSE(atEvent.empty()) << "a record at the event time";
  for (const qortest::OutputRecord &r : atEvent) EXPECT_EQ(r.y[0], 0.0);
  const double above = std::nextafter(TimeEventLag::kEventTime, 2.0);
  EXPECT_EQ(RecordsAt(above).size(), 1u) << "the restart point, the double above the event";
  EXPECT_EQ(GetNumDisc(system), before + 2) << "the interval start and the event";
  int later = 0;
  for (const qortest::OutputRecord &r : records()) {
    if (r.t <= TimeEventLag::kEventTime) continue;
    ++later;
    EXPECT_NEAR(r.y[0], TimeEventLag::Exact(r.t, 0), 1e-5) << "t " << r.t;
  }
  EXPECT_GE(later, 4);
  EXPECT_NEAR(y()[0], TimeEventLag::Exact(2.0, 0), 1e-5);
}

TEST_F(ExplicitDriver, SamplesAreTakenExactlyAtTheirTimesOnceEach) {
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 1.0;
  Start(Sampler::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  ASSERT_EQ(IntegrateStep(system, 0.0, 1.0), 1);
  const std::vector<double> &taken = Sampler::AtSampleMark();
  ASSERT_GE(taken.size(), 9u) << "every 0.1 s up to the end";
  for (size_t k = 0; k < taken.size(); ++k)
    EXPECT_EQ(taken[k], Sampler::kPeriod * static_cast<double>(k + 1)) << "sample " << k;
  EXPECT_EQ(static_cast<size_t>(Sampler::K()), taken.size() + 1);
  for (const qortest::OutputRecord &r : records())
    EXPECT_NEAR(r.y[0], r.t, 1e-12) << "the records lie on y = t";
}

TEST_F(ExplicitDriver, PrintTimeWrittenBySamplingIsNotWrittenAgain) {
  // The first step (recorded at 0.25) holds the samples 0.1 and 0.2 and the
  // print times 0.02 (the final time) and 0.07 (the output limit, which the
  // host step reaches); the sampling writes both and keeps 0.07, where the
  // call then returns.
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.05;
  o.finalTime = 0.02;
  Start(Sampler::Descriptor(), o);
  RecordEveryOutput();
  EnforceQORInitStep(0.25);
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  ASSERT_EQ(IntegrateStep(system, 0.0, 0.07), 1);
  ASSERT_EQ(Sampler::AtSampleMark().size(), 2u) << "both samples of the step";
  EXPECT_NEAR(y()[0], 0.07, 1e-12) << "y = t at the host's time";
  std::vector<double> times;
  for (const qortest::OutputRecord &r : records()) times.push_back(r.t);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0], 0.0);
  EXPECT_NEAR(times[1], 0.02, 1e-15);
  EXPECT_NEAR(times[2], 0.07, 1e-15);
}

TEST_F(ExplicitDriver, TwentyConsecutiveRestartsEndTheRun) {
  qortest::ExplicitRunOptions o;
  o.finalTime = 1.0;
  Start(AlwaysCrossing::Descriptor(), o);
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  capture.clear();
  try {
    IntegrateStep(system, 0.0, 1.0);
    FAIL() << "the run goes on";
  } catch (const qor::ExitSignal &e) {
    EXPECT_EQ(e.status, 1);
  }
  const std::string err = capture.err();
  const std::string limit = "\n\nThere have been 20 consecutive restarts.\n";
  const size_t at = err.find(limit);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(at, 0u) << "nothing printed before it";
  const size_t ring = err.find("discontinuity messages were", at);
  EXPECT_NE(ring, std::string::npos) << "the message ring follows";
  EXPECT_NE(err.find("crossing_ instance 1 discontinuity at", ring), std::string::npos);
  EXPECT_NE(err.find("There is probably an error in your model.", ring), std::string::npos);

  // Free evaluations: IntegrateInit's start, the interval start, then one
  // after each of the 19 restarts before the limit. Negligible resets count
  // from the sixth consecutive restart on.
  const std::vector<bool> &stored = AlwaysCrossing::ResetsStored();
  ASSERT_EQ(stored.size(), 21u);
  for (size_t k = 0; k < stored.size(); ++k)
    EXPECT_EQ(stored[k], k >= 7) << "free evaluation after restart " << static_cast<int>(k) - 1;
}

TEST_F(ExplicitDriver, PanicStepReductionsStopTheStepWithAdvice) {
  qortest::ExplicitRunOptions o;
  o.finalTime = 10.0;
  Start(PanicAsker::Descriptor(), o);
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  capture.clear();
  EXPECT_EQ(IntegrateStep(system, 0.0, 10.0), 0);
  const std::string err = capture.err();
  const std::string ring = "panicker_ instance 1 request for panic step reduction at at t=";
  EXPECT_EQ(err.find(ring), 0u) << err;
  EXPECT_NE(err.find("Currently the step size used is "), std::string::npos);
  EXPECT_EQ(err.substr(err.size() - 2), "\n\n");
}

TEST_F(ExplicitDriver, StepPastTheFinalTimeReachesItsEnd) {
  // Print times stop at the final time; the call still ends at tend, with
  // its record there, instead of returning to the final time for ever.
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 1.0;
  o.tolerance = 1e-8;
  Start(Exponential::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  ASSERT_EQ(IntegrateStep(system, 0.0, 2.0), 1);
  const std::vector<double> times = CheckedRecordTimes([](double t) { return std::exp(-t); }, 1e-6);
  const std::vector<double> expected = {0.0, 0.25, 0.5, 0.75, 1.0, 2.0};
  ASSERT_EQ(times.size(), expected.size());
  for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], expected[k], 1e-14);
  EXPECT_NEAR(y()[0], std::exp(-2.0), 1e-6);
}

// Host steps that end between print times: y' = -y to the host times 0.25,
// 0.5, 0.5 plus one to six ulps (the integrator's smallest step there, 4 u t,
// is about 4 ulps) and 0.75, records every 0.25. Every call hands back the
// states at its own end and every record holds the states at its own time,
// both within 1e-6 of e^-t (the closed form; tolerance 1e-8). The records
// are the start's and one at each print time, none at the time a few ulps
// past 0.5. The driver used to integrate on to the next print time past the
// host's time: the states handed back at 0.5 plus a few ulps were those of
// 0.75, and the next call's those of 1.0.
class ExplicitDriverUlpsPast : public ExplicitDriver, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Steps, ExplicitDriverUlpsPast, ::testing::Range(1, 7),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::to_string(info.param) + "Ulps";
                         });

TEST_P(ExplicitDriverUlpsPast, HandsBackTheStatesAtEachHostTime) {
  double past = 0.5;
  for (int k = 0; k < GetParam(); ++k) past = std::nextafter(past, 1.0);
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 1.0;
  o.maxStep = 0.1;
  o.tolerance = 1e-8;
  Start(Exponential::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  system->firstCall = 0;  // as a generated circuit's first evaluation leaves it
  double t = 0.0;
  for (double tend : {0.25, 0.5, past, 0.75}) {
    ASSERT_EQ(IntegrateStep(system, t, tend), 1) << tend << capture.err();
    EXPECT_NEAR(y()[0], std::exp(-tend), 1e-6) << "the states handed back at " << tend;
    t = tend;
  }
  const std::vector<double> times = CheckedRecordTimes([](double t) { return std::exp(-t); }, 1e-6);
  EXPECT_EQ(times, (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
}

// Host times that fall between print times (0.1 apart against print times
// 0.25 apart, to the final time 1): each call ends at its host time with
// the states there, and the print times passed on the way have their
// records, all within 1e-6 of e^-t.
TEST_F(ExplicitDriver, HostTimesBetweenPrintTimesEndAtTheirTimes) {
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 1.0;
  o.maxStep = 0.1;
  o.tolerance = 1e-8;
  Start(Exponential::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  system->firstCall = 0;  // as a generated circuit's first evaluation leaves it
  for (int k = 1; k <= 10; ++k) {
    ASSERT_EQ(IntegrateStep(system, 0.1 * (k - 1), 0.1 * k), 1) << k << capture.err();
    EXPECT_NEAR(y()[0], std::exp(-0.1 * k), 1e-6) << "the states handed back at " << 0.1 * k;
  }
  const std::vector<double> times = CheckedRecordTimes([](double t) { return std::exp(-t); }, 1e-6);
  ASSERT_EQ(times.size(), 5u);
  for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], 0.25 * k, 1e-14) << k;
}

// A time event after the host's time, inside the step that reaches it: the
// lag y' = (u - y) / 0.5 with u stepping from 0 to 1 at t = 1, host times
// 0.3 apart, records every 0.25. While y' is 0 the steps grow past the host
// time 0.9 to the event; the states handed back at 0.9 and every record are
// still those of their times (y = 0 up to 1, then 1 - e^-(t - 1) / 0.5, the
// closed form, within 1e-5 at the tolerance 1e-8), and the event is served
// once, in the host step that holds it.
TEST_F(ExplicitDriver, TimeEventAfterTheHostTimeIsServedInItsOwnHostStep) {
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 0.3 * 6;  // the last host time
  o.tolerance = 1e-8;
  Start(TimeEventLag::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  system->firstCall = 0;  // as a generated circuit's first evaluation leaves it
  const int64_t before = GetNumDisc(system);
  for (int k = 1; k <= 6; ++k) {
    ASSERT_EQ(IntegrateStep(system, 0.3 * (k - 1), 0.3 * k), 1) << k << capture.err();
    EXPECT_NEAR(y()[0], TimeEventLag::Exact(0.3 * k, 0), 1e-5) << "handed back at " << 0.3 * k;
  }
  EXPECT_EQ(GetNumDisc(system), before + 7) << "one restart per host step and the event";
  const std::vector<double> times =
      CheckedRecordTimes([](double t) { return TimeEventLag::Exact(t, 0); }, 1e-5);
  ASSERT_EQ(times.size(), 9u) << "the start's, one every 0.25 to 1.75, the final time's";
  for (size_t k = 0; k + 1 < times.size(); ++k) EXPECT_NEAR(times[k], 0.25 * k, 1e-14) << k;
  EXPECT_EQ(times.back(), 0.3 * 6);
}

// Samples in the step that passes a host time between print times: y' = 1
// with a sample every 0.1, host times 0.15 apart, records every 0.25. The
// sampling serves the print times before each sample, but the host's time
// is no print time: the records are the start's and those at the print
// times, each on y = t (the closed form), and each call hands back y = t.
TEST_F(ExplicitDriver, SamplesPastTheHostTimeWriteNoRecordThere) {
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 0.15 * 7;  // the last host time
  Start(Sampler::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  system->firstCall = 0;  // as a generated circuit's first evaluation leaves it
  for (int k = 1; k <= 7; ++k) {
    ASSERT_EQ(IntegrateStep(system, 0.15 * (k - 1), 0.15 * k), 1) << k << capture.err();
    EXPECT_NEAR(y()[0], 0.15 * k, 1e-12) << "handed back at " << 0.15 * k;
  }
  const std::vector<double> times = CheckedRecordTimes([](double t) { return t; }, 1e-12);
  ASSERT_EQ(times.size(), 6u) << "the start's, one every 0.25 to 1, the final time's";
  for (size_t k = 0; k + 1 < times.size(); ++k) EXPECT_NEAR(times[k], 0.25 * k, 1e-14) << k;
  EXPECT_EQ(times.back(), 0.15 * 7);
}

// Print times 1e-17 apart in a host step from 1 to 1.5, where the smallest
// step (4 u t) is 1.3e-15: they cannot be told apart from t, and served there
// one after another they would never pass it. The step is refused with the
// interval and the time it cannot resolve, before any record.
TEST_F(ExplicitDriver, PrintIntervalBelowTheSmallestStepIsRefused) {
  qortest::ExplicitRunOptions o;
  o.startTime = 1.0;
  o.finalTime = 2.0;
  o.printInterval = 1e-17;
  ExpectStepRefused(o, 1.0, 1.5,
                    "\nIllegal communication interval detected (1e-17).\n"
                    "Value is below the resolution of the time 1.5.\n");
}

// A largest step of 1e-14 in a host step from 1000 to 1001, where the
// smallest step (4 u t) is 8.9e-13: steps capped to it would move t by one
// ulp each, some 9e12 of them to the host's time. The step is refused with
// the largest step and the time it cannot resolve, before any record. An
// alarm ends the test process should the step go on instead.
TEST_F(ExplicitDriver, LargestStepBelowTheSmallestStepIsRefused) {
  alarm(5);
  qortest::ExplicitRunOptions o;
  o.startTime = 1000.0;
  o.finalTime = 1001.0;
  o.printInterval = 0.5;
  o.maxStep = 1e-14;
  ExpectStepRefused(o, 1000.0, 1001.0,
                    "\nIllegal maximum step detected (1e-14).\n"
                    "Value is below the resolution of the time 1001.\n");
  alarm(0);
}

}  // namespace
