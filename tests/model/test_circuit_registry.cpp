// Column row lists handed through the circuit seam: a circuit that is not
// generated (a user's network) may hand lists that name rows outside its
// unknowns or out of order. They are checked when the circuit is registered;
// bad ones are refused with a message and the run compares every row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/driver_circuits.h"
#include "model/circuit_descriptor.h"
#include "model/lifecycle.h"
#include "quentorix_.h"
#include "runtime/qorutils.h"
#include "solvers/jacobian_column_rows.h"
#include "solvers/sparse/sparse_matrix.h"

namespace {

// Four decays y_k' = -(k + 1) y_k from y_k(0) = 1 (so y_k = e^-(k+1)t) and
// the algebraic z = y_0 + y_3. Enough unknowns for the integrator to form
// the iteration matrix by columns.
struct Decays {
  static constexpr int kStates = 4;
  static constexpr int kUnknowns = kStates + 1;
  static constexpr char kName[] = "decays_";

  static void Initialize(GlobalSystem *system, double *) {
    for (int k = 0; k < kStates; ++k) system->y[k] = 1.0;
    system->y[kStates] = 2.0;
  }
  static double Row(int r, const double *y, const double *yp) {
    if (r < kStates) return -(r + 1) * y[r] - yp[r];
    return y[kStates] - (y[0] + y[3]);
  }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    qortest::driver_detail::EnterEvaluation(t, *ires);
    for (int r = 0; r < kUnknowns; ++r) {
      delta[r] = Row(r, y, yp);
      system->variables[r] = y[r];
    }
    qortest::driver_detail::LeaveEvaluation(system);
  }
  // Column c changes its own row, and the algebraic row when c is y_0 or y_3.
  static bool Reaches(int c, int r) { return r == c || (r == kStates && (c == 0 || c == 3)); }
  static void Column(GlobalSystem *, double, double *y, double *yp, double *delta, int c) {
    for (int r = 0; r < kUnknowns; ++r)
      if (Reaches(c, r)) delta[r] = Row(r, y, yp);
  }
};

// The rows the columns reach, laid out as a circuit hands them.
struct Lists {
  std::vector<int> start{0}, rows;
  QorColumnRows lists{};
  Lists() {
    for (int c = 0; c < Decays::kUnknowns; ++c) {
      for (int r = 0; r < Decays::kUnknowns; ++r)
        if (Decays::Reaches(c, r)) rows.push_back(r);
      start.push_back(static_cast<int>(rows.size()));
    }
    lists = QorColumnRows{&Decays::Column, Decays::kUnknowns, start.data(), rows.data()};
  }
  Lists(const Lists &) = delete;
  Lists &operator=(const Lists &) = delete;
};

const int kConstraint[Decays::kUnknowns] = {0, 0, 0, 0, 1};

QorCircuitDescriptor DecaysWith(const QorColumnRows *lists) {
  QorCircuitDescriptor d{};
  d.name = Decays::kName;
  d.numExplicit = Decays::kStates;
  d.numUnknowns = Decays::kUnknowns;
  d.numVariables = Decays::kUnknowns;
  d.is_constraint = kConstraint;
  d.Initialize = &Decays::Initialize;
  d.res = &Decays::Residual;
  d.Jres = &Decays::Column;
  d.columnRows = lists;
  return d;
}

class CircuitRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qor_registry_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // Registers the circuit and makes its system (as the first export does).
  void Register(const QorCircuitDescriptor &circuit) {
    capture.clear();
    QorRegisterCircuit(&circuit);
    registration = capture.err();
    ASSERT_EQ(_constructFileNames((dir / circuit.name).string().c_str(), nullptr), 0);
  }
  const QorColumnRows *Kept() { return qor::ColumnRowsOf(GetGlobalSystem(), Decays::kUnknowns); }

  qortest::CaptureMessages capture;
  std::filesystem::path dir;
  std::string registration;  // what the registration printed
};

TEST_F(CircuitRegistry, SoundListsAreKeptWithoutAWord) {
  Lists good;
  const QorCircuitDescriptor circuit = DecaysWith(&good.lists);
  Register(circuit);
  EXPECT_EQ(registration, "");
  EXPECT_EQ(QorRegisteredColumnRows(), &good.lists);
  EXPECT_EQ(Kept(), &good.lists);
}

