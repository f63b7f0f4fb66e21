// The explicit-model integrator's step driven step by step from a fresh
// start through its driver: accuracy on problems with known solutions, the
// cap at the maximum step, held states, non-finite derivatives, a crossing
// reported by the checking evaluation, the count of panic step reductions,
// and the switch from Adams to BDF on a stiff problem.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../support/explicit_run.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/run_stats.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

using qortest::explicit_problems::DecayAndHold;
using qortest::explicit_problems::Exponential;
using qortest::explicit_problems::Riccati;
using qortest::explicit_problems::StiffCosine;
using qortest::explicit_problems::VanDerPolScaled;

// A guard against a step routine that stops advancing.
constexpr int kStepLimit = 100000;

// The integrator driven one step per call of its driver, on the states of an
// explicit run, with scalar tolerances (itol 2):
//
//   LsodaStart run(system, 1e-6, 1e-6, 0.05);   // a fresh start at t0 toward tout
//   while (run.tn() < 1.0) { run.Step(); ... run.st().kflag, run.History(0) ... }
//
// The first Step starts afresh toward tout (so the initial step is the one
// for tout) and returns after its first step: the system asks to stop once,
// in that step's checking evaluation, and the driver honours a stop after
// every step. Every later Step continues (istate 2) toward the double just
// past tn, which the next step that moves tn passes.
class LsodaStart {
 public:
  LsodaStart(GlobalSystem *system, double rtol, double atol, double maxStep, double tout = 1.0,
             int kind = 0)
      : system_(system), n_(system->numExplicit), t_(system->time), tout_(tout),
        maxStep_(maxStep), yh_(13 * Size()), ewt_(Size()), savf_(Size()), acor_(Size()),
        ywork_(Size()), rtol_(Size(), rtol), atol_(Size(), atol), frozen_(Size(), 1),
        wm_(GetSparseMatrixPtr(n_, n_, kind)) {
    Model() = system->slots.explicitDerivatives;
    StopAtFirstCheck() = true;
    system->slots.explicitDerivatives = &StoppingOnce;
  }

  void Step() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (istate_ != 1) tout_ = std::nextafter(tn(), st().h > 0.0 ? kInf : -kInf);
    int itol = 2;
    double outputLimit = 1e300, tend = 1e300, smallest = 1e30, largest = -1e30;
    double printInterval = 1.0, resumeTime = 0.0;
    int discPrintout = 0, resume = 0;
    int64_t adams[12] = {}, bdf[5] = {};
    lsoda(system_, wm_.get(), &n_, system_->y, &t_, &tout_, &outputLimit, &tend, &itol,
          rtol_.data(), atol_.data(), &istate_, yh_.data(), ywork_.data(), acor_.data(),
          ewt_.data(), savf_.data(), adams, bdf, &steps, &smallest, &largest, &flag,
          &printInterval, &discPrintout, &maxStep_, frozen_.data(), 0, &resume, &resumeTime);
    if (istate_ == 1) {
      // The stop that ended the first call was the fixture's own.
      system_->stopRequest = 0;
      istate_ = 2;
    }
  }

  static STODA &st() { return qor::lsoda::Lsoda().stoda; }
  static lsa001_ &lsa() { return qor::lsoda::Lsoda().lsa; }
  double tn() const { return st().tn; }
  double *History(int j) { return yh_.data() + Size() * static_cast<size_t>(j); }
  std::vector<int> &frozen() { return frozen_; }
  // The driver's time after the last call: tn after the first step or a
  // failure, the restart point after a located discontinuity.
  double t() const { return t_; }

  int flag = 1;    // the discontinuity flag of the evaluations
  int steps = 0;   // the driver's step count

 private:
  struct MatrixDeleter {
    void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
  };
  static QorExplicitDerivFn &Model() {
    static QorExplicitDerivFn model = nullptr;
    return model;
  }
  static bool &StopAtFirstCheck() {
    static bool armed = false;
    return armed;
  }
  static void StoppingOnce(GlobalSystem *system, double *dy, const double *y, double t,
                           int *flag) {
    const bool checking = *flag == QOR_DISCON_CHECKING;
    Model()(system, dy, y, t, flag);
    if (checking && StopAtFirstCheck()) {
      StopAtFirstCheck() = false;
      system->stopRequest = 1;
    }
  }
  size_t Size() const { return static_cast<size_t>(n_); }

  GlobalSystem *system_;
  int n_;
  double t_;
  double tout_;
  double maxStep_;
  int istate_ = 1;
  std::vector<double> yh_, ewt_, savf_, acor_, ywork_, rtol_, atol_;
  std::vector<int> frozen_;
  std::unique_ptr<SparseMatrix, MatrixDeleter> wm_;
};

