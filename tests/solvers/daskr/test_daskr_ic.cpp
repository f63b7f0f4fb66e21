// Consistent initial values through the DAE integrator's entry: Robertson's
// kinetics from an inconsistent start by the direct and the Krylov search,
// values that are already consistent, the line search against a sign
// constraint with its print-outs, the failure of a search without a solution,
// and the constraint check and trial values as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_krylov_run.h"
#include "../../support/daskr_run.h"
#include "../../support/problems/daskr_problems.h"
#include "../../support/problems/dae_problems.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::DaskrRun;
using qortest::KrylovRun;
using qortest::problems::Problem;

// Writes the ID vector (after the constraint codes, when there are any).
void SetId(DaskrRun &run, const Problem &p) {
  const int lid = d::IdPosition(run.Layout());
  for (int k = 0; k < p.n; ++k) run.iwork[static_cast<size_t>(lid - 1 + k)] = p.algebraic[k] ? -1 : 1;
}

// A run asking for option 1 (and a return right after it with stop), sized
// for the direct or the Krylov method.
std::unique_ptr<DaskrRun> InitialConditionRun(const Problem &p, bool krylov, bool stop) {
  std::unique_ptr<DaskrRun> run =
      krylov ? std::make_unique<KrylovRun>(p) : std::make_unique<DaskrRun>(p);
  run->info[d::info::kInitialCondition] = 1;
  run->info[d::info::kStopAfterInitial] = stop ? 1 : 0;
  if (krylov) {
    static_cast<KrylovRun &>(*run).SizePreconditioner();
  } else {
    run->Size();
  }
  SetId(*run, p);
  return run;
}

// Robertson with y3 algebraic from y = (1, 0, 0.5), y' = 0.
Problem InconsistentRobertson() {
  Problem p = qortest::problems::Robertson::Make();
  p.y0 = {1.0, 0.0, 0.5};
  p.yp0 = {0.0, 0.0, 0.0};
  return p;
}

class DaskrInitialConditions : public ::testing::TestWithParam<bool> {};

// The consistent start follows from the equations with y1 = 1, y2 = 0:
// y3 = 1 - y1 - y2 = 0, y1' = -0.04 y1 + 1e4 y2 y3 = -0.04, y2' = 0.04.
TEST_P(DaskrInitialConditions, RobertsonFromAnInconsistentStart) {
  const bool krylov = GetParam();
  std::unique_ptr<DaskrRun> run = InitialConditionRun(InconsistentRobertson(), krylov, true);
  run->rtol.assign(3, 1e-6);
  run->atol = {1e-8, 1e-12, 1e-8};
  ASSERT_EQ(run->Call(40.0), 4);
  EXPECT_EQ(run->t, 0.0);
  EXPECT_EQ(run->y[0], 1.0);
  EXPECT_EQ(run->y[1], 0.0);
  EXPECT_NEAR(run->y[2], 0.0, 1e-7);
  EXPECT_NEAR(run->yp[0], -0.04, 1e-7);
  EXPECT_NEAR(run->yp[1], 0.04, 1e-7);

  // A fresh integration from the consistent values; reference: the published
  // Robertson solution at t = 40.
  run->info[d::info::kFirstCall] = 0;
  run->info[d::info::kInitialCondition] = 0;
  run->info[d::info::kStopAfterInitial] = 0;
  if (krylov) {
    static_cast<KrylovRun &>(*run).SizePreconditioner();
  } else {
    run->Size();
  }
  ASSERT_EQ(run->Call(40.0), 3);
  const double reference[] = {7.1582706872e-01, 9.1855347646e-06, 2.8416374575e-01};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(run->y[i], reference[i], 1e-3 * reference[i]) << i;
}

