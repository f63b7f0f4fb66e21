// The GMRES pieces of the DAE integrator's Krylov method: the Givens QR of the
// Hessenberg matrix with its least-squares solve (LAPACK's dgels_ as the
// oracle), the orthogonalisation, and the early exits of a pass and a solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "../../support/daskr_krylov_run.h"
#include "../../support/problems/coupled_linear_dae.h"
#include "../reference_lapack.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::problems::CoupledLinearDae;

// Fills a random 7 by 6 upper Hessenberg matrix, triangularises it column by column, solves the
// least-squares problem from the factored form, and compares the result with dgels_ on the same
// matrix and right-hand side.
TEST(DaskrGmres, GivensQrAndLeastSquaresMatchLapack) {
  constexpr int kRows = 7, kCols = 6;
  std::mt19937 gen(20261215);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> hes(kRows * kCols, 0.0);  // column-major, leading dimension 7
  // Column j gets entries only in rows 0 to j + 1: its upper triangle plus one subdiagonal entry.
  for (int j = 0; j < kCols; ++j)
    for (int i = 0; i <= j + 1 && i < kRows; ++i) hes[i + j * kRows] = u(gen);
  std::vector<double> b(kRows);
  for (double &v : b) v = u(gen);

  std::vector<double> a = hes, q(2 * kCols);
  int lda = kRows, info = -1;
  // The factor grows one column per call, n = 1 to 6, as the Krylov iteration adds columns; a and
  // q carry the state from one call to the next.
  for (int ll = 1; ll <= kCols; ++ll) {
    int n = ll;
    dheqr_(a.data(), &lda, &n, q.data(), &info, &n);
    ASSERT_EQ(info, 0);
  }
  std::vector<double> x = b;
  int n = kCols;
  // x enters as b and comes back with the solution in its first kCols entries, which are the only
  // ones compared.
  dhels_(a.data(), &lda, &n, q.data(), x.data());

  std::vector<double> ref = b, la = hes, work(256);
  const int m = kRows, cols = kCols, nrhs = 1, lwork = 256;
  // With "N", dgels_ solves the full-rank least-squares problem and leaves the solution in the
  // first kCols entries of ref; the trailing 1 is the hidden length of the character argument.
  dgels_("N", &m, &cols, &nrhs, la.data(), &m, ref.data(), &m, work.data(), &lwork, &info, 1);
  ASSERT_EQ(info, 0);
  // The absolute 1e-14 keeps a reference component near zero from demanding exact agreement.
  for (int i = 0; i < kCols; ++i) EXPECT_NEAR(x[i], ref[i], 1e-12 * std::fabs(ref[i]) + 1e-14);
}

TEST(DaskrGmres, OrthogonalisationLeavesTheNewVectorOrthogonal) {
  constexpr int kNeq = 9, kPrevious = 5;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // An orthonormal basis by Gram-Schmidt of random vectors.
  std::vector<double> v(kNeq * (kPrevious + 1), 0.0);
  // Classical Gram-Schmidt on random vectors; the previous columns are already normalised, so each
  // projection coefficient is a plain dot product.
  for (int k = 0; k < kPrevious; ++k) {
    double *col = &v[k * kNeq];
    for (int i = 0; i < kNeq; ++i) col[i] = u(gen);
    for (int j = 0; j < k; ++j) {
      double dot = 0.0;
      for (int i = 0; i < kNeq; ++i) dot += col[i] * v[j * kNeq + i];
      for (int i = 0; i < kNeq; ++i) col[i] -= dot * v[j * kNeq + i];
    }
    double norm = 0.0;
    for (int i = 0; i < kNeq; ++i) norm += col[i] * col[i];
    for (int i = 0; i < kNeq; ++i) col[i] /= std::sqrt(norm);
  }
  // A new vector nearly in their span: the re-orthogonalisation must act.
  std::vector<double> vnew(kNeq);
  // The built-in coefficients are 1 on v0 and 2 on v1; after subtracting them only about 1e-9
  // remains, so one pass loses most of its relative accuracy to cancellation.
  for (int i = 0; i < kNeq; ++i) vnew[i] = v[i] + 2.0 * v[kNeq + i] + 1e-9 * u(gen);
  std::vector<double> hes((kPrevious + 1) * kPrevious, 0.0);
  // ll = kmp = 5: the new vector is the sixth and is checked below against all five previous ones.
  int neq = kNeq, ll = kPrevious, ldhes = kPrevious + 1, kmp = kPrevious;
  double snormw = 0.0;
  dorth_(vnew.data(), v.data(), hes.data(), &neq, &ll, &ldhes, &kmp, &snormw);
  double norm = 0.0;
  for (double x : vnew) norm += x * x;
  // snormw must match the norm of what dorth_ leaves in vnew.
  EXPECT_NEAR(snormw, std::sqrt(norm), 1e-6 * std::sqrt(norm));
  for (int k = 0; k < kPrevious; ++k) {
    double dot = 0.0;
    for (int i = 0; i < kNeq; ++i) dot += vnew[i] * v[k * kNeq + i];
    EXPECT_LT(std::fabs(dot), 1e-12 * std::max(1.0, std::sqrt(norm))) << "basis vector " << k;
  }
  // The coefficients land in Hessenberg column ll - 1 (zero-based), rows 0 and 1.
  EXPECT_NEAR(hes[0 + (ll - 1) * ldhes], 1.0, 1e-8);
  EXPECT_NEAR(hes[1 + (ll - 1) * ldhes], 2.0, 1e-8);
}

