// The whole-run DAE integrator's direct linear method: dense and banded
// difference matrices on a heat equation, when the matrix is formed again,
// and the failures of the Newton iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../../support/daskr_start.h"
#include "../../support/warm_start_memory.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::DaskrMatrix;
using qortest::DaskrStart;
using qortest::problems::Heat1D;

constexpr int kN = Heat1D::kN;

// Returns the largest absolute difference divided by the largest magnitude in b, so the measure is
// relative to the whole vector and not to each element.
double MaxRelativeDifference(const std::vector<double> &a, const std::vector<double> &b) {
  double scale = 0.0, diff = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    scale = std::max(scale, std::fabs(b[i]));
    diff = std::max(diff, std::fabs(a[i] - b[i]));
  }
  return diff / scale;
}

// One formation of the iteration matrix at the start point of the heat
// equation, with cj = 50 and h = 0.01.
struct Formed {
  // wm holds the first LENPD words of the matrix storage after factorisation, pivots holds the kN
  // pivot indices, and residuals counts the evaluations dmatd_ made itself.
  std::vector<double> wm;
  std::vector<int> pivots;
  int ier = -1;
  int residuals = 0;
};

// Starts the run, computes the base residual at t = 0 directly, then has dmatd_ difference and
// factor the matrix around it with cj = 50 and h = 0.01, and copies out the factors and pivots.
Formed Form(DaskrStart &run) {
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(0.1);
  double t = 0.0, cj = 50.0, h = 0.01;
  std::vector<double> delta(kN);
  int flag = 1;
  // This base residual goes through Heat1D::Residual directly, so it does not touch the NRE count;
  // the difference taken at 280 therefore counts only the columns dmatd_ evaluated.
  Heat1D::Residual(run.system(), t, run.y.data(), run.yp.data(), delta.data(), &flag);
  // y and y' are copied here to check afterwards that the perturbations of the difference columns
  // were undone.
  const std::vector<double> y = run.y, yp = run.yp;
  int n = kN, ires = 0;
  Formed f;
  const int nre = run.iw(d::iwork::NRE);
  dmatd_(run.system(), &n, &t, run.y.data(), run.yp.data(), delta.data(), &cj, &h, &f.ier,
         run.wt(), run.R(run.pointers.le), run.wm(), run.iwork.data(), &ires, &run.uround,
         nullptr, run.rpar.data(), run.ipar.data());
  f.residuals = run.iw(d::iwork::NRE) - nre;
  EXPECT_EQ(run.y, y) << "y restored after the differences";
  EXPECT_EQ(run.yp, yp);
  f.wm.assign(run.wm(), run.wm() + run.iw(d::iwork::LENPD));
  // LOCIWP holds a 1-based position in iwork, hence the -1 to reach the first pivot.
  const int *pivots = run.iwork.data() + run.iw(d::iwork::LOCIWP) - 1;
  f.pivots.assign(pivots, pivots + kN);
  return f;
}

class DaskrHeatMatrices : public ::testing::Test {
 protected:
  DaskrStart dense_{Heat1D::Make()};
  // The second run uses a banded DaskrMatrix; the index mapping in the first test assumes lower
  // and upper bandwidths of 1.
  DaskrStart banded_{Heat1D::Make(), DaskrMatrix{true, 1, 1, nullptr, 5}};
};

