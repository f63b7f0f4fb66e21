// Step and order control of the BDF integrator pinned on small problems: the
// initial step of the entry's rule, the start-up phase, the order and step
// sequence with the step, residual and matrix counts of a reference problem,
// the global error against the closed form within a small multiple of the
// tolerance, the corrector's rate bound and the order raise at order 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "../support/bdf_global_error.h"
#include "../support/bdf_run.h"
#include "../support/problems/dae_problems.h"
#include "solvers/dassl/ddassl.h"

namespace {

using qortest::BdfRun;
using qortest::ClosedFormCase;
namespace problems = qortest::problems;

constexpr int kDense = 0;

// One accepted step: where it ended, its size and its order.
struct StepRecord {
  double t;
  double h;
  int order;
};

// Integrates to tout one step per call (intermediate output) and records
// every step; the order is the BDF count the step raised, the size the
// integrator's last step.
std::vector<StepRecord> StepByStep(BdfRun &run, double tout) {
  run.info[2] = 1;
  std::vector<StepRecord> steps;
  for (;;) {
    int64_t before[5];
    for (int i = 0; i < 5; ++i) before[i] = run.bdf[i];
    const int idid = run.Next(tout);
    if (idid != 1 && idid != 3) {
      ADD_FAILURE() << "result " << idid << " after " << steps.size() << " steps";
      return steps;
    }
    int order = 0;
    for (int i = 0; i < 5; ++i) {
      if (run.bdf[i] == before[i] + 1) order = i + 1;
    }
    steps.push_back({run.rwork[3], run.rwork[6], order});
    if (idid == 3 || steps.size() > 100000) return steps;
  }
}

// ---------------------------------------------------------------------------
// The initial step: h0 = 0.001 |tout - t|, cut to 0.5 / ||y'|| (the weighted
// root-mean-square norm of the initial derivative) when that norm exceeds
// 0.5 / h0, then cut to the maximum step and to the stop time. Each case's
// first step is accepted at its first try, so its size is h0.

struct FirstStepCase {
  const char *name;
  problems::Problem (*make)();
  double tol;      // rtol = atol
  double tout;
  double hmax;     // 0: none
  double tstop;    // 0: none
  double expected;
};

problems::Problem Constant() { return problems::Decay::Make(0.0); }
problems::Problem UnitDecay() { return problems::Decay::Make(1.0); }
problems::Problem Oscillator() { return problems::Oscillator::Make(); }

const FirstStepCase kFirstSteps[] = {
    // y' = 0: the norm is zero, h0 = 0.001 tout.
    {"still_unit_interval", &Constant, 1e-6, 1.0, 0.0, 0.0, 1e-3},
    {"still_long_interval", &Constant, 1e-6, 20.0, 0.0, 0.0, 0.02},
    // y' = -y at y = 1: wt = 1e-6 + 1e-6, ||y'|| = 5e5 > 0.5 / 1e-3 = 500:
    // h0 = 0.5 / 5e5.
    {"decay_tight", &UnitDecay, 1e-6, 1.0, 0.0, 0.0, 1e-6},
    // The same at 1e-2: wt = 0.02, ||y'|| = 50 < 500: h0 stays 1e-3.
    {"decay_loose", &UnitDecay, 1e-2, 1.0, 0.0, 0.0, 1e-3},
    // Either side of the cut: wt = 2 tol, ||y'|| = 1 / (2 tol) against
    // 0.5 / 1e-3 = 500. At tol = 0.99e-3 the norm is 505.05: h0 = 0.5 / 505.05
    // = tol; at tol = 1.01e-3 it is 495.05: h0 stays 1e-3.
    {"decay_just_past_the_cut", &UnitDecay, 0.99e-3, 1.0, 0.0, 0.0, 0.99e-3},
    {"decay_just_short_of_the_cut", &UnitDecay, 1.01e-3, 1.0, 0.0, 0.0, 1e-3},
    // A long interval moves the cut: 0.001 * 20 = 0.02, cut at 0.5 / 0.02 = 25,
    // so ||y'|| = 50 at tol 1e-2 cuts h0 to 0.01.
    {"decay_long_interval", &UnitDecay, 1e-2, 20.0, 0.0, 0.0, 1e-2},
    // Oscillator at (1, 0) with y' = (0, -1): wt = (2e-6, 1e-6),
    // ||y'|| = sqrt((0 + 1e12) / 2), h0 = 0.5 sqrt(2) 1e-6.
    {"oscillator_two_unknowns", &Oscillator, 1e-6, 1.0, 0.0, 0.0, 0.5 * std::sqrt(2.0) * 1e-6},
    {"cut_to_maximum_step", &Constant, 1e-6, 1.0, 1e-4, 0.0, 1e-4},
    {"cut_to_stop_time", &Constant, 1e-6, 1.0, 0.0, 5e-4, 5e-4},
    // The maximum step is a bound, also a few per cent below h0.
    {"cut_just_below_h0", &Constant, 1e-6, 1.0, 9.5e-4, 0.0, 9.5e-4},
};

void PrintTo(const FirstStepCase &c, std::ostream *os) { *os << c.name; }

class FirstStepTest : public ::testing::TestWithParam<FirstStepCase> {};

TEST_P(FirstStepTest, SizeFollowsTheInitialStepRule) {
  const FirstStepCase c = GetParam();
  BdfRun run(c.make(), kDense);
  run.SetTolerances(c.tol, c.tol);
  if (c.hmax > 0.0) run.SetMaxStep(c.hmax);
  if (c.tstop > 0.0) run.SetStopTime(c.tstop);
  run.info[2] = 1;
  const int idid = run.Next(c.tout);
  ASSERT_TRUE(idid == 1 || idid == 2) << idid;
  EXPECT_EQ(run.iwork[10], 1);
  EXPECT_EQ(run.iwork[13] + run.iwork[14], 0) << "accepted at the first try";
  EXPECT_NEAR(run.rwork[6], c.expected, 1e-14 * c.expected);
  EXPECT_NEAR(run.t, c.expected, 1e-14 * c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStepTest, ::testing::ValuesIn(kFirstSteps),
    [](const ::testing::TestParamInfo<FirstStepCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// y' = 0 from y = 1 to t = 1, worked through the step rules by hand. Every
// prediction is exact, so every correction and error estimate is exactly 0.
// Step 1: order 1, h0 = 1e-3; the start-up phase raises the order and doubles
// h. Step 2: order 2, h = 2e-3; the lowering test terkm1 <= 0.5 terk holds
// with both 0, so the start-up phase ends and the order drops to 1; the step
// ratio r = (2 * 0 + 1e-4)^(-1/2) = 100 >= 2 doubles h. Steps 3 ..: order 1,
// h doubling (the raise test terkp1 < 0.5 terk fails with both 0), so step n
// ends at (2^n - 1) 1e-3 and step 10 passes t = 1.
// One residual per step (the first correction is exactly zero). Matrices:
// step 1 builds one with cj = 1 / h0 = 1000; step 2 has cj = 1.5 / 2e-3 = 750,
// a ratio 0.75 inside [0.6, 1 / 0.6], so the matrix is kept; from step 3 on
// cj = 1 / h falls to 0.25 and then 0.5 of the matrix's cj, outside that
// band: a new matrix every step. 9 matrices in 10 steps.
TEST(BdfReferenceRun, ConstantSolutionWorkedByHand) {
  BdfRun run(problems::Decay::Make(0.0), kDense);
  run.SetTolerances(1e-6, 1e-6);
  const std::vector<StepRecord> steps = StepByStep(run, 1.0);
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 0; i < steps.size(); ++i) {
    const double h = 1e-3 * std::ldexp(1.0, static_cast<int>(i));
    EXPECT_DOUBLE_EQ(steps[i].h, h) << "step " << i + 1;
    EXPECT_NEAR(steps[i].t, 1e-3 * (std::ldexp(1.0, static_cast<int>(i) + 1) - 1.0), 1e-15)
        << "step " << i + 1;
    EXPECT_EQ(steps[i].order, i == 1 ? 2 : 1) << "step " << i + 1;
  }
  EXPECT_EQ(run.t, 1.0);
  EXPECT_EQ(run.y[0], 1.0);
  EXPECT_EQ(run.iwork[10], 10) << "steps";
  EXPECT_EQ(run.iwork[11], 10) << "residual evaluations";
  EXPECT_EQ(run.iwork[12], 9) << "matrices";
  EXPECT_EQ(run.iwork[13], 0) << "error-test failures";
  EXPECT_EQ(run.iwork[14], 0) << "corrector failures";
}

// y' = -y from y = 1 to t = 1 at rtol = atol = 1e-6, the reference run whose
// figures were worked out once and are explained here. The first step is
// h0 = 0.5 / ||y'|| = 1e-6 (||y'|| = 1 / 2e-6). The start-up phase doubles h
// and raises the order: orders 1, 2, 3 at h0, 2 h0, 4 h0. At order 3 the
// third difference of e^-t over steps of a few 1e-6 is below the rounding of
// y, so the lowering test picks order 2 and the phase ends. At order 2 the
// error estimate stays so far below the tolerance that r >= 2 doubles h up
// to step 14 (h = 2^13 h0); from there r mostly lies between 1 and 2 and h
// is held, doubling four more times, while the order rises to 3, 4 and 5
// as the estimate at the higher order comes out smaller. No step fails, and
// every step size is h0 times a power of two. 36 steps; 55 residual
// evaluations (36 first corrections and 19 further Newton iterations); 16
// matrices (a new one whenever cj leaves [0.6, 1 / 0.6] times the cj of the
// last matrix).
TEST(BdfReferenceRun, DecayOrderAndStepSequence) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.SetTolerances(1e-6, 1e-6);
  const std::vector<StepRecord> steps = StepByStep(run, 1.0);
  // Order and the power of two of h / h0, step by step.
  const int orders[] = {1, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                        3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5};
  const int powers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 13, 13, 13, 14,
                        14, 14, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 17};
  ASSERT_EQ(steps.size(), std::size(orders));
  double t = 0.0;
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].order, orders[i]) << "step " << i + 1;
    EXPECT_NEAR(steps[i].h, std::ldexp(1e-6, powers[i]), 1e-12 * steps[i].h) << "step " << i + 1;
    t += std::ldexp(1e-6, powers[i]);
    EXPECT_NEAR(steps[i].t, t, 1e-12) << "step " << i + 1;
  }
  EXPECT_EQ(run.iwork[10], 36) << "steps";
  EXPECT_EQ(run.iwork[11], 55) << "residual evaluations";
  EXPECT_EQ(run.iwork[12], 16) << "matrices";
  EXPECT_EQ(run.iwork[13], 0) << "error-test failures";
  EXPECT_EQ(run.iwork[14], 0) << "corrector failures";
  EXPECT_EQ(run.bdf[0], 1);
  EXPECT_EQ(run.bdf[1], 15);
  EXPECT_EQ(run.bdf[2], 9);
  EXPECT_EQ(run.bdf[3], 6);
  EXPECT_EQ(run.bdf[4], 5);
  EXPECT_NEAR(run.y[0], std::exp(-1.0), 1e-7);
}

