// The increments of the two difference matrices, read off the perturbed
// unknowns the residual sees: the BDF iteration matrix perturbs y_i by
// sqrt(u) max(|y_i|, |h y'_i|, |wt_i|) with the sign of h y'_i, and the start-up
// matrix perturbs its Newton unknown u_j (y_j, or y'_j when held) by
// sqrt(u) max(|u_j|, |wt_j|) with the sign of u_j. Either increment is the
// one that sum represents, so it is compared to a few parts in 1e8.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/consistent_init_circuits.h"
#include "../support/linearisation_circuits.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/init_state.h"
#include "solvers/linear_analysis/jacobian_structure.h"

namespace {

struct MatrixOwner {
  SparseMatrix *m;
  ~MatrixOwner() { FreeSparseMatrix(m); }
};

// Every (y, y') the residual is called with, in order.
struct Seen {
  std::vector<double> y, yp;
};
std::vector<Seen> &Calls() {
  static std::vector<Seen> calls;
  return calls;
}

// F1 = y1' + y1 y2, F2 = y2' - y1: every column non-zero.
void Coupled(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
  Calls().push_back({{y[0], y[1]}, {yp[0], yp[1]}});
  delta[0] = yp[0] + y[0] * y[1];
  delta[1] = yp[1] - y[0];
}

// The change of unknown i (of y or of y') in call k against the base values.
double Increment(const std::vector<double> &base, int k, int i, bool derivative) {
  const Seen &s = Calls()[static_cast<size_t>(k)];
  return (derivative ? s.yp : s.y)[static_cast<size_t>(i)] - base[static_cast<size_t>(i)];
}

TEST(BdfDifferenceMatrix, IncrementFollowsTheLargestOfValueStepAndWeight) {
  struct Case {
    const char *why;
    double y, yp, wt;
    double expected;  // in units of sqrt(u)
  } cases[] = {
      {"|y| largest", 400.0, 1.0, 1e-3, 400.0},
      {"|h y'| largest, negative: the increment follows its sign", 2.0, -300.0, 1e-3, -30.0},
      {"weight largest", 1e-3, 0.0, 5.0, 5.0},
      {"negative y, h y' = 0: positive", -400.0, 0.0, 1e-3, 400.0},
  };
  double u = d1mach();
  const double squr = std::sqrt(u);
  for (const Case &c : cases) {
    qortest::TestModel model(qortest::ModelSizes{2, 1, 2, &Coupled});
    MatrixOwner m{GetSparseMatrixPtr(2, 2, 0)};
    std::vector<double> y{c.y, 1.5}, yp{c.yp, 0.0}, wt{c.wt, 1.0}, delta(2), e(2);
    std::vector<int> iwork(40, 0);
    iwork[3] = 2;
    int flag = 1, n = 2, ier = 0, ntemp = 3;
    double x = 0.0, cj = 10.0, h = 0.1;
    Coupled(model.system(), x, y.data(), yp.data(), delta.data(), &flag);
    Calls().clear();
    ddajac(model.system(), m.m, &n, &x, y.data(), yp.data(), delta.data(), &cj, &h, &ier,
           wt.data(), e.data(), nullptr, iwork.data(), &u, &ntemp);
    ASSERT_EQ(ier, 0) << c.why;
    ASSERT_GE(Calls().size(), 1u) << c.why;
    const double del = Increment({c.y, 1.5}, 0, 0, false);
    EXPECT_NEAR(del, c.expected * squr, 1e-7 * std::fabs(c.expected * squr)) << c.why;
    EXPECT_NEAR(Increment({c.yp, 0.0}, 0, 0, true), cj * del, 1e-9 * std::fabs(cj * del))
        << c.why;
  }
}

TEST(StartUpDifferenceMatrix, IncrementFollowsTheLargerOfUnknownAndWeight) {
  struct Case {
    const char *why;
    int mode;  // 0 free (u = y), 2 held (u = y')
    double u, wt;
    double expected;  // in units of sqrt(u)
  } cases[] = {
      {"free, |u| larger", 0, 1000.0, 1.0, 1000.0},
      {"free, negative u: negative increment", 0, -1000.0, 1.0, -1000.0},
      {"free, weight larger", 0, 1e-3, 4.0, 4.0},
      {"held, the derivative perturbed, weight larger", 2, 2e-3, 3.0, 3.0},
      {"held, negative derivative larger", 2, -50.0, 3.0, -50.0},
  };
  double uround = d1mach();
  const double squr = std::sqrt(uround);
  for (const Case &c : cases) {
    qortest::InitModel model({1, 2, &Coupled, {0, 0}}, QOR_RUN_STABILIZING);
    std::vector<int> &modes = qor::InitState().MODE;
    modes = {c.mode, 0};
    const bool held = c.mode == 2;
    std::vector<double> y{held ? 0.5 : c.u, 1.5}, yp{held ? c.u : 0.0, 0.0};
    std::vector<double> wt{c.wt, 1.0}, delta(2), factor(2);
    const std::vector<double> base = held ? yp : y;
    int flag = 1, n = 2, ier = -1;
    double t = 0.0, h = 0.5;
    Coupled(model.system(), t, y.data(), yp.data(), delta.data(), &flag);
    MatrixOwner m{GetSparseMatrixPtr(2, 2, 0)};
    Calls().clear();
    myjac(model.system(), m.m, &n, &t, y.data(), yp.data(), delta.data(), &ier, wt.data(),
          &uround, &h, modes.data(), factor.data());
    ASSERT_GE(Calls().size(), 1u) << c.why;
    EXPECT_NEAR(Increment(base, 0, 0, held), c.expected * squr,
                1e-7 * std::fabs(c.expected * squr))
        << c.why;
  }
}

}  // namespace
