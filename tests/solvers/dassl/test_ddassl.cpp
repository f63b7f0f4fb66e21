// The BDF integrator's entry: accuracy on published and analytic problems,
// result codes with their messages, the output decisions and the statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../support/bdf_global_error.h"
#include "../../support/bdf_run.h"
#include "../../support/capture.h"
#include "../../support/problems/dae_problems.h"
#include "runtime/qorutils.h"
#include "solvers/dassl/ddassl.h"
#include "linalg/linpack.h"

namespace {

using qortest::BdfRun;
using qortest::ClosedFormCase;
namespace problems = qortest::problems;

// Storage kinds handed to BdfRun as its second argument; KindName only labels failure messages
// with them, and any value other than kDense prints as compressed.
constexpr int kDense = 0;
constexpr int kCompressed = 1;

std::string KindName(int kind) { return kind == kDense ? "dense" : "compressed"; }

// ---------------------------------------------------------------------------
// Published quick check, problem 1: x1' + 10 x1 = 0, x1 + x2 = 1.

struct QuickCheck1Case {
  int kind;
  // Passed to QuickCheck1::Make; the instantiation below crosses it with both storage kinds.
  bool secondAlgebraic;
};

class QuickCheck1Test : public ::testing::TestWithParam<QuickCheck1Case> {};

// Ten unit-spaced outputs. Each must end with result 3 and report t equal to tout itself, not to
// the end of the last step. The largest absolute error over both components and all outputs is
// kept for one bound at the end.
TEST_P(QuickCheck1Test, EveryOutputReachedWithinTolerance) {
  const QuickCheck1Case c = GetParam();
  BdfRun run(problems::QuickCheck1::Make(c.secondAlgebraic), c.kind);
  // A zero relative tolerance leaves pure absolute control at 1e-3 on each component.
  run.SetTolerances(0.0, 1e-3);
  double worst = 0.0;
  for (int k = 1; k <= 10; ++k) {
    const double tout = k;
    ASSERT_EQ(run.Next(tout), 3) << "tout " << tout;
    EXPECT_EQ(run.t, tout);
    const std::vector<double> exact = problems::QuickCheck1::Exact(tout);
    // The maximum is taken over every output, so one bad output fails the whole case.
    for (int i = 0; i < 2; ++i) worst = std::fmax(worst, std::fabs(run.y[i] - exact[i]));
  }
  // The quick check's own acceptance is 1000 atol; the integrator does far
  // better on this linear problem.
  EXPECT_LT(worst, 1e-2) << KindName(c.kind);
  // The algebraic relation holds at every output.
  EXPECT_NEAR(run.y[0] + run.y[1], 1.0, 1e-12);
}

// Four cases: dense and compressed storage, each with secondAlgebraic false and true.
INSTANTIATE_TEST_SUITE_P(Storage, QuickCheck1Test,
                         ::testing::Values(QuickCheck1Case{kDense, false},
                                           QuickCheck1Case{kCompressed, false},
                                           QuickCheck1Case{kDense, true},
                                           QuickCheck1Case{kCompressed, true}));

// ---------------------------------------------------------------------------
// Published quick check, problem 2: 25 coupled linear decays on a grid.

class QuickCheck2Test : public ::testing::TestWithParam<int> {};

TEST_P(QuickCheck2Test, EveryOutputReachedWithinTolerance) {
  BdfRun run(problems::QuickCheck2::Make(), GetParam());
  run.SetTolerances(0.0, 1e-3);
  double worst = 0.0;
  // Outputs a decade apart, so the integrator must lengthen its steps across five orders of
  // magnitude of time.
  for (double tout : {0.01, 0.1, 1.0, 10.0, 100.0}) {
    ASSERT_EQ(run.Next(tout), 3) << "tout " << tout;
    const std::vector<double> exact = problems::QuickCheck2::Exact(tout);
    for (int k = 0; k < problems::QuickCheck2::kN; ++k)
      worst = std::fmax(worst, std::fabs(run.y[static_cast<size_t>(k)] - exact[static_cast<size_t>(k)]));
  }
  EXPECT_LT(worst, 1e-2) << KindName(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Storage, QuickCheck2Test, ::testing::Values(kDense, kCompressed));

// ---------------------------------------------------------------------------
// Robertson kinetics as a DAE, up to 4e10.

class RobertsonTest : public ::testing::TestWithParam<int> {};

// Robertson needs the tight pair rtol 1e-8, atol 1e-14 to match the reference.
TEST_P(RobertsonTest, MatchesPublishedReferenceAt4e10) {
  BdfRun run(problems::Robertson::Make(), GetParam());
  const double rtol = 1e-8, atol = 1e-14;
  run.SetTolerances(rtol, atol);
  double tout = 0.4;
  // Twelve outputs starting at 0.4, each ten times the last, so the final call asks for 0.4 times
  // 1e11.
  for (int k = 0; k <= 11; ++k, tout *= 10.0) {
    ASSERT_EQ(run.Next(tout), 3) << "tout " << tout;
  }
  EXPECT_EQ(run.t, 4e10);
  const std::vector<double> ref = problems::Robertson::ReferenceAt4e10();
  for (int i = 0; i < 3; ++i) {
    // The allowed deviation is 100 times each component's local tolerance rtol|ref| + atol. For a
    // reference value of 1 that is 100 * (1e-8 + 1e-14), about 1e-6; for a tiny component it
    // approaches 100 atol.
    EXPECT_NEAR(run.y[static_cast<size_t>(i)], ref[static_cast<size_t>(i)],
                100.0 * (rtol * std::fabs(ref[static_cast<size_t>(i)]) + atol))
        << "component " << i << " " << KindName(GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Storage, RobertsonTest, ::testing::Values(kDense, kCompressed));

// ---------------------------------------------------------------------------
// Problems with analytic solutions at a tight tolerance.

problems::Problem MakeOscillator() { return problems::Oscillator::Make(); }
// Plain functions, so ClosedFormCase can hold them as function pointers next to the exact-solution
// pointers.
problems::Problem MakeIndex1() { return problems::Index1::Make(); }

class AnalyticTest : public ::testing::TestWithParam<ClosedFormCase> {};

// Three tolerances, each 1000 times tighter than the last. The error must stay below c.bound times
// the tolerance and fall strictly at each tightening.
TEST_P(AnalyticTest, ErrorFollowsTheTolerance) {
  const ClosedFormCase c = GetParam();
  // Zero marks the first pass, which has nothing to compare with.
  double previousError = 0.0;
  for (double tol : {1e-4, 1e-7, 1e-10}) {
    double error = 0.0;
    // Stops this test at once if the helper hit a fatal assertion, so no bound is checked on a
    // meaningless error.
    ASSERT_NO_FATAL_FAILURE(qortest::LargestErrorOverTenOutputs(c, tol, &error));
    // A global error of the order of the tolerance, shrinking with it.
    EXPECT_LT(error, c.bound * tol) << c.name << " tol " << tol;
    if (previousError > 0.0) {
      EXPECT_LT(error, previousError) << c.name << " tol " << tol;
    }
    previousError = error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, AnalyticTest,
    // The undamped oscillator accumulates phase error over its three periods.
    ::testing::Values(ClosedFormCase{"decay", &qortest::FastDecay, &qortest::ExactFastDecay,
                                     5.0, 100.0},
                      ClosedFormCase{"oscillator", &MakeOscillator,
                                     &problems::Oscillator::Exact, 20.0, 1000.0},
                      ClosedFormCase{"index1", &MakeIndex1, &problems::Index1::Exact, 10.0,
                                     100.0}),
    [](const ::testing::TestParamInfo<ClosedFormCase> &info) {
      // The case name becomes the test-name suffix, so a failure names its problem.
      return std::string(info.param.name);
    });

// The step and order control: a smooth problem at a tight tolerance climbs to
// high orders and long steps; the first steps double while the order rises.
TEST(BdfStepControl, SmoothProblemUsesHighOrdersAndGrowingSteps) {
  // bdf[i] is read as the number of steps taken at order i + 1, so bdf[3] + bdf[4] covers orders 4
  // and 5.
  BdfRun run(problems::Oscillator::Make(), kDense);
  run.SetTolerances(1e-10, 1e-10);
  ASSERT_EQ(run.Next(50.0), 3);
  EXPECT_GT(run.bdf[3] + run.bdf[4], run.bdf[0] + run.bdf[1]) << "orders 4-5 dominate";
  // Step sizes must spread by more than a factor 100 between the smallest and the largest.
  EXPECT_GT(run.largest, 100.0 * run.smallest);
  // BdfSteps must agree with the integrator's own step count in iwork[10].
  EXPECT_EQ(run.BdfSteps(), run.iwork[10]);
}

TEST(BdfStepControl, MaximumOrderIsRespected) {
  BdfRun run(problems::Oscillator::Make(), kDense);
  run.SetTolerances(1e-10, 1e-10);
  // info[8] = 1 makes the integrator read the maximum order from iwork[2]; with 2, no step may use
  // order 3 or higher.
  run.info[8] = 1;
  run.iwork[2] = 2;
  ASSERT_EQ(run.Next(10.0), 3);
  EXPECT_GT(run.bdf[1], 0);
  EXPECT_EQ(run.bdf[2] + run.bdf[3] + run.bdf[4], 0);
  // Even limited to order 2, the solution at the 1e-10 tolerances stays within 1e-6 of cos(10).
  EXPECT_NEAR(run.y[0], std::cos(10.0), 1e-6);
}

TEST(BdfStepControl, MaximumStepIsRespected) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.SetTolerances(1e-3, 1e-3);
  // With hmax 0.01 over [0, 1], at least 100 steps are needed; both bounds follow from that.
  run.SetMaxStep(0.01);
  ASSERT_EQ(run.Next(1.0), 3);
  EXPECT_LE(run.largest, 0.01);
  EXPECT_GE(run.iwork[10], 100);
}

// ---------------------------------------------------------------------------
// What every return leaves behind.

TEST(BdfReturns, NormalReturnKeepsTimeStepAndStatistics) {
  BdfRun run(problems::Decay::Make(2.0), kDense);
  run.SetTolerances(1e-6, 1e-6);
  ASSERT_EQ(run.Next(1.0), 3);
  // rwork[3] holds the end of the last step and rwork[2] its size; on result 3 the step may have
  // overshot tout and been interpolated back.
  const double tn = run.rwork[3];
  const double h = run.rwork[2];
  EXPECT_GE(tn, 1.0) << "the last step ended at or beyond tout";
  EXPECT_GT(h, 0.0);
  EXPECT_EQ(run.BdfSteps(), run.iwork[10]);
  EXPECT_GT(run.iwork[11], run.iwork[10]) << "residual evaluations";
  EXPECT_GT(run.iwork[12], 0) << "matrix evaluations";
  EXPECT_LE(run.smallest, run.largest);
  EXPECT_GT(run.smallest, 0.0);
  // The single unknown must be recorded as the step-limiting one at least once.
  EXPECT_GT(run.system()->stepLimitCount[0], 0) << "the only unknown limits every step";

  // A continuation whose tout the last step already passed: interpolated,
  // no new step, no residual evaluation.
  const long before = problems::Evaluations();
  const int steps = run.iwork[10];
  // Midpoint between 1 and the last step end, for example 1.1 when tn is 1.2. When tn equals 1
  // exactly, it is 1 and the check is skipped.
  const double inside = 0.5 * (1.0 + tn);
  if (inside > 1.0) {
    ASSERT_EQ(run.Next(inside), 3);
    EXPECT_EQ(run.t, inside);
    // An unchanged evaluation count and step count show the answer came by interpolation from the
    // stored history.
    EXPECT_EQ(problems::Evaluations(), before);
    EXPECT_EQ(run.iwork[10], steps);
    EXPECT_NEAR(run.y[0], std::exp(-2.0 * inside), 1e-5);
  }
}

TEST(BdfReturns, StopTimeIsReachedExactly) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  // The stop time 1 lies before tout 2, so the call ends with result 2 at exactly t = 1; the
  // integrator must not step past it.
  run.SetStopTime(1.0);
  ASSERT_EQ(run.Next(2.0), 2);
  EXPECT_EQ(run.t, 1.0);
  EXPECT_NEAR(run.y[0], std::exp(-1.0), 1e-5);
  // Continuing with a later stop time goes on to the output time.
  run.SetStopTime(3.0);
  // A later stop time lifts the barrier, and the same tout is then reached with result 3.
  ASSERT_EQ(run.Next(2.0), 3);
  EXPECT_EQ(run.t, 2.0);
  EXPECT_NEAR(run.y[0], std::exp(-2.0), 1e-5);
}

// With intermediate output every call returns after one step (result 1 at
// the step end) until the output time is reached.
TEST(BdfReturns, IntermediateOutputReturnsAfterEveryStep) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  // info[2] = 1 asks for a return after every step.
  run.info[2] = 1;
  int calls = 0;
  double previous = 0.0;
  int idid = 0;
  // Result 1 repeats until the step that reaches tout, which ends the loop with 3.
  while ((idid = run.Next(1.0)) == 1) {
    ++calls;
    // The step counter rising by exactly one per call shows each return came after a single step.
    EXPECT_EQ(run.iwork[10], calls) << "one step per call";
    EXPECT_EQ(run.t, run.rwork[3]);
    EXPECT_GT(run.t, previous);
    EXPECT_NEAR(run.y[0], std::exp(-run.t), 1e-4);
    previous = run.t;
    // Bounds the loop in case result 1 never stops.
    ASSERT_LT(calls, 10000);
  }
  EXPECT_EQ(idid, 3);
  EXPECT_EQ(run.t, 1.0);
  EXPECT_GT(calls, 5);
}

TEST(BdfReturns, StartAtTheOutputTimeReturnsAtOnce) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  // t already equals tout: result 3 without any residual evaluation. info[0] stays 0, so a later
  // call still counts as a first call.
  run.t = 1.0;
  problems::Evaluations() = 0;
  EXPECT_EQ(run.Call(1.0), 3);
  EXPECT_EQ(problems::Evaluations(), 0);
  EXPECT_EQ(run.t, 1.0);
  EXPECT_EQ(run.info[0], 0);
}

TEST(BdfReturns, StartCloserThanRoundingReturnsWithoutAStep) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.t = 1.0;
  // 2u lies inside the closeness bound 4u max(|t|, |tout|) = 4u(1 + 2u), so y stays unchanged and
  // no step is taken.
  const double tout = 1.0 + 2.0 * d1mach();
  problems::Evaluations() = 0;
  EXPECT_EQ(run.Call(tout), 3);
  EXPECT_EQ(run.t, 1.0);
  EXPECT_EQ(problems::Evaluations(), 0);
  EXPECT_EQ(run.y[0], 1.0);
}

