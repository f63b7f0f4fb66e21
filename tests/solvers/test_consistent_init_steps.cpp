// The pseudo-time step law of the start-up search read off the states it
// accepts, and its weights under a change of sign of the unknowns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/consistent_init_circuits.h"

namespace {

using qortest::InitModel;
using qortest::SearchResult;

// y' = -(y - 3), free in a stabilising run. Each pseudo-time step is an
// implicit Euler step of size h, y1 = (y0 + 3 h) / (1 + h), so the size of an
// accepted step is h = (y1 - y0) / (3 - y1). A Newton evaluation made after
// FailAfter() accepted steps, and the next Failures() - 1 ones that start a
// step, give NaN: those pseudo-time steps fail.
struct Relaxation {
  static int &FailAfter() {
    static int n = 0;
    return n;
  }
  static int &Failures() {
    static int n = 0;
    return n;
  }
  static std::vector<double> &Accepted() {
    static std::vector<double> y;
    return y;
  }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    qortest::Record(ires);
    if (*ires == 2) Accepted().push_back(y[0]);
    const double f = -(y[0] - 3.0);
    system->variables[0] = f;
    delta[0] = f - yp[0];
    if (*ires == 1 && firstcallofstep_() != 0 && Failures() > 0 &&
        static_cast<int>(Accepted().size()) == FailAfter()) {
      --Failures();
      delta[0] = std::numeric_limits<double>::quiet_NaN();
    }
  }
};

struct StepCutCase {
  int failAfter;
  int failures;
  double h;  // the size of the first step accepted after the failures
  const char *why;
};

void PrintTo(const StepCutCase &c, std::ostream *os) { *os << c.why; }

// The cautious search starts at h = 1 (and keeps its modes), every pseudo-time
// step converging within half the iteration limit: an easy step. The NaN
// comes at the first evaluation of a pseudo-time step.
class PseudoTimeStepCut : public ::testing::TestWithParam<StepCutCase> {};

TEST_P(PseudoTimeStepCut, AfterAFailedNewtonIteration) {
  const StepCutCase c = GetParam();
  qortest::CaptureMessages capture;
  InitModel model({1, 1, &Relaxation::Residual, {0}}, QOR_RUN_STABILIZING);
  Relaxation::Accepted().clear();
  Relaxation::FailAfter() = c.failAfter;
  Relaxation::Failures() = c.failures;
  const SearchResult r = model.Search(0, {0.0}, {}, 4, 1, 0.0, 1e-4);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.y[0], 3.0, 1e-6);
  EXPECT_EQ(r.newtonFailures, c.failures);
  const std::vector<double> &y = Relaxation::Accepted();
  ASSERT_GT(y.size(), static_cast<size_t>(c.failAfter) + 1);
  // Before the failure: steps of h = 1 from y = 0, y_k = 3 (1 - 2^-k).
  for (int k = 0; k < c.failAfter; ++k) {
    EXPECT_NEAR(y[static_cast<size_t>(k)], 3.0 * (1.0 - std::ldexp(1.0, -(k + 1))), 1e-3)
        << "step " << k + 1;
  }
  const double y0 = y[static_cast<size_t>(c.failAfter) - 1];
  const double y1 = y[static_cast<size_t>(c.failAfter)];
  EXPECT_NEAR((y1 - y0) / (3.0 - y1), c.h, 0.05 * c.h) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoTimeStepCut,
    ::testing::Values(
        StepCutCase{3, 1, 0.1, "three easy steps at h: a tenth of h"},
        StepCutCase{4, 1, 0.5, "four easy steps in a row at h: half of h"},
        StepCutCase{4, 2, 0.05,
                    "halved, then the first failure at the new size takes a tenth"}),
    [](const ::testing::TestParamInfo<StepCutCase> &info) {
      return "After" + std::to_string(info.param.failAfter) + "Steps" +
             std::to_string(info.param.failures) + "Failures";
    });

// y1' = -(y1 - a1), y2' = -2 (y2 - a2), both free in a stabilising run.
struct RelaxingPair {
  static double *Targets() {
    static double a[2] = {3.0, 5.0};
    return a;
  }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    qortest::Record(ires);
    const double f1 = -(y[0] - Targets()[0]);
    const double f2 = -2.0 * (y[1] - Targets()[1]);
    system->variables[0] = f1;
    system->variables[1] = f2;
    delta[0] = f1 - yp[0];
    delta[1] = f2 - yp[1];
  }
};

// The weights rtol |u| + atol depend on the magnitude of the unknowns only:
// the mirrored problem, every unknown and target negated, takes the same
// steps and failures to the mirrored steady state. Its start values -1 are
// where a weight taken from u instead of |u| would vanish (rtol = atol).
TEST(ConsistentInitWeights, MirroredProblemTakesTheSameSteps) {
  qortest::CaptureMessages capture;
  SearchResult r[2];
  for (int sign = 0; sign < 2; ++sign) {
    const double s = sign == 0 ? 1.0 : -1.0;
    InitModel model({2, 2, &RelaxingPair::Residual, {0, 0}}, QOR_RUN_STABILIZING);
    RelaxingPair::Targets()[0] = 3.0 * s;
    RelaxingPair::Targets()[1] = 5.0 * s;
    r[sign] = model.Search(0, {s, s}, {}, 4, 1, 0.0, 1e-6);
    ASSERT_EQ(r[sign].status, 0) << "sign " << s;
    EXPECT_NEAR(r[sign].y[0], 3.0 * s, 1e-5);
    EXPECT_NEAR(r[sign].y[1], 5.0 * s, 1e-5);
  }
  EXPECT_EQ(r[1].bdfCount, r[0].bdfCount);
  EXPECT_EQ(r[1].newtonFailures, r[0].newtonFailures);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(-r[1].y[i], r[0].y[i], 1e-12 * std::fabs(r[0].y[i]));
}

}  // namespace