// The Krylov block and the preconditioner of the 12-unknown DAE, laid out in
// wm and iwm as the entry does, the preconditioner built at y = y' = 0.
class KrylovSolveOnCoupledDae : public ::testing::Test {
 protected:
  static constexpr int kN = CoupledLinearDae::kN;
  void SetUp() override {
    CoupledLinearDae::Reset();
    qortest::DriverPreconditionerDefaults(kN, ipar.data(), rpar.data());
    int big = 1 << 30, zero = 0, ierr = 0, lwp = 0, liwp = 0;
    dspsetup(&n, &big, &zero, rpar.data(), ipar.data(), &ierr, &lwp, &liwp);
    // The Krylov block precedes the preconditioner in wm; with kN = maxl = 12 it holds 12 * 15 +
    // 15 * 12 + 1 = 361 doubles, so LOCWP is 362.
    const int block = kN * (maxl + 3) + (maxl + 3) * maxl + 1;
    wm.assign(static_cast<size_t>(block + lwp), 0.0);
    iwm.assign(static_cast<size_t>(d::iwork::kFixedLength + liwp), 0);
    iwm[d::iwork::MAXL] = maxl;
    iwm[d::iwork::KMP] = maxl;
    iwm[d::iwork::NRMAX] = 5;
    // LOCWP and LOCIWP are one-based, so wm.data() + block here and wm.data() + LOCWP - 1 in the
    // dspigm_ call address the same start.
    iwm[d::iwork::LOCWP] = block + 1;
    iwm[d::iwork::LOCIWP] = d::iwork::kFixedLength + 1;
    int ires = 0, ier = 0;
    double h = 0.01;
    std::vector<double> wk(kN);
    djacilu(run.system(), &ires, &n, &t, y.data(), yp.data(), wt.data(), savr.data(), wk.data(),
            &h, &cj, wm.data() + block, iwm.data() + d::iwork::kFixedLength, &ier, rpar.data(),
            ipar.data());
    ASSERT_EQ(ier, 0);
  }
  void TearDown() override { CoupledLinearDae::Reset(); }

  // x carries the right-hand side in and the correction out; iersl starts at -7 so a returned 0
  // shows dslvk_ set it.
  int Solve(std::vector<double> &x, double eplin) {
    int ires = 0, iersl = -7;
    double sqrtn = std::sqrt(double(kN)), rsqrtn = 1.0 / sqrtn, rhok = 0.0;
    dslvk_(run.system(), &n, y.data(), &t, yp.data(), savr.data(), x.data(), wt.data(),
           wm.data(), iwm.data(), &ires, nullptr, &iersl, &cj, &eplin, &sqrtn, &rsqrtn, &rhok,
           rpar.data(), ipar.data());
    EXPECT_EQ(ires, 0);
    return iersl;
  }