TEST_P(DaskrInitialConditions, ConsistentValuesComeBackUnchanged) {
  const bool krylov = GetParam();
  const Problem p = qortest::problems::Robertson::Make();
  std::unique_ptr<DaskrRun> run = InitialConditionRun(p, krylov, true);
  ASSERT_EQ(run->Call(40.0), 4);
  EXPECT_EQ(run->y, p.y0);
  EXPECT_EQ(run->yp, p.yp0);
  EXPECT_EQ(run->iwork[d::iwork::NNI], 0) << "no Newton step";
  if (!krylov) {
    // Each pass: one residual, one matrix by three difference columns, one solve.
    EXPECT_EQ(run->iwork[d::iwork::NJE], 2);
    EXPECT_EQ(run->iwork[d::iwork::NRE], 2 + 2 * 3);
  } else {
    // The second pass reuses the first pass's preconditioner.
    EXPECT_EQ(run->iwork[d::iwork::NJE], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, DaskrInitialConditions, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Krylov" : "Direct"; });

// The constrained circuit: z kept positive (code 2), x free.
std::unique_ptr<DaskrRun> ConstrainedRun(int kprin, bool stop) {
  const Problem p = qortest::problems::Constrained::Make();
  auto run = std::make_unique<DaskrRun>(p);
  run->info[d::info::kConstraints] = 1;
  run->info[d::info::kInitialCondition] = 1;
  run->info[d::info::kStopAfterInitial] = stop ? 1 : 0;
  run->info[d::info::kInitialPrint] = kprin;
  run->Size();
  run->iwork[d::iwork::ICNSTR] = 0;
  run->iwork[d::iwork::ICNSTR + 1] = 2;
  SetId(*run, p);
  return run;
}

size_t Count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DaskrInitialConditionSearch, ConstraintCutsTheStepAndKeepsZPositive) {
  qortest::CaptureMessages capture;
  std::unique_ptr<DaskrRun> run = ConstrainedRun(2, true);
  ASSERT_EQ(run->Call(1.0), 4);
  EXPECT_NEAR(run->y[1], 2.0, 1e-6);
  EXPECT_NEAR(run->yp[0], -1.0, 1e-6) << "x' = -x at x = 1";
  EXPECT_EQ(run->y[0], 1.0);
  EXPECT_GT(qortest::problems::Constrained::SmallestZ(), 0.0);

  // The first Newton step (z from 0.5 to 4.25, a relative change of 7.5) is
  // cut to 0.4 x 0.9 / 7.5 of its norm before the first trial.
  const std::string &err = capture.err();
  const std::string header = "\n\nIn Linesearch algorithm for IC calculation\n\n";
  const std::string violation =
      "\n\nConstraint violation In Linesearch algorithm for IC calculation\n\n";
  const size_t start = err.find(header + "PNRM= ");
  const size_t cut = err.find(violation + "PNRM= ");
  const size_t index = err.find(", Index=2.\n\n");
  const size_t lambdaMin = err.find(header + "Min. Lambda= ");
  const size_t lambda = err.find(header + "Lambda= ");
  const size_t norms = err.find(header + "||F1||= ");
  const size_t leaving = err.find("\n\nLeaving Linesearch algorithm \n\nwith FNRM=");
  EXPECT_EQ(start, 0u);
  EXPECT_LT(start, cut);
  EXPECT_LT(cut, index);
  EXPECT_LT(index, lambdaMin);
  EXPECT_LT(lambdaMin, lambda);
  EXPECT_LT(lambda, norms);
  EXPECT_LT(norms, leaving);
  EXPECT_NE(leaving, std::string::npos);
  EXPECT_NE(err.find("||F1||= "), std::string::npos);
  EXPECT_NE(err.find(",\t ||F1new||="), std::string::npos);
  const double pnrm = std::stod(err.substr(start + header.size() + 6));
  const double cutPnrm = std::stod(err.substr(cut + violation.size() + 6));
  EXPECT_NEAR(cutPnrm / pnrm, 0.4 * 0.9 / 7.5, 1e-5);
}

TEST(DaskrInitialConditionSearch, PrintLevelOneShowsOnlyEachAcceptedSearch) {
  qortest::CaptureMessages capture;
  std::unique_ptr<DaskrRun> run = ConstrainedRun(1, true);
  ASSERT_EQ(run->Call(1.0), 4);
  const std::string &err = capture.err();
  const std::string leaving = "\n\nLeaving Linesearch algorithm \n\n";
  const size_t searches = Count(err, leaving);
  EXPECT_GT(searches, 1u);
  EXPECT_EQ(searches, Count(err, "with FNRM="));
  EXPECT_EQ(searches, static_cast<size_t>(run->iwork[d::iwork::NNI])) << "one per iteration";
  EXPECT_EQ(Count(err, "In Linesearch"), 0u);
  EXPECT_EQ(Count(err, "Constraint violation"), 0u);
}

TEST(DaskrInitialConditionSearch, PrintLevelZeroPrintsNothing) {
  qortest::CaptureMessages capture;
  std::unique_ptr<DaskrRun> run = ConstrainedRun(0, true);
  ASSERT_EQ(run->Call(1.0), 4);
  EXPECT_EQ(capture.err(), "");
}

// Without a stop after the initial values the integration goes on from them.
TEST(DaskrInitialConditionSearch, IntegrationContinuesFromTheConsistentStart) {
  std::unique_ptr<DaskrRun> run = ConstrainedRun(0, false);
  ASSERT_EQ(run->Call(1.0), 3);
  EXPECT_EQ(run->t, 1.0);
  EXPECT_NEAR(run->y[0], std::exp(-1.0), 1e-4);
  EXPECT_NEAR(run->y[1], 2.0, 1e-6);
}

// The Krylov search on the same circuit: GMRES steps, preconditioned norms.
TEST(DaskrInitialConditionSearch, KrylovSearchRespectsTheConstraintToo) {
  const Problem p = qortest::problems::Constrained::Make();
  KrylovRun run(p);
  run.info[d::info::kConstraints] = 1;
  run.info[d::info::kInitialCondition] = 1;
  run.info[d::info::kStopAfterInitial] = 1;
  run.SizePreconditioner();
  run.iwork[d::iwork::ICNSTR] = 0;
  run.iwork[d::iwork::ICNSTR + 1] = 2;
  SetId(run, p);
  ASSERT_EQ(run.Call(1.0), 4);
  EXPECT_NEAR(run.y[1], 2.0, 1e-6);
  EXPECT_NEAR(run.yp[0], -1.0, 1e-6);
  EXPECT_GT(qortest::problems::Constrained::SmallestZ(), 0.0);
  EXPECT_GT(run.iwork[d::iwork::NNI], 1);
  EXPECT_GE(run.iwork[d::iwork::NPS], run.iwork[d::iwork::NNI]) << "a solve per trial at least";
}

// The search's controls given (INFO(17) = 1).
void GiveControls(DaskrRun &run, int mxnit, int lsoff) {
  run.info[d::info::kInitialControls] = 1;
  run.iwork[d::iwork::MXNIT] = mxnit;
  run.iwork[d::iwork::MXNJ] = 20;
  run.iwork[d::iwork::MXNH] = 5;
  run.iwork[d::iwork::LSOFF] = lsoff;
  run.rwork[d::rwork::EPINIT] = 0.01;
  run.rwork[d::rwork::STPTOL] = 1e-10;
}

// Three Newton iterations per matrix, converging (the third one's rate below
// 0.8) but not converged, make the search form further matrices.
TEST(DaskrInitialConditionSearch, SlowIterationsFormANewMatrix) {
  std::unique_ptr<DaskrRun> run = ConstrainedRun(0, true);
  GiveControls(*run, 3, 0);
  ASSERT_EQ(run->Call(1.0), 4);
  EXPECT_NEAR(run->y[1], 2.0, 1e-6);
  EXPECT_GT(qortest::problems::Constrained::SmallestZ(), 0.0);
  EXPECT_GT(run->iwork[d::iwork::NJE], 2) << "more than one matrix per pass";
}

// With the line search off every step is taken whole, without trial lengths.
TEST(DaskrInitialConditionSearch, LineSearchOffTakesTheFullStep) {
  qortest::CaptureMessages capture;
  std::unique_ptr<DaskrRun> run = InitialConditionRun(InconsistentRobertson(), false, true);
  run->info[d::info::kInitialPrint] = 2;
  GiveControls(*run, 5, 1);
  ASSERT_EQ(run->Call(40.0), 4);
  EXPECT_NEAR(run->y[2], 0.0, 1e-7);
  EXPECT_NEAR(run->yp[0], -0.04, 1e-7);
  const std::string &err = capture.err();
  EXPECT_EQ(Count(err, "Lambda="), 0u) << "no trial step lengths";
  EXPECT_GT(run->iwork[d::iwork::NNI], 0);
  EXPECT_EQ(Count(err, "Leaving Linesearch"), static_cast<size_t>(run->iwork[d::iwork::NNI]));
}

// z^2 + 1 = 0 has no real solution: every step size fails.
struct NoRealRoot {
  static void Residual(GlobalSystem *, double, double *y, double *, double *delta, int *) {
    delta[0] = y[0] * y[0] + 1.0;
  }
};

TEST(DaskrInitialConditionSearch, AFailedSearchEndsWithItsMessage) {
  qortest::CaptureMessages capture;
  const Problem p{1, &NoRealRoot::Residual, {0.5}, {0.0}, {1}};
  DaskrRun run(p);
  run.info[d::info::kInitialCondition] = 1;
  run.Size();
  SetId(run, p);
  EXPECT_EQ(run.Call(1.0), -12);
  EXPECT_EQ(run.t, 0.0);
  EXPECT_EQ(run.info[d::info::kFirstCall], -1);
  EXPECT_EQ(run.iwork[d::iwork::NCFN], 5) << "MXNH step sizes, each failed once";
  EXPECT_EQ(capture.err(),
            "\n\nError detected in DASKR\n\n"
            "Failed to get initial derivative vector\n"
            "and hence could not get started.\n\n");
}

struct ConstraintCase {
  const char *name;
  std::vector<int> codes;
  std::vector<double> y, ynew;
  double tau;  // after the check, from 1
  int iret, ivar;
};

class DaskrConstraintCheck : public ::testing::TestWithParam<ConstraintCase> {};

TEST_P(DaskrConstraintCheck, CutsTheStepAsItsCodesAsk) {
  const ConstraintCase &c = GetParam();
  int n = static_cast<int>(c.codes.size());
  std::vector<double> y = c.y, ynew = c.ynew;
  std::vector<int> codes = c.codes;
  double tau = 1.0, rlx = 0.4;
  int iret = -7, ivar = -7;
  dcnstr_(&n, y.data(), ynew.data(), codes.data(), &tau, &rlx, &iret, &ivar);
  EXPECT_DOUBLE_EQ(tau, c.tau);
  EXPECT_EQ(iret, c.iret);
  EXPECT_EQ(ivar, c.ivar);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DaskrConstraintCheck,
    ::testing::Values(
        // A strict constraint is violated by exactly 0: the step keeps 0.6 of its norm.
        ConstraintCase{"StrictZeroViolates", {2}, {1.0}, {0.0}, 0.6, 1, 1},
        ConstraintCase{"NonNegativeZeroAllowed", {1}, {1.0}, {0.0}, 1.0, 0, 0},
        ConstraintCase{"NonPositiveViolated", {0, -1}, {1.0, -1.0}, {5.0, 0.5}, 0.6, 1, 2},
        // The first violation decides, though the later one is larger.
        ConstraintCase{"FirstViolationDecides", {1, 1}, {1.0, 1.0}, {-0.1, -10.0}, 0.6, 1, 1},
        // Largest relative change 0.5 >= 0.4: tau = 0.4 x 0.9 / 0.5.
        ConstraintCase{"RelativeChangeScales", {2, -2}, {1.0, -1.0}, {1.2, -1.5}, 0.72, 1, 2},
        ConstraintCase{"SmallChangePasses", {2, -2}, {1.0, -1.0}, {1.3, -1.1}, 1.0, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Option 1 moves an algebraic unknown in y and a differential one in y' by
// rl cj p; option 2 moves only y.
TEST(DaskrInitialConditionSearch, TrialValuesMoveTheUnknownsOfTheOption) {
  int n = 2, id[] = {1, -1};
  double y[] = {1.0, 2.0}, yp[] = {3.0, 4.0}, p[] = {0.5, 0.25};
  double cj = 10.0, rl = 0.5;
  double ynew[2], ypnew[2];
  int icopt = 1;
  dyypnw_(&n, y, yp, &cj, &rl, p, &icopt, id, ynew, ypnew);
  EXPECT_EQ(ynew[0], 1.0);
  EXPECT_EQ(ypnew[0], 3.0 - 0.5 * 10.0 * 0.5);
  EXPECT_EQ(ynew[1], 2.0 - 0.5 * 0.25);
  EXPECT_EQ(ypnew[1], 4.0);
  icopt = 2;
  dyypnw_(&n, y, yp, &cj, &rl, p, &icopt, id, ynew, ypnew);
  EXPECT_EQ(ynew[0], 1.0 - 0.25);
  EXPECT_EQ(ynew[1], 2.0 - 0.125);
  EXPECT_EQ(ypnew[0], 3.0);
  EXPECT_EQ(ypnew[1], 4.0);
}

}  // namespace
