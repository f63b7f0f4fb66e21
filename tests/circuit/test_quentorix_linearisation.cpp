// E = -dF/dy' and A = dF/dy of the steam network over all 169 unknowns, as a
// consistent start's mode analysis and the accurate iteration matrix form
// them: by the circuit's per-column re-evaluation (the default) they equal
// the matrices of full residuals bit for bit, and a linearisation repeated at
// one state gives the same matrices, because every perturbed evaluation
// starts from the warm-start memories the linearisation began with.
//
// Two states: the steady start right after the start-up, and the restart at
// the collector's setpoint step's located switch (about 0.1285 s), taken
// inside the run just before that restart's search analyses its modes (the
// branch the free evaluation switched is then taken). Full residuals are
// chosen by switching the per-column Jacobian off for the process, so each
// state runs in its own test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/settings/run_type_flags.h"
#include "solvers/linear_analysis/la_linearise.h"
#include "qortpf_circuit.h"
#include "support/steam_base_states.h"
#include "support/steam_network.h"

namespace {

using Dense = std::vector<double>;  // column-major, 169 x 169

struct Linearised {
  Dense E, A;
};

Dense ToDense(SparseMatrix *m, int n) {
  Dense d(size_t(n) * size_t(n));
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) d[size_t(c) * size_t(n) + size_t(r)] = GetMatValue(m, r, c);
  return d;
}

// E and A over all unknowns at (t, y, y'), column-compressed as the search
// makes them; y and y' come back unchanged.
Linearised Linearise(double t, double *y, double *yp) {
  GlobalSystem *system = GetGlobalSystem();
  const int n = system->numUnknowns;
  SparseMatrix *E = GetSparseMatrixPtr(n, n, 1);
  SparseMatrix *A = GetSparseMatrixPtr(n, n, 1);
  EXPECT_EQ(DComputeE(system, n, n, t, y, yp, 1, E), 1);
  EXPECT_EQ(DComputeA(system, n, n, t, y, yp, 1, A), 1);
  Linearised out{ToDense(E, n), ToDense(A, n)};
  FreeSparseMatrix(E);
  FreeSparseMatrix(A);
  return out;
}

// The entries of two matrices that are not the same double, named.
::testing::AssertionResult BitForBit(const char *name, const Dense &got, const Dense &want,
                                     int n) {
  int differ = 0;
  std::string first;
  for (size_t k = 0; k < got.size(); ++k) {
    if (std::memcmp(&got[k], &want[k], sizeof(double)) == 0) continue;
    if (++differ <= 5)
      first += "\n  " + std::string(name) + " row " + std::to_string(int(k) % n) + " column " +
               std::to_string(int(k) / n) + ": " + std::to_string(got[k]) + " against " +
               std::to_string(want[k]);
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " entries differ" << first;
}

// The network's column entry, counted.
int columnCalls = 0;
const QorCircuitDescriptor *counted = quentorix_circuit();
void CountedColumn(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                   int column) {
  ++columnCalls;
  counted->Jres(system, t, y, yp, delta, column);
}

// At one state: by columns twice, then by full residuals twice.
void CompareAt(double t, double *y, double *yp) {
  const int n = GetGlobalSystem()->numUnknowns;
  ASSERT_EQ(IsIntOptDisabled(), 0);
  columnCalls = 0;
  const Linearised columns = Linearise(t, y, yp);
  const Linearised columnsAgain = Linearise(t, y, yp);
  // At least two evaluations per column of each matrix.
  EXPECT_GE(columnCalls, 8 * n);
  disableintopt_();
  columnCalls = 0;
  const Linearised full = Linearise(t, y, yp);
  const Linearised fullAgain = Linearise(t, y, yp);
  EXPECT_EQ(columnCalls, 0);

  EXPECT_TRUE(BitForBit("E", columns.E, full.E, n));
  EXPECT_TRUE(BitForBit("A", columns.A, full.A, n));
  EXPECT_TRUE(BitForBit("E again", columnsAgain.E, columns.E, n));
  EXPECT_TRUE(BitForBit("A again", columnsAgain.A, columns.A, n));
  EXPECT_TRUE(BitForBit("E again by full residuals", fullAgain.E, full.E, n));
  EXPECT_TRUE(BitForBit("A again by full residuals", fullAgain.A, full.A, n));
  // Something was linearised: every explicit state's derivative row.
  for (int i = 0; i + 1 < n; ++i)
    ASSERT_NEAR(columns.E[size_t(i) * size_t(n) + size_t(i)], 1.0, 1e-6) << i;
}

// The restart's search, spotted from the network's residual: its third
// evaluation (locked, after the free one) is the last before the mode
// analysis linearises, at the same unknowns.
struct Spotter {
  std::function<void(double, double *, double *)> atRestart;
  bool searching = false;
  int residuals = 0;
  double t = 0.0;
  bool done = false;
};
Spotter spotter;

void SpottingResidual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                      int *ires) {
  quentorix_circuit()->res(system, t, y, yp, delta, ires);
  const bool searching = isconstartrun_() != 0;
  if (searching && !spotter.searching) spotter.residuals = 0;
  spotter.searching = searching;
  if (!searching || spotter.done) return;
  // Only a restart inside a host step of 0.1 s: the located switch.
  if (std::fabs(t * 10.0 - std::round(t * 10.0)) < 1e-9) return;
  if (++spotter.residuals == 3) {
    spotter.done = true;
    spotter.t = t;
    spotter.atRestart(t, y, yp);
  }
}

