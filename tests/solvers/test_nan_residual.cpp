// A residual that turns bad (NaN or infinite) from some time on and stays so.
// Steps across that time fail, the step shrinks by tens, and once it is too
// short to move the time the integrator must end with "step too small for
// the time" instead of taking steps that go nowhere until the per-call step
// limit, which the driver answers with another call, for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "../support/bdf_run.h"
#include "../support/capture.h"
#include "../support/problems/dae_problems.h"
#include "solvers/dassl/ddassl.h"

namespace {

using qortest::BdfRun;
namespace problems = qortest::problems;

constexpr int kDense = 0;
constexpr int kCompressed = 1;

struct BadResidualCase {
  double onset;     // the residual is bad for t > onset
  double badValue;  // what it returns there
  int kind;         // iteration-matrix storage
};

void PrintTo(const BadResidualCase &c, std::ostream *os) {
  *os << "bad value " << c.badValue << " beyond t = " << c.onset
      << (c.kind == kDense ? ", dense" : ", column-compressed");
}

BadResidualCase &Current() {
  static BadResidualCase c{};
  return c;
}

// y' = -y until the onset, then a residual that is no number.
void DecayThenBad(GlobalSystem *, double t, double *y, double *yp, double *delta, int *) {
  ++problems::Evaluations();
  delta[0] = t > Current().onset ? Current().badValue : yp[0] + y[0];
}

class BadResidualTest : public ::testing::TestWithParam<BadResidualCase> {};

TEST_P(BadResidualTest, EndsAsStepTooSmallAtTheOnsetWithinTwoCalls) {
  Current() = GetParam();
  const double onset = Current().onset;
  const double tout = 2.0 * onset;
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{1, &DecayThenBad, {1.0}, {-1.0}, {0}}, Current().kind);
  run.SetTolerances(1e-6, 1e-8);

  // As the driver calls: continue after every result, stop at the first
  // error other than the step limit. Two calls suffice; more would mean the
  // integrator is returning the step limit at the same time again.
  int idid = 0;
  int calls = 0;
  while (calls < 2) {
    idid = run.Next(tout);
    ++calls;
    if (idid != -1 && idid != 1) break;
  }
  ASSERT_EQ(idid, -11) << "after " << calls << " calls, t = " << run.t << "\n" << capture.err();
  EXPECT_EQ(calls, 1) << "the failure comes in the call that meets it";
  EXPECT_EQ(capture.err().find("steps taken without reaching"), std::string::npos);

  // The integration got as far as the residual allows, no further.
  EXPECT_LE(run.t, onset);
  EXPECT_GT(run.t, onset * (1.0 - 1e-12));
  EXPECT_EQ(run.t, run.rwork[3]);
  // The entry's own condition for -11 holds: the step vanishes against t.
  EXPECT_EQ(run.t + 1000.0 * run.rwork[2], run.t) << "h = " << run.rwork[2];
  EXPECT_GT(run.rwork[2], 0.0);
  // Only a handful of steps was taken, nowhere near the step limit.
  EXPECT_LT(run.iwork[10], 2000);
  // The state handed back is the solution at t, y = e^-t (tolerance 1e-6).
  ASSERT_TRUE(std::isfinite(run.y[0]));
  EXPECT_NEAR(run.y[0], std::exp(-run.t), 1e-4);

  // The message names the time and the step.
  char where[64];
  std::snprintf(where, sizeof where, "At t=%g and step size h=%g the step is\n", run.t,
                run.rwork[2]);
  EXPECT_NE(capture.err().find(std::string("\n\nError detected in DASSL\n\n") + where +
                               " unacceptably small.\n\n"),
            std::string::npos)
      << capture.err();
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Onsets: an exact double (1), one that is not (0.3), and a large time where
// the time's resolution is coarse (1000, with the solution there ~0).
INSTANTIATE_TEST_SUITE_P(Onsets, BadResidualTest,
                         ::testing::Values(BadResidualCase{1.0, kNaN, kDense},
                                           BadResidualCase{1.0, kNaN, kCompressed},
                                           BadResidualCase{0.3, kNaN, kDense},
                                           BadResidualCase{1.0, kInf, kDense},
                                           BadResidualCase{1000.0, kNaN, kDense}));

// A residual bad everywhere from a start at t = 0: there the step can shrink
// to nothing before it is too small for the time, and the integration ends
// on the corrector failing repeatedly, as before.
TEST(BadResidual, BadFromTheStartAtTimeZeroStillEndsWithMinus7) {
  Current() = BadResidualCase{-1.0, kNaN, kDense};
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{1, &DecayThenBad, {1.0}, {-1.0}, {0}}, kDense);
  EXPECT_EQ(run.Next(1.0), -7);
  EXPECT_EQ(run.t, 0.0);
  EXPECT_NE(capture.err().find("the corrector has failed to converge repeatedly.\n\n"),
            std::string::npos)
      << capture.err();
}

// After the failures at the onset no step too short to move the time is
// taken: the smallest accepted step is at least half a unit in the last place
// of the times just below 1 (the fault accepted steps of ~4e-17 at t = 1 over
// and over).
TEST(BadResidual, NoStepThatLeavesTheTimeUnchangedIsAccepted) {
  Current() = BadResidualCase{1.0, kNaN, kDense};
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{1, &DecayThenBad, {1.0}, {-1.0}, {0}}, kDense);
  run.SetTolerances(1e-6, 1e-8);
  ASSERT_EQ(run.Next(2.0), -11);
  EXPECT_GE(run.smallest, 0.5 * (1.0 - std::nextafter(1.0, 0.0))) << run.smallest;
}

}  // namespace