// Both factorisations run the same elimination with partial pivoting, the
// banded one confined to the band; equal pivots and equal factors therefore
// mean equal matrices, and a dense factor that is zero outside the band
// means a dense matrix that is zero there.
TEST_F(DaskrHeatMatrices, BandedDifferencesMatchTheDenseMatrixInTheBand) {
  const Formed full = Form(dense_);
  const Formed band = Form(banded_);
  ASSERT_EQ(full.ier, 0);
  ASSERT_EQ(band.ier, 0);
  // The dense matrix takes one residual per column, so kN in all.
  EXPECT_EQ(full.residuals, kN);
  // For a tridiagonal matrix, columns j, j + 3, j + 6, and so on, never touch the same rows, so
  // the three groups j mod 3 need one residual each.
  EXPECT_EQ(band.residuals, 3) << "one residual per column group";
  EXPECT_EQ(band.pivots, full.pivots);
  // LINPACK band storage: each column has lda = 2 * 1 + 1 + 1 = 4 rows, the extra ml rows holding
  // the fill-in from pivoting, and element (i, j) sits in row i - j + m - 1 with m = 3, so the
  // diagonal goes to row 2.
  constexpr int ml = 1, mu = 1, m = ml + mu + 1, lda = 2 * ml + mu + 1;
  int inBand = 0;
  for (int j = 0; j < kN; ++j) {
    for (int i = 0; i < kN; ++i) {
      const double a = full.wm[static_cast<size_t>(j * kN + i)];
      // Pivoting lets the upper factor reach ml + mu = 2 above the diagonal, while the multipliers
      // reach ml = 1 below it; only positions beyond these reaches must be zero in the dense
      // factor.
      if (i - j > ml || j - i > ml + mu) {
        EXPECT_EQ(a, 0.0) << "(" << i << ", " << j << ") outside the band";
        continue;
      }
      // For example, (i, j) = (3, 2) maps to index 2 * 4 + 1 + 2 = 11.
      const double b = band.wm[static_cast<size_t>(j * lda + i - j + m - 1)];
      EXPECT_NEAR(b, a, 1e-12 * std::fabs(a)) << "(" << i << ", " << j << ")";
      ++inBand;
    }
  }
  // The compared region has kN + 2(kN - 1) + (kN - 2) = 4kN - 4 positions, which exceeds the 3kN -
  // 2 of the tridiagonal once kN > 2; so this check proves the fill-in diagonal was compared as
  // well.
  EXPECT_GT(inBand, 3 * kN - 2);
}

TEST_F(DaskrHeatMatrices, BothFactorisationsSolveToTheSameSolution) {
  Form(dense_);
  Form(banded_);
  std::vector<double> x1(kN), x2(kN);
  // Both copies get the same right-hand side, cos(0.3 i) + 0.1 i, so that it is not uniform;
  // dslvd_ then solves in place using the factors and pivots each run left.
  for (int i = 0; i < kN; ++i) x1[i] = x2[i] = std::cos(0.3 * i) + 0.1 * i;
  int n = kN;
  dslvd_(&n, x1.data(), dense_.wm(), dense_.iwork.data());
  dslvd_(&n, x2.data(), banded_.wm(), banded_.iwork.data());
  EXPECT_LT(MaxRelativeDifference(x2, x1), 1e-10);
}

TEST_F(DaskrHeatMatrices, WholeIntegrationsAgree) {
  std::vector<double> a, b, ap, bp;
  for (DaskrStart *run : {&dense_, &banded_}) {
    run->SetTolerances({1e-6}, {1e-6});
    run->Start(0.1);
    ASSERT_EQ(run->StepTo(0.1), 1);
    // The output is interpolated at exactly 0.1, into a and ap for the dense run or into b and bp
    // for the banded one.
    run->Interpolate(0.1, run == &dense_ ? a : b, run == &dense_ ? ap : bp);
  }
  for (int i = 0; i < kN; ++i) EXPECT_NEAR(b[i], a[i], 1e-5) << "u" << i;
  // Physics: the first sine mode decays with its discrete eigenvalue.
  const double lambda = 4.0 / (Heat1D::kDx * Heat1D::kDx) *
                        std::pow(std::sin(std::numbers::pi * Heat1D::kDx / 2.0), 2);
  // The middle unknown is compared with that mode's value there, decayed by exp(-lambda * 0.1);
  // the 1e-4 tolerance allows for the error of the time steps.
  EXPECT_NEAR(a[kN / 2], std::sin(std::numbers::pi * (kN / 2) * Heat1D::kDx) *
                             std::exp(-lambda * 0.1),
              1e-4);
}