  qortest::DaskrRun run{CoupledLinearDae::Make()};
  int n = kN, maxl = kN;
  double t = 0.0, cj = 2.0;
  std::vector<double> y = std::vector<double>(kN, 0.0), yp = std::vector<double>(kN, 0.0);
  std::vector<double> savr = std::vector<double>(kN, 0.0), wt = std::vector<double>(kN, 1.0);
  std::vector<int> ipar = std::vector<int>(30, 0);
  std::vector<double> rpar = std::vector<double>(2, 0.0);
  std::vector<double> wm;
  std::vector<int> iwm;
};

TEST_F(KrylovSolveOnCoupledDae, SmallRightHandSideNeedsNoIteration) {
  std::vector<double> x(kN, 1e-3);  // scaled preconditioned norm far below eplin
  EXPECT_EQ(Solve(x, 0.05), 0);
  // Because the initial norm already satisfies eplin, the correction is zero, no linear iteration
  // is counted, and exactly one preconditioner solve is recorded.
  for (double v : x) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(iwm[d::iwork::NLI], 0);
  EXPECT_EQ(iwm[d::iwork::NPS], 1);
  for (double w : wt) EXPECT_EQ(w, 1.0);  // the weights come back unscaled
}

TEST_F(KrylovSolveOnCoupledDae, SolvesTheIterationMatrixSystem) {
  std::vector<double> b(kN);
  for (int i = 0; i < kN; ++i) b[i] = 1.0 + i;
  std::vector<double> x = b;
  // A tolerance of 1e-10 forces iterations; the answer is checked by multiplying back with the
  // explicit iteration matrix.
  EXPECT_EQ(Solve(x, 1e-10), 0);
  const std::vector<double> a = CoupledLinearDae::IterationMatrix(cj);
  for (int i = 0; i < kN; ++i) {
    double ax = 0.0;
    for (int j = 0; j < kN; ++j) ax += a[i + j * kN] * x[j];
    EXPECT_NEAR(ax, b[i], 1e-6 * std::fabs(b[i])) << "row " << i;
  }
  EXPECT_GT(iwm[d::iwork::NLI], 0);
  EXPECT_EQ(iwm[d::iwork::NCFL], 0);
}

// A residual that no longer depends on the unknowns makes every product 0:
// the first Hessenberg column rotates to a zero diagonal.
TEST_F(KrylovSolveOnCoupledDae, SingularHessenbergColumnGivesNoCorrection) {
  // With K and M zero, the iteration matrix is zero, so every matrix-vector product vanishes.
  std::fill(CoupledLinearDae::K().begin(), CoupledLinearDae::K().end(), 0.0);
  std::fill(CoupledLinearDae::M().begin(), CoupledLinearDae::M().end(), 0.0);
  std::vector<double> r(kN + 1, 1.0), z(kN, 5.0), v(kN * (maxl + 1)), hes((maxl + 1) * maxl);
  std::vector<double> q(2 * maxl), wk(kN), dl(kN);
  // iflag starts at -7 so the checked value must come from dspigm_.
  int maxlp1 = maxl + 1, kmp = maxl, ires = 0, nres = 0, npsl = 0, lgmr = 0, iflag = -7;
  int irst = 1, nrsts = 0;
  double eplin = 0.05, rhok = 0.0;
  dspigm_(run.system(), &n, &t, y.data(), yp.data(), savr.data(), r.data(), wt.data(), &maxl,
          &maxlp1, &kmp, &eplin, &cj, &ires, &nres, nullptr, &npsl, z.data(), v.data(),
          hes.data(), q.data(), &lgmr, wm.data() + iwm[d::iwork::LOCWP] - 1,
          iwm.data() + d::iwork::kFixedLength, wk.data(), dl.data(), &rhok, &iflag, &irst,
          &nrsts, rpar.data(), ipar.data());
  // iflag 2 with lgmr 1 means the pass stopped after its first column, and z, filled with 5 on
  // entry, comes back zero.
  EXPECT_EQ(iflag, 2);
  EXPECT_EQ(lgmr, 1);
  for (double value : z) EXPECT_EQ(value, 0.0);
}

}  // namespace