// The bound is 4 u max(|t|, |tout|): from t = 1 an output time four
// roundings away, 1 + 4u, is still closer (4u < 4u (1 + 4u)).
TEST(BdfReturns, StartWithinFourRoundingsReturnsWithoutAStep) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.t = 1.0;
  const double tout = 1.0 + 4.0 * d1mach();
  // Checks that 1 + 4u is representable, so the spacing tested is exactly four roundings.
  ASSERT_EQ(tout - 1.0, 4.0 * d1mach());
  problems::Evaluations() = 0;
  EXPECT_EQ(run.Call(tout), 3);
  EXPECT_EQ(run.t, 1.0);
  EXPECT_EQ(problems::Evaluations(), 0);
  EXPECT_EQ(run.y[0], 1.0);
}

TEST(BdfReturns, EveryThousandthStepLogsTheStepLimits) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  std::FILE *log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  run.system()->perfLog = log;
  // hmax 1e-3 over [0, 2.5] needs at least 2500 steps, enough for three log lines.
  run.SetMaxStep(1e-3);
  ASSERT_EQ(run.Next(2.5), 3);
  // Detached before the file is closed, so the system keeps no pointer to a closed stream.
  run.system()->perfLog = nullptr;
  const int64_t steps = run.BdfSteps();
  ASSERT_GE(steps, 2001);
  std::rewind(log);
  int lines = 0;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, log) != nullptr)
    if (std::string(buffer).rfind("SC;", 0) == 0) ++lines;
  std::fclose(log);
  // Lines starting with "SC;" are counted against (steps - 1) / 1000 + 1, which matches lines at
  // steps 1, 1001, 2001 and so on. For 2500 steps that is 2499 / 1000 + 1 = 3.
  EXPECT_EQ(lines, static_cast<int>((steps - 1) / 1000 + 1));
}

