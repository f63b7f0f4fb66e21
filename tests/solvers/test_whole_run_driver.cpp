// Whole runs of the DAE driver on both of its integrators (the Krylov one with
// the incomplete-LU preconditioner, and the BDF one with a direct matrix):
// the 2-D heat equation against its exact semi-discrete solution, Robertson's
// kinetics against published values, a relay crossing with its records and
// messages, the fall-back for tiny systems, the Krylov work-array set-up and
// the edges of the print-time schedule.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/daskr_run.h"
#include "../support/linearisation_circuits.h"
#include "../support/problems/dae_problems.h"
#include "../support/problems/published_problems.h"
#include "../support/problems/relay_problem.h"
#include "../support/whole_run.h"
#include "solvers/consistent_init.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/whole_run_driver.h"

namespace {

namespace d = qor::daskr;
namespace problems = qortest::problems;
using qortest::WholeRun;
using qortest::WholeRunOptions;

const char *SolverName(const testing::TestParamInfo<bool> &info) {
  return info.param ? "Krylov" : "Direct";
}

double MaxAbs(const std::vector<double> &v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The run statistics the driver keeps.
struct Stats {
  int64_t *discontinuities, *adams, *bdf;
  double *largest, *smallest;
  explicit Stats(GlobalSystem *system) {
    SetStatsVars(system, &discontinuities, &adams, &bdf, &largest, &smallest);
  }
  int64_t Steps() const {
    int64_t n = 0;
    for (int k = 0; k < 5; ++k) n += bdf[k];
    return n;
  }
};

// The records the driver wrote: the consistent search of a plain run writes
// its own record at the start time as well, before the driver's first one.
std::vector<qortest::Record> DriverRecords() {
  std::vector<qortest::Record> records = WholeRun::Records();
  while (records.size() > 1 && records[1].t == records[0].t) records.erase(records.begin());
  return records;
}

class OnBothSolvers : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Solvers, OnBothSolvers, testing::Bool(), SolverName);

// ------------------------------------------------------------- Heat2D

// max|u| of the semi-discrete solution at 0.01 2^n, n = 0 ... 4 (the heat
// benchmark's reference output; Heat2D::Exact reproduces them).
struct MaxU {
  double t, maxu;
};
constexpr MaxU kHeatMaxU[] = {{0.01, 0.82405551},
                              {0.02, 0.68809677},
                              {0.04, 0.47096076},
                              {0.08, 0.21631178},
                              {0.16, 0.045320973}};

// Every record within 1e-4 of the exact solution, so two runs agree within
// 2e-4 at every record whichever integrator made them.
TEST_P(OnBothSolvers, Heat2DFollowsTheExactSolutionAtEveryPrintTime) {
  WholeRun run(problems::Heat2D::Make(),
               {.daskr = GetParam(), .tinc = 0.01, .rtol = 0.0, .atol = 1e-5});
  ASSERT_EQ(run.Run(0.0, 0.16), 1);
  const std::vector<qortest::Record> records = DriverRecords();
  ASSERT_EQ(records.size(), 17u);
  for (int k = 0; k <= 16; ++k) {
    const qortest::Record &r = records[static_cast<size_t>(k)];
    EXPECT_NEAR(r.t, 0.01 * k, 1e-12) << "record " << k;
    const std::vector<double> exact = problems::Heat2D::Exact(r.t);
    double error = 0.0;
    for (size_t i = 0; i < exact.size(); ++i) error = std::max(error, std::fabs(r.y[i] - exact[i]));
    EXPECT_LT(error, 1e-4) << "t = " << r.t;
  }
  for (const MaxU &m : kHeatMaxU) {
    const auto at = std::find_if(records.begin(), records.end(),
                                 [&](const qortest::Record &r) { return std::fabs(r.t - m.t) < 1e-9; });
    ASSERT_NE(at, records.end()) << m.t;
    EXPECT_NEAR(MaxAbs(at->y), m.maxu, 1e-4) << "t = " << m.t;
  }
  EXPECT_EQ(getusesparse_(), 1);  // the direct integrator's matrix is column-compressed
  const Stats stats(run.system());
  EXPECT_GT(stats.Steps(), 0);
  EXPECT_EQ(stats.adams[0], -1);  // no Adams lines in the statistics
  EXPECT_EQ(*stats.discontinuities, 0);
  EXPECT_GT(*stats.largest, 0.0);
  EXPECT_LE(*stats.smallest, *stats.largest);
}

// ----------------------------------------------------------- Robertson

// Robertson's kinetics with y3 algebraic, print interval 0.4 to t = 4: the
// reference values at 0.4 and 4 (two independent stiff integrators at
// tolerance 1e-12), and mass conserved (y1 + y2 + y3 = 1) at every record:
// the records are interpolated between steps, whose corrector holds the
// constraint to well within the relative tolerance.
TEST_P(OnBothSolvers, RobertsonMatchesTheReferenceAndConservesMass) {
  WholeRun run(problems::Robertson::Make(),
               {.daskr = GetParam(), .tinc = 0.4, .nstates = 2, .rtol = 1e-6, .atol = 1e-10});
  ASSERT_EQ(run.Run(0.0, 4.0), 1);
  const std::vector<qortest::Record> records = DriverRecords();
  ASSERT_EQ(records.size(), 11u);
  for (const qortest::Record &r : records) {
    EXPECT_NEAR(r.y[0] + r.y[1] + r.y[2], 1.0, 1e-7) << "t = " << r.t;
    for (double v : r.y) EXPECT_GE(v, 0.0) << "t = " << r.t;
  }
  struct Reference {
    size_t record;
    double y[3];
  };
  const Reference references[] = {
      {1, {9.8517211386e-01, 3.3863953790e-05, 1.4794022185e-02}},   // t = 0.4
      {10, {9.0551867858e-01, 2.2404756876e-05, 9.4458916659e-02}},  // t = 4
  };
  for (const Reference &ref : references) {
    const qortest::Record &r = records[ref.record];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.y[i], ref.y[i], 1e-3 * ref.y[i]) << r.t << " y" << i;
  }
  EXPECT_DOUBLE_EQ(records.back().t, 4.0);
}

