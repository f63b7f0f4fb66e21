// The older state solver on the specific volume and the three-branch
// limiter, on water: the solver agrees with the current one on the state it
// finds, and reports an out-of-domain state as a crossing outside a free
// evaluation; the limiter holds its branch except in free evaluations.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/discontinuities/discontinuity.h"
#include "../support/component_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::Answer;

class LegacySolver : public qortest::WaterVolumes {
 protected:
  // Keys set as a request sets them, then the older solver.
  static void SolveLegacy(int c, double p, double rho) {
    Record(c).p = p;
    Record(c).rho = rho;
    Record(c).v = 1.0 / rho;
    tpf_pseudo_(c);
  }
};

TEST_F(LegacySolver, AgreesWithTheCurrentSolver) {
  for (const auto &[p, rho] : {std::pair{1e5, 500.0}, {1e5, 0.5}, {1e7, 990.0}}) {
    SCOPED_TRACE(rho);
    const Answer a = Request(NewComponent(), p, rho);
    const int c = NewComponent();
    SolveLegacy(c, p, rho);
    const TpfComponent &r = Record(c);
    EXPECT_NEAR(r.T, a.T, 1e-9 * a.T);
    EXPECT_NEAR(r.h, a.h, 1e-9 * std::fabs(a.h));
    EXPECT_EQ(r.T_last, r.T);
    if (a.x > 0 && a.x < 1) {
      // The lever rule on volumes.
      EXPECT_NEAR(r.x, (r.v - r.v_l) / std::fabs(r.v_v - r.v_l), 1e-15);
      EXPECT_NEAR(r.x, a.x, 1e-12);
    }
  }
}

// Outside a free evaluation the older solver asks for the crossing to be
// located instead of printing, and notices nothing.
TEST_F(LegacySolver, OutOfDomainIsACrossingOutsideFreeEvaluations) {
  const int c = NewComponent();
  tpf.run.checking();
  ASSERT_EQ(Bookkeep(2), 0);
  SolveLegacy(c, 7e5, 1.0);
  EXPECT_EQ(tpf.run.reported(), QOR_DISCON_LOCATE);
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(Record(c).noticed, 0);

  tpf.run.free();
  ASSERT_EQ(Bookkeep(0), 0);
  SolveLegacy(c, 7e5, 0.9);
  EXPECT_EQ(Record(c).state, TPF_STATE_WARNING);
  EXPECT_NE(tpf.messages.err().find("\nMax = 1350.00 K\n"), std::string::npos);
}

// The limiter: chosen afresh in the first evaluations, then moved one branch
// at a time in free evaluations and held otherwise, a held branch the value
// has left being reported.
TEST_F(LegacySolver, LimiterHoldsItsBranchOutsideFreeEvaluations) {
  enum Mode { kFirst, kFree, kChecking };
  const struct {
    Mode mode;
    double value;
    double expected;
    int branch;
    int reported;
  } steps[] = {
      {kFirst, 5.0, 5.0, 1, QOR_DISCON_FREE},     // chosen: inside
      {kFree, 5.0, 5.0, 1, QOR_DISCON_FREE},
      {kFree, 5.0, 5.0, 1, QOR_DISCON_FREE},      // eval_count 3 from here
      {kChecking, 12.0, 12.0, 1, QOR_DISCON_LOCATE},  // held, reported
      {kFree, 12.0, 10.0, 2, QOR_DISCON_FREE},    // moved to the high limit
      {kFree, 5.0, 5.0, 1, QOR_DISCON_FREE},
      {kFree, -3.0, 0.0, 0, QOR_DISCON_FREE},     // moved to the low limit
      {kChecking, 4.0, 0.0, 0, QOR_DISCON_LOCATE},
  };
  int branch = -1;
  const double low = 0.0, high = 10.0;
  for (const auto &s : steps) {
    SCOPED_TRACE(s.value);
    switch (s.mode) {
      case kFirst: tpf.run.firstCall(); break;
      case kFree: tpf.run.free(); break;
      case kChecking: tpf.run.checking(); break;
    }
    ASSERT_EQ(Bookkeep(getofg_()), 0);
    EXPECT_EQ(tpf_dlimit_(&s.value, &low, &high, &branch), s.expected);
    EXPECT_EQ(branch, s.branch);
    EXPECT_EQ(tpf.run.reported(), s.reported);
  }
}

}  // namespace