class LsodaStep : public qortest::ExplicitRunTest {
 protected:
  void SetUp() override {
    ExplicitRunTest::SetUp();
    qor::lsoda::ResetLsoda();
    Exponential::Lambda() = -1.0;  // y' = -y, whatever an earlier test set
  }

  // Steps until tn reaches tEnd, calling check after every step.
  static void StepTo(LsodaStart &run, double tEnd, const std::function<void()> &check) {
    for (int k = 0; run.tn() < tEnd; ++k) {
      ASSERT_LT(k, kStepLimit) << "stuck at t = " << run.tn();
      run.Step();
      ASSERT_EQ(LsodaStart::st().kflag, 0) << "at t = " << run.tn();
      check();
      if (testing::Test::HasFatalFailure()) return;
    }
  }

  // The slot of y' = -y with a switch the test turns: NaN at the next
  // evaluation, a crossing from a time on, stepdn_ at every k-th checking
  // evaluation.
  struct Decay {
    static inline bool nanNext = false;
    static inline bool nanAlways = false;
    static inline double crossingFrom = std::numeric_limits<double>::infinity();
    static inline int panicEvery = 0;
    static inline int checkings = 0;
    static inline int requests = 0;
    static void Slot(GlobalSystem *, double *dy, const double *y, double t, int *flag) {
      dy[0] = -y[0];
      if (nanNext || nanAlways) {
        dy[0] = std::numeric_limits<double>::quiet_NaN();
        nanNext = false;
      }
      if (*flag != 2) return;
      if (t >= crossingFrom) *flag = 3;
      ++checkings;
      if (panicEvery > 0 && checkings % panicEvery == 0) {
        ++requests;
        stepdn_();
      }
    }
  };
  void StartDecay() {
    // The switches live for the process: each test starts from them all off.
    Decay::nanNext = Decay::nanAlways = false;
    Decay::crossingFrom = std::numeric_limits<double>::infinity();
    Decay::panicEvery = Decay::checkings = Decay::requests = 0;
    Start(Exponential::Descriptor(), qortest::ExplicitRunOptions{});
    system->slots.explicitDerivatives = &Decay::Slot;
  }
};

TEST_F(LsodaStep, DecayIsAccurateAndTheStepSettlesOnItsCap) {
  Start(Exponential::Descriptor(), qortest::ExplicitRunOptions{});
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  bool capped = false;
  StepTo(run, 1.0, [&] {
    const STODA &st = LsodaStart::st();
    EXPECT_LE(std::fabs(run.History(0)[0] - std::exp(-st.tn)), 1e-5) << "t = " << st.tn;
    EXPECT_LE(st.hu, 0.05);
    if (capped) {
      EXPECT_EQ(st.h, 0.05) << "t = " << st.tn;
    }
    capped = capped || st.h == 0.05;
  });
  EXPECT_TRUE(capped) << "the cap binds exactly";
  EXPECT_EQ(LsodaStart::st().meth, 1) << "a non-stiff problem stays with Adams";
}