// ------------------------------------------------------ relay crossing

struct CrossingCase {
  const char *name;
  int discprint;
  int outputmode;
  bool recordLeft;    // a record just left of the crossing
  bool message;       // the discontinuity message on standard output
};
constexpr CrossingCase kCrossingCases[] = {
    {"PrintoutOn", 1, 0, true, true},
    {"PrintoutOnOutputMode2", 1, 2, true, false},
    {"PrintoutOff", 0, 0, false, false},
};

void PrintTo(const CrossingCase &c, std::ostream *os) { *os << c.name; }

class RelayCrossing : public testing::TestWithParam<std::tuple<bool, CrossingCase>> {};
INSTANTIATE_TEST_SUITE_P(
    Cases, RelayCrossing, testing::Combine(testing::Bool(), testing::ValuesIn(kCrossingCases)),
    [](const auto &info) {
      return std::string(std::get<0>(info.param) ? "Krylov" : "Direct") +
             std::get<1>(info.param).name;
    });

TEST_P(RelayCrossing, RecordsAndMessageAtTheCrossing) {
  const auto [krylov, c] = GetParam();
  qortest::CaptureMessages capture;
  WholeRun run(problems::Relay::Make(), {.daskr = krylov,
                                         .tinc = 0.1,
                                         .nstates = 2,
                                         .rtol = 1e-8,
                                         .atol = 1e-8,
                                         .discprint = c.discprint,
                                         .outputmode = c.outputmode});
  ASSERT_EQ(run.Run(0.0, 1.0), 1) << capture.err();
  const std::vector<qortest::Record> records = DriverRecords();

  // Print times 0, 0.1, ..., 1.0, plus the crossing's records.
  std::vector<double> printTimes;
  std::vector<qortest::Record> extra;
  for (const qortest::Record &r : records) {
    const double k = std::round(r.t / 0.1);
    if (std::fabs(r.t - 0.1 * k) < 1e-9) {
      printTimes.push_back(r.t);
    } else {
      extra.push_back(r);
    }
  }
  ASSERT_EQ(printTimes.size(), 11u);
  ASSERT_EQ(extra.size(), c.recordLeft ? 2u : 0u);
  if (c.recordLeft) {
    const qortest::Record &left = extra[0], &restart = extra[1];
    EXPECT_NEAR(left.t, problems::Relay::kSwitch, 1e-9);
    EXPECT_LE(left.t, restart.t);
    EXPECT_NEAR(restart.t, problems::Relay::kSwitch, 1e-9);
    EXPECT_NEAR(left.y[2], 0.0, 1e-8);      // the relay still off just left of it
    EXPECT_NEAR(restart.y[2], 1.0, 1e-8);   // and on at the restart
  }
  EXPECT_EQ(capture.out().find(problems::Relay::kMessage) != std::string::npos, c.message)
      << capture.out();

  // After the crossing x2 grows at rate 1 from the switch time.
  for (const qortest::Record &r : records) {
    if (std::fabs(r.t - 1.0) > 1e-12) continue;
    const std::vector<double> exact = problems::Relay::Exact(1.0);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.y[i], exact[i], 1e-6) << i;
  }
  EXPECT_EQ(*Stats(run.system()).discontinuities, 1);
}

