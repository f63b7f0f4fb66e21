// Sample times served inside an accepted step, on a history that holds the
// straight line y = 1 + 2 t (so every interpolated value is known exactly).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/capture.h"
#include "../support/linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/sample_in_step.h"

namespace {

constexpr double kSlope = 2.0;
double Line(double t) { return 1.0 + kSlope * t; }

struct Evaluation {
  double t;
  int flag;
  double y;
  double yp;
};
struct Record {
  double t;
  double y;
};

// A submodel that asks for samples every `period` from `firstSample` on and,
// when told to, reports a crossing in the checking evaluation after a sample.
struct Sampler {
  double nextSample = 0.0;
  double period = 0.0;
  bool repeatSameTime = false;
  bool crossingAfterSample = false;
  std::vector<double> samplesTaken;
  std::vector<Evaluation> evaluations;
  std::vector<Record> records;
};

Sampler &State() {
  static Sampler s;
  return s;
}

void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta, int *ires) {
  Sampler &s = State();
  s.evaluations.push_back({t, *ires, y[0], yp[0]});
  int *oldFlag = nullptr, *newFlag = nullptr;
  GetFlagAddresses(&oldFlag, &newFlag);
  *oldFlag = *ires;
  *newFlag = *ires;
  SetTimeAtThisStep(t);
  if (qorsample_(&s.nextSample) == 1) {
    s.samplesTaken.push_back(t);
    if (!s.repeatSameTime) s.nextSample += s.period;
  }
  delta[0] = yp[0] - kSlope;
  if (*ires == QOR_DISCON_CHECKING && s.crossingAfterSample && !s.samplesTaken.empty())
    *ires = QOR_DISCON_LOCATE;
}

void Output(GlobalSystem *, double t, double *y, double *, int *flag) {
  EXPECT_EQ(*flag, 1);
  State().records.push_back({t, y[0]});
}

class SampleInStep : public ::testing::Test {
 protected:
  SampleInStep() : model_(qortest::ModelSizes{1, 1, 1, &Residual}) {
    State() = Sampler{};
    model_.system()->slots.output = &Output;
    model_.system()->firstCall = 0;
    recordtinc_(0.1);
  }

  // The step [x - h, x] of order 1 through the line.
  void Serve(double limit, double *tout) {
    const double h = x_ - xold_;
    double phi[2] = {Line(x_), kSlope * h};
    // The interpolation reads one psi beyond the order, as the step's own
    // history of six always has.
    double psi[6] = {h, 2 * h, 3 * h, 4 * h, 5 * h, 6 * h};
    double yw = 0.0, ypw = 0.0, delta = 0.0;
    DTakeSample(model_.system(), x_, limit, 1, 1, &yw, &ypw, &delta, phi, psi, tout);
  }
  // The checking evaluation of the step end, which registers the next sample.
  void CheckStepEnd() {
    int flag = QOR_DISCON_CHECKING;
    double y = Line(x_), yp = kSlope, delta = 0.0;
    Residual(model_.system(), x_, &y, &yp, &delta, &flag);
    State().evaluations.clear();
  }

  qortest::TestModel model_;
  double xold_ = 1.0;
  double x_ = 1.5;
};

TEST_F(SampleInStep, PrintTimesBeforeTheSampleThenSampleThenCheckAtLimit) {
  State().nextSample = 1.25;
  State().period = 10.0;
  CheckStepEnd();
  ASSERT_EQ(is_sample_in_step(xold_, x_), 1);
  double tout = 1.1;
  Serve(x_, &tout);

  // Print times 1.1 and 1.2 lie before the sample; 1.3 waits for the driver.
  ASSERT_EQ(State().records.size(), 2u);
  EXPECT_NEAR(State().records[0].t, 1.1, 1e-14);
  EXPECT_NEAR(State().records[0].y, Line(1.1), 1e-13);
  EXPECT_NEAR(State().records[1].t, 1.2, 1e-14);
  EXPECT_NEAR(State().records[1].y, Line(1.2), 1e-13);
  EXPECT_NEAR(tout, 1.3, 1e-14);

  ASSERT_EQ(State().evaluations.size(), 2u);
  EXPECT_EQ(State().evaluations[0].t, 1.25);
  EXPECT_EQ(State().evaluations[0].flag, QOR_DISCON_LOCKED) << "the sample evaluation";
  EXPECT_NEAR(State().evaluations[0].y, Line(1.25), 1e-13);
  EXPECT_NEAR(State().evaluations[0].yp, kSlope, 1e-13);
  EXPECT_EQ(State().evaluations[1].t, x_);
  EXPECT_EQ(State().evaluations[1].flag, QOR_DISCON_CHECKING);
  EXPECT_EQ(State().samplesTaken, std::vector<double>{1.25});
  EXPECT_EQ(is_sample_time(), 0);
  EXPECT_EQ(is_sample_in_step(xold_, x_), 0) << "the next sample (11.25) lies beyond";
}

TEST_F(SampleInStep, EverySampleBeforeTheLimitIsServedInOrder) {
  State().nextSample = 1.05;
  State().period = 0.1;
  CheckStepEnd();
  double tout = 2.0;  // no print time inside the step
  const double limit = 1.4;  // e.g. the left time of a discontinuity
  Serve(limit, &tout);
  ASSERT_EQ(State().samplesTaken.size(), 4u);
  for (size_t k = 0; k < 4; ++k)
    EXPECT_NEAR(State().samplesTaken[k], 1.05 + 0.1 * static_cast<double>(k), 1e-12);
  EXPECT_TRUE(State().records.empty());
  EXPECT_EQ(tout, 2.0);
  EXPECT_NEAR(get_sample_time(), 1.45, 1e-12) << "left for a later step";
}

TEST_F(SampleInStep, SampleAskedAgainAtTheSameTimeIsServedOnce) {
  State().nextSample = 1.25;
  State().repeatSameTime = true;
  CheckStepEnd();
  double tout = 2.0;
  Serve(x_, &tout);
  EXPECT_EQ(State().samplesTaken, std::vector<double>{1.25});
}

TEST_F(SampleInStep, LateDiscontinuityWarnsOncePerProcess) {
  qortest::CaptureMessages capture;
  State().nextSample = 1.25;
  State().period = 10.0;
  State().crossingAfterSample = true;
  CheckStepEnd();
  double tout = 2.0;
  Serve(x_, &tout);
  EXPECT_EQ(capture.err(),
            "Be careful!\n"
            "A discontinuity has been registered too late.\n"
            "No discontinuities were registered in the step\n"
            "but one was registered after a sample was taken\n"
            "at time 1.25\n"
            "This message will only be printed once.\n");
  EXPECT_EQ(qor::LateDiscontinuityCount(), 1);

  State().nextSample = 1.3;
  CheckStepEnd();
  Serve(x_, &tout);
  EXPECT_EQ(qor::LateDiscontinuityCount(), 2);
  EXPECT_EQ(capture.err().find("Be careful!"), capture.err().rfind("Be careful!"))
      << "printed once";
}

}  // namespace