TEST_F(LsodaStep, FirstCallDerivesTheStabilityCoefficients) {
  Start(Exponential::Descriptor(), qortest::ExplicitRunOptions{});
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  run.Step();
  const lsa001_ &lsa = LsodaStart::lsa();
  // tesco(2, q) elco(q + 1, q) of the exact tables.
  const double cm2[] = {2.0, 1.5, 2.0 / 3.0, 5.0 / 24.0, 1.0 / 20.0};
  const double cm1[] = {2.0, 6.0, 4.0, 30.0 / 19.0, 4.0 / 9.0};
  for (int q = 0; q < 5; ++q) {
    EXPECT_NEAR(lsa.cm2[q], cm2[q], 1e-14 * cm2[q]) << "BDF order " << q + 1;
    EXPECT_NEAR(lsa.cm1[q], cm1[q], 1e-14 * cm1[q]) << "Adams order " << q + 1;
  }
}

TEST_F(LsodaStep, StateWithAZeroDerivativeIsHeldBitForBit) {
  Start(DecayAndHold::Descriptor(), qortest::ExplicitRunOptions{});
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  StepTo(run, 1.0, [&] {
    EXPECT_EQ(run.History(0)[1], DecayAndHold::kHeld);
    EXPECT_EQ(run.frozen()[1], 1);
  });
  EXPECT_EQ(system->y[1], DecayAndHold::kHeld);
  EXPECT_EQ(run.frozen()[0], 0) << "the decaying state was released at once";
  EXPECT_NEAR(run.History(0)[0], std::exp(-run.tn()), 1e-5);
}

TEST_F(LsodaStep, NonFiniteDerivativeIsAPanicThatCutsTheStepToATenth) {
  StartDecay();
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  for (int k = 0; k < 8; ++k) run.Step();
  const double h = LsodaStart::st().h;
  const double t = run.tn();
  Decay::nanNext = true;
  run.Step();
  const STODA &st = LsodaStart::st();
  EXPECT_EQ(st.kflag, 0);
  EXPECT_EQ(st.hu, h * 0.1) << "redone with a tenth of the step";
  EXPECT_EQ(st.tn, t + h * 0.1);
  EXPECT_EQ(qor::lsoda::Lsoda().step.num_steps_since_panic, 1);
  for (int j = 0; j <= st.nq; ++j) EXPECT_TRUE(std::isfinite(run.History(j)[0])) << "column " << j;
  EXPECT_TRUE(std::isfinite(system->y[0]));
  EXPECT_NEAR(run.History(0)[0], std::exp(-st.tn), 1e-5);
}

TEST_F(LsodaStep, StopRequestIsHonouredOnlyAfterAFailedAttempt) {
  StartDecay();
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  // Past the start-up, where the step sits steadily at its cap.
  for (int k = 0; k < 40; ++k) run.Step();
  system->stopRequest = 1;
  const double t = run.tn();
  run.Step();
  EXPECT_EQ(LsodaStart::st().kflag, 0) << "an accepted step is completed";
  EXPECT_GT(run.tn(), t);
  const std::vector<double> start(run.History(0), run.History(0) + 13);
  const double tStart = run.tn();
  Decay::nanNext = true;
  run.Step();
  const STODA &st = LsodaStart::st();
  EXPECT_EQ(st.kflag, -4);
  EXPECT_EQ(st.tn, tStart) << "back at the step's start";
  EXPECT_EQ(st.jstart, 1);
  for (int j = 0; j <= st.nq; ++j) EXPECT_NEAR(run.History(j)[0], start[j], 1e-15) << j;
}

