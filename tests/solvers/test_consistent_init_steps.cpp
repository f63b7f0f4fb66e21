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
  static double &Rate() {
    static double rate = 1.0;
    return rate;
  }
  static std::vector<double> &Accepted() {
    static std::vector<double> y;
    return y;
  }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    qortest::Record(ires);
    if (*ires == 2) Accepted().push_back(y[0]);
    const double f = -Rate() * (y[0] - 3.0);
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
  double within;  // relative: the iterates are good to about a quarter of a weight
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
  Relaxation::Rate() = 1.0;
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
  const double y0 = c.failAfter == 0 ? 0.0 : y[static_cast<size_t>(c.failAfter) - 1];
  const double y1 = y[static_cast<size_t>(c.failAfter)];
  EXPECT_NEAR((y1 - y0) / (3.0 - y1), c.h, c.within * c.h) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoTimeStepCut,
    ::testing::Values(
        StepCutCase{3, 1, 0.1, 0.05, "three easy steps at h: a tenth of h"},
        StepCutCase{4, 1, 0.5, 0.05, "four easy steps in a row at h: half of h"},
        StepCutCase{4, 2, 0.05, 0.05,
                    "halved, then the first failure at the new size takes a tenth"},
        StepCutCase{0, 2, 1e-4, 0.2,
                    "no step accepted yet: a tenth of h = 1, then a thousandth of that"}),
    [](const ::testing::TestParamInfo<StepCutCase> &info) {
      return "After" + std::to_string(info.param.failAfter) + "Steps" +
             std::to_string(info.param.failures) + "Failures";
    });

// The growth law: eleven easy steps in a row (at most a quarter of the
// iteration limit, 20, each) and the next easy one multiplies h by 10. With
// y' = -(y - 3) / 300 from 0 every step at h = 1 moves y by about 1e-2,
// some hundred weights, which the damped Newton iteration closes in at most
// five iterations; the step sizes follow from the accepted states as
// h = (y1 - y0) / ((3 - y1) / 300).
TEST(PseudoTimeStepGrowth, TenfoldAfterElevenEasyStepsInARow) {
  qortest::CaptureMessages capture;
  InitModel model({1, 1, &Relaxation::Residual, {0}}, QOR_RUN_STABILIZING);
  Relaxation::Accepted().clear();
  Relaxation::Rate() = 1.0 / 300.0;
  Relaxation::Failures() = 0;
  const SearchResult r = model.Search(0, {0.0}, {}, 4, 1, 0.0, 1e-4);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.newtonFailures, 0);
  const std::vector<double> &y = Relaxation::Accepted();
  ASSERT_GT(y.size(), 13u);
  double previous = 0.0;
  for (size_t k = 0; k < 13; ++k) {
    const double h = (y[k] - previous) / ((3.0 - y[k]) / 300.0);
    EXPECT_NEAR(h, k < 12 ? 1.0 : 10.0, 0.02 * (k < 12 ? 1.0 : 10.0)) << "step " << k + 1;
    previous = y[k];
  }
  Relaxation::Rate() = 1.0;
}

// Newton iterations that never converge: the mode analysis cannot factorise
// the matrix, so the search starts at h = 1 and every failure counts; from
// the fifth in a row the search turns cautious, and the 51st in a row ends
// it without a solution.
void NeverANumber(GlobalSystem *, double, double *, double *, double *delta, int *ires) {
  qortest::Record(ires);
  delta[0] = std::numeric_limits<double>::quiet_NaN();
}

TEST(ConsistentInitFailures, FiftyOneFailuresInARowEndTheSearch) {
  qortest::CaptureMessages capture;
  InitModel model({0, 1, &NeverANumber, {1}}, QOR_RUN_DYNAMIC);
  const SearchResult r = model.Search(0, {1.0});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.newtonFailures, 51);
  EXPECT_EQ(r.bdfCount, 0);
  EXPECT_EQ(qor::InitSettings().CAUTIOUSBIS, 1);
}

// The mode analysis lowers h by factors of 1000 from "no pseudo-time term"
// (1e30) until the matrix has full rank. y1' = -a (y1 - y2), y2' = -a (y2 - y1)
// with a = 0.05 has a singular Jacobian; the diagonal 1/h makes the
// eliminated pivot nonzero once a + 1/h differs from a, which needs 1/h above
// half the spacing of doubles at 0.05 (3.5e-18): h = 1e18 is not enough,
// 1e15 is.
void ExchangingPair(GlobalSystem *system, double, double *y, double *yp, double *delta,
                    int *ires) {
  qortest::Record(ires);
  const double f1 = -0.05 * (y[0] - y[1]);
  const double f2 = -0.05 * (y[1] - y[0]);
  system->variables[0] = f1;
  system->variables[1] = f2;
  delta[0] = f1 - yp[0];
  delta[1] = f2 - yp[1];
}

TEST(ConsistentInitModeAnalysis, PseudoTimeStepLoweredByThousandsToFullRank) {
  qortest::CaptureMessages capture;
  InitModel model({2, 2, &ExchangingPair, {0, 0}}, QOR_RUN_STABILIZING);
  std::vector<double> y{1.0, 2.0}, yp{0.0, 0.0}, scratch(2), factor(2);
  std::vector<int> modes(2, 0), isConstraint{0, 0};
  qor::InitState().MODE.assign(2, 0);
  SparseMatrix *matrix = GetSparseMatrixPtr(2, 2, 0);
  double h = -1.0;
  int jcalc = -1;
  ComputeMode(model.system(), matrix, 2, 2, 0.0, y.data(), yp.data(), scratch.data(),
              modes.data(), factor.data(), isConstraint.data(), &h, &jcalc);
  FreeSparseMatrix(matrix);
  EXPECT_EQ(modes, (std::vector<int>{0, 0}));
  EXPECT_NEAR(h, 1e15, 1e-9 * 1e15);
  EXPECT_EQ(jcalc, 0);
  EXPECT_NEAR(factor[0], h, 1e-9 * h);
}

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
