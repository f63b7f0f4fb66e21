// The whole-run DAE integrator's entry: every refused input with its message
// and the illegal-input exit, the end of the run on a call after an error, and
// the error returns with their message table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/daskr_run.h"
#include "../../support/problems/explicit_problems.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace {

namespace d = qor::daskr;
using qortest::DaskrRun;
using qortest::problems::Decay;

// One refused input: name gives the test name, unknowns sizes the problem, set edits the sized run
// or tout, and message is the exact text expected on the error stream.
struct IllegalInput {
  const char *name;
  int unknowns;
  std::function<void(DaskrRun &, double &tout)> set;
  std::string message;
};

// Four unknowns decaying alike; nothing in the table integrates them.
qortest::problems::Problem Unknowns(int n) {
  // Starts from the one-unknown decay and widens it to n unknowns, each starting at y = 1, y' =
  // -1, none algebraic.
  qortest::problems::Problem p = Decay::Make(1.0);
  p.n = n;
  p.y0.assign(static_cast<size_t>(n), 1.0);
  p.yp0.assign(static_cast<size_t>(n), -1.0);
  p.algebraic.assign(static_cast<size_t>(n), 0);
  return p;
}

const std::vector<IllegalInput> &Table() {
  // A function-local static, so the table is built once, on first use by ValuesIn.
  static const std::vector<IllegalInput> table = {
      {"ToutEqualsT", 1, [](DaskrRun &, double &tout) { tout = 0.0; },
       "\n\nThe values of tout and t are equal (0)\n\n"},
      {"RealWorkOneShort", 1, [](DaskrRun &r, double &) { --r.lrw; },
       "\n\nNot enough real storage space\n\n"},
      {"IntegerWorkOneShortOfDemand", 1, [](DaskrRun &r, double &) { r.liw -= 2; },
       "\n\nNot enough integer storage space\n\n"},
      {"FirstCallFlagTwo", 1, [](DaskrRun &r, double &) { r.info[d::info::kFirstCall] = 2; },
       "\n\nSome element of the info vector is 0\n\n"},
      {"OptionOutOfRange", 1, [](DaskrRun &r, double &) { r.info[d::info::kInitialPrint] = 3; },
       "\n\nSome element of the info vector is 0\n\n"},
      {"NoEquations", 1, [](DaskrRun &r, double &) { r.n = 0; },
       "\n\nIllegal value of neq 0\n\n"},
      {"MaximumOrderSix", 1,
       [](DaskrRun &r, double &) {
         // The maximum order is given through MXORD only when kUseMxord is set; 6 lies outside the
         // range it accepts.
         r.info[d::info::kUseMxord] = 1;
         r.iwork[d::iwork::MXORD] = 6;
       },
       "\n\nIllegal value of maximum order 6\n\n"},
      {"AllTolerancesZero", 1,
       [](DaskrRun &r, double &) {
         r.rtol.assign(1, 0.0);
         r.atol.assign(1, 0.0);
       },
       "Values of all rtol and atol components are zero\n\n"},
      {"NegativeAtol", 1, [](DaskrRun &r, double &) { r.atol[0] = -1e-6; },
       "Value of some atol component -ve\n\n"},
      {"ToutTooClose", 1, [](DaskrRun &r, double &tout) {
         // tout is only 2e-16 past t = 1, within one unit roundoff of t, so the start is refused
         // as too close.
         r.t = 1.0;
         tout = 1.0 + 2e-16;
       },
       "\n\nThe value of tout=1 is too close to t=1 to start the integration\n\n"},
      {"HmaxZero", 1,
       [](DaskrRun &r, double &) {
         // HMAX is read only when kUseHmax is 1, and 0 is refused.
         r.info[d::info::kUseHmax] = 1;
         r.rwork[d::rwork::HMAX] = 0.0;
       },
       "\n\nThe value of hmax (0) is -ve\n\n"},
      {"KrylovSubspaceTooLarge", 4,
       [](DaskrRun &r, double &) {
         // MAXL 5 exceeds the 4 unknowns of this row, the upper limit the message states.
         r.info[d::info::kKrylov] = 1;
         r.info[d::info::kKrylovParameters] = 1;
         r.iwork[d::iwork::MAXL] = 5;
       },
       "\n\nIllegal max. number (=5) of iteration in the Krylov subspace iteration method.\n\n"
       "\n\nThis value should be between 1 and 4 inclusive\n\n"},
      {"BandWiderThanTheSystem", 4,
       [](DaskrRun &r, double &) {
         r.info[d::info::kBanded] = 1;
         r.iwork[d::iwork::ML] = 1;
         r.iwork[d::iwork::MU] = 4;
       },
       "\n\nThe value of mj=4 should be between 0 and 4 inclusive\n\n"},
      {"FirstStepAgainstTheDirection", 1,
       [](DaskrRun &r, double &) {
         // A given first step of -0.1 points away from tout = 1, and it is reported as tout being
         // less than t.
         r.info[d::info::kUseH0] = 1;
         r.rwork[d::rwork::H] = -0.1;
       },
       "\n\nThe value of tout=1 is less than t=0\n\n"},
      {"TstopBehindTout", 1,
       [](DaskrRun &r, double &) {
         // TSTOP 0.5 lies before tout 1 in the direction of integration.
         r.info[d::info::kUseTstop] = 1;
         r.rwork[d::rwork::TSTOP] = 0.5;
       },
       "\n\nThe value of tstop=0.5 is behind tout=1\n\n"},
      // Every Krylov solve applies the preconditioner, which INFO(15) = 0 never builds.
      {"KrylovWithoutPreconditionerSetup", 4,
       [](DaskrRun &r, double &) { r.info[d::info::kKrylov] = 1; },
       "\n\nThe iterative linear solver needs its preconditioner set up (INFO(15) = 1).\n\n"},
      {"InitialControlsWithoutIterations", 1,
       [](DaskrRun &r, double &) {
         // With the search controls given (kInitialControls 1), an MXNIT of 0 makes the set
         // illegal, although MXNJ, MXNH and EPINIT are all valid.
         r.info[d::info::kInitialCondition] = 2;
         r.info[d::info::kInitialControls] = 1;
         r.iwork[d::iwork::MXNIT] = 0;
         r.iwork[d::iwork::MXNJ] = 1;
         r.iwork[d::iwork::MXNH] = 1;
         r.rwork[d::rwork::EPINIT] = 0.01;
       },
       "\n\nOne of the input for info[17]=1 is illegal.\n\n"},
      {"NegativeRootCount", 1, [](DaskrRun &r, double &) { r.nrt = -1; },
       "\n\nIllegal number of constraints functions (=-1).\n\n"
       "\n\nThis value should be positive.\n\n"},
  };
  return table;
}