// Calls the corrector once at t with the history the start left (order 1).
struct CorrectorCall {
  // iernls starts at -99 so the checks show dnedd_ wrote it; idid starts at 1.
  int iernls = -99;
  int idid = 1;
};

// Puts the new point at tn + h and the requested cj into rwork, then runs dnedd_ once. kp1 = 2
// means order 1, and jstart 0 marks a first step. The other arguments are slots of rwork and iwork
// at their layout offsets.
CorrectorCall Correct(DaskrStart &run, double cj, double cjlast, int jstart) {
  double *rw = run.rwork.data();
  int *iw = run.iwork.data();
  double t = run.tn + run.h;
  double h = run.h;
  run.cj() = cj;
  rw[d::rwork::GAMMA + 1] = 1.0 / h;
  int kp1 = 2;
  int ntype = 0;
  CorrectorCall c;
  dnedd_(run.system(), &t, run.y.data(), run.yp.data(), &run.n, nullptr, nullptr, &h, run.wt(),
         &jstart, &c.idid, run.rpar.data(), run.ipar.data(), run.phi(), rw + d::rwork::GAMMA,
         run.R(run.pointers.lsavr), rw + d::rwork::DELTA, run.R(run.pointers.le), run.wm(), iw,
         rw + d::rwork::CJ, rw + d::rwork::CJOLD, &cjlast, rw + d::rwork::S, &run.uround,
         rw + d::rwork::EPLI, rw + d::rwork::SQRTN, rw + d::rwork::RSQRTN, rw + d::rwork::EPCON,
         iw + d::iwork::JCALC, &run.info[d::info::kJacobianFlag], &kp1, &run.nonneg, &ntype,
         &c.iernls);
  return c;
}

TEST(DaskrCorrector, MatrixIsFormedAgainOnlyWhenCjDriftsTooFar) {
  DaskrStart run(qortest::problems::Decay::Make(1.0));
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.01);
  ASSERT_EQ(Correct(run, 100.0, 100.0, 0).iernls, 0);
  // On a first step (jstart 0) the matrix is formed whatever cj is, so NJE and JCALC both become
  // 1.
  ASSERT_EQ(run.iw(d::iwork::NJE), 1) << "a first step forms the matrix";
  ASSERT_EQ(run.iw(d::iwork::JCALC), 1);
  struct Row {
    double cj;
    int newMatrices;
    const char *why;
  };
  // The matrix was formed at cj = 100; the bounds are 0.6 and 1/0.6 of it.
  const Row rows[] = {
      {100.0, 0, "same cj"},
      {150.0, 0, "ratio 1.5 inside"},
      {61.0, 0, "ratio 0.61 inside"},
      {170.0, 1, "ratio 1.7 above 1/0.6: formed at 170"},
      {100.0, 1, "ratio 100/170 below 0.6"},
  };
  for (const Row &r : rows) {
    const int before = run.iw(d::iwork::NJE);
    // cjlast is the cj of the previous row, passed as dnedd_'s record of the last step.
    const double cjlast = run.cj();
    ASSERT_EQ(Correct(run, r.cj, cjlast, 1).iernls, 0) << r.why;
    EXPECT_EQ(run.iw(d::iwork::NJE) - before, r.newMatrices) << r.why;
    if (r.newMatrices == 1) {
      // CJOLD records the cj at which the matrix now in use was formed.
      EXPECT_EQ(run.rwork[d::rwork::CJOLD], r.cj) << r.why;
    }
  }
}