// A crossing 5e-8 before the print time 0.4 (below 1e-6 of the interval):
// the restart serves that print time with a record at the restart time, and
// the next print time is 0.5. Discontinuity printout adds the record just left
// of the crossing and a second one at the restart time.
TEST_P(OnBothSolvers, RestartJustBeforeAPrintTimeServesIt) {
  constexpr double kSwitch = 0.4 - 5e-8;
  for (int discprint : {0, 1}) {
    problems::Relay::Switch() = kSwitch;
    WholeRun run(problems::Relay::Make(), {.daskr = GetParam(),
                                           .tinc = 0.1,
                                           .nstates = 2,
                                           .rtol = 1e-8,
                                           .atol = 1e-8,
                                           .discprint = discprint});
    ASSERT_EQ(run.Run(0.0, 0.6), 1);
    std::vector<double> expected = {0.0, 0.1, 0.2, 0.3};
    if (discprint) expected.push_back(kSwitch);  // just left of the crossing
    expected.push_back(kSwitch);                 // the restart, for print time 0.4
    if (discprint) expected.push_back(kSwitch);  // and as the restart record
    expected.insert(expected.end(), {0.5, 0.6});
    const std::vector<qortest::Record> records = DriverRecords();
    ASSERT_EQ(records.size(), expected.size()) << "discprint " << discprint;
    for (size_t k = 0; k < records.size(); ++k) {
      EXPECT_NEAR(records[k].t, expected[k], 1e-9) << "discprint " << discprint << ", record " << k;
    }
  }
}

// A crossing one to five ulps before the final time 0.6 on the BDF
// integrator: the restart just right of it lands within the integrator's
// smallest step of the final time (4 u t, 4.8 ulps at 0.6) and serves the
// print time 0.6 there, and the run ends with it. Before, the start asked to reach 0.6 from there returned
// without a step, and the calls after it went on from the steps before the
// crossing until the step size vanished ("Did not complete the solution").
// Every print time has its record, none twice, the last with the relay on.
class CrossingUlpsBeforeTheEnd : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Ulps, CrossingUlpsBeforeTheEnd, testing::Range(1, 6),
                         [](const auto &info) { return std::to_string(info.param) + "Ulps"; });