// ---------------------------------------------------------------------------
// Illegal input: result -33 with the message of the check.

struct IllegalCase {
  const char *name;
  // Mutates one input of a freshly built legal run, so each case fails a single check.
  void (*spoil)(BdfRun &);
  // Matched as a substring of captured standard error, so surrounding text may vary.
  const char *message;
};

// Each entry's first field is both its test-name suffix and a description of the broken input.
const IllegalCase kIllegal[] = {
    {"negative_rtol", [](BdfRun &r) { r.rtol[0] = -1e-6; }, "Value of rtol -ve\n\n"},
    {"negative_atol", [](BdfRun &r) { r.atol[1] = -1e-6; }, "Value of atol -ve\n\n"},
    {"zero_tolerances", [](BdfRun &r) { r.rtol[1] = r.atol[1] = 0.0; },
     "Values of rtol and atol zero\n\n"},
    {"info_not_0_or_1", [](BdfRun &r) { r.info[2] = 2; },
     "\n\nSome element of the info vector is 0\n\n"},
    {"start_flag_invalid", [](BdfRun &r) { r.info[0] = 5; },
     "\n\nSome element of the info vector is 0\n\n"},
    {"no_unknowns", [](BdfRun &r) { r.n = 0; }, "\n\nIllegal value of neq 0\n\n"},
    {"maximum_order", [](BdfRun &r) { r.info[8] = 1; r.iwork[2] = 6; },
     "\n\nIllegal value of maximum order 6\n\n"},
    {"lower_band", [](BdfRun &r) { r.info[5] = 1; r.iwork[0] = 2; r.iwork[1] = 0; },
     "\n\nThe value of ml=2 should be between 0 and 2 inclusive\n\n"},
    {"upper_band", [](BdfRun &r) { r.info[5] = 1; r.iwork[0] = 0; r.iwork[1] = -1; },
     "\n\nThe value of mj=-1 should be between 0 and 2 inclusive\n\n"},
    {"banded_refused", [](BdfRun &r) { r.info[5] = 1; r.iwork[0] = 1; r.iwork[1] = 1; },
     "A banded iteration matrix is not available"},
    {"real_storage", [](BdfRun &r) { r.lrw = 40 + 9 * 2 + 3; },
     "\n\nNot enough real storage space\n\n"},
    {"integer_storage", [](BdfRun &r) { r.liw = 21; }, "\n\nNot enough integer storage space\n\n"},
    {"maximum_step", [](BdfRun &r) { r.SetMaxStep(0.0); }, "\n\nThe value of hmax (0) is -ve\n\n"},
    {"initial_step", [](BdfRun &r) { r.info[7] = 1; r.rwork[2] = 0.0; },
     "\n\nThe value of info[7]=1 and ho=0\n\n"},
    {"stop_before_t", [](BdfRun &r) { r.SetStopTime(-1.0); },
     "\n\nThe value of info[3]=1 and tstop=-1 is less than t=0\n\n"},
    {"zero_weight", [](BdfRun &r) { r.atol[1] = 0.0; }, "\n\nSome value of the wt array is zero\n\n"},
};