TEST_F(LsodaStep, TwentyCorrectorFailuresInOneCallEndTheStep) {
  // A derivative that is never finite: every attempt is a panic that cuts the
  // step to a tenth; panics within one call are not counted as trouble.
  StartDecay();
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  for (int k = 0; k < 5; ++k) run.Step();
  const double t = run.tn();
  const double h = LsodaStart::st().h;
  Decay::nanAlways = true;
  run.Step();
  const STODA &st = LsodaStart::st();
  EXPECT_EQ(st.kflag, -2);
  EXPECT_EQ(st.panic_stop, 0);
  EXPECT_EQ(st.tn, t);
  // The twentieth failure ends the call before it would cut again.
  EXPECT_NEAR(st.h, h * 1e-19, h * 1e-31) << "nineteen cuts to a tenth";
  EXPECT_TRUE(std::isfinite(run.History(0)[0]));
}

TEST_F(LsodaStep, CrossingAtTheFirstCheckReturnsWithTheHistoryAdvanced) {
  StartDecay();
  Decay::crossingFrom = 0.0;
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  run.Step();
  const STODA &st = LsodaStart::st();
  EXPECT_EQ(run.flag, 3);
  EXPECT_EQ(st.kflag, 0);
  EXPECT_EQ(st.jstart, 0) << "left as it was";
  EXPECT_GT(st.tn, 0.0);
  EXPECT_EQ(st.tn - st.hu, 0.0) << "the step from the start";
  EXPECT_EQ(run.History(0)[0], system->y[0]) << "history at the corrected point";
  EXPECT_NEAR(run.History(0)[0], std::exp(-st.tn), 1e-9);
  EXPECT_EQ(qor::lsoda::Lsoda().step.hold, st.h);
}

TEST_F(LsodaStep, CrossingLaterIsLocatedInsideTheCheckedStep) {
  StartDecay();
  Decay::crossingFrom = 0.3;
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  for (int k = 0; k < kStepLimit && run.flag == 1; ++k) run.Step();
  const STODA &st = LsodaStart::st();
  EXPECT_EQ(run.flag, 4) << "located by the driver, restart due";
  EXPECT_GE(st.tn, 0.3);
  EXPECT_LT(st.tn - st.hu, 0.3);
  EXPECT_NEAR(run.History(0)[0], std::exp(-st.tn), 1e-5) << "history at the checked point";
  EXPECT_EQ(run.t(), 0.3) << "the bisection ends on the first time that reports it";
  EXPECT_NEAR(system->y[0], std::exp(-0.3), 1e-5);
}

TEST_F(LsodaStep, CloseRequestsForPanicStepReductionsStopAtTheTwentyFirst) {
  // Every second checking evaluation asks: each request comes one step after
  // the previous one, except the first after loading, which is not counted.
  StartDecay();
  Decay::panicEvery = 2;
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  for (int k = 0; k < 100 && LsodaStart::st().panic_stop == 0; ++k) run.Step();
  EXPECT_EQ(LsodaStart::st().panic_stop, 1);
  EXPECT_EQ(Decay::requests, 21);
  EXPECT_EQ(qor::lsoda::Lsoda().step.trouble_count, 20);
}

TEST_F(LsodaStep, RequestsMoreThanFourStepsApartNeverStop) {
  StartDecay();
  Decay::panicEvery = 6;
  LsodaStart run(system, 1e-6, 1e-6, 0.05);
  for (int k = 0; k < 300; ++k) {
    run.Step();
    ASSERT_EQ(LsodaStart::st().panic_stop, 0) << "request " << Decay::requests;
  }
  EXPECT_GE(Decay::requests, 40);
  EXPECT_EQ(qor::lsoda::Lsoda().step.trouble_count, 0);
}

