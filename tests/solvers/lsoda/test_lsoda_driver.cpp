// The explicit-model integrator's driver called directly: its input checks
// and their messages, and published stiff problems with their references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "runtime/state_writeback.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

using qortest::explicit_problems::Exponential;
using qortest::explicit_problems::LinearFour;
using qortest::explicit_problems::PanicAsker;
using qortest::explicit_problems::Robertson;
using qortest::explicit_problems::VanDerPolMu3;
using qortest::explicit_problems::VanDerPolScaled;

// The driver's thirty arguments around the run's states.
class LsodaDriver : public qortest::ExplicitRunTest {
 protected:
  void SetUp() override {
    ExplicitRunTest::SetUp();
    qor::lsoda::ResetLsoda();
  }
  void TearDown() override {
    FreeSparseMatrix(matrix);
    matrix = nullptr;
    ExplicitRunTest::TearDown();
  }
  void Prepare(double rtolValue, std::vector<double> atolValues) {
    n = system->numExplicit;
    const size_t size = static_cast<size_t>(n);
    rtol.assign(size, rtolValue);
    atol = atolValues;
    atol.resize(size, atolValues.back());
    yh.assign(13 * size, 0.0);
    ywork.assign(size, 0.0);
    acor.assign(size, 0.0);
    ewt.assign(size, 0.0);
    savf.assign(size, 0.0);
    frozen.assign(size, 1);
    matrix = GetSparseMatrixPtr(n, n, 0);
    t = system->time;
  }
  void Call(double to) {
    tout = to;
    flag = 1;
    lsoda(system, matrix, &n, y(), &t, &tout, &outputLimit, &tend, &itol, rtol.data(),
          atol.data(), &istate, yh.data(), ywork.data(), acor.data(), ewt.data(), savf.data(),
          adams, bdf, &steps, &smallest, &largest, &flag, &printInterval, &discPrintout, &maxStep,
          frozen.data(), 0, &resume, &resumeTime);
  }
  int64_t BdfSteps() const {
    int64_t sum = 0;
    for (int64_t c : bdf) sum += c;
    return sum;
  }

  SparseMatrix *matrix = nullptr;
  int n = 0;
  double t = 0.0, tout = 0.0, outputLimit = 1e300, tend = 1e300;
  int itol = 2, istate = 1;
  std::vector<double> rtol, atol, yh, ywork, acor, ewt, savf;
  std::vector<int> frozen;
  int64_t adams[12] = {}, bdf[5] = {};
  int steps = 0;
  double smallest = 1e30, largest = -1e30;
  int flag = 1;
  double printInterval = 1.0;
  int discPrintout = 0;
  double maxStep = 1e30;
  int resume = 0;
  double resumeTime = 0.0;
};

TEST_F(LsodaDriver, IllegalInputsAsATable) {
  struct Row {
    const char *what;
    int istate, n, itol, badRtol;
    double maxStep;
    const char *message;
  } rows[] = {
      {"istate", 4, 4, 2, -1, 1.0, "\n\nIllegal value of istate 4\n\n"},
      {"equations", 1, 0, 2, -1, 1.0, "\n\nIllegal number of equations 0\n\n\n"},
      {"itol", 1, 4, 5, -1, 1.0, "\n\nIllegal itol=5\n\n"},
      {"rtol", 1, 4, 3, 3, 1.0, "\n\nIllegal rtol(3)=-1\n\n"},
      {"maximum step", 1, 4, 2, -1, 0.0, "\n\nIllegal maximum step 0\n\n"},
  };
  Start(LinearFour::Descriptor(), qortest::ExplicitRunOptions{});
  Prepare(1e-6, {1e-6});
  const std::vector<double> y0(y(), y() + 4);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    capture.clear();
    istate = r.istate;
    n = r.n;
    itol = r.itol;
    maxStep = r.maxStep;
    if (r.badRtol >= 0) rtol[static_cast<size_t>(r.badRtol)] = -1.0;
    t = 0.0;
    Call(1.0);
    EXPECT_EQ(capture.err(), r.message);
    EXPECT_EQ(istate, -3);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(std::vector<double>(y(), y() + 4), y0);
    rtol.assign(4, 1e-6);
  }
  // Five illegal inputs in a row so far; the sixth is an apparent loop.
  capture.clear();
  istate = 4;
  n = 4;
  Call(1.0);
  EXPECT_EQ(capture.err(),
            "\n\nIllegal value of istate 4\n\n\n\nRepeated occurrences of illegal input\n\n"
            "\n\nApparent infinite loop. Aborting run.\n\n");
  EXPECT_EQ(istate, 4);
}

