// The explicit-model driver end to end: a record at every print time on
// problems with known or published solutions, the discontinuity count of its
// restarts, time events and samples, the limit on consecutive restarts and
// the panic stop.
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
  ExplicitSolverMember *member() const {
    return static_cast<ExplicitSolverMember *>(system->solver);
  }
  int64_t BdfSteps() const {
    int64_t sum = 0;
    for (int k = 0; k < 5; ++k) sum += member()->bdf[k];
    return sum;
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
  // print times 0.02 (the final time) and 0.07 (the output limit); the
  // sampling writes both and keeps 0.07, where the call then returns.
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.05;
  o.finalTime = 0.02;
  Start(Sampler::Descriptor(), o);
  RecordEveryOutput();
  EnforceQORInitStep(0.25);
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  ASSERT_EQ(IntegrateStep(system, 0.0, 0.02), 1);
  ASSERT_EQ(Sampler::AtSampleMark().size(), 2u) << "both samples of the step";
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
  std::vector<double> times;
  for (const qortest::OutputRecord &r : records()) {
    times.push_back(r.t);
    EXPECT_NEAR(r.y[0], std::exp(-r.t), 1e-6) << "t " << r.t;
  }
  const std::vector<double> expected = {0.0, 0.25, 0.5, 0.75, 1.0, 2.0};
  ASSERT_EQ(times.size(), expected.size());
  for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], expected[k], 1e-14);
  EXPECT_NEAR(y()[0], std::exp(-2.0), 1e-6);
}

}  // namespace