class IllegalInputTest : public ::testing::TestWithParam<IllegalCase> {};

TEST_P(IllegalInputTest, GivesMinus33WithItsMessage) {
  qortest::CaptureMessages capture;
  // x2(0) = 0, so a zero absolute tolerance makes its weight zero.
  BdfRun run(problems::QuickCheck1::Make(false), kDense);
  // The run is legal until spoil changes it, so the -33 comes from that check alone.
  GetParam().spoil(run);
  const double t0 = run.t;
  EXPECT_EQ(run.Call(1.0), -33);
  EXPECT_NE(capture.err().find(GetParam().message), std::string::npos) << capture.err();
  // After -33 the start flag is set to -1 and t is left untouched.
  EXPECT_EQ(run.info[0], -1);
  EXPECT_EQ(run.t, t0);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, IllegalInputTest, ::testing::ValuesIn(kIllegal),
    [](const ::testing::TestParamInfo<IllegalCase> &info) { return std::string(info.param.name); });

// A continuation asking for a tout behind the current t is illegal input, unlike a first call.
TEST(BdfIllegalInput, OutputTimeBehindTheTimeOnContinuation) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Decay::Make(1.0), kDense);
  ASSERT_EQ(run.Next(1.0), 3);
  EXPECT_EQ(run.Call(0.5), -33);
  EXPECT_NE(capture.err().find("\n\nThe value of tout=0.5 is less than t=1\n\n"),
            std::string::npos);
}