const QorCircuitDescriptor *SpottingNetwork() {
  static const QorCircuitDescriptor spotting = [] {
    QorCircuitDescriptor c = *quentorix_circuit();
    c.res = &SpottingResidual;
    c.Jres = &CountedColumn;
    return c;
  }();
  return &spotting;
}

class SteamLinearisation : public qortest::SteamNetwork {
 protected:
  const QorCircuitDescriptor *Circuit() const override {
    counted = quentorix_circuit();  // another fixture may have counted its own network
    return SpottingNetwork();
  }
};

TEST_F(SteamLinearisation, ByColumnsEqualsFullResidualsAtTheSteadyStart) {
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(Init(), 0) << err();
  const GlobalSystem *s = GetGlobalSystem();
  std::vector<double> y = Unknowns(), yp = Derivatives();
  CompareAt(s->time, y.data(), yp.data());
  EXPECT_EQ(y, Unknowns());
  EXPECT_EQ(STDSIMTerminate(), 0);  // the end of the run frees what its start made
}

TEST_F(SteamLinearisation, ByColumnsEqualsFullResidualsAtTheSetpointStepsRestart) {
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(QORSetParam_double(qortest::RealEntry("CONS00", 16, 0), qortest::kCollectorSetpointStep), 1);
  ASSERT_EQ(Init(), 0) << err();
  spotter.atRestart = [](double t, double *y, double *yp) { CompareAt(t, y, yp); };
  Step(0.1);
  Step(0.2);
  ASSERT_TRUE(spotter.done) << "no restart inside the host step";
  EXPECT_NEAR(spotter.t, 0.1285, 5e-4);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// A fixture network whose implicit unknown's row no equation closes: the
// residual there is y' itself, which the unknown's column does not reach, so
// that E column goes by full residuals; the matrices are the same.
class ChargedVolumesLinearisation : public qortest::FixtureNetwork {
 protected:
  std::string Name() const override { return "qortpf_"; }
  const QorCircuitDescriptor *Circuit() const override {
    static const QorCircuitDescriptor withCount = [] {
      QorCircuitDescriptor c = *qortpf_circuit();
      c.Jres = &CountedColumn;
      return c;
    }();
    counted = qortpf_circuit();
    return &withCount;
  }
};

TEST_F(ChargedVolumesLinearisation, ByColumnsEqualsFullResiduals) {
  ASSERT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
  ASSERT_EQ(Init(), 0) << err();
  std::vector<double> y = Unknowns(), yp = Derivatives();
  CompareAt(GetGlobalSystem()->time, y.data(), yp.data());
}

}  // namespace
