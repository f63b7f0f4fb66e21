// The explicit-model driver end to end: a record at every print time on a
// problem with a known solution, and the discontinuity count of its restarts.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/explicit_run.h"
#include "runtime/run_stats.h"
#include "solvers/explicit_driver.h"
#include "solvers/lsoda_state.h"

namespace {

using qortest::explicit_problems::Exponential;

class ExplicitDriver : public qortest::ExplicitRunTest {};

TEST_F(ExplicitDriver, DecayHasARecordAtEveryPrintTime) {
  qor::lsoda::ResetLsoda();
  qortest::ExplicitRunOptions o;
  o.printInterval = 0.25;
  o.finalTime = 1.0;
  o.maxStep = 0.1;
  o.tolerance = 1e-8;
  Start(Exponential::Descriptor(), o);
  RecordEveryOutput();
  ASSERT_EQ(IntegrateInit(system, 0.0), 1);
  EXPECT_EQ(GetNumDisc(system), 0) << "the start's restart";
  ASSERT_EQ(IntegrateStep(system, 0.0, 0.5), 1);
  ASSERT_EQ(IntegrateStep(system, 0.5, 1.0), 1);
  EXPECT_EQ(GetNumDisc(system), 2) << "one restart per interval start";
  int atPrintTimes = 0;
  for (const qortest::OutputRecord &r : records()) {
    if (r.flag != 1) continue;
    EXPECT_NEAR(r.y[0], std::exp(-r.t), 1e-6) << "t " << r.t;
    const double k = r.t / 0.25;
    if (std::fabs(k - std::round(k)) < 1e-12) ++atPrintTimes;
  }
  EXPECT_GE(atPrintTimes, 4);
  EXPECT_NEAR(y()[0], std::exp(-1.0), 1e-6);
}

}  // namespace