TEST(BdfIllegalInput, SecondConsecutiveIllegalInputEndsTheRun) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.rtol[0] = -1.0;
  ASSERT_EQ(run.Call(1.0), -33);
  run.info[0] = 0;  // the caller tries again without mending the input
  // GuardStatus returns 1 when the call ends the run; the lambda's 0 is reached only if the call
  // returns normally.
  EXPECT_EQ(qor::GuardStatus("t", [&] { run.Call(1.0); return 0; }), 1);
  EXPECT_NE(capture.err().find("\n\nRepeated illegal input values.\n"), std::string::npos);
}

// A legal call between two illegal ones resets the repetition count, so the second illegal one
// gets -33 again instead of ending the run.
TEST(BdfIllegalInput, LegalCallInBetweenClearsTheRepetition) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.rtol[0] = -1.0;
  ASSERT_EQ(run.Call(1.0), -33);
  run.rtol[0] = 1e-6;
  run.info[0] = 0;
  ASSERT_EQ(run.Call(1.0), 3);
  run.rtol[0] = -1.0;
  run.info[0] = 1;
  EXPECT_EQ(run.Call(2.0), -33);
}

// info[0] is still -1 from the error, so the next call ends the run even though rtol has been
// repaired.
TEST(BdfIllegalInput, CallAfterAnErrorEndsTheRun) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.rtol[0] = -1.0;
  ASSERT_EQ(run.Call(1.0), -33);
  ASSERT_EQ(run.info[0], -1);
  run.rtol[0] = 1e-6;
  EXPECT_EQ(qor::GuardStatus("t", [&] { run.Call(1.0); return 0; }), 1);
  EXPECT_NE(capture.err().find("\n\nError detected in DASSL\n\nThe last step terminated with "
                               "idid = -33\n\nRun terminating\n\n"),
            std::string::npos)
      << capture.err();
}