// Each case spoils the sound lists (columns 0 and 3 list rows {0, 4} and
// {3, 4}, the others their own row) in one way.
TEST_F(CircuitRegistry, ListsOutOfRangeOrOutOfOrderAreRefusedWithAMessage) {
  struct Case {
    const char *what;
    void (*spoil)(Lists &);
    const char *fault;
  };
  const Case cases[] = {
      {"row past the last unknown", [](Lists &l) { l.rows[1] = 5; },
       "column 0 lists row 5, outside 0 to 4"},
      {"far past", [](Lists &l) { l.rows[5] = 1 << 20; },
       "column 3 lists row 1048576, outside 0 to 4"},
      {"negative row", [](Lists &l) { l.rows[2] = -1; }, "column 1 lists row -1, outside 0 to 4"},
      {"descending", [](Lists &l) { std::swap(l.rows[4], l.rows[5]); },
       "column 3 lists row 3 after row 4"},
      {"repeated", [](Lists &l) { l.rows[1] = 0; }, "column 0 lists row 0 after row 0"},
      {"column ending before its start", [](Lists &l) { l.start[3] = 2; },
       "column 2 ends at 2 before its start 3"},
      {"negative first start", [](Lists &l) { l.start[0] = -1; }, "column 0 starts at -1"},
      {"columns for another size", [](Lists &l) { l.lists.columns = 6; },
       "they hold 6 columns for 5 unknowns"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Lists bad;
    c.spoil(bad);
    const QorCircuitDescriptor circuit = DecaysWith(&bad.lists);
    Register(circuit);
    EXPECT_EQ(registration, std::string("QorRegisterCircuit: the column row lists of circuit "
                                        "decays_ are refused: ") +
                                c.fault + ".\nEvery Jacobian column will be compared over all rows.\n");
    EXPECT_EQ(QorRegisteredColumnRows(), nullptr);
    EXPECT_EQ(Kept(), nullptr);
    QORSignalModelUnload();
  }
  // A later circuit with sound lists is not held to the refusal.
  Lists good;
  const QorCircuitDescriptor circuit = DecaysWith(&good.lists);
  Register(circuit);
  EXPECT_EQ(Kept(), &good.lists);
}

// A run through the exports with lists whose row lies far outside the
// unknowns: the iteration matrix never reads or writes that row, and the run
// reaches the exact solution as a run with sound lists does.
TEST_F(CircuitRegistry, RunWithRefusedListsComparesEveryRowAndStaysRight) {
  int sparse = 1;  // the lists serve the column-compressed matrix
  setusesparse_(&sparse);
  for (const bool spoiled : {false, true}) {
    SCOPED_TRACE(spoiled ? "refused lists" : "sound lists");
    Lists lists;
    if (spoiled) lists.rows[5] = 1 << 20;
    const QorCircuitDescriptor circuit = DecaysWith(&lists.lists);
    Register(circuit);
    EXPECT_EQ(Kept() == nullptr, spoiled);
    setfinaltime_(1.0);
    ASSERT_EQ(STDSIMInitModel(0.0, 0.5, 0.5, 1e-8, 0, 0, 0, 0, 8, 0, 0, 0, nullptr, nullptr), 0)
        << capture.err();
    ASSERT_EQ(STDSIMdoAStep2(0.5, 0, 0, nullptr, nullptr), 0) << capture.err();
    ASSERT_EQ(STDSIMdoAStep2(1.0, 0, 0, nullptr, nullptr), 0) << capture.err();
    const GlobalSystem *system = GetGlobalSystem();
    EXPECT_GT(system->runStats->jacobianEvaluations, 0) << "the run formed its iteration matrix";
    for (int k = 0; k < Decays::kStates; ++k)
      EXPECT_NEAR(system->y[k], std::exp(-(k + 1.0)), 1e-5) << "y" << k << " = e^-(k+1)t at t = 1";
    EXPECT_NEAR(system->y[4], std::exp(-1.0) + std::exp(-4.0), 1e-5) << "z = y0 + y3";
    ASSERT_EQ(STDSIMTerminate(), 0);
    QORSignalModelUnload();
  }
}

}  // namespace
