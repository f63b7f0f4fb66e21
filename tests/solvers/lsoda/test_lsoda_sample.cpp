// Samples inside a step of the explicit-model integrator, served from a
// history that holds the straight line y = 1 + 2 t over the step [1, 1.5]
// (order 1), so every interpolated value is known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../../support/explicit_run.h"
#include "runtime/qorutils.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"

namespace {

// The history below holds this line exactly, so every interpolated value can be compared with
// Line(t) directly: at t = 1.25, 4 + 1 * (1.25 - 1.5) / 0.5 = 3.5 = Line(1.25).
constexpr double kSlope = 2.0;
double Line(double t) { return 1.0 + kSlope * t; }

// One call of Derivatives, recorded before the submodel runs, so mark is the sample mark as the
// caller set it.
struct Evaluation {
  double t;
  int flag;   // the flag the evaluation was called with
  int mark;   // the sample mark during the evaluation
  double y;
};
// One call of Output: the print time, the value written and the sample mark at that moment.
struct Record {
  double t;
  double y;
  int mark;
};

// A submodel asking for samples every `period` from `nextSample` on; when
// told to, it reports `reportAfterSample` in the checking evaluation after
// a sample (3: a crossing; 6: a time event at `eventTime`).
struct Sampler {
  double nextSample = 0.0;
  double period = 0.0;
  int reportAfterSample = 0;
  double eventTime = 0.0;
  std::vector<double> samplesTaken;
  std::vector<Evaluation> evaluations;
  std::vector<Record> records;
};

// A function-local static, because Derivatives and Output are plain function pointers with no user
// data; each test resets it by assigning a fresh Sampler.
Sampler &State() {
  static Sampler s;
  return s;
}

// The evaluation is recorded first, so even an evaluation that registers or reports something
// appears in evaluations.
void Derivatives(GlobalSystem *, double *dy, const double *y, double t, int *flag) {
  Sampler &s = State();
  s.evaluations.push_back({t, *flag, is_sample_time(), y[0]});
  qortest::explicit_problems::detail::AsSubmodel("sampler_", t, flag, [&] {
    // A sample is counted only when qorsample_ returns 1 and the mark is set; the next one is then
    // registered a period later, e.g. 1.25 then 11.25 with period 10.
    if (qorsample_(&s.nextSample) == 1 && is_sample_time() == 1) {
      s.samplesTaken.push_back(t);
      s.nextSample += s.period;
    }
    // A report is made only in a checking evaluation after at least one sample, so the checking
    // evaluation in CheckStepEnd, which runs before any sample, never reports.
    if (*flag != QOR_DISCON_CHECKING || s.samplesTaken.empty()) return;
    const int yes = 1;
    if (s.reportAfterSample == QOR_DISCON_LOCATE) disloc_(&yes);
    if (s.reportAfterSample == QOR_DISCON_TIME_EVENT) distim_(&s.eventTime);
  });
  // The slope is constant, so the derivative TakeSample leaves in ydot_ is always kSlope.
  dy[0] = kSlope;
}

void Output(GlobalSystem *, double t, double *y, double *, int *flag) {
  EXPECT_EQ(*flag, 1);
  State().records.push_back({t, y[0], is_sample_time()});
}

class LsodaSample : public qortest::ExplicitRunTest {
 protected:
  // The slots are replaced after Start, so they override those of the problem's descriptor.
  void SetUp() override {
    ExplicitRunTest::SetUp();
    qor::lsoda::ResetLsoda();
    State() = Sampler{};
    Start(qortest::explicit_problems::Exponential::Descriptor(), qortest::ExplicitRunOptions{});
    system->slots.explicitDerivatives = &Derivatives;
    system->slots.output = &Output;
    system->firstCall = 0;
    // The step just taken: [1, 1.5] of order 1 on the line.
    qor::lsoda::State &s = qor::lsoda::Lsoda();
    s.NEQ = 1;
    s.stoda.nq = 1;
    // h = hu = 0.5 and yh_[1] = 2 * 0.5 = 1 hold the scaled first derivative, which with order 1
    // makes the interpolant the line itself.
    s.stoda.h = s.stoda.hu = tcur_ - tlast_;
    s.stoda.tn = tcur_;
    yh_[0] = Line(tcur_);
    yh_[1] = kSlope * s.stoda.h;
    SetTimeAtLastStep(tlast_);
  }

