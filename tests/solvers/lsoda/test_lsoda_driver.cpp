// The explicit-model integrator's driver called directly: its input checks
// and their messages, and published stiff problems with their references.
#include <gtest/gtest.h>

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