TEST_P(CrossingUlpsBeforeTheEnd, RunEndsAtTheFinalTime) {
  double crossing = 0.6;
  for (int k = 0; k < GetParam(); ++k) crossing = std::nextafter(crossing, 0.0);
  problems::Relay::Switch() = crossing;
  qortest::CaptureMessages capture;
  WholeRun run(problems::Relay::Make(),
               {.daskr = false, .tinc = 0.1, .nstates = 2, .rtol = 1e-8, .atol = 1e-8});
  const int ok = run.Run(0.0, 0.6);
  problems::Relay::Switch() = problems::Relay::kSwitch;
  ASSERT_EQ(ok, 1) << capture.err();
  const std::vector<qortest::Record> records = DriverRecords();
  ASSERT_EQ(records.size(), 7u);
  for (size_t k = 0; k < records.size(); ++k) {
    EXPECT_NEAR(records[k].t, 0.1 * static_cast<double>(k), 1e-12) << k;
    if (k > 0) {
      EXPECT_LT(records[k - 1].t, records[k].t) << k;
    }
    EXPECT_NEAR(records[k].y[0], records[k].t, 1e-8) << k;  // x1' = 1
  }
  EXPECT_NEAR(records.back().y[2], 1.0, 1e-8) << "the relay switched on";
}

// ------------------------------------------------- fall-back to direct

TEST(WholeRunFallback, TwoUnknownsRunOnTheDirectIntegrator) {
  qortest::CaptureMessages capture;
  WholeRun run(problems::QuickCheck1::Make(true),
               {.daskr = true, .tinc = 0.1, .nstates = 1, .rtol = 1e-8, .atol = 1e-8});
  ASSERT_EQ(run.Run(0.0, 0.5), 1);
  EXPECT_NE(capture.err().find(
                "Iterative methods can only be used with more than 2 state variables\n"
                "An automatic switch to direct algorithm has been processed.\n"),
            std::string::npos)
      << capture.err();
  EXPECT_EQ(UseDASKR_(), 0);
  const std::vector<qortest::Record> records = DriverRecords();
  ASSERT_EQ(records.size(), 6u);
  for (const qortest::Record &r : records) {
    const std::vector<double> exact = problems::QuickCheck1::Exact(r.t);
    EXPECT_NEAR(r.y[0], exact[0], 1e-5) << r.t;
    EXPECT_NEAR(r.y[1], exact[1], 1e-5) << r.t;
  }
}

// ------------------------------------------ Krylov work-array set-up

TEST(WholeRunWorkArrays, FillForTheLargestTestSize) {
  constexpr int kNeq = 169;
  qortest::TestModel model({kNeq, 1, kNeq, nullptr});
  ValidateRuntype(QOR_RUN_DYNAMIC);
  std::vector<int> ipar(30, 0), info(20, -7), iwork(40, 0);
  std::vector<double> rpar(4, 0.0), rwork(40, 0.0);
  int lrw = 0, liw = 0;
  FillWorkingArrays(ipar.data(), rpar.data(), info.data(), iwork.data(), rwork.data(), &lrw, &liw,
                    kNeq);
  const std::vector<int> block(ipar.begin(), ipar.begin() + 11);
  EXPECT_EQ(block, (std::vector<int>{168, 168, 169, 169, 2, 168, 1, 1, 1, 0, 1}));
  EXPECT_EQ(rpar[0], 0.005);
  EXPECT_EQ(rpar[1], 0.05);
  const std::vector<int> expectedInfo = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                         0, 1, 1, 0, 1, 1, 0, 1, 0, 0};
  EXPECT_EQ(info, expectedInfo);
  EXPECT_EQ(rwork[d::rwork::HMAX], 1e30);
  EXPECT_EQ(rwork[d::rwork::H], 0.001);
  EXPECT_EQ(iwork[d::iwork::LENWP], 86021);
  EXPECT_EQ(iwork[d::iwork::LENIWP], 143989);
  EXPECT_EQ(lrw, 146077);
  EXPECT_EQ(liw, 144199);

  rwork.resize(static_cast<size_t>(lrw), 0.0);
  iwork.resize(static_cast<size_t>(liw), 0);
  std::vector<int> algebraic(kNeq, 1);  // only the last is not an explicit state
  ProcessExtraInitializations(iwork.data(), rwork.data(), info.data(), algebraic.data(), kNeq,
                              kNeq - 1);
  for (int i = 0; i < kNeq; ++i) {
    EXPECT_EQ(iwork[static_cast<size_t>(d::iwork::kFixedLength + i)], i < kNeq - 1 ? 1 : -1) << i;
  }
  const std::vector<int> krylov(iwork.begin() + d::iwork::MAXL, iwork.begin() + d::iwork::LOCWP);
  EXPECT_EQ(krylov, (std::vector<int>{169, 169, 5, 86021, 143989}));
  EXPECT_EQ(rwork[d::rwork::EPLI], 0.05);
  EXPECT_EQ(iwork[d::iwork::MXORD], 5);
}