  // The checking evaluation of the step end, which registers the next sample.
  void CheckStepEnd() {
    // samplesTaken is still empty here, so this call only registers nextSample; clearing
    // evaluations afterwards leaves only TakeSample's calls to check.
    int flag = QOR_DISCON_CHECKING;
    double y = Line(tcur_), dy = 0.0;
    Derivatives(system, &dy, &y, tcur_, &flag);
    State().evaluations.clear();
  }
  void Serve(double *tprint, double dtprint, double tlimit) {
    // ASSERT_EQ returns from Serve on failure, so TakeSample is called only when a sample lies in
    // [1, 1.5].
    ASSERT_EQ(is_sample_in_step(tlast_, tcur_), 1);
    TakeSample(system, &n_, yh_, &yint_, tcur_, &ydot_, tprint, dtprint, tlimit);
  }

  const double tlast_ = 1.0;
  const double tcur_ = 1.5;
  int n_ = 1;
  double yh_[13] = {};
  double yint_ = 0.0;
  double ydot_ = 0.0;
};

// Print times 1.1 and 1.2 precede the sample at 1.25 and are written; then one locked evaluation
// at the sample and one checking evaluation at 1.5.
TEST_F(LsodaSample, PrintTimesBeforeTheSampleThenTheSampleThenTheStepEnd) {
  State().nextSample = 1.25;
  State().period = 10.0;
  CheckStepEnd();
  double tprint = 1.1;
  Serve(&tprint, 0.1, 100.0);

  // 1.1 and 1.2 lie before the sample; 1.3 is left to the driver.
  ASSERT_EQ(State().records.size(), 2u);
  EXPECT_NEAR(State().records[0].t, 1.1, 1e-14);
  EXPECT_NEAR(State().records[0].y, Line(1.1), 1e-13);
  EXPECT_EQ(State().records[0].mark, 1) << "the sample mark is set during the outputs";
  EXPECT_NEAR(State().records[1].t, 1.2, 1e-14);
  EXPECT_NEAR(State().records[1].y, Line(1.2), 1e-13);
  EXPECT_NEAR(tprint, 1.3, 1e-14);

  ASSERT_EQ(State().evaluations.size(), 2u);
  const Evaluation &sample = State().evaluations[0];
  EXPECT_EQ(sample.t, 1.25);
  EXPECT_EQ(sample.flag, QOR_DISCON_LOCKED);
  EXPECT_EQ(sample.mark, 1);
  EXPECT_NEAR(sample.y, Line(1.25), 1e-13);
  EXPECT_EQ(ydot_, kSlope) << "the derivatives of the evaluations";
  const Evaluation &check = State().evaluations[1];
  EXPECT_EQ(check.t, tcur_);
  EXPECT_EQ(check.flag, QOR_DISCON_CHECKING);
  EXPECT_EQ(check.mark, 0);
  EXPECT_EQ(yint_, Line(tcur_)) << "left at the step end";
  EXPECT_EQ(State().samplesTaken, std::vector<double>{1.25});
  EXPECT_EQ(is_sample_time(), 0);
  EXPECT_EQ(is_sample_in_step(tlast_, tcur_), 0) << "the next sample (11.25) lies beyond";
}

TEST_F(LsodaSample, PrintTimeAtOrJustBelowTheSampleIsLeftToTheDriver) {
  // Each value lies at or just below the sample, or after it, so nothing is written and the print
  // time comes back unchanged.
  for (double tprint : {1.25, 1.25 * (1.0 - 1e-13), 1.4}) {
    SCOPED_TRACE(tprint);
    State() = Sampler{};
    State().nextSample = 1.25;
    State().period = 10.0;
    CheckStepEnd();
    double served = tprint;
    Serve(&served, 0.1, 100.0);
    EXPECT_TRUE(State().records.empty());
    EXPECT_EQ(served, tprint);
    EXPECT_EQ(State().samplesTaken, std::vector<double>{1.25});
  }
}

// With the limit at 1.25, 1.3 is past it, so tprint stays on 1.2, the last time written.
TEST_F(LsodaSample, PrintTimeBeyondTheLimitIsNotScheduled) {
  State().nextSample = 1.45;
  State().period = 10.0;
  CheckStepEnd();
  double tprint = 1.1;
  Serve(&tprint, 0.1, 1.25);
  ASSERT_EQ(State().records.size(), 2u);
  EXPECT_NEAR(State().records[1].t, 1.2, 1e-14);
  EXPECT_NEAR(tprint, 1.2, 1e-14) << "keeps the time just written";
}

// Samples at 1.05, 1.15, 1.25, 1.35 and 1.45 all lie in the step; 1.55 is past 1.5 and stays
// registered.
TEST_F(LsodaSample, EverySampleInTheStepIsServedInOrderOnce) {
  State().nextSample = 1.05;
  State().period = 0.1;
  CheckStepEnd();
  // A print time past the step end means no output is written.
  double tprint = 2.0;
  Serve(&tprint, 0.1, 100.0);
  ASSERT_EQ(State().samplesTaken.size(), 5u);
  for (size_t k = 0; k < 5; ++k)
    EXPECT_NEAR(State().samplesTaken[k], 1.05 + 0.1 * static_cast<double>(k), 1e-12);
  EXPECT_TRUE(State().records.empty());
  EXPECT_EQ(tprint, 2.0);
  EXPECT_NEAR(get_sample_time(), 1.55, 1e-12) << "left for a later step";
}

// Samples fall at 1.15 and 1.35; 1.1 is written before the first, and 1.2 is past the limit 1.12,
// so tprint stays 1.1 and is not written again.
TEST_F(LsodaSample, PrintTimeLeftAfterTheLimitIsWrittenOnceOverTwoSamples) {
  // The second pass finds the print time it could not move past the limit.
  State().nextSample = 1.15;
  State().period = 0.2;
  CheckStepEnd();
  double tprint = 1.1;
  Serve(&tprint, 0.1, 1.12);
  ASSERT_EQ(State().samplesTaken.size(), 2u);
  ASSERT_EQ(State().records.size(), 1u);
  EXPECT_NEAR(State().records[0].t, 1.1, 1e-14);
  EXPECT_NEAR(tprint, 1.1, 1e-14);
}

// The message is printed once per process, but count_overdisc grows with every late report.
TEST_F(LsodaSample, LateDiscontinuityIsWarnedOncePerProcess) {
  const std::string warning =
      "Be careful!\nA discontinuity has been registered too late.\n"
      "No discontinuities were registered in the step\n"
      "but one was registered after a sample was taken\nat time 1.25\n"
      "This message will only be printed once.\n";
  State().nextSample = 1.25;
  State().period = 10.0;
  State().reportAfterSample = QOR_DISCON_LOCATE;
  CheckStepEnd();
  double tprint = 2.0;
  Serve(&tprint, 0.1, 100.0);
  EXPECT_EQ(capture.err(), warning);
  EXPECT_EQ(qor::lsoda::Lsoda().count_overdisc, 1);
  EXPECT_EQ(State().evaluations.size(), 2u) << "the step stands: nothing else happens";

  capture.clear();
  State() = Sampler{};
  // The second late report at 1.3 adds to the count without a message.
  State().nextSample = 1.3;
  State().period = 10.0;
  State().reportAfterSample = QOR_DISCON_LOCATE;
  CheckStepEnd();
  Serve(&tprint, 0.1, 100.0);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(qor::lsoda::Lsoda().count_overdisc, 2);
}

// An event at 1.5 lands on the step end and is not counted; one at 1.4 lies inside the step and
// counts as late.
TEST_F(LsodaSample, TimeEventExactlyAtTheStepEndIsNoLateDiscontinuity) {
  struct Row {
    double eventTime;
    int counted;
  } rows[] = {{1.5, 0}, {1.4, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.eventTime);
    qor::lsoda::Lsoda().count_overdisc = 0;
    capture.clear();
    State() = Sampler{};
    State().nextSample = 1.25;
    State().period = 10.0;
    State().reportAfterSample = QOR_DISCON_TIME_EVENT;
    State().eventTime = r.eventTime;
    CheckStepEnd();
    double tprint = 2.0;
    Serve(&tprint, 0.1, 100.0);
    EXPECT_EQ(qor::lsoda::Lsoda().count_overdisc, r.counted);
    EXPECT_EQ(capture.err().empty(), r.counted == 0);
  }
}

}  // namespace