// The initial step of a fresh start: with tol the relative tolerance (the
// largest of the vector with itol 3 or 4; from atol_i / |y_i| when it is 0)
// kept within [100 u, 1e-3], w0 = max(|t|, |tout|) and ||y'|| the weighted
// max norm of the first derivative (capped at 1e18) under the weights of the
// first six steps, 1 / (1e-10 + 1e-10 |y|):
//   h0 = 1 / sqrt(1 / (tol w0^2) + tol ||y'||^2),
// cut to |tout - t| and to the maximum step, with the sign of tout - t.
// Each row's h0 is worked from those numbers; the first evaluation after the
// start's own is the first step's, at t + h0.
TEST_F(LsodaDriver, InitialStepFollowsTheRule) {
  struct Row {
    const char *what;
    double lambda;  // y' = lambda y (one state), or y' = A y at y = 0 (four)
    double y0, t0, tout;
    int itol;
    std::vector<double> rtol;
    double atol, maxStep;
    double h0;
  } const rows[] = {
      // ||y'|| = 1 / 2e-10 = 5e9: h0 = 1 / sqrt(1e6 + 1e-6 (5e9)^2).
      {"decay", -1.0, 1.0, 0.0, 1.0, 2, {1e-6}, 1e-6, 1e30, 1.9999999600000014e-07},
      // y' = 0: h0 = w0 sqrt(tol).
      {"still", 0.0, 1.0, 0.0, 1.0, 2, {1e-6}, 1e-6, 1e30, 1e-3},
      {"tolerance above 1e-3", 0.0, 1.0, 0.0, 1.0, 2, {0.04}, 1e-6, 1e30, 0.03162277660168379},
      // tol = 100 * 2^-52, h0 = 10 * 2^-26.
      {"tolerance below 100 u", 0.0, 1.0, 0.0, 1.0, 2, {1e-17}, 1e-6, 1e30,
       1.4901161193847656e-07},
      // tol = atol / |y| = 2.5e-7, h0 = 5e-4.
      {"relative from absolute", 0.0, 4.0, 0.0, 1.0, 2, {0.0}, 1e-6, 1e30, 5e-4},
      // w0 = 101: h0 = 0.101.
      {"late start", 0.0, 1.0, 100.0, 101.0, 2, {1e-6}, 1e-6, 1e30, 0.101},
      // w0 sqrt(tol) = 0.10001 exceeds |tout - t|.
      {"cut to the distance", 0.0, 1.0, 100.0, 100.01, 2, {1e-6}, 1e-6, 1e30, 100.01 - 100.0},
      {"cut to the maximum step", 0.0, 1.0, 0.0, 1.0, 2, {1e-6}, 1e-6, 2e-4, 2e-4},
      {"backwards", 0.0, 1.0, 1.0, 0.0, 2, {1e-6}, 1e-6, 1e30, -1e-3},
      // ||y'|| = 1e9 / 2e-10 = 5e18, capped at 1e18, w0 = 2:
      // h0 = 1 / sqrt(1 / 4e-6 + 1e-6 1e36) = 1e-15 (uncapped it would be 2e-16).
      {"derivative norm capped", -1e9, 1.0, 1.0, 2.0, 2, {1e-6}, 1e-6, 1e30, 1e-15},
      // itol 4: the largest relative tolerance, 4e-6: h0 = sqrt(4e-6).
      {"largest of the vector", 0.0, 0.0, 0.0, 1.0, 4, {1e-6, 4e-6, 1e-6, 1e-6}, 1e-6, 1e30,
       2e-3},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    qor::lsoda::ResetLsoda();
    qortest::ExplicitRunOptions o;
    o.startTime = r.t0;
    o.finalTime = std::max(r.t0, r.tout);
    const bool four = r.rtol.size() == 4;
    Exponential::Lambda() = r.lambda;
    Start(four ? LinearFour::Descriptor() : Exponential::Descriptor(), o);
    FreeSparseMatrix(matrix);
    Prepare(r.rtol[0], {r.atol});
    rtol = r.rtol;
    itol = r.itol;
    istate = 1;
    maxStep = r.maxStep;
    for (int i = 0; i < n; ++i) y()[i] = r.y0;
    std::vector<double> times;
    qortest::explicit_problems::EvaluationHook() = [&](GlobalSystem *, double at, const double *) {
      times.push_back(at);
    };
    Call(r.tout);
    qortest::explicit_problems::EvaluationHook() = nullptr;
    EXPECT_EQ(istate, 2);
    const double h0 = qor::lsoda::Lsoda().stoda.h0;
    EXPECT_NEAR(h0, r.h0, 1e-14 * std::fabs(r.h0));
    ASSERT_GE(times.size(), 2u);
    EXPECT_EQ(times[0], r.t0);
    EXPECT_EQ(times[1], r.t0 + h0) << "the first step is taken with h0";
  }
  Exponential::Lambda() = -1.0;
}