// A lower maximum order is handed to the integrator and shortens RWORK by NEQ
// per order.
TEST(WholeRunWorkArrays, LowerMaximumOrderIsGiven) {
  constexpr int kNeq = 10;
  qortest::TestModel model({kNeq, 1, kNeq, nullptr});
  ValidateRuntype(QOR_RUN_DYNAMIC);
  std::vector<int> ipar(30, 0), info(20, 0), iwork(40, 0);
  std::vector<double> rpar(4, 0.0), rwork(40, 0.0);
  int lrw5 = 0, lrw3 = 0, liw = 0;
  FillWorkingArrays(ipar.data(), rpar.data(), info.data(), iwork.data(), rwork.data(), &lrw5,
                    &liw, kNeq);
  EXPECT_EQ(info[d::info::kUseMxord], 0);
  GetGlobalSystem()->runFlags->maxBdfOrder = 3;
  FillWorkingArrays(ipar.data(), rpar.data(), info.data(), iwork.data(), rwork.data(), &lrw3,
                    &liw, kNeq);
  EXPECT_EQ(info[d::info::kUseMxord], 1);
  EXPECT_EQ(lrw5 - lrw3, 2 * kNeq);
  rwork.resize(static_cast<size_t>(lrw5), 0.0);
  iwork.resize(static_cast<size_t>(liw), 0);
  ProcessExtraInitializations(iwork.data(), rwork.data(), info.data(), nullptr, kNeq, 0);
  EXPECT_EQ(iwork[d::iwork::MXORD], 3);
}

// y_i' = -y_i for the first 168 unknowns, 0 = y_169: the integrator takes the
// lengths as they are.
void DecayBlock(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
  for (int i = 0; i < 168; ++i) delta[i] = yp[i] + y[i];
  delta[168] = y[168];
}

TEST(WholeRunWorkArrays, TheIntegratorAcceptsTheLengths) {
  constexpr int kNeq = 169;
  problems::Problem p{kNeq, &DecayBlock, std::vector<double>(kNeq, 1.0),
                      std::vector<double>(kNeq, -1.0), std::vector<int>(kNeq, 0)};
  p.y0[168] = p.yp0[168] = 0.0;
  p.algebraic[168] = 1;
  qortest::DaskrRun run(p);
  int lrw = 0, liw = 0;
  run.rwork.assign(40, 0.0);
  run.iwork.assign(40, 0);
  FillWorkingArrays(run.ipar.data(), run.rpar.data(), run.info.data(), run.iwork.data(),
                    run.rwork.data(), &lrw, &liw, kNeq);
  run.rwork.resize(static_cast<size_t>(lrw), 0.0);
  run.iwork.resize(static_cast<size_t>(liw), 0);
  run.lrw = lrw;
  run.liw = liw;
  ProcessExtraInitializations(run.iwork.data(), run.rwork.data(), run.info.data(),
                              p.algebraic.data(), kNeq, 0);
  ASSERT_EQ(run.Call(0.01), 3);
  EXPECT_EQ(run.iwork[d::iwork::LENRW], 146077);
  EXPECT_EQ(run.iwork[d::iwork::LENIW], 144198);
  EXPECT_GT(liw, run.iwork[d::iwork::LENIW]);  // the flag word lies beyond the demanded work
  EXPECT_NEAR(run.y[0], std::exp(-0.01), 1e-5);
}

