// Bisection in the unknowns of the consistent initialisation.
#include <gtest/gtest.h>

#include <vector>

#include "../support/dassl_circuits.h"
#include "../support/linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/accurate_jacobian.h"
#include "solvers/init_state.h"

namespace {

using qortest::Calls;
using qortest::CrossingCircuit;

// y1 (mode 0) crosses 0.3 between phi = 0 and y = 1; the others sit still
// (unknown 1 of mode 1 with phi = y, unknown 2 of mode 2 with phi = y').
TEST(LocateDiscontinuity, BracketsCrossingWithinNeighbouringDoubles) {
  for (int mindishan : {0, 1}) {
    qortest::TestModel model(qortest::ModelSizes{3, 1, 3, &CrossingCircuit::Residual});
    qor::InitState().MODE = {0, 1, 2};
    qor::InitState().MINDISHAN = mindishan;
    std::vector<double> y{1.0, 4.0, 5.0}, yp{0.5, 0.25, -2.0}, phi{0.0, 4.0, -2.0}, delta(3);
    Calls().Clear();
    int flag = 3;
    LocateDiscontinuity(model.system(), 3, 0.0, y.data(), yp.data(), phi.data(), delta.data(),
                        &flag);
    EXPECT_LE(phi[0], CrossingCircuit::kThreshold);
    EXPECT_GT(y[0], CrossingCircuit::kThreshold);
    EXPECT_EQ(nextnum(phi[0], 1.0), y[0]) << "neighbouring doubles";
    EXPECT_EQ(y[1], 4.0);
    EXPECT_EQ(y[2], 5.0);
    EXPECT_EQ(yp, (std::vector<double>{0.5, 0.25, -2.0}));
    EXPECT_EQ(phi[1], 4.0);
    EXPECT_EQ(phi[2], -2.0);
    ASSERT_FALSE(Calls().entryFlags.empty());
    EXPECT_EQ(Calls().entryFlags.front(), mindishan ? 0 : 2) << "free evaluation first";
    EXPECT_LT(Calls().entryFlags.size(), 200u);
  }
}

// A restart request passed in means no bisection at all.
TEST(LocateDiscontinuity, RestartFlagSkipsBisection) {
  qortest::TestModel model(qortest::ModelSizes{3, 1, 3, &CrossingCircuit::Residual});
  qor::InitState().MODE = {0, 0, 0};
  std::vector<double> y{1.0, 0.0, 0.0}, yp(3, 0.0), phi(3, 0.0), delta(3);
  Calls().Clear();
  int flag = 4;
  LocateDiscontinuity(model.system(), 3, 0.0, y.data(), yp.data(), phi.data(), delta.data(), &flag);
  EXPECT_EQ(flag, 4);
  EXPECT_TRUE(Calls().entryFlags.empty());
  EXPECT_EQ(y[0], 1.0);
}

}  // namespace
