// The explicit-model integrator's model evaluation with minimum discontinuity
// handling: which evaluations run on a copy of the states, when a state reset
// becomes a crossing to locate, and the copy that follows the equation count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "runtime/discontinuities/discontinuity.h"
#include "solvers/lsoda/lsoda_state.h"

namespace {

using qortest::explicit_problems::EvaluationHook;
using qortest::explicit_problems::Exponential;

class Evalfunc : public qortest::ExplicitRunTest {
 protected:
  void SetUp() override {
    ExplicitRunTest::SetUp();
    Start(Exponential::Descriptor(), qortest::ExplicitRunOptions{});
    qor::lsoda::Lsoda().NEQ = 1;
  }
  // The model resets its state to 5 and, when asked, raises its flag.
  void Model(bool reset, int raise) {
    system->slots.explicitDerivatives = [](GlobalSystem *, double *dy, const double *y, double,
                                           int *flag) {
      seenFlag = *flag;
      if (resetState) ChangeState(const_cast<double *>(&y[0]), 5.0);
      if (raiseTo != 0) *flag = raiseTo;
      dy[0] = -y[0];
    };
    resetState = reset;
    raiseTo = raise;
  }
  static inline bool resetState = false;
  static inline int raiseTo = 0;
  static inline int seenFlag = -1;
};

TEST_F(Evalfunc, CopyEvaluationsAndCrossingsAsATable) {
  struct Row {
    int mindishan;
    int flagIn;
    bool reset;
    int raise;
    bool yChanged;
    int flagOut;
    bool message;
  } rows[] = {
      {0, 2, true, 0, true, 2, false},   // off: the model's own evaluation
      {1, 0, true, 0, true, 0, false},   // free: on y itself
      {1, 5, true, 0, true, 5, false},   // perturbation: on y itself
      {1, 1, true, 0, false, 1, false},  // locked: on the copy, reset ignored
      {1, 2, true, 0, false, 3, true},   // checking: the reset is a crossing
      {1, 2, false, 4, false, 2, false}, // the model's own flag stays inside
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "mindishan " << r.mindishan << " flag " << r.flagIn);
    qor::lsoda::Lsoda().MINDISHAN = r.mindishan;
    Model(r.reset, r.raise);
    InitDiscontinuityHandling(system);
    double y = 1.0, f = 0.0;
    int flag = r.flagIn;
    qor::lsoda::evalfunc(system, &f, &y, 0.0, &flag);
    EXPECT_EQ(y != 1.0, r.yChanged);
    EXPECT_EQ(flag, r.raise != 0 && r.mindishan == 0 ? r.raise : r.flagOut);
    capture.clear();
    PrintLastMessage(stderr);
    EXPECT_EQ(capture.err(), r.message ? "Discontinuity in unknown submodel " : "");
  }
}

TEST_F(Evalfunc, EveryCopyEvaluationStartsFree) {
  qor::lsoda::Lsoda().MINDISHAN = 1;
  Model(false, 4);
  double y = 1.0, f = 0.0;
  for (int k = 0; k < 2; ++k) {
    int flag = 1;
    qor::lsoda::evalfunc(system, &f, &y, 0.0, &flag);
    EXPECT_EQ(seenFlag, 0) << "evaluation " << k;
  }
}

TEST_F(Evalfunc, CopyFollowsTheEquationCount) {
  qor::lsoda::Lsoda().MINDISHAN = 1;
  system->slots.explicitDerivatives = [](GlobalSystem *, double *dy, const double *y, double,
                                         int *) {
    for (int i = 0; i < qor::lsoda::Lsoda().NEQ; ++i) dy[i] = y[i];
  };
  // An equation count of 0 still gives a copy of one real; then it grows.
  for (int n : {0, 2, 200}) {
    qor::lsoda::Lsoda().NEQ = n;
    std::vector<double> y(static_cast<size_t>(n) + 1, 1.5), f(static_cast<size_t>(n) + 1, 0.0);
    int flag = 1;
    qor::lsoda::evalfunc(system, f.data(), y.data(), 0.0, &flag);
    EXPECT_EQ(std::vector<double>(f.begin(), f.begin() + n),
              std::vector<double>(y.begin(), y.begin() + n));
    EXPECT_GE(qor::lsoda::Lsoda().ycopy.size(), static_cast<size_t>(n > 0 ? n : 1));
  }
}

}  // namespace