// The consistent start on the Krylov path's arrays sets the matrix kind only:
// the ID vector and the Krylov positions survive a start and a restart.
TEST(WholeRunWorkArrays, ConsistentStartKeepsTheKrylovPositions) {
  const problems::Problem p = problems::Robertson::Make();
  qortest::TestModel model({2, 4, p.n, p.residual});
  ValidateRuntype(QOR_RUN_DYNAMIC);
  std::vector<int> ipar(30, 0), info(20, 0), iwork(40, 0);
  std::vector<double> rpar(4, 0.0), rwork(40, 0.0);
  int lrw = 0, liw = 0;
  FillWorkingArrays(ipar.data(), rpar.data(), info.data(), iwork.data(), rwork.data(), &lrw, &liw,
                    p.n);
  rwork.resize(static_cast<size_t>(lrw), 0.0);
  iwork.resize(static_cast<size_t>(liw), 0);
  ProcessExtraInitializations(iwork.data(), rwork.data(), info.data(), p.algebraic.data(), p.n, 2);
  const auto kept = [&] {
    std::vector<int> v(iwork.begin() + d::iwork::MAXL, iwork.begin() + d::iwork::LOCWP);
    v.insert(v.end(), iwork.begin() + d::iwork::kFixedLength,
             iwork.begin() + d::iwork::kFixedLength + p.n);
    return v;
  };
  const std::vector<int> before = kept();
  SparseMatrix *matrix = GetSparseMatrixPtr(p.n, p.n, 0);
  std::vector<double> y = p.y0, yp(3, 0.0), tol(3, 1e-8);
  int nstates = 2, neq = p.n, failures = 0, status = -1;
  double t = 0.0, uround = d1mach(), runLength = 1.0;
  int64_t bdf[5] = {}, discontinuities = 0;
  for (int initial : {1, 0}) {
    myaini(model.system(), matrix, &nstates, &t, y.data(), yp.data(), &neq, rwork.data(),
           iwork.data(), &uround, tol.data(), tol.data(), &runLength, bdf, p.algebraic.data(),
           &failures, &discontinuities, 0, &status, 0, initial);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kept(), before) << "initial " << initial;
    EXPECT_EQ(rwork[d::rwork::EPLI], 0.05);
    EXPECT_EQ(iwork[d::iwork::MTYPE], d::iwork::kDenseByDifferences);
  }
  FreeSparseMatrix(matrix);
}

// ------------------------------------------------------------- edges

// Robertson's residual, remembering the latest time it was evaluated at.
struct LatestTime {
  static double &Of() {
    static double t = -1.0;
    return t;
  }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    Of() = std::max(Of(), t);
    problems::Robertson::Residual(system, t, y, yp, delta, ires);
  }
};

// A run already at its final time: the consistent start, one record, the
// linear analysis due at the start, and no integrator step.
TEST_P(OnBothSolvers, RunAtItsFinalTimeOnlyStartsAndAnalyses) {
  problems::Problem p = problems::Robertson::Make();
  p.residual = &LatestTime::Residual;
  LatestTime::Of() = -1.0;
  WholeRun run(p, {.daskr = GetParam(), .nstates = 2});
  qortest::SetRequest({3, {}, {}, {}});
  qor::LADetails &la = qor::LARequest();
  la.LA_times = {0.0};
  la.num_LA_times = 1;
  la.linear_analysis = 1;
  la.first_visit = 1;
  CheckForLATime(0.0);  // the start-up positions the request on t0
  ASSERT_EQ(run.Run(0.0, 0.0), 1);
  ASSERT_EQ(DriverRecords().size(), 1u);
  EXPECT_EQ(DriverRecords()[0].t, 0.0);
  EXPECT_EQ(LatestTime::Of(), 0.0);  // nothing was evaluated beyond the start
  EXPECT_TRUE(std::filesystem::exists(run.Path("c_.jac0")));
}

struct ScheduleCase {
  const char *name;
  double tfinal;
  std::vector<double> times;
};

void PrintTo(const ScheduleCase &c, std::ostream *os) { *os << c.name; }