// ---------------------------------------------------------------------------
// The global error against the closed form stays within a small multiple of
// the tolerance (rtol = atol) on problems without accumulating phase error,
// the largest error over ten output times. The bounds are about twice the
// worst ratio these runs reach (0.9 for the decay, 1.6 for the quick check).

problems::Problem QuickCheck() { return problems::QuickCheck1::Make(false); }

class GlobalErrorTest : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(GlobalErrorTest, WithinASmallMultipleOfTheTolerance) {
  const ClosedFormCase c = GetParam();
  for (double tol : {1e-4, 1e-5, 1e-6, 1e-7}) {
    double error = 0.0;
    ASSERT_NO_FATAL_FAILURE(qortest::LargestErrorOverTenOutputs(c, tol, &error));
    EXPECT_LT(error, c.bound * tol) << c.name << " tol " << tol;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, GlobalErrorTest,
    ::testing::Values(ClosedFormCase{"decay", &qortest::FastDecay, &qortest::ExactFastDecay, 5.0,
                                     2.0},
                      ClosedFormCase{"quick_check", &QuickCheck, &problems::QuickCheck1::Exact,
                                     1.0, 3.0}),
    [](const ::testing::TestParamInfo<ClosedFormCase> &info) {
      return std::string(info.param.name);
    });

// y' = -y + 10 for t >= 0.5, y' = -y before, from y = 1, with the jump of the
// forcing not reported: y(1) = 10 - 10 e^-0.5 + e^-1.
void UnreportedJumpResidual(GlobalSystem *, double t, double *y, double *yp, double *delta,
                            int *) {
  delta[0] = yp[0] + y[0] - (t >= 0.5 ? 10.0 : 0.0);
}
problems::Problem UnreportedJump() { return {1, &UnreportedJumpResidual, {1.0}, {-1.0}, {0}}; }

// The full step and error control on three reference runs, their figures
// worked out once: every count and the step size proposed for the next step,
// which carries every earlier decision (a different factor in any step,
// order or failure rule moves it). The published quick check 1 (rtol 0,
// atol 1e-6 to t = 1) passes through five error-test failures while its
// transient decays; Robertson's kinetics (rtol 1e-6, atol 1e-10 to t = 1e4)
// goes up and down the orders, back to order 1, with three error-test
// failures and a Newton iteration that does not always converge at once.
// The unreported jump (rtol = atol = 1e-6 to t = 1) meets the jump at order
// 3 with steps of 0.03: ten error-test failures, where the third in a row
// drops to order 1; then the steps grow again at order 1 and the order
// rises from 1 to 2.
struct ReferenceCase {
  const char *name;
  problems::Problem (*make)();
  double rtol, atol, tout;
  int steps, residuals, matrices, errorTestFailures, correctorFailures;
  int64_t orders[5];
  double nextStep;
};

void PrintTo(const ReferenceCase &c, std::ostream *os) { *os << c.name; }

class ReferenceCounts : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceCounts, StepsOrdersFailuresAndTheNextStep) {
  const ReferenceCase c = GetParam();
  BdfRun run(c.make(), kDense);
  run.rtol.assign(static_cast<size_t>(run.n), c.rtol);
  run.atol.assign(static_cast<size_t>(run.n), c.atol);
  ASSERT_EQ(run.Next(c.tout), 3);
  EXPECT_EQ(run.iwork[10], c.steps);
  EXPECT_EQ(run.iwork[11], c.residuals);
  EXPECT_EQ(run.iwork[12], c.matrices);
  EXPECT_EQ(run.iwork[13], c.errorTestFailures);
  EXPECT_EQ(run.iwork[14], c.correctorFailures);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(run.bdf[k], c.orders[k]) << "order " << k + 1;
  EXPECT_NEAR(run.rwork[2], c.nextStep, 1e-10 * c.nextStep);
  if (c.make == &UnreportedJump) {
    EXPECT_NEAR(run.y[0], 10.0 - 10.0 * std::exp(-0.5) + std::exp(-1.0), 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReferenceCounts,
    ::testing::Values(ReferenceCase{"quick_check", &QuickCheck, 0.0, 1e-6, 1.0, 106, 144, 18, 5, 0,
                                    {1, 16, 15, 52, 22}, 0.039315193348234086},
                      ReferenceCase{"robertson", &problems::Robertson::Make, 1e-6, 1e-10, 1e4,
                                    392, 583, 35, 3, 0, {6, 23, 116, 133, 114},
                                    235.90199797259734},
                      ReferenceCase{"unreported_jump", &UnreportedJump, 1e-6, 1e-6, 1.0, 72, 139,
                                    43, 10, 0, {16, 25, 19, 9, 3}, 0.065535999999999997}),
    [](const ::testing::TestParamInfo<ReferenceCase> &info) {
      return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------
// The corrector's rate bound: a modified Newton iteration whose corrections
// shrink by more than 0.9 per iteration is abandoned at once, as a corrector
// failure that retries the step at a tenth of its size.
//
// 0 = g(y) + S t with g(y) = y for y >= 0 and g(y) = b y below, S = 1e-5, from
// y = 0 (y' = 0 given, so h0 = 0.001 tout = 1e-3; the unknown is algebraic, so
// only the corrector decides). The matrix is formed at the prediction y = 0
// with an increment above it: slope 1. The root -S t / b lies below, where
// the slope is b, so after the first correction -S h every correction is
// (1 - b) times the one before, exactly: the rate is 1 - b. At h0 the first
// correction is S h0 = 1e-8 = 0.01 of the weight 1e-6: too large for the first
// test (100 x 0.01 > 0.33), so a second one follows.
// - b = 0.15, rate 0.85: kept; s = 0.85 / 0.15, and s x 0.0085 <= 0.33 accepts
//   the step at h0 with y = -(1 + 0.85) S h0. Two residuals, one matrix.
// - b = 0.05, rate 0.95: abandoned after the second correction. The retry at
//   h0 / 10 forms a new matrix (cj ten times larger); its first correction
//   S h0 / 10 = 0.001 of the weight passes the first test, y = -S h0 / 10.
//   Three residuals, two matrices, one corrector failure.
struct RateCase {
  const char *name;
  QorResidualFn residual;
  double h;      // the first accepted step
  double y;      // its value
  int residuals, matrices, correctorFailures;
};

template <int kSlopePerMille>
void KinkResidual(GlobalSystem *, double t, double *y, double *, double *delta, int *) {
  const double b = kSlopePerMille / 1000.0;
  delta[0] = (y[0] >= 0.0 ? y[0] : b * y[0]) + 1e-5 * t;
}

void PrintTo(const RateCase &c, std::ostream *os) { *os << c.name; }

class CorrectorRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(CorrectorRateTest, AbandonedAboveNineTenths) {
  const RateCase c = GetParam();
  BdfRun run({1, c.residual, {0.0}, {0.0}, {1}}, kDense);
  run.SetTolerances(1e-6, 1e-6);
  run.info[2] = 1;
  // A failed attempt returns at the old time; the next call retries.
  for (int call = 0; call < 5 && run.iwork[10] == 0; ++call) {
    ASSERT_EQ(run.Next(1.0), 1);
  }
  ASSERT_EQ(run.iwork[10], 1);
  EXPECT_NEAR(run.rwork[6], c.h, 1e-15 * c.h);
  EXPECT_NEAR(run.t, c.h, 1e-15 * c.h);
  EXPECT_NEAR(run.y[0], c.y, 1e-9 * std::fabs(c.y));
  EXPECT_EQ(run.iwork[11], c.residuals) << "residual evaluations";
  EXPECT_EQ(run.iwork[12], c.matrices) << "matrices";
  EXPECT_EQ(run.iwork[14], c.correctorFailures) << "corrector failures";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectorRateTest,
    ::testing::Values(RateCase{"rate_0_85_kept", &KinkResidual<150>, 1e-3, -1.85e-8, 2, 1, 0},
                      RateCase{"rate_0_95_abandoned", &KinkResidual<50>, 1e-4, -1e-9, 3, 2, 1}),
    [](const ::testing::TestParamInfo<RateCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The order raise at order 1. On y' = -y at order 1 with a constant step h the
// corrector is backward Euler, y_(n+1) = r y_n with r = 1 / (1 + h), and the
// prediction extrapolates the last difference, so the correction is
// e_(n+1) = (r - 1)^2 y_(n-1). The order-1 estimate is 2 sigma_2 |e_(n+1)| with
// sigma_2 = 1/2, the order-2 one |e_(n+1) - e_n| = |r - 1|^3 |y_(n-2)|: their
// ratio is |1 - 1/r| = h. Once three steps at the same size and order have
// filled the history, the order rises when that ratio is below 1/2.
//
// rtol = 0 and atol = 1 pass every step by far, so each asks to double and
// the maximum step sets the size; the maximum order is 2. From h0 = 0.001 x
// 100 = 0.1 the start-up doubles h and raises the order; h is held at 0.8 from
// the fourth step. There BDF2's roots are complex (|r| = 0.47), its error
// estimates oscillate, and at step 10 the order-1 estimate falls below half
// the order-2 one: order 1 from there (the run's figures, worked out once).
// At h = 0.8 the ratio is 0.8 (0.78 to 0.80: the kept order-2 matrix leaves
// the corrections a little short of backward Euler): order 1 stays. With the
// maximum step cut to 0.25 (cj = 4 against the kept matrix's 1.875: a fresh
// matrix, exact backward Euler) the ratio is 0.25: after the three steps that
// fill the history the order rises to 2.
TEST(BdfOrderRaise, FromOrderOneWhenTheStepTimesTheRateIsBelowOneHalf) {
  BdfRun run(problems::Decay::Make(1.0), kDense);
  run.rtol.assign(1, 0.0);
  run.atol.assign(1, 1.0);
  run.info[8] = 1;
  run.iwork[2] = 2;
  run.SetMaxStep(0.8);
  run.info[2] = 1;
  auto step = [&run]() {
    int64_t before[2] = {run.bdf[0], run.bdf[1]};
    EXPECT_EQ(run.Next(100.0), 1);
    return run.bdf[0] == before[0] + 1 ? 1 : (run.bdf[1] == before[1] + 1 ? 2 : 0);
  };
  const int startOrders[] = {1, 2, 2, 2, 2, 2, 2, 2, 2};
  const double startSteps[] = {0.1, 0.2, 0.4, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8};
  for (size_t i = 0; i < std::size(startOrders); ++i) {
    EXPECT_EQ(step(), startOrders[i]) << "step " << i + 1;
    EXPECT_NEAR(run.rwork[6], startSteps[i], 1e-15) << "step " << i + 1;
  }
  for (int i = 10; i <= 30; ++i) {
    EXPECT_EQ(step(), 1) << "h = 0.8, step " << i;
    EXPECT_EQ(run.rwork[6], 0.8) << "step " << i;
  }
  run.SetMaxStep(0.25);
  for (int i = 31; i <= 33; ++i) {
    EXPECT_EQ(step(), 1) << "h = 0.25, step " << i;
    EXPECT_EQ(run.rwork[6], 0.25) << "step " << i;
  }
  EXPECT_EQ(step(), 2) << "h = 0.25, step 34";
  EXPECT_EQ(run.iwork[13] + run.iwork[14], 0) << "no step fails";
}

}  // namespace