TEST_F(LsodaDriver, RobertsonKineticsFollowTheReference) {
  qortest::ExplicitRunOptions o;
  o.finalTime = 4e10;
  Start(Robertson::Descriptor(), o);
  Prepare(1e-4, {1e-6, 1e-10, 1e-6});
  // Reference values computed with two independent stiff integrators at
  // tolerance 1e-12, agreeing to ten digits.
  struct Reference {
    int k;
    double y[3];
  } references[] = {
      {0, {9.8517211386e-01, 3.3863953790e-05, 1.4794022185e-02}},
      {2, {7.1582706872e-01, 9.1855347646e-06, 2.8416374575e-01}},
      {4, {1.8320225778e-01, 8.9423712528e-07, 8.1679684799e-01}},
      {6, {4.9382745210e-03, 1.9849940880e-08, 9.9506170563e-01}},
  };
  double to = 0.4;
  for (int k = 0; k <= 10; ++k, to *= 10.0) {
    Call(to);
    ASSERT_EQ(istate, 2) << "tout " << to;
    EXPECT_EQ(t, to);
    for (const Reference &r : references) {
      if (r.k != k) continue;
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(y()[i], r.y[i], 2e-3 * r.y[i]) << "t " << to << " component " << i;
    }
  }
  // The reference of the kinetics at t = 4e10 (the DAE test problem).
  EXPECT_NEAR(y()[2], 9.9999994791631752e-01, 1e-5);
  EXPECT_GT(BdfSteps(), 0);
}

TEST_F(LsodaDriver, VanDerPolWithMuThreeAsTheDemonstrationPrintsIt) {
  qortest::ExplicitRunOptions o;
  o.finalTime = 10.0;
  Start(VanDerPolMu3::Descriptor(), o);
  Prepare(0.0, {1e-6});
  itol = 1;
  // The demonstration's output times: the first is a maximum of x, then
  // every half period alternately a zero of x and a minimum or maximum.
  for (int k = 0; k <= 3; ++k) {
    SCOPED_TRACE(k);
    Call(1.39283880203 + k * 2.214773875);
    ASSERT_EQ(istate, 2);
    if (k == 0) {
      EXPECT_NEAR(y()[0], 1.6801024, 1e-3);
      EXPECT_NEAR(y()[1], -0.2910561, 1e-3);
    } else if (k == 2) {
      EXPECT_NEAR(y()[0], -1.6801031, 1e-3);
    } else {
      EXPECT_LE(std::fabs(y()[0]), 1e-3) << "the demonstration's pass mark, 1000 atol";
    }
  }
}

TEST_F(LsodaDriver, ScaledVanDerPolFollowsThePublishedReference) {
  qortest::ExplicitRunOptions o;
  o.finalTime = 2.0;
  Start(VanDerPolScaled::Descriptor(), o);
  Prepare(1e-7, {1e-7});
  Call(2.0);
  ASSERT_EQ(istate, 2);
  const std::vector<double> reference = qortest::problems::VanDerPol::ReferenceAtEnd();
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(y()[i], reference[i], 1e-3 * std::fabs(reference[i])) << "component " << i;
  EXPECT_GT(BdfSteps(), 0);
}

TEST_F(LsodaDriver, PanicStepReductionsEndTheCallWithTheNewestMessageAndAdvice) {
  qortest::ExplicitRunOptions o;
  o.finalTime = 10.0;
  Start(PanicAsker::Descriptor(), o);
  Prepare(1e-6, {1e-6});
  Call(10.0);
  EXPECT_EQ(istate, -8);
  const STODA &st = qor::lsoda::Lsoda().stoda;
  EXPECT_EQ(t, st.tn) << "the failure exit";
  EXPECT_EQ(y()[0], yh[0]);
  char expected[1024];
  std::snprintf(expected, sizeof expected,
                "panicker_ instance 1 request for panic step reduction at "
                "at t=%g.\nThe integrator indicates that there is a "
                "problem with panic step reductions.\n\n"
                "With Quillane submodels, this normally means that "
                "a value (such as a pressure or temperature) has "
                "reached a physically impossible value.\n\n"
                "Try the Cautious option and/or a severe reduction "
                "in the maximum step size. Currently the step size "
                "used is %g.\n\n",
                st.tn, st.h);
  EXPECT_EQ(capture.err(), expected);
}

}  // namespace