TEST_F(LsodaStep, StiffProblemSwitchesToBdfAndStaysAccurate) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind == 0 ? "dense matrix" : "column-compressed matrix");
    Start(StiffCosine::Descriptor(), qortest::ExplicitRunOptions{});
    qor::lsoda::ResetLsoda();
    LsodaStart run(system, 1e-6, 1e-6, 1.0, 1.0, kind);
    run.Step();
    EXPECT_EQ(LsodaStart::st().meth, 1) << "starts with Adams";
    bool switched = false;
    StepTo(run, 1.0, [&] {
      const STODA &st = LsodaStart::st();
      EXPECT_NEAR(run.History(0)[0], std::cos(st.tn), 1e-5) << "t = " << st.tn;
      if (st.meth == 2) {
        EXPECT_EQ(st.miter, 2);
        switched = true;
      }
      if (switched) {
        EXPECT_LE(st.nq, 5) << "t = " << st.tn;
      }
    });
    EXPECT_TRUE(switched);
    // Adams alone would be held by its stability bound, h < 0.5 / 1000,
    // to more than 2000 steps.
    EXPECT_LT(run.steps, 200);
  }
}

// One accepted step of a run driven step by step: the method (1 Adams, 2
// BDF) and order it was taken with, its size, and what it cost: model
// evaluations (the start's, the corrector's passes, the checking evaluation,
// failed attempts and difference columns) and iteration matrices.
struct Taken {
  int meth;
  int nq;
  double h;
  long evaluations;
  int64_t matrices;
};

std::vector<Taken> TakeSteps(LsodaStart &run, GlobalSystem *system, double tEnd) {
  std::vector<Taken> steps;
  long evaluations = qortest::explicit_problems::Evaluations();
  int64_t matrices = GetNumJacs(system);
  while (run.tn() < tEnd && steps.size() < 10000) {
    run.Step();
    if (LsodaStart::st().kflag != 0) break;
    const long e = qortest::explicit_problems::Evaluations();
    const int64_t j = GetNumJacs(system);
    steps.push_back({LsodaStart::lsa().mused, LsodaStart::st().nqu, LsodaStart::st().hu,
                     e - evaluations, j - matrices});
    evaluations = e;
    matrices = j;
  }
  return steps;
}

// The step sequences of established runs, each step's method, order, size,
// evaluations and matrices pinned, so that a change in the initial step, the
// order and step choice, the stability bound, the switch between the
// families or the corrector's iteration count shows. The first step of each
// is the initial step rule's (the decay: 1 / sqrt(1e6 + 1e-6 (5e9)^2) =
// 2.0e-7, accepted; the stiff cosine starts with y' = 0, so h0 = sqrt(1e-6)
// = 1e-3, far too long for y'' = -1 under the first steps' 1e-10
// tolerances: failed attempts cut it to 1.695e-5, twelve evaluations for the
// first step).
// On the stiff cosine Adams is held at order 2 by its stability bound,
// h = sm1(2) / 1000 = 5.75e-4, until the switch to BDF at step 22 raises h
// tenfold; BDF steps then cost one matrix now and then (one evaluation per
// column) and two to four corrector passes. The Riccati run lowers its order
// and its step after accepted steps; the scaled Van der Pol oscillator
// leaves Adams by the switch test's comparison of the two families' steps.
struct PinnedRun {
  const char *what;
  const QorCircuitDescriptor *(*circuit)();
  double tEnd;
  double tolerance;     // rtol = atol
  const char *methods;  // per step: 1 Adams, 2 BDF
  const char *orders;   // per step
  std::vector<long> evaluations;
  const char *matrices;  // per step
  std::vector<std::pair<int, double>> sizes;  // runs of equal steps: count, size
};