TEST(DaskrCorrector, SingularMatrixFailsWithoutANewtonIteration) {
  struct Singular {
    static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
      delta[0] = yp[0] + y[0];
      delta[1] = 0.0;  // an algebraic row that depends on no unknown
    }
  };
  // Two unknowns, the second algebraic (flag 1). Its residual row is identically zero, so its row
  // of the iteration matrix is zero and factoring fails.
  DaskrStart run(qortest::problems::Problem{2, &Singular::Residual, {1.0, 0.0}, {-1.0, 0.0},
                                            {0, 1}});
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.01);
  const CorrectorCall c = Correct(run, 100.0, 100.0, 0);
  // The failure comes before any Newton iteration (NNI 0). Since the matrix had just been formed
  // (JCALC 1), no second one is tried, and idid -8 is the singular-matrix status.
  EXPECT_EQ(c.iernls, 1);
  EXPECT_EQ(c.idid, -8);
  EXPECT_EQ(run.iw(d::iwork::NNI), 0);
  EXPECT_EQ(run.iw(d::iwork::NJE), 1) << "no second matrix: the one in use was new";
  EXPECT_EQ(run.iw(d::iwork::JCALC), 1);
}

TEST(DaskrCorrector, CorrectionWithANotANumberFailsBeforeTouchingTheState) {
  DaskrStart run(qortest::problems::Oscillator::Make());
  run.SetTolerances({1e-6}, {1e-6});
  run.Start(1.0, 0.01);
  // MTYPE 3 turns off the matrix solve, so each correction is simply the residual scaled; the
  // first entry of each row then controls the correction directly.
  run.iw(d::iwork::MTYPE) = 3;  // no matrix: the corrections are the scaled residuals
  struct Row {
    double residual0;
    int iersl;
    const char *why;
  };
  const Row rows[] = {
      {std::numeric_limits<double>::quiet_NaN(), 1, "NaN in the correction"},
      {std::numeric_limits<double>::infinity(), 1, "infinity in the correction"},
      {0.0, 0, "zero correction converges at once"},
  };
  for (const Row &r : rows) {
    // y, yp, delta and e are rebuilt for each row, so each case starts from the same state; e
    // starts at 5 to show that dnsd_ zeroes it.
    std::vector<double> y = {1.0, 2.0}, yp = {3.0, 4.0}, delta = {r.residual0, 0.0};
    std::vector<double> e = {5.0, 5.0};
    // cj and s are both 100, epcon is 0.33 and maxit is 4; confac 1 and tolnew 0 are the
    // convergence inputs for this single call.
    double t = 0.01, cj = 100.0, s = 100.0, epcon = 0.33, confac = 1.0, tolnew = 0.0;
    int muldel = 1, maxit = 4, ires = 0, idum = 0, iersl = 0, n = 2;
    const int nni = run.iw(d::iwork::NNI);
    dnsd_(run.system(), &t, y.data(), yp.data(), &n, nullptr, run.wt(), run.rpar.data(),
          run.ipar.data(), nullptr, delta.data(), e.data(), run.wm(), run.iwork.data(), &cj,
          nullptr, nullptr, nullptr, &epcon, &s, &confac, &tolnew, &muldel, &maxit, &ires, &idum,
          &iersl);
    EXPECT_EQ(iersl, r.iersl) << r.why;
    // An iteration is counted even when its correction is rejected at once.
    EXPECT_EQ(run.iw(d::iwork::NNI) - nni, 1) << r.why;
    // y and yp equal their start values in every row: a NaN or infinite correction is refused
    // before it is applied, and a zero one changes nothing.
    EXPECT_EQ(y, (std::vector<double>{1.0, 2.0})) << r.why;
    EXPECT_EQ(yp, (std::vector<double>{3.0, 4.0})) << r.why;
    EXPECT_EQ(e, (std::vector<double>{0.0, 0.0})) << r.why << ": e starts from 0";
  }
}