class PrintSchedule : public testing::TestWithParam<ScheduleCase> {};
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSchedule,
    testing::Values(
        // The last interval, below 1e-4 of the print interval, is merged.
        ScheduleCase{"ShortLastIntervalMerged", 0.30000001, {0.0, 0.1, 0.2, 0.30000001}},
        // The first print time is not limited by the final time.
        ScheduleCase{"RunShorterThanOneInterval", 0.05, {0.0, 0.1}},
        ScheduleCase{"WholeIntervals", 0.3, {0.0, 0.1, 0.2, 0.3}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PrintSchedule, RecordsAtThePrintTimes) {
  const ScheduleCase &c = GetParam();
  WholeRun run(problems::Decay::Make(1.0),
               {.daskr = false, .tinc = 0.1, .rtol = 1e-8, .atol = 1e-8});
  ASSERT_EQ(run.Run(0.0, c.tfinal), 1);
  const std::vector<qortest::Record> records = DriverRecords();
  ASSERT_EQ(records.size(), c.times.size());
  for (size_t k = 0; k < records.size(); ++k) {
    EXPECT_NEAR(records[k].t, c.times[k], 1e-12) << k;
    EXPECT_NEAR(records[k].y[0], std::exp(-records[k].t), 1e-6) << k;
  }
}

// y' = -y whose residual turns NaN after t = 0.5.
struct NanAfterHalf {
  static void Residual(GlobalSystem *, double t, double *y, double *yp, double *delta, int *) {
    const double poison = t > 0.5 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    for (int i = 0; i < 3; ++i) delta[i] = yp[i] + y[i] + poison;
  }
  static problems::Problem Make() {
    return {3, &Residual, {1.0, 1.0, 1.0}, {-1.0, -1.0, -1.0}, {0, 0, 0}};
  }
};

TEST_P(OnBothSolvers, IntegratorFailureIsReported) {
  qortest::CaptureMessages capture;
  WholeRun run(NanAfterHalf::Make(), {.daskr = GetParam(), .tinc = 0.1, .nstates = 3});
  EXPECT_EQ(run.Run(0.0, 1.0), 0);
  EXPECT_NE(capture.err().find("Did not complete the solution\n"), std::string::npos)
      << capture.err();
  EXPECT_LE(WholeRun::Records().back().t, 0.5 + 1e-12);
}

// A largest step below the smallest step the run's times resolve (4 u t:
// 8.9e-13 s at 1000 s) ends the run before its start with the message and
// the status of a fatal error, on either integrator. Before, steps capped at
// 1e-14 s left t = 1000 where it was and every call ended on its step limit,
// for ever: an alarm ends the test process should the run go on instead.
TEST_P(OnBothSolvers, LargestStepBelowTheTimeResolutionIsRefused) {
  alarm(5);
  qortest::CaptureMessages capture;
  WholeRun run(problems::Decay::Make(1.0),
               {.daskr = GetParam(), .tinc = 0.1, .nstates = 0, .hmax = 1e-14});
  EXPECT_EQ(run.Run(1000.0, 1001.0), 1001);
  EXPECT_NE(capture.err().find("\nIllegal maximum step detected (1e-14).\n"
                               "Value is below the resolution of the time 1001.\n"),
            std::string::npos)
      << capture.err();
  EXPECT_TRUE(WholeRun::Records().empty());
  alarm(0);
}

// A second run in the process with more unknowns gets arrays of its size.
TEST(WholeRunSizes, SmallRunThenLargeRun) {
  {
    WholeRun run(problems::Robertson::Make(),
                 {.daskr = true, .tinc = 0.1, .nstates = 2, .rtol = 1e-6, .atol = 1e-10});
    ASSERT_EQ(run.Run(0.0, 0.4), 1);
  }
  WholeRun run(problems::Heat2D::Make(), {.daskr = true, .tinc = 0.01, .rtol = 0.0, .atol = 1e-5});
  ASSERT_EQ(run.Run(0.0, 0.04), 1);
  EXPECT_NEAR(MaxAbs(WholeRun::Records().back().y), 0.47096076, 1e-4);
}

}  // namespace
