// The incomplete-LU preconditioner of the DAE integrator's Krylov method: the
// parameter check and work lengths, exact factors reproducing the inverse of
// the difference iteration matrix (LAPACK as the oracle) with ILUT and with
// ILUTP swapping a column, the column scaling, and the set-up's failures.
// The work arrays are exactly their minimum lengths, so the sanitizer build
// catches any access past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_krylov_run.h"
#include "../../support/problems/coupled_linear_dae.h"
#include "../../support/warm_start_memory.h"
#include "../reference_lapack.h"
#include "solvers/daskr/daskr.h"

namespace {

using qortest::problems::CoupledLinearDae;
constexpr int kN = CoupledLinearDae::kN;

// dspsetup on NEQ = 100 with the driver's defaults, LWP = 30200, LIWP = 50701.
struct SetupCase {
  const char *name;
  void (*edit)(int *ipar, double *rpar, int &liwp);
  int ierr;
  int liwpMin;  // 0: not checked
};

TEST(DaskrIluSetup, ChecksTheBlockAndComputesTheLengths) {
  const SetupCase cases[] = {
      {"defaults", [](int *, double *, int &) {}, 0, 50701},
      {"lenpfac 1", [](int *ip, double *, int &) { ip[2] = 1; }, 3, 0},
      {"jacout without unit", [](int *ip, double *, int &) { ip[9] = 1; }, 12, 0},
      {"ILUTP negative permtol", [](int *, double *rp, int &) { rp[1] = -1.0; }, 22, 0},
      // ILUT needs no permtol and no permutation segment: 2 NEQ fewer ints.
      {"ILUT negative permtol",
       [](int *ip, double *rp, int &) {
         ip[4] = 1;
         rp[1] = -1.0;
       },
       0, 50501},
      {"IWP one short", [](int *, double *, int &liwp) { liwp = 50700; }, 31, 50701},
  };
  for (const SetupCase &c : cases) {
    int n = 100;
    std::vector<int> ipar(30, 0);
    std::vector<double> rpar(2, 0.0);
    qortest::DriverPreconditionerDefaults(n, ipar.data(), rpar.data());
    int lwp = 30200, liwp = 50701, ierr = -1, lwpMin = 0, liwpMin = 0;
    c.edit(ipar.data(), rpar.data(), liwp);
    qortest::CaptureMessages capture;
    dspsetup(&n, &lwp, &liwp, rpar.data(), ipar.data(), &ierr, &lwpMin, &liwpMin);
    EXPECT_EQ(ierr, c.ierr) << c.name;
    if (c.liwpMin != 0) {
      EXPECT_EQ(lwpMin, 30200) << c.name;
      EXPECT_EQ(liwpMin, c.liwpMin) << c.name;
    }
    EXPECT_TRUE(capture.err().empty() && capture.out().empty()) << c.name;
  }
}

// The preconditioner of the 12-unknown DAE, built at y = y' = 0 with cj = 2
// into work arrays of exactly the minimum lengths.
class IluOnCoupledDae : public ::testing::Test {
 protected:
  void SetUp() override { CoupledLinearDae::Reset(); }
  void TearDown() override { CoupledLinearDae::Reset(); }

  void Configure(int ipremeth, int jscalcol) {
    qortest::DriverPreconditionerDefaults(kN, ipar.data(), rpar.data());
    ipar[4] = ipremeth;
    ipar[5] = 11;     // lfililut: complete rows
    ipar[10] = jscalcol;
    rpar[0] = 0.0;    // tolilut: nothing dropped
    rpar[1] = 0.05;   // permtol
    int big = 1 << 30, zero = 0, ierr = 0, lwpMin = 0, liwpMin = 0;
    dspsetup(&n, &big, &zero, rpar.data(), ipar.data(), &ierr, &lwpMin, &liwpMin);
    wp.assign(static_cast<size_t>(lwpMin), 0.0);
    iwp.assign(static_cast<size_t>(liwpMin), 0);
  }

  // The set-up; ier out.
  int Build() {
    int ires = 0, ier = 0;
    double t = 0.0, h = 0.01;
    std::vector<double> savr(kN, 0.0), wk(kN, 0.0);
    djacilu(run.system(), &ires, &n, &t, y.data(), yp.data(), rewt.data(), savr.data(),
            wk.data(), &h, &cj, wp.data(), iwp.data(), &ier, rpar.data(), ipar.data());
    return ier;
  }

