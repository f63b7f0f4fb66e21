// Jacobian columns of qorconv_, whose pipe and volumes take each pressure
// they are handed to SI units in place and back. Every column re-runs the
// pipe, so it converts the pressure of the volume it does not perturb as
// well, a pressure none of its steps stores: only the column's save and
// restore of the arguments its calls may write bring that one back. Taken to
// the MPa and back, the pressures below move by a bit at each of their first
// six round trips, so a converted argument taken for one the call only reads
// is left changed after the column.
#include <vector>

#include "qorconv_circuit.h"
#include "support/column_equivalence.h"
#include "support/fixture_network.h"

namespace {

using qortest::ColumnCheck;

class ConversionColumns : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qorconv_"; }
  const QorCircuitDescriptor *Circuit() const override { return qorconv_circuit(); }
  // Every call's conversion: 0 to Pa, 1 to MPa (the integer parameter of
  // the pipe and of both volumes).
  void Convert(int mode) const {
    for (int k = 0; k < 3; ++k) Integers()[k] = mode;
  }
};

// kPa pressures that the Pa round trip (x 1000, / 1000) moves once and the
// MPa round trip (x 0.001, x 1000) moves at each of six calls in a row
// (searched for by hand).
const std::vector<double> kPressures = {115.5634, 478.1214};

TEST_F(ConversionColumns, EveryColumnLeavesEveryVariableAsItFoundIt) {
  for (double P : kPressures) {
    EXPECT_NE(P * 1000.0 / 1000.0, P) << P;
    double moved = P;
    for (int call = 0; call < 6; ++call) {
      const double next = moved * 0.001 * 1000.0;
      EXPECT_NE(next, moved) << P << ", round trip " << call;
      moved = next;
    }
  }
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0) << err();
  // The unknowns: the two pressures and the pipe's flow (kPa/s).
  std::vector<double> y = kPressures, yp = {0.25, -0.5, 0.125};
  y.push_back(-3.0);
  struct Case {
    int mode;
    const char *what;
    bool fullResidual;  // the rows are the full residual's too
  };
  // A pressure the round trip gives back from its second call on meets
  // every later call of the residual and of a column as the same value; one
  // that keeps moving meets a column's calls moved by the residual's, so
  // only the variables are owed there.
  const Case cases[] = {
      {0, "to Pa and back", true},
      {1, "to MPa and back", false},
  };
  for (const Case &c : cases) {
    Convert(c.mode);
    for (int column : {0, 1, 2}) {
      const ColumnCheck check = qortest::CheckColumn(GetGlobalSystem(), 0.0, y, yp, column);
      EXPECT_TRUE(check.variablesChanged.empty()) << c.what << ", " << check.Describe();
      EXPECT_FALSE(check.vectorsChanged) << c.what << ", " << check.Describe();
      if (c.fullResidual) EXPECT_TRUE(check.rowMismatches.empty()) << c.what << ", " << check.Describe();
    }
    for (const ColumnCheck &check :
         qortest::CheckColumnsInARow(GetGlobalSystem(), 0.0, y, yp, {0, 1, 2, 2, 1, 0})) {
      EXPECT_TRUE(check.variablesChanged.empty()) << c.what << " in a row, " << check.Describe();
      EXPECT_FALSE(check.vectorsChanged) << c.what << " in a row, " << check.Describe();
      if (c.fullResidual)
        EXPECT_TRUE(check.rowMismatches.empty()) << c.what << " in a row, " << check.Describe();
    }
  }
  EXPECT_EQ(STDSIMTerminate(), 0);
}

}  // namespace