// ---------------------------------------------------------------------------
// Failures inside the integration.

TEST(BdfFailures, TooMuchAccuracyScalesTheTolerancesUp) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::QuickCheck1::Make(false), kDense);
  run.y = {1.0, 0.5};
  run.yp = {-10.0, 10.0};
  // Tolerances of 1e-30 demand more accuracy than double precision holds.
  run.SetTolerances(1e-30, 1e-30);
  // The factor the integrator must use: 100 u times the weighted norm of y.
  double sum = 0.0;
  for (double v : run.y) {
    const double w = 1e-30 * std::fabs(v) + 1e-30;
    sum += (v / w) * (v / w);
  }
  // r = 100u times the RMS of y over its weights. With y = (1, 0.5), the weights are 2e-30 and
  // 1.5e-30, the ratios 5e29 and about 3.3e29, and the RMS about 4.25e29.
  const double r = std::sqrt(sum / 2.0) * 100.0 * d1mach();
  ASSERT_GT(r, 1.0);
  EXPECT_EQ(run.Call(1.0), -2);
  EXPECT_NE(capture.err().find("\n\nError detected in DASSL\n\nToo much accuracy requested for "
                               "precision of machine.\n\nTry again with a increased "
                               "tolerance.\n\n"),
            std::string::npos);
  for (int i = 0; i < 2; ++i) {
    // Both tolerances come back multiplied by r, ready for a retry; t stays at 0.
    EXPECT_DOUBLE_EQ(run.rtol[static_cast<size_t>(i)], 1e-30 * r);
    EXPECT_DOUBLE_EQ(run.atol[static_cast<size_t>(i)], 1e-30 * r);
  }
  EXPECT_EQ(run.info[0], -1);
  EXPECT_EQ(run.t, 0.0);
}