  std::vector<double> Solve(std::vector<double> b, const std::vector<double> &wght) {
    double t = 0.0, eplin = 0.05;
    int ier = -1;
    std::vector<double> wk(kN, 0.0), savr(kN, 0.0);
    dpsolilu(&n, &t, y.data(), yp.data(), savr.data(), wk.data(), &cj,
             const_cast<double *>(wght.data()), wp.data(), iwp.data(), b.data(), &eplin, &ier,
             rpar.data(), ipar.data());
    EXPECT_EQ(ier, 0);
    return b;
  }

  static std::vector<double> Reference(std::vector<double> b, double cj) {
    std::vector<double> a = CoupledLinearDae::IterationMatrix(cj);
    std::vector<int> ipiv(kN);
    const int nrhs = 1;
    int info = 0;
    dgesv_(&kN, &nrhs, a.data(), &kN, ipiv.data(), b.data(), &kN, &info);
    EXPECT_EQ(info, 0);
    return b;
  }

  // Largest deviation from dgesv_'s A^-1 b over three right-hand sides,
  // relative to the solution's size.
  double WorstRelativeError(const std::vector<double> &wght) {
    double worst = 0.0;
    for (int r = 0; r < 3; ++r) {
      std::vector<double> b(kN);
      for (int i = 0; i < kN; ++i) b[i] = std::sin(1.0 + i * (r + 1)) + (r == 2 ? i : 0);
      const std::vector<double> x = Solve(b, wght);
      const std::vector<double> ref = Reference(b, cj);
      double size = 0.0, err = 0.0;
      for (int i = 0; i < kN; ++i) {
        size = std::max(size, std::fabs(ref[i]));
        err = std::max(err, std::fabs(x[i] - ref[i]));
      }
      worst = std::max(worst, err / size);
    }
    return worst;
  }

  // ILUTP's column permutation (entry k: the original column in position k).
  std::vector<int> ColumnPermutation(bool reordered) const {
    // lqperm + NEQ with reordering, else after the factors (ljlu + lenplumx).
    const int liwk1 = reordered ? ipar[25] + kN : ipar[22] + (ipar[2] + ipar[3]) * kN;
    return {iwp.begin() + (liwk1 + 2 * kN - 1), iwp.begin() + (liwk1 + 3 * kN - 1)};
  }