TEST(DaskrCorrector, DifferenceIncrementIsTheWeightForAZeroComponent) {
  // Records the perturbation each difference column applies to y.
  struct Recorder {
    static std::vector<double> &Seen() {
      static std::vector<double> seen;
      return seen;
    }
    static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
      Seen().push_back(y[0]);
      Seen().push_back(y[1]);
      delta[0] = yp[0] + y[0];
      delta[1] = yp[1] + y[1];
    }
  };
  // y starts at (0, 1) and y' at (0, -1); neither unknown is algebraic.
  DaskrStart run(qortest::problems::Problem{2, &Recorder::Residual, {0.0, 1.0}, {0.0, -1.0},
                                            {0, 0}});
  // With rtol 1e-3 and atol 1e-4, the weight is 1e-4 at y = 0 and 1e-3 + 1e-4 = 1.1e-3 at y = 1.
  run.SetTolerances({1e-3}, {1e-4});
  run.Start(1.0, 0.01);
  double t = 0.0, cj = 100.0, h = 0.01;
  std::vector<double> delta = {0.0, 0.0};
  int n = 2, ier = -1, ires = 0;
  Recorder::Seen().clear();
  dmatd_(run.system(), &n, &t, run.y.data(), run.yp.data(), delta.data(), &cj, &h, &ier,
         run.wt(), run.R(run.pointers.le), run.wm(), run.iwork.data(), &ires, &run.uround,
         nullptr, run.rpar.data(), run.ipar.data());
  // Two columns, each recording both components, give four values: [0] is y[0] in column 1's
  // evaluation and [3] is y[1] in column 2's.
  ASSERT_EQ(Recorder::Seen().size(), 4u);
  EXPECT_DOUBLE_EQ(Recorder::Seen()[0], 1e-4) << "y = 0, y' = 0: exactly the weight 1e-4, positive";
  // y = 1, h y' = -0.01: the weight 1e-3 + 1e-4 wins over sqrt(u), downwards.
  EXPECT_NEAR(Recorder::Seen()[3] - 1.0, -1.1e-3, 1e-15);
  // dmatd_ leaves the number of the last column it perturbed in IPAR, here 2.
  EXPECT_EQ(run.ipar[d::ipar::kPerturbedColumn], 2) << "the last column perturbed";
}

// Every difference evaluation, dense (one per column) or banded (one per
// group of columns), starts from the memory the base residual left, and the
// matrix leaves the memory as it found it.
TEST(DaskrCorrector, DifferencesStartFromTheBaseMemoriesAndLeaveNoTrace) {
  using qortest::WarmStartMemory;
  struct Remembering {
    static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
      WarmStartMemory::Use();
      delta[0] = yp[0] + y[0];
      delta[1] = yp[1] + 2.0 * y[1];
    }
  };
  // The memory hook is registered once, before either run, so Use() in the residual reports the
  // value each evaluation saw.
  WarmStartMemory::Register();
  const struct {
    DaskrMatrix matrix;
    size_t evaluations;
  } cases[] = {{{}, 2}, {{true, 0, 0, nullptr, 5}, 1}};
  for (const auto &c : cases) {
    DaskrStart run(qortest::problems::Problem{2, &Remembering::Residual, {1.0, 1.0},
                                              {-1.0, -2.0}, {0, 0}},
                   c.matrix);
    run.SetTolerances({1e-3}, {1e-4});
    run.Start(1.0, 0.01);
    double t = 0.0, cj = 100.0, h = 0.01;
    std::vector<double> delta = {0.0, 0.0};
    int n = 2, ier = -1, ires = 0;
    // The memory is set to 7 right before the matrix is formed, so every recorded 7 shows an
    // evaluation that started from the base value.
    WarmStartMemory::Value() = 7.0;
    WarmStartMemory::Seen().clear();
    dmatd_(run.system(), &n, &t, run.y.data(), run.yp.data(), delta.data(), &cj, &h, &ier,
           run.wt(), run.R(run.pointers.le), run.wm(), run.iwork.data(), &ires, &run.uround,
           nullptr, run.rpar.data(), run.ipar.data());
    EXPECT_EQ(WarmStartMemory::Seen(), std::vector<double>(c.evaluations, 7.0));
    // After the differences the memory is again 7, so no perturbed evaluation left its value
    // behind.
    EXPECT_EQ(WarmStartMemory::Value(), 7.0);
  }
}

}  // namespace