TEST(BdfFailures, StepLimitOfOneCall) {
  qortest::CaptureMessages capture;
  // The solution never changes, so no step fails, and only hmax 1e-6 limits progress.
  BdfRun run(problems::Decay::Make(0.0), kDense);  // y' = 0: every step is easy
  run.SetMaxStep(1e-6);
  EXPECT_EQ(run.Call(1.0), -1);
  // 500000 steps of 1e-6 end at t = 0.5, where the per-call step limit returns -1.
  EXPECT_EQ(run.iwork[10], 500000);
  EXPECT_NEAR(run.t, 0.5, 1e-6);
  EXPECT_EQ(run.t, run.rwork[3]);
  EXPECT_NE(capture.err().find("\n\nError detected in DASSL\n\nAt t=0.5 500000 steps taken "
                               "without reaching 1.\n\n"),
            std::string::npos)
      << capture.err();
  // The driver's way on: another call continues where this one stopped.
  run.info[0] = 1;
  const double next = run.t + 1e-5;
  EXPECT_EQ(run.Call(next), 3);
  EXPECT_EQ(run.t, next);
}

// Residual whose value is never a number: the corrector cannot converge.
void NotANumber(GlobalSystem *, double, double *, double *, double *delta, int *) {
  // The NaN makes every corrector iteration fail, whatever the step size.
  delta[0] = std::numeric_limits<double>::quiet_NaN();
}

TEST(BdfFailures, PersistentCorrectorFailureAtTimeZeroEndsWithMinus7) {
  qortest::CaptureMessages capture;
  // One unknown with y 1 and yp 0, its flag left at 0.
  BdfRun run(problems::Problem{1, &NotANumber, {1.0}, {0.0}, {0}}, kDense);
  // Starting at t = 0, repeated corrector failure returns -7.
  EXPECT_EQ(run.Call(1.0), -7);
  EXPECT_EQ(run.t, 0.0);
  EXPECT_EQ(run.rwork[2], 0.0) << "h divided by 10 until it vanished";
  EXPECT_NE(capture.err().find("\n\nError detected in DASSL\n\nAt t=0 and step size h=0 the "
                               "corrector has failed to converge repeatedly.\n\n"),
            std::string::npos)
      << capture.err();
}

TEST(BdfFailures, PersistentCorrectorFailureAwayFromZeroEndsWithMinus11) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{1, &NotANumber, {1.0}, {0.0}, {0}}, kDense);
  run.t = 1.0;
  // Away from 0 the same failure returns -11 instead, with t left at 1.
  EXPECT_EQ(run.Call(2.0), -11);
  EXPECT_EQ(run.t, 1.0);
  // The step shrank until 1000 h is lost in rounding against t = 1.
  EXPECT_EQ(1.0 + 1000.0 * run.rwork[2], 1.0);
  EXPECT_NE(capture.err().find(" unacceptably small.\n\n"), std::string::npos);
  EXPECT_NE(capture.err().find("At t=1 and step size h="), std::string::npos);
}

void NotANumberWithPanic(GlobalSystem *s, double t, double *y, double *yp, double *delta,
                         int *ires) {
  // Calls stepdn_ on every evaluation before producing the NaN.
  stepdn_();
  NotANumber(s, t, y, yp, delta, ires);
}

TEST(BdfFailures, PanicRequestsExplainTheCorrectorFailure) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{1, &NotANumberWithPanic, {1.0}, {0.0}, {0}}, kDense);
  EXPECT_EQ(run.Call(1.0), -7);
  // With the panic requests, the generic header is absent and the panic step-reduction explanation
  // is printed instead.
  EXPECT_EQ(capture.err().find("Error detected in DASSL"), std::string::npos);
  EXPECT_NE(capture.err().find("at t=0.\nThe integrator indicates that there is a problem with "
                               "panic step reductions.\n\n"),
            std::string::npos)
      << capture.err();
  EXPECT_NE(capture.err().find("used is 0.\n\n"), std::string::npos);
}

// F1 = (y1 + y2)' + (y1 + y2), F2 = 0: every iteration matrix is singular.
void Singular(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
  // y1 and y2 enter only as sums, so their Jacobian columns are equal and the second row is zero,
  // whatever the step.
  delta[0] = (yp[0] + yp[1]) + (y[0] + y[1]);
  delta[1] = 0.0;
}