const PinnedRun kPinnedRuns[] = {
    {"decay y' = -y, Adams up to order 6", &Exponential::Descriptor, 1.0, 1e-6,
     "1111111111111111111111111",
     "1122233333333444445555556",
     {4, 3, 3, 3, 3, 7, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
     "0000000000000000000000000",
     {{2, 1.9999999600000014e-07}, {3, 0.00095021431366045048}, {4, 0.00072801161961321813},
      {4, 0.0014560232392264363}, {5, 0.014560232392264363}, {6, 0.14560232392264363},
      {1, 0.22613621311808027}}},
    {"stiff cosine, Adams at its stability bound, then BDF", &StiffCosine::Descriptor, 1.0,
     1e-6,
     "11111111111111111111122222222222222222222222222222",
     "11222222222222222222222222222222233333333444444333",
     {12, 3, 3, 3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 4, 6, 4, 6, 3, 3, 3,
      3, 3, 5, 2, 2, 2, 4, 3, 3, 3, 4, 2, 4, 2, 2, 2, 7, 2, 3},
     "00000000000000000000010011010000000001000100000200",
     {{2, 1.6950440525348091e-05}, {3, 3.3900881050696183e-05}, {3, 0.0003390088105069618},
      {3, 0.00057499735890900684}, {3, 0.00057499621861056881}, {3, 0.0005749836561417458},
      {3, 0.00057497669655215216}, {1, 0.00057497243154399648}, {3, 0.0057497243154399653},
      {1, 0.057497243154399649}, {1, 0.040133380132649221}, {1, 0.032566092020764485},
      {6, 0.026006907465934016}, {4, 0.031485099043405046}, {4, 0.043194920657244437},
      {2, 0.071084738116638152}, {4, 0.056577000104387869}, {3, 0.0086887215176036144}}},
    {"y' = -2 t y^2, orders up to 6 and down again", &Riccati::Descriptor, 5.0, 1e-6,
     "11111111111111111111111111111111111111111111111111111111111",
     "11222222222222333344444555555555555666666666555555555555555",
     {7, 3, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
      3, 3, 3, 3, 3, 3, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
     "00000000000000000000000000000000000000000000000000000000000",
     {{2, 1.1785702212624386e-05}, {3, 2.3571404425248771e-05}, {3, 0.00023571404425248773},
      {3, 0.0023571404425248772}, {3, 0.023571404425248771}, {4, 0.027058444170122091},
      {5, 0.044378164741490166}, {6, 0.06315328074721159}, {6, 0.074883341460593694},
      {2, 0.12500892646325409}, {7, 0.099793829450077837}, {6, 0.14924688167789185},
      {6, 0.20690723442135825}, {3, 0.27142879281619048}}},
    {"scaled Van der Pol, Adams down to order 2, then BDF", &VanDerPolScaled::Descriptor, 0.5,
     1e-5,
     "111111111111111111111111111111111111111111111111111122222222222222222222222222222222222",
     "112223333444444444455555555555544444444443333222222222211111111222222333333333344433332",
     {3, 2, 3, 3, 3, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
      3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 2, 2, 4, 2, 4, 2, 4, 2, 5,
      2, 2, 2, 2, 5, 2, 2, 5, 2, 2, 2, 3, 2, 3, 2, 2, 2, 3, 2, 2, 10, 3, 2, 2, 5},
     "000000000000000000000000000000000000000000000000000010010101010000100100000000000020001",
     {{2, 1.5811388300841895e-14}, {3, 1.5811388300841895e-10}, {4, 1.2008599989821945e-09},
      {5, 2.401719997964389e-09}, {5, 2.4017199979643889e-08}, {6, 7.7841378767085779e-08},
      {6, 1.0681788300232711e-07}, {5, 1.1766872786255926e-07}, {5, 1.5000011099971783e-07},
      {4, 1.8333356861121216e-07}, {3, 1.916670458246232e-07}, {3, 1.9166717215805569e-07},
      {1, 1.9166727014440532e-07}, {3, 1.0086135109239237e-06}, {2, 1.0086135109239238e-05},
      {2, 0.00010086135109239238}, {2, 0.0010086135109239238}, {2, 0.0058832284453696317},
      {3, 0.0081350763308727508}, {3, 0.016235761320420015}, {4, 0.030400185350055817},
      {2, 0.035874294345626563}, {4, 0.028796264576220587}, {3, 0.02767445993413575},
      {4, 0.0043809892593939925}, {1, 0.0087619785187879849}}},
};

TEST_F(LsodaStep, EstablishedRunsTakeTheirPinnedSteps) {
  for (const PinnedRun &pinned : kPinnedRuns) {
    SCOPED_TRACE(pinned.what);
    qor::lsoda::ResetLsoda();
    Start(pinned.circuit(), qortest::ExplicitRunOptions{});
    LsodaStart run(system, pinned.tolerance, pinned.tolerance, 1.0, pinned.tEnd);
    const std::vector<Taken> steps = TakeSteps(run, system, pinned.tEnd);
    std::string methods, orders, matrices;
    std::vector<long> evaluations;
    std::vector<std::pair<int, double>> sizes;
    for (const Taken &s : steps) {
      methods += static_cast<char>('0' + s.meth);
      orders += static_cast<char>('0' + s.nq);
      matrices += std::to_string(s.matrices);
      evaluations.push_back(s.evaluations);
      if (sizes.empty() || sizes.back().second != s.h) sizes.emplace_back(0, s.h);
      ++sizes.back().first;
    }
    EXPECT_EQ(methods, pinned.methods);
    EXPECT_EQ(orders, pinned.orders);
    EXPECT_EQ(evaluations, pinned.evaluations);
    EXPECT_EQ(matrices, pinned.matrices);
    ASSERT_EQ(sizes.size(), pinned.sizes.size());
    for (size_t k = 0; k < sizes.size(); ++k) {
      EXPECT_EQ(sizes[k].first, pinned.sizes[k].first) << "run of steps " << k + 1;
      EXPECT_NEAR(sizes[k].second, pinned.sizes[k].second, 1e-12 * pinned.sizes[k].second)
          << "run of steps " << k + 1;
    }
  }
}

// The switch to BDF is not worth it for n equations while fewer than
// n / 5.25 steps of the current size are left before the next time event
// (the end of the run here, at t = 1): E = (1 - tn) / h against n / (3.5 *
// 1.5), on both sides of the bound.
TEST_F(LsodaStep, SwitchToBdfWaitsWhenTheNextEventIsFewStepsAhead) {
  const struct {
    double tn, h;
    int n;
    int dont;
    const char *why;
  } rows[] = {
      {0.0, 0.25, 21, 0, "E = 4: 21 equations are not more than 4 * 5.25"},
      {0.0, 0.25, 22, 1, "E = 4: 22 are"},
      {0.5, 0.125, 21, 0, "E = 4 from half-way"},
      {0.5, 0.125, 22, 1, "E = 4 from half-way, 22 equations"},
      {0.0, 1.0 / 64.0, 336, 0, "E = 64: 336 = 64 * 5.25"},
      {0.0, 1.0 / 64.0, 337, 1, "E = 64: one more"},
      {1.0, 0.25, 1, 1, "at the event: no step left"},
  };
  Start(Exponential::Descriptor(), qortest::ExplicitRunOptions{});
  STODA &st = qor::lsoda::Lsoda().stoda;
  for (const auto &r : rows) {
    SetTimeAtLastStep(r.tn);  // the next event is the run's end again
    st.tn = r.tn;
    st.h = r.h;
    int n = r.n;
    EXPECT_EQ(DontSwitchToBDF(&n), r.dont) << r.why;
  }
}

TEST_F(LsodaStep, StiffProblemStaysWithAdamsAtASmallMaximumStep) {
  // h sits at 1e-4, where h times the Jacobian (-0.1) is inside the Adams
  // stability region.
  Start(StiffCosine::Descriptor(), qortest::ExplicitRunOptions{});
  LsodaStart run(system, 1e-6, 1e-6, 1e-4);
  StepTo(run, 0.05, [&] {
    EXPECT_EQ(LsodaStart::st().meth, 1) << "t = " << run.tn();
    EXPECT_NEAR(run.History(0)[0], std::cos(run.tn()), 1e-5);
  });
}

}  // namespace