// Makes gtest print a failing row by its name instead of dumping the bytes of the struct.
void PrintTo(const IllegalInput &row, std::ostream *os) { *os << row.name; }

class DaskrIllegalInput : public ::testing::TestWithParam<IllegalInput> {};

TEST_P(DaskrIllegalInput, IsRefusedWithItsMessage) {
  const IllegalInput &row = GetParam();
  qortest::CaptureMessages capture;
  DaskrRun run(Unknowns(row.unknowns));
  double tout = 1.0;
  // Size runs before the row's edit, so the edit changes the sized run and is not overwritten by
  // it.
  run.Size();
  row.set(run, tout);
  const double t = run.t;
  const std::vector<double> y = run.y;
  // -33 is the illegal-input exit; INFO(1) = -1 marks the run as stopped.
  EXPECT_EQ(run.Call(tout), -33);
  EXPECT_EQ(run.info[d::info::kFirstCall], -1);
  EXPECT_EQ(capture.err(), row.message);
  // A refused call leaves T and y exactly as they were before it.
  EXPECT_EQ(run.t, t) << "T unchanged";
  EXPECT_EQ(run.y, y);
}

INSTANTIATE_TEST_SUITE_P(Table, DaskrIllegalInput, ::testing::ValuesIn(Table()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DaskrEntry, ExactlyTheDemandedStorageIsEnough) {
  DaskrRun run(Decay::Make(1.0));
  // A DaskrRun already holds exactly the real storage its layout demands, so only the integer
  // length is changed here.
  ASSERT_EQ(run.lrw, d::RealWorkLength(run.Layout()));
  run.liw = d::IntegerWorkLength(run.Layout());  // no word spared for the flag
  // 3 means tout was reached. The lengths used are recorded in LENRW and LENIW, and the
  // one-unknown dense matrix takes LENPD = 1 word.
  EXPECT_EQ(run.Call(1.0), 3);
  EXPECT_EQ(run.iwork[d::iwork::LENRW], run.lrw);
  EXPECT_EQ(run.iwork[d::iwork::LENIW], run.liw);
  EXPECT_EQ(run.iwork[d::iwork::LENPD], 1);
  EXPECT_NEAR(run.y[0], Decay::Exact(1.0), 1e-5);
}

TEST(DaskrEntry, CallAfterAnErrorEndsTheRun) {
  qortest::CaptureMessages capture;
  DaskrRun run(Decay::Make(1.0));
  run.info[d::info::kFirstCall] = 2;
  // INFO(1) = 2 is refused with -33, which leaves the run stopped.
  ASSERT_EQ(run.Call(1.0), -33);
  capture.clear();
  // Calling again after that -33 goes to the terminating exit and returns 1001, printing the last
  // idid.
  EXPECT_EQ(run.Call(1.0), 1001) << "status 1 of the exit path";
  EXPECT_EQ(capture.err(),
            "\n\nError detected in DASKR\n\n"
            "The last step terminated with idid = -33\n"
            "\nRun terminating.\n\n");
}

TEST(DaskrEntry, TooMuchAccuracyScalesTheTolerancesUp) {
  qortest::CaptureMessages capture;
  DaskrRun run(Decay::Make(1.0));
  run.rtol.assign(1, 1e-20);
  run.atol.assign(1, 1e-20);
  // -2 refuses tolerances that are too small and scales both up by the same factor, without taking
  // a step (Nst stays 0).
  EXPECT_EQ(run.Call(1.0), -2);
  EXPECT_EQ(capture.err(),
            "\n\nError detected in DASKR\n\n"
            "Too much accuracy requested for precision of machine.\n\n"
            "Try again with a increased tolerance.\n\n");
  EXPECT_GT(run.rtol[0], 1e-20);
  EXPECT_EQ(run.rtol[0], run.atol[0]) << "both scaled by the same r";
  // r = 100 u ||y||: with y = 1 and weight 2e-20 it is 100 u / 2e-20.
  EXPECT_NEAR(run.rtol[0], 1e-20 * 100 * 2.220446049250313e-16 / 2e-20, 1e-25);
  EXPECT_EQ(run.info[d::info::kFirstCall], -1);
  EXPECT_EQ(run.Nst(), 0);
}

TEST(DaskrEntry, ContinuationWithToutAtTReturnsAtOnce) {
  DaskrRun run(Decay::Make(1.0));
  ASSERT_EQ(run.Call(0.5), 3);
  const int nst = run.Nst();
  const std::vector<double> y = run.y;
  // A second call with tout equal to the current t returns 3 without stepping, so Nst, y and t are
  // unchanged.
  EXPECT_EQ(run.Call(0.5), 3);
  EXPECT_EQ(run.Nst(), nst);
  EXPECT_EQ(run.y, y);
  EXPECT_EQ(run.t, 0.5);
}

TEST(DaskrEntry, ContinuationBackwardsIsRefused) {
  qortest::CaptureMessages capture;
  DaskrRun run(Decay::Make(1.0));
  ASSERT_EQ(run.Call(0.5), 3);
  // Once t = 0.5, a tout of 0.25 runs backwards and is refused with -33.
  EXPECT_EQ(run.Call(0.25), -33);
  EXPECT_EQ(capture.err(), "\n\nThe value of tout=0.25 is less than t=0.5\n\n");
}

TEST(DaskrEntry, NormalReturnRecordsTheStepAndTheTimes) {
  DaskrRun run(Decay::Make(1.0));
  ASSERT_EQ(run.Call(0.5), 3);
  EXPECT_EQ(run.t, 0.5);
  // TLAST is the output time, while TN is where the solver's own steps reached, which may be past
  // 0.5; the output is interpolated back to 0.5.
  EXPECT_EQ(run.rwork[d::rwork::TLAST], 0.5);
  EXPECT_GE(run.rwork[d::rwork::TN], 0.5) << "the solver may be ahead of the output";
  EXPECT_GT(run.rwork[d::rwork::H], 0.0);
  EXPECT_EQ(run.info[d::info::kFirstCall], 1);
  EXPECT_NEAR(run.y[0], Decay::Exact(0.5), 1e-5);
}

TEST(DaskrEntry, StopTimeIsNeverPassed) {
  DaskrRun run(Decay::Make(1.0));
  run.info[d::info::kUseTstop] = 1;
  // With TSTOP at 0.75 no step may pass it, so TN stays at or below 0.75 after both calls.
  run.rwork[d::rwork::TSTOP] = 0.75;
  ASSERT_EQ(run.Call(0.5), 3);
  EXPECT_LE(run.rwork[d::rwork::TN], 0.75);
  // tout equal to TSTOP returns 2, the stop-time status, instead of 3.
  ASSERT_EQ(run.Call(0.75), 2) << "TSTOP comes before TOUT";
  EXPECT_EQ(run.t, 0.75);
  EXPECT_LE(run.rwork[d::rwork::TN], 0.75);
  EXPECT_NEAR(run.y[0], Decay::Exact(0.75), 1e-5);
}

TEST(DaskrEntry, OneStepPerCall) {
  DaskrRun run(Decay::Make(1.0));
  // In one-step mode each call takes a single step, returns 1, and sets t to TN.
  run.info[d::info::kOneStep] = 1;
  EXPECT_EQ(run.Call(1.0), 1);
  EXPECT_EQ(run.Nst(), 1);
  EXPECT_EQ(run.t, run.rwork[d::rwork::TN]);
  EXPECT_EQ(run.Call(1.0), 1);
  EXPECT_EQ(run.Nst(), 2);
}

TEST(DaskrEntry, SingularMatrixEndsWithItsSevenLines) {
  struct Singular {
    static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
      delta[0] = yp[0] + y[0];
      delta[1] = 0.0;  // an algebraic row that depends on no unknown
    }
  };
  qortest::CaptureMessages capture;
  DaskrRun run(qortest::problems::Problem{2, &Singular::Residual, {1.0, 0.0}, {-1.0, 0.0},
                                          {0, 1}});
  // -8 ends the run at t = 0 with INFO(1) = -1; the message's first line shows h as %g does.
  EXPECT_EQ(run.Call(1.0), -8);
  EXPECT_EQ(run.t, 0.0);
  EXPECT_EQ(run.info[d::info::kFirstCall], -1);
  const double h = run.rwork[d::rwork::H];
  // The expected head line is built with snprintf so h is formatted exactly as in the message.
  char head[200];
  std::snprintf(head, sizeof head,
                "At t=0 and step size h=%g the Jacobian matrix is repeatedly singular\n", h);
  EXPECT_EQ(capture.err(),
            std::string("\n\nError detected in DASKR\n\n") + head +
                "This means the equations being solved are badly conditioned.\n"
                "A system of differential algebraic equations is being solved\n"
                "and such systems do not always have a solution.\n"
                "Check the parameters of the submodels.\n"
                "If you have just added a new submodel, check the code.\n\n");
}

TEST(DaskrEntry, PanicStepReductionsExplainTheCorrectorFailures) {
  // A submodel that asks for a panic step reduction and fails to converge.
  struct Panicking {
    static void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta,
                         int *ires) {
      // Each evaluation asks for a panic step reduction. For t > 0 the residual becomes NaN, so no
      // step past the start can converge.
      qortest::explicit_problems::detail::AsSubmodel("panic_", t, ires, [] { stepdn_(); });
      delta[0] = yp[0] + y[0] + (t > 0.0 ? std::nan("") : 0.0);
    }
  };
  qortest::CaptureMessages capture;
  DaskrRun run(qortest::problems::Problem{1, &Panicking::Residual, {1.0}, {-1.0}, {0}});
  // -7 is expected here; its message has no "Error detected" header, and it explains the failure
  // by the panic reductions.
  EXPECT_EQ(run.Call(1.0), -7);
  const std::string &err = capture.err();
  EXPECT_EQ(err.find("\n\nError detected in DASKR"), std::string::npos) << "no header";
  EXPECT_NE(err.find("at t=0.\nThe integrator indicates that there is a "
                     "problem with panic step reductions.\n\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("in the maximum step size. Currently the step size used is "),
            std::string::npos);
}

}  // namespace