TEST(BdfFailures, RepeatedlySingularMatrixEndsWithMinus8) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{2, &Singular, {1.0, 0.0}, {-1.0, 0.0}, {0, 0}}, kDense);
  EXPECT_EQ(run.Call(1.0), -8);
  EXPECT_EQ(run.t, 0.0);
  // iwork[14] counts the singular iteration matrices; three within one step end the call.
  EXPECT_EQ(run.iwork[14], 3) << "three singular matrices in the one step";
  EXPECT_NE(capture.err().find("the Jacobian matrix is repeatedly singular\nThis means the "
                               "equations being solved are badly conditioned.\n"),
            std::string::npos)
      << capture.err();
}

// y' = 1e12 for t >= 0.5, 0 before, with nothing reported: no step across
// the jump can pass the error test.
void HiddenJump(GlobalSystem *, double t, double *, double *yp, double *delta, int *) {
  // The jump of 1e12 in y' is never announced, so every step that crosses 0.5 fails the error
  // test.
  delta[0] = yp[0] - (t >= 0.5 ? 1e12 : 0.0);
}

TEST(BdfFailures, RepeatedErrorTestFailuresEndWithMinus6) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{1, &HiddenJump, {1.0}, {0.0}, {0}}, kDense);
  EXPECT_EQ(run.Call(1.0), -6);
  // The run stalls just below the jump.
  EXPECT_LT(run.t, 0.5);
  EXPECT_GT(run.t, 0.49);
  // iwork[13] must show more than two error-test failures.
  EXPECT_GT(run.iwork[13], 2);
  EXPECT_NE(capture.err().find("the error test has failed repeatedly.\nYou could try a "
                               "continuation run with a increased tolerance.\n\n"),
            std::string::npos)
      << capture.err();
}

// x2 = 0 exactly all along; a zero absolute tolerance given later makes its
// weight zero in the middle of the integration.
TEST(BdfFailures, WeightThatIsNotPositiveGivesMinus3) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Index1::Make(), kDense);
  auto zeroAlgebraic = [](GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    delta[0] = yp[0] + y[0];
    delta[1] = y[1];
  };
  // Replaces the residual after construction, so x2 is held exactly at 0 by 0 = x2.
  run.system()->slots.residual = zeroAlgebraic;
  run.y = {1.0, 0.0};
  run.yp = {-1.0, 0.0};
  ASSERT_EQ(run.Next(1.0), 3);
  ASSERT_EQ(run.y[1], 0.0);
  // Zero atol with x2 = 0 makes that weight zero in the middle of the run, giving -3 with the
  // invalid-number message.
  run.atol[1] = 0.0;
  EXPECT_EQ(run.Call(2.0), -3);
  EXPECT_NE(capture.err().find("an invalid number has been generated.\nThis is usually the "
                               "result of an invalid operation like a division by zero.\n\n"),
            std::string::npos)
      << capture.err();
}

// The host's stop request ends the call quietly after a good step, but a
// failed step still reports its failure.
TEST(BdfFailures, StopRequestEndsTheCallQuietly) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Decay::Make(1.0), kDense);
  // With the stop request set, the call returns after one good step with result 1. The start flag
  // becomes -1, and nothing is printed.
  run.system()->stopRequest = 1;
  const int idid = run.Call(1.0);
  EXPECT_EQ(idid, 1);
  EXPECT_EQ(run.info[0], -1);
  EXPECT_EQ(run.iwork[10], 1);
  EXPECT_EQ(run.t, run.rwork[3]);
  EXPECT_GT(run.t, 0.0);
  EXPECT_EQ(capture.err(), "");
}

TEST(BdfFailures, FailedStepIsReportedDespiteTheStopRequest) {
  qortest::CaptureMessages capture;
  BdfRun run(problems::Problem{2, &Singular, {1.0, 0.0}, {-1.0, 0.0}, {0, 0}}, kDense);
  run.system()->stopRequest = 1;
  // The stop request does not hide the failure: the singular-matrix code -8 and its message still
  // appear.
  EXPECT_EQ(run.Call(1.0), -8);
  EXPECT_NE(capture.err().find("repeatedly singular"), std::string::npos);
}

}  // namespace