  qortest::DaskrRun run{CoupledLinearDae::Make()};
  int n = kN;
  double cj = 2.0;
  std::vector<double> y = std::vector<double>(kN, 0.0), yp = std::vector<double>(kN, 0.0);
  // Powers of two, so the difference increments stay exact.
  std::vector<double> rewt = [] {
    std::vector<double> w(kN);
    for (int i = 0; i < kN; ++i) w[i] = std::ldexp(1.0, i % 3 - 1);
    return w;
  }();
  std::vector<int> ipar = std::vector<int>(30, 0);
  std::vector<double> rpar = std::vector<double>(2, 0.0);
  std::vector<double> wp;
  std::vector<int> iwp;
};

TEST_F(IluOnCoupledDae, IlutFactorsInvertTheIterationMatrix) {
  Configure(1, 0);
  ASSERT_EQ(Build(), 0);
  EXPECT_LT(WorstRelativeError(rewt), 1e-10);
  EXPECT_EQ(ipar[19], 1);  // the flag word is left locked
}

// Every group of difference columns starts from the memory the base residual
// left, and the set-up leaves the memory as it found it.
TEST_F(IluOnCoupledDae, DifferenceGroupsStartFromTheBaseMemories) {
  using qortest::WarmStartMemory;
  struct Remembering {
    static void Residual(GlobalSystem *s, double t, double *y, double *yp, double *delta,
                         int *ires) {
      WarmStartMemory::Use();
      CoupledLinearDae::Residual(s, t, y, yp, delta, ires);
    }
  };
  Configure(1, 0);
  WarmStartMemory::Register();
  run.system()->slots.residual = &Remembering::Residual;
  WarmStartMemory::Value() = 7.0;
  ASSERT_EQ(Build(), 0);
  ASSERT_FALSE(WarmStartMemory::Seen().empty());
  EXPECT_EQ(WarmStartMemory::Seen(), std::vector<double>(WarmStartMemory::Seen().size(), 7.0));
  EXPECT_EQ(WarmStartMemory::Value(), 7.0);
}

// Reverse breadth-first reordering from unknown 1 eliminates that unknown
// last, where no column is left to swap with; the swap is shown in natural
// order, and the reordered factors must be exact as well.
TEST_F(IluOnCoupledDae, IlutpSolveUndoesItsColumnSwap) {
  std::vector<double> &k = CoupledLinearDae::K();
  std::vector<double> &m = CoupledLinearDae::M();
  k[0] = 0.01;  // a(1,1)
  k[1] = 1.0;   // a(1,2)
  m[0] = m[1] = 0.0;
  for (int ireorder : {0, 1}) {
    Configure(2, 0);
    ipar[6] = ireorder;
    int big = 1 << 30, zero = 0, ierr = 0, lwpMin = 0, liwpMin = 0;
    dspsetup(&n, &big, &zero, rpar.data(), ipar.data(), &ierr, &lwpMin, &liwpMin);
    wp.assign(static_cast<size_t>(lwpMin), 0.0);
    iwp.assign(static_cast<size_t>(liwpMin), 0);
    ASSERT_EQ(Build(), 0);
    if (ireorder == 0) {
      const std::vector<int> q = ColumnPermutation(false);
      EXPECT_EQ(q[0], 2) << "ILUTP must swap columns 1 and 2";
    }
    EXPECT_LT(WorstRelativeError(rewt), 1e-10) << "ireorder " << ireorder;
  }
}

// The Krylov solve passes REWT / sqrt(n); the set-up scaled with sqrt(n) in
// single precision, hence the looser agreement.
TEST_F(IluOnCoupledDae, ColumnScalingIsUndoneByTheKrylovWeights) {
  Configure(1, 1);
  ASSERT_EQ(Build(), 0);
  std::vector<double> wght(kN);
  for (int i = 0; i < kN; ++i) wght[i] = rewt[i] / std::sqrt(12.0);
  const double err = WorstRelativeError(wght);
  EXPECT_LT(err, 1e-6);
  EXPECT_GT(err, 1e-12);  // the single-precision root does show
}

TEST_F(IluOnCoupledDae, ZeroRowEndsTheSetUpWithItsNumberAndNoMessage) {
  for (int j = 0; j < kN; ++j) CoupledLinearDae::K()[4 * kN + j] = 0.0;
  CoupledLinearDae::M()[4 * kN + 4] = CoupledLinearDae::M()[4 * kN + 5] = 0.0;
  Configure(2, 1);
  qortest::CaptureMessages capture;
  EXPECT_EQ(Build(), 5);
  EXPECT_TRUE(capture.err().empty()) << capture.err();
}

// Jacobian storage of 2 NEQ: the (2 NEQ + 1)-th non-zero in the set-up's
// column-by-column order does not fit, and the run stops.
TEST_F(IluOnCoupledDae, JacobianStorageOverflowNamesTheElementAndStopsTheRun) {
  qortest::KrylovRun krylov(CoupledLinearDae::Make());
  krylov.ipar[2] = 2;  // lenpfac
  krylov.SizePreconditioner();
  // The first step's iteration matrix has the structure of K + cj M.
  const std::vector<double> a = CoupledLinearDae::IterationMatrix(1.0);
  int count = 0, row = 0, col = 0;
  for (int j = 0; j < kN && row == 0; ++j) {
    for (int i = 0; i < kN; ++i) {
      if (a[i + j * kN] == 0.0) continue;
      if (++count == 2 * kN + 1) {
        row = i + 1;
        col = j + 1;
        break;
      }
    }
  }
  ASSERT_NE(row, 0);
  // A non-zero start, so the step has something to integrate.
  for (int i = 0; i < kN; ++i) krylov.y[i] = (i == 3 || i == 8) ? 0.0 : 1.0;
  qortest::CaptureMessages capture;
  // Consistent y' does not matter: the run stops at the first set-up.
  EXPECT_EQ(krylov.Call(1.0), -11);
  const std::string expected = "\nDJCAL -- More storage neeeded for Jacobian\n\nIncrease LENPFAC\n"
                               "\nStorage exceeded at (i,j)=(" +
                               std::to_string(row) + "," + std::to_string(col) + ")\n\n";
  EXPECT_NE(capture.err().find(expected), std::string::npos) << capture.err();
  EXPECT_NE(capture.err().find("the non linear system solver has"), std::string::npos);
  EXPECT_NE(capture.err().find(" failed to converge due to an unrecoverable error.\n\n"),
            std::string::npos);
}

}  // namespace
