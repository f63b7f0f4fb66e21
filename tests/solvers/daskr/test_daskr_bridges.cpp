// The DAE integrator's model bridges: the flag word an evaluation hands to the
// residual slot and reads back, and the whole residual in delta.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../../support/discontinuity_harness.h"
#include "../../support/problems/explicit_problems.h"
#include "runtime/discontinuities/discontinuity.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;

// Two unknowns, F = (t - y1 - y1', y2 - y1^2). One submodel reports a
// crossing (disloc_) in every checking evaluation; in the locked evaluation
// numbered raiseAt the model raises its own flag to 4 (restart now).
struct CrossingCircuit {
  // State shared by every call to Residual: entryFlags records the ires each call found on entry,
  // and raiseAt is the index of the locked call in which the model raises its own flag.
  struct Data {
    std::vector<int> entryFlags;
    int raiseAt = -1;
  };
  // A function-local static, because Residual is a plain function pointer with no object to carry
  // state; the fixture resets it for each test.
  static Data &State() {
    static Data data;
    return data;
  }
  static void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta, int *ires) {
    Data &data = State();
    // The index is taken before the push, so the first call is 0; that is why raiseAt = 0 raises
    // on the very first evaluation.
    const int call = static_cast<int>(data.entryFlags.size());
    // The incoming flag is saved before the submodel wrapper runs, so the checks below test the
    // flag the bridge handed in and not anything changed during the call.
    const int entry = *ires;
    data.entryFlags.push_back(entry);
    qortest::explicit_problems::detail::AsSubmodel("crossing_", t, ires, [&] {
      const int always = 1;
      if (entry == QOR_DISCON_CHECKING) disloc_(&always);
    });
    if (entry == QOR_DISCON_LOCKED && call == data.raiseAt) *ires = 4;
    delta[0] = t - y[0] - yp[0];
    delta[1] = y[1] - y[0] * y[0];
  }
};

class DaskrBridges : public ::testing::Test {
 protected:
  // The residual slot is pointed at the circuit and the static state is reset here, so each test
  // starts with no recorded calls.
  DaskrBridges() {
    run_.system()->slots.residual = &CrossingCircuit::Residual;
    CrossingCircuit::State() = {};
    // ipar is zeroed to 30 entries so the flag and column words the bridges read and write start
    // from known values.
    ipar_.assign(30, 0);
  }
  int Evaluate(bool jacobian, double t, std::vector<double> y, std::vector<double> yp) {
    // delta is filled with NaN, so any component the bridge fails to write makes the equality
    // checks fail.
    delta_.assign(2, std::numeric_limits<double>::quiet_NaN());
    double cj = 1.0;
    // ires starts at -5, so the expected return of 0 proves the bridge wrote it.
    int ires = -5;
    (jacobian ? JEvalRes : EvalRes)(run_.system(), &t, y.data(), yp.data(), &cj, delta_.data(),
                                    &ires, nullptr, ipar_.data());
    return ires;
  }
  int &Flag() { return ipar_[d::ipar::kDiscontinuityFlag]; }

  qortest::DiscontinuityHarness run_;
  std::vector<int> ipar_;
  std::vector<double> delta_;
};

TEST_F(DaskrBridges, CheckingEvaluationReadsBackTheCrossing) {
  run_.checking(0.0, 0.5);
  Flag() = QOR_DISCON_CHECKING;
  EXPECT_EQ(Evaluate(false, 0.5, {2.0, 3.0}, {0.25, 0.0}), 0) << "IRES";
  // The crossing reaches the caller through IPAR(20) as 3, while IRES stays 0.
  EXPECT_EQ(Flag(), 3) << "the caller reads the crossing from IPAR(20)";
  EXPECT_EQ(CrossingCircuit::State().entryFlags, std::vector<int>{QOR_DISCON_CHECKING});
  // At t = 0.5, y = (2, 3) and y' = (0.25, 0), the residual is (0.5 - 2 - 0.25, 3 - 4) = (-1.75,
  // -1).
  EXPECT_EQ(delta_, (std::vector<double>{0.5 - 2.0 - 0.25, 3.0 - 4.0}));
}

TEST_F(DaskrBridges, LockedEvaluationReadsBackTheModelsRestart) {
  run_.locked();
  CrossingCircuit::State().raiseAt = 0;
  Flag() = QOR_DISCON_LOCKED;
  EXPECT_EQ(Evaluate(false, 0.0, {1.0, 1.0}, {0.0, 0.0}), 0);
  // The model set *ires to 4 in call 0; the bridge moves that restart request into the flag word
  // and returns IRES 0.
  EXPECT_EQ(Flag(), 4);
}

TEST_F(DaskrBridges, JacobianColumnsAreLockedEvenAfterTheModelRaisedItsFlag) {
  run_.locked();
  CrossingCircuit::State().raiseAt = 1;
  // 7 and 13 are markers; the last two checks prove that Jacobian evaluations write neither word
  // back.
  Flag() = 7;
  ipar_[d::ipar::kPerturbedColumn] = 13;
  struct Point {
    double t;
    std::vector<double> y, yp;
  };
  // The base point, then each unknown of y in turn shifted by 1e-7, as a difference column would
  // perturb it.
  const Point points[] = {
      {1.0, {2.0, 5.0}, {0.5, 0.0}},
      {1.0, {2.0 + 1e-7, 5.0}, {0.5, 0.0}},
      {1.0, {2.0, 5.0 + 1e-7}, {0.5, 0.0}},
  };
  for (const Point &p : points) {
    EXPECT_EQ(Evaluate(true, p.t, p.y, p.yp), 0);
    // delta holds the complete residual at the perturbed point.
    EXPECT_EQ(delta_, (std::vector<double>{p.t - p.y[0] - p.yp[0], p.y[1] - p.y[0] * p.y[0]}));
  }
  // raiseAt = 1 makes the second call raise 4, yet the third call still enters with
  // QOR_DISCON_LOCKED.
  EXPECT_EQ(CrossingCircuit::State().entryFlags,
            (std::vector<int>{QOR_DISCON_LOCKED, QOR_DISCON_LOCKED, QOR_DISCON_LOCKED}))
      << "the call after the one that raised 4 is still locked";
  EXPECT_EQ(Flag(), 7) << "IPAR(20) untouched";
  EXPECT_EQ(ipar_[d::ipar::kPerturbedColumn], 13) << "IPAR(21) untouched";
}

}  // namespace
