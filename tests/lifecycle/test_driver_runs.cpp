// Whole runs of the implicit integrator through the host exports on circuits
// with analytic solutions: print times and host times in the results file,
// located discontinuities with their left and restart records, time events
// inside a host step, and the wall-clock pacing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/driver_circuits.h"
#include "demo_fixture.h"
#include "platform/platform.h"
#include "runtime/run_stats.h"
#include "solvers/integrator_driver.h"
#include "solvers/sparse/sparse_matrix.h"
#include "solvers/wallclock.h"

namespace {

using qortest::ReadResults;
using Row = std::vector<double>;  // time, then the variables

class CircuitRun : public ::testing::Test {
 protected:
  void Open(const QorCircuitDescriptor *circuit) {
    char pattern[] = "/tmp/qor_driver_XXXXXX";
    dir_ = mkdtemp(pattern);
    QorRegisterCircuit(circuit);
    path_ = (dir_ / circuit->name).string();
    ASSERT_EQ(_constructFileNames(path_.c_str(), nullptr), 0);
  }
  void TearDown() override {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Dynamic run from 0 (run type 8), error type 0.
  int Init(double printInterval, double tolerance, int discontinuityPrintout, double finalTime,
           double maxStep = 1.0, int runType = 8) {
    setfinaltime_(finalTime);
    return STDSIMInitModel(0.0, printInterval, maxStep, tolerance, 0, 0, discontinuityPrintout, 0,
                           runType, 0, 0, 0, nullptr, nullptr);
  }
  static int Step(double t) { return STDSIMdoAStep2(t, 0, 0, nullptr, nullptr); }
  std::vector<Row> Rows() const { return ReadResults(path_ + ".results").rows; }

  qortest::CaptureMessages capture_;
  std::filesystem::path dir_;
  std::string path_;
};

bool HasRecordAt(const std::vector<Row> &rows, double t, double tolerance) {
  for (const Row &row : rows)
    if (std::fabs(row[0] - t) <= tolerance) return true;
  return false;
}

void ExpectNonDecreasingTimes(const std::vector<Row> &rows) {
  for (size_t r = 1; r < rows.size(); ++r)
    EXPECT_LE(rows[r - 1][0], rows[r][0]) << "record " << r;
}

// y' = -y to t = 5 in host steps of 1, records every 0.1: every print time
// and every host time has its record, each within 1e-5 of e^-t.
void DecayRunChecks(const std::vector<Row> &rows) {
  ExpectNonDecreasingTimes(rows);
  for (int k = 0; k <= 50; ++k)
    EXPECT_TRUE(HasRecordAt(rows, 0.1 * k, 1e-12)) << "print time " << 0.1 * k;
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(HasRecordAt(rows, k, 1e-12)) << "host time " << k;
  for (const Row &row : rows) EXPECT_NEAR(row[1], std::exp(-row[0]), 1e-5) << "t = " << row[0];
  EXPECT_EQ(rows.back()[0], 5.0);
}

TEST_F(CircuitRun, DecayRecordsEveryPrintAndHostTimeWithinTolerance) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 5.0), 0);
  for (int k = 1; k <= 5; ++k) ASSERT_EQ(Step(k), 0) << k;
  ASSERT_EQ(STDSIMTerminate(), 0);
  DecayRunChecks(Rows());
  EXPECT_EQ(capture_.err().find("Did not complete"), std::string::npos);
}

TEST_F(CircuitRun, DecayWithColumnCompressedIterationMatrix) {
  int sparse = 1;
  ASSERT_EQ(setusesparse_(&sparse), 1);
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 5.0), 0);
  for (int k = 1; k <= 5; ++k) ASSERT_EQ(Step(k), 0) << k;
  ASSERT_EQ(STDSIMTerminate(), 0);
  DecayRunChecks(Rows());
}

// Host steps beyond the final time return the state frozen at the final time.
TEST_F(CircuitRun, TargetIsCutAtTheFinalTime) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 0.5), 0);
  ASSERT_EQ(Step(2.0), 0);
  const GlobalSystem *system = GetGlobalSystem();
  EXPECT_NEAR(system->y[0], std::exp(-0.5), 1e-5) << "integrated to the final time only";
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Rows();
  for (int k = 0; k <= 5; ++k) EXPECT_TRUE(HasRecordAt(rows, 0.1 * k, 1e-12)) << k;
  for (const Row &row : rows) {
    if (row[0] <= 0.5 + 1e-12) {
      EXPECT_NEAR(row[1], std::exp(-row[0]), 1e-5) << row[0];
    }
  }
}

// Host steps equal to the print interval, as a co-simulation host takes them:
// every host step ends on a print time and cold-starts the integrator. The
// print times run a few ulps late, so a print time left to the next call
// would make its first step some 1e-19 s long (and the step size would need
// dozens of doublings to recover). Each host time is a print time with
// exactly one driver record and one host record there, both at the host's
// time to the bit (summed print times fall an ulp before 0.1 k from 8.2 s on),
// and no step is that short: the decay's start steps are 0.5 / |y'|_weighted,
// about 5e-7 s.
TEST_F(CircuitRun, HostStepsOnPrintTimesTakeNoSliverSteps) {
  Open(qortest::DecayCircuit::Descriptor());
  constexpr int kSteps = 200;  // to 20 s, where a time's ulp exceeds the machine epsilon
  ASSERT_EQ(Init(0.1, 1e-6, 0, 20.0), 0);
  for (int k = 1; k <= kSteps; ++k) ASSERT_EQ(Step(0.1 * k), 0) << k;
  EXPECT_GT(GetLog10MinStep(GetGlobalSystem()), -8.0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Rows();
  ExpectNonDecreasingTimes(rows);
  ASSERT_EQ(rows.size(), 2u + 2u * kSteps) << "two start records, then a driver and a host record";
  for (int k = 1; k <= kSteps; ++k) {
    EXPECT_EQ(rows[2 * k][0], 0.1 * k) << "driver record " << k;
    EXPECT_EQ(rows[2 * k + 1][0], 0.1 * k) << "host record " << k;
  }
}

// A host step to the current time integrates nothing and adds only the host's
// own record.
TEST_F(CircuitRun, StepToTheCurrentTimeWritesNoRecordOfTheDriver) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 1.0), 0);
  ASSERT_EQ(Step(0.3), 0);
  const size_t before = Rows().size();
  const double y = GetGlobalSystem()->y[0];
  ASSERT_EQ(Step(0.3), 0);
  EXPECT_EQ(GetGlobalSystem()->y[0], y);
  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(Rows().size(), before + 1);
}

// A run that went wrong here would write records at one time until the
// results file reached its 2 GB limit: while it lives, the process may write
// files of 1 MB at most, beyond which a write fails (and the run with it).
class FileSizeLimit {
 public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1u << 20);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

double UlpsPast(double t, int ulps) {
  for (int k = 0; k < ulps; ++k) t = std::nextafter(t, 2.0 * t + 1.0);
  return t;
}

std::vector<double> Times(const std::vector<Row> &rows) {
  std::vector<double> times;
  for (const Row &row : rows) times.push_back(row[0]);
  return times;
}

// A host step one to six ulps past the model's time 0.3 (where the
// integrator's smallest step, 4 u t, is 4.8 ulps) ends there as one that
// lands on its time: as the run's last step (its end the final time, onto
// which the print time beyond it is pulled) with the driver's and the host's
// record, else with the host's alone, and the run goes on to 0.4. Before, a
// step below the smallest step returned at once without moving, and the
// driver asked again for ever, writing a record at 0.3 each time.
struct UlpStep {
  int ulps;
  bool last;  // the step's end is the final time
};
void PrintTo(const UlpStep &c, std::ostream *os) {
  *os << c.ulps << (c.last ? " ulps, last step" : " ulps, then on to 0.4");
}
class HostStepUlpsPast : public CircuitRun, public ::testing::WithParamInterface<UlpStep> {};
INSTANTIATE_TEST_SUITE_P(Steps, HostStepUlpsPast,
                         ::testing::Values(UlpStep{1, true}, UlpStep{2, true}, UlpStep{3, true},
                                           UlpStep{4, true}, UlpStep{5, true}, UlpStep{6, true},
                                           UlpStep{1, false}, UlpStep{4, false},
                                           UlpStep{6, false}),
                         [](const ::testing::TestParamInfo<UlpStep> &info) {
                           return std::to_string(info.param.ulps) + "Ulps" +
                                  (info.param.last ? "Last" : "ThenOn");
                         });

TEST_P(HostStepUlpsPast, EndsAtItsTimeWithOneRecord) {
  const UlpStep &c = GetParam();
  const FileSizeLimit limit;
  Open(qortest::DecayCircuit::Descriptor());
  const double past = UlpsPast(0.3, c.ulps);
  std::vector<double> hosts = {0.1, 0.2, 0.3, past};
  if (!c.last) hosts.push_back(0.4);
  ASSERT_EQ(Init(0.1, 1e-6, 0, c.last ? past : 0.5), 0);
  for (double t : hosts) ASSERT_EQ(Step(t), 0) << t << capture_.err();
  EXPECT_EQ(GetGlobalSystem()->time, hosts.back());
  ASSERT_EQ(STDSIMTerminate(), 0);
  // Two start records, then a driver and a host record at each print time.
  std::vector<double> expected = {0.0, 0.0, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3, past};
  if (c.last) expected.push_back(past);
  if (!c.last) expected.insert(expected.end(), {0.4, 0.4});
  const std::vector<Row> rows = Rows();
  EXPECT_EQ(Times(rows), expected);
  // Every host step cold-starts the integrator at order 1: some 3e-6 of
  // error per step at the tolerance 1e-6.
  for (const Row &row : rows) EXPECT_NEAR(row[1], std::exp(-row[0]), 2e-5) << row[0];
}

// A stabilising-only run has nothing to integrate.
TEST_F(CircuitRun, StabilisingOnlyRunDoesNotIntegrate) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 1.0, 1.0, 4), 0);
  ASSERT_EQ(Step(0.5), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(Rows().size(), 1u);
}

// A stop request set by the model ends the host step early, without failure.
TEST_F(CircuitRun, StopRequestEndsTheStepQuietly) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 5.0), 0);
  GlobalSystem *system = GetGlobalSystem();
  QorResidualFn original = system->slots.residual;
  static QorResidualFn forward = nullptr;
  forward = original;
  system->slots.residual = [](GlobalSystem *s, double t, double *y, double *yp, double *delta,
                              int *ires) {
    forward(s, t, y, yp, delta, ires);
    if (t > 0.25) s->stopRequest = 1;
  };
  ASSERT_EQ(Step(3.0), 0);
  EXPECT_EQ(capture_.err().find("Did not complete"), std::string::npos);
  system->slots.residual = original;
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  // The records the integration wrote before stopping lie before 3.
  for (size_t r = 0; r + 1 < rows.size(); ++r) EXPECT_LT(rows[r][0], 1.0);
}

// An integrator failure is the driver's 0: "Did not complete the solution",
// and the start-up's fatal "DIntegrateStep failed".
TEST_F(CircuitRun, IntegratorFailureReportsAndEndsTheRun) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 5.0), 0);
  GlobalSystem *system = GetGlobalSystem();
  static QorResidualFn forward = nullptr;
  forward = system->slots.residual;
  // Beyond t = 0.5 the residual no longer depends on anything: every
  // iteration matrix is singular and no step succeeds.
  system->slots.residual = [](GlobalSystem *s, double t, double *y, double *yp, double *delta,
                              int *ires) {
    forward(s, t, y, yp, delta, ires);
    if (t > 0.5) delta[0] = delta[1] = 0.0;
  };
  EXPECT_EQ(Step(2.0), 1);
  EXPECT_NE(capture_.err().find("Did not complete the solution\n"), std::string::npos);
  EXPECT_NE(capture_.err().find("DIntegrateStep failed"), std::string::npos);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// The driver called as a host without cold starts calls it (QORdoAStep with
// unchanged inputs). A host step that integrated nothing leaves the integrator
// without a history, so the next step starts it afresh instead of resuming
// from a step history this run never made.
int DriverStep(double t, double target, int coldStart) {
  GlobalSystem *s = GetGlobalSystem();
  const QorCircuitDescriptor *c = QorRegisteredCircuit();
  const SimOptions &o = *s->options;
  return DIntegrateStep(s, s->numExplicit, t, target, o.printInterval, s->y, s->yp, o.maxStep,
                        s->numUnknowns, s->implicitIntWork, 2.220446049250313e-16,
                        o.discontinuityPrintout, QorCircuitIntWorkLength(c),
                        QorCircuitRealWorkLength(c), o.stabilizingOptions, o.outputMode,
                        o.minDisHan, coldStart, c->is_constraint, &s->stopRequest);
}

TEST_F(CircuitRun, StepWithoutColdStartAfterAnEmptyStepStartsTheIntegratorAfresh) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 2.0), 0);
  ASSERT_EQ(DriverStep(0.0, 0.0, 1), 1);  // cold start, nothing to integrate
  ASSERT_EQ(DriverStep(0.0, 1.0, 0), 1);
  EXPECT_NEAR(GetGlobalSystem()->y[0], std::exp(-1.0), 1e-5);
  ASSERT_EQ(DriverStep(1.0, 2.0, 0), 1);  // a real continuation
  EXPECT_NEAR(GetGlobalSystem()->y[0], std::exp(-2.0), 1e-5);
  EXPECT_EQ(capture_.err().find("DASSL"), std::string::npos) << capture_.err();
}

// An unsuccessful consistent start never stops the run by itself: the
// start-up search of a dynamic run is silent, a cold start warns.
TEST_F(CircuitRun, UnsuccessfulColdStartWarnsButStartUpSearchDoesNot) {
  Open(qortest::NoRootCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 1.0), 0);
  EXPECT_EQ(capture_.err().find("Warning"), std::string::npos) << capture_.err();
  Step(0.1);
  EXPECT_NE(capture_.err().find("Warning consistent starting values run may have been "
                                "unsuccessful.\nExamine results carefully!\n\n"),
            std::string::npos)
      << capture_.err();
  EXPECT_EQ(capture_.err().find("Warning stabilizing"), std::string::npos);
}

TEST_F(CircuitRun, UnsuccessfulStabilisingStartUpWarns) {
  Open(qortest::NoRootCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 1.0, 1.0, 4), 0);
  EXPECT_NE(capture_.err().find(
                "Warning stabilizing run may have been unsuccessful.\nExamine results carefully!\n\n"),
            std::string::npos)
      << capture_.err();
}

// The record goes with the global system; a step without one fails cleanly.
TEST_F(CircuitRun, SolverRecordIsReleasedAndAStepWithoutItFails) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 1.0), 0);
  GlobalSystem *system = GetGlobalSystem();
  ASSERT_NE(system->solver, nullptr);
  FreeImplicitSolverMember(system);
  EXPECT_EQ(system->solver, nullptr);
  FreeImplicitSolverMember(system);  // an empty slot
  FreeImplicitSolverMember(nullptr);
  EXPECT_EQ(DriverStep(0.0, 0.5, 1), 0);
  EXPECT_NE(capture_.err().find("DIntegrateStep> the integrator was not initialised"),
            std::string::npos);
}

// Five impacts before 2.7 s; each gives a left record (falling) and a record
// at the restart time (rising) at the analytic impact time.
TEST_F(CircuitRun, BouncingBallLocatesEveryImpact) {
  using qortest::BouncingBall;
  Open(BouncingBall::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-8, 1, 2.7, 0.05), 0);
  ASSERT_EQ(Step(2.7), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Rows();
  ExpectNonDecreasingTimes(rows);
  EXPECT_EQ(GetNumDisc(GetGlobalSystem()), 5);
  for (int k = 0; k < 5; ++k) {
    const double impact = BouncingBall::ImpactTime(k);
    bool left = false, restart = false;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
      if (std::fabs(rows[r][0] - impact) > 1e-6 * impact) continue;
      if (rows[r][2] < 0.0 && rows[r + 1][2] > 0.0 &&
          std::fabs(rows[r + 1][0] - impact) <= 1e-6 * impact) {
        left = restart = true;
        EXPECT_NEAR(rows[r + 1][2], -BouncingBall::kE * rows[r][2], 1e-6) << "impact " << k;
        EXPECT_NEAR(rows[r][1], 0.0, 1e-6) << "on the floor";
      }
    }
    EXPECT_TRUE(left && restart) << "impact " << k << " at " << impact;
  }
}

// The input step at t = 1 lies inside the host step (0, 2]: the left record is
// at exactly 1 with y = 0, the restart just above 1, and the solution after
// follows 1 - e^-(t-1)/tau.
TEST_F(CircuitRun, TimeEventInsideAHostStep) {
  using qortest::TimeEventCircuit;
  Open(TimeEventCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-7, 1, 4.0), 0);
  ASSERT_EQ(Step(2.0), 0) << capture_.err();
  ASSERT_EQ(Step(4.0), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Rows();
  ExpectNonDecreasingTimes(rows);
  const double above = std::nextafter(1.0, 2.0);
  bool left = false, restart = false;
  for (const Row &row : rows) {
    if (row[0] == 1.0 && row[1] == 0.0) left = true;
    if (row[0] == above) restart = true;
    if (row[0] > 1.0) {
      EXPECT_NEAR(row[1], TimeEventCircuit::Exact(row[0]), 1e-5) << row[0];
    } else if (row[0] < 1.0) {
      EXPECT_EQ(row[1], 0.0) << row[0];
    }
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(restart);
  for (int k = 0; k <= 40; ++k) EXPECT_TRUE(HasRecordAt(rows, 0.1 * k, 1e-12)) << 0.1 * k;
}

// A second run in the same process writes the results file of the first byte
// for byte: every search and integrator setting a run may change (the cautious
// search, the modes, the integrator's flags of unknowns seen moving, its
// restart counters) starts each run as it started the first. One circuit per
// test, as one model per process.
struct RepeatedRun {
  const char *name;
  const QorCircuitDescriptor *(*circuit)();
  double finalTime, tolerance, maxStep;
  int discontinuityPrintout;
};
const RepeatedRun kRepeatedRuns[] = {
    {"Decay", &qortest::DecayCircuit::Descriptor, 1.0, 1e-6, 1.0, 0},
    {"BouncingBall", &qortest::BouncingBall::Descriptor, 2.7, 1e-8, 0.05, 1},
    {"TimeEvent", &qortest::TimeEventCircuit::Descriptor, 2.0, 1e-7, 1.0, 1}};
void PrintTo(const RepeatedRun &c, std::ostream *os) { *os << c.name; }

class SecondRun : public CircuitRun, public ::testing::WithParamInterface<RepeatedRun> {};
INSTANTIATE_TEST_SUITE_P(Circuits, SecondRun, ::testing::ValuesIn(kRepeatedRuns),
                         [](const ::testing::TestParamInfo<RepeatedRun> &info) {
                           return std::string(info.param.name);
                         });

TEST_P(SecondRun, WritesTheResultsOfTheFirstByteForByte) {
  const RepeatedRun &c = GetParam();
  Open(c.circuit());
  std::string results[2];
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Init(0.1, c.tolerance, c.discontinuityPrintout, c.finalTime, c.maxStep), 0) << run;
    ASSERT_EQ(Step(c.finalTime), 0) << "run " << run + 1 << capture_.err();
    ASSERT_EQ(STDSIMTerminate(), 0) << run;
    std::ifstream in(path_ + ".results", std::ios::binary);
    results[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_FALSE(results[0].empty());
  EXPECT_TRUE(results[0] == results[1]) << "the second run's results differ";
}

// Paced against the wall clock, half a simulated second takes at least half a
// wall second; without pacing the run never reads the clock nor sleeps.
struct ClockUse {
  static int &Reads() {
    static int reads = 0;
    return reads;
  }
  static int &Sleeps() {
    static int sleeps = 0;
    return sleeps;
  }
  static unsigned long long Ticks() {
    ++Reads();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 10000000ULL +
           static_cast<unsigned long long>(ts.tv_nsec) / 100ULL;
  }
  static void Sleep(int milliseconds) {
    ++Sleeps();
    timespec req{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&req, nullptr);
  }
};

TEST_F(CircuitRun, WallClockPacesTheIntegration) {
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 0.5), 0);
  SignalSimulationNeedSync(1, 1.0);
  InitializeWallClock();
  const double start = qor_monotonic_seconds();
  ASSERT_EQ(Step(0.5), 0);
  EXPECT_GE(qor_monotonic_seconds() - start, 0.5 - 2e-3);  // whole milliseconds slept
  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(GetGlobalSystem()->wallClock->enabled, 0) << "the end of the run switches it off";
}

TEST_F(CircuitRun, WithoutPacingNoClockIsReadAndNothingSleeps) {
  qor::SetPlatformClockForTesting(&ClockUse::Ticks, &ClockUse::Sleep);
  Open(qortest::DecayCircuit::Descriptor());
  ASSERT_EQ(Init(0.1, 1e-6, 0, 0.5), 0);
  ASSERT_EQ(Step(0.5), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  qor::SetPlatformClockForTesting(nullptr, nullptr);
  EXPECT_EQ(ClockUse::Reads(), 0);
  EXPECT_EQ(ClockUse::Sleeps(), 0);
  EXPECT_NEAR(Rows().back()[1], std::exp(-0.5), 1e-5);
}

// The demonstration circuit on the real integrator at its own tolerance
// (1e-6, error type 0): y0 = y0(0) + c t to rounding (y0' is constant),
// y1 = y1(0) e^-kt within twenty times the tolerance, z = 2 y0 to the
// tolerance. Each of the ten host steps cold-starts the integrator, and the
// error test weighs y1's error as one of three unknowns (root mean square),
// so y1 gathers some 1.5e-6 per host step.
using DemoDriverRun = qortest::DemoRun;
TEST_F(DemoDriverRun, StatesFollowTheirClosedForms) {
  RunToOne();
  ASSERT_EQ(STDSIMTerminate(), 0);
  for (const Row &row : Results().rows) {
    const double t = row[0];
    const double y0 = qortest::kY0Start + qortest::kRate * t;
    EXPECT_NEAR(row[1 + QORDEMO_Y0], y0, 1e-12 * y0) << t;
    EXPECT_NEAR(row[1 + QORDEMO_Y1], qortest::kY1Start * std::exp(-qortest::kDecay * t), 2e-5)
        << t;
    EXPECT_NEAR(row[1 + QORDEMO_Z], 2.0 * y0, 2.0 * y0 * 1e-6) << t;
  }
}

// The limiter's switch with discontinuity printout on: a left and a restart
// record at ln(y1(0)/0.5)/k. Its time is as good as y1 there (error / |y1'|),
// so the run is tight: 1e-12.
TEST_F(DemoDriverRun, LimiterSwitchIsLocatedAtItsClosedFormTime) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(STDSIMInitModel(0.0, 0.1, 0.1, 1e-12, 0, 0, 1, 0, 8, 0, 0, 0, nullptr, nullptr), 0);
  for (double t : qortest::HostTimes(0.0, 0.1, 10)) ASSERT_EQ(Step(t), 0) << t;
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Results().rows;
  ExpectNonDecreasingTimes(rows);
  const double lowLimit = 0.5;
  const double switchTime = std::log(qortest::kY1Start / lowLimit) / qortest::kDecay;
  std::vector<Row> nearSwitch;
  for (const Row &row : rows) {
    EXPECT_NEAR(row[1 + QORDEMO_Y1], qortest::kY1Start * std::exp(-qortest::kDecay * row[0]),
                1e-9)
        << row[0];
    if (std::fabs(row[0] - switchTime) <= 1e-9) nearSwitch.push_back(row);
  }
  ASSERT_EQ(nearSwitch.size(), 2u) << "a left and a restart record";
  EXPECT_LT(nearSwitch[0][0], nearSwitch[1][0]);
  EXPECT_EQ(nearSwitch[0][1 + QORDEMO_LIMITED], nearSwitch[0][1 + QORDEMO_Y1]) << "left: y1 itself";
  EXPECT_EQ(nearSwitch[1][1 + QORDEMO_LIMITED], lowLimit) << "restart: the lower limit";
  EXPECT_EQ(GetNumDisc(GetGlobalSystem()), 1);
  EXPECT_NE(capture.out().find("Limiter instance 1 discontinuity at Time = 0.866434\n"),
            std::string::npos);
}

// A print interval below the integrator's smallest step where the host step
// ends (4 u t, 8.9e-17 s at 0.1, 8.9e-16 s at 1) is refused with the
// message of an illegal interval, and the step fails: the print times could
// not be told apart from t. Before, 1e-17 s from t = 1 left the print time
// where it was, and the step wrote records at t = 1 until the results file
// passed 2 GB; from 0 it crept on by an ulp per record.
class UnresolvedPrintInterval : public CircuitRun,
                                public ::testing::WithParamInterface<double> {};
INSTANTIATE_TEST_SUITE_P(Starts, UnresolvedPrintInterval, ::testing::Values(0.0, 1.0),
                         [](const ::testing::TestParamInfo<double> &info) {
                           return "From" + std::to_string(static_cast<int>(info.param));
                         });

TEST_P(UnresolvedPrintInterval, IsRefusedAndTheStepFails) {
  const FileSizeLimit limit;
  Open(qortest::DecayCircuit::Descriptor());
  setfinaltime_(2.0);
  ASSERT_EQ(STDSIMInitModel(GetParam(), 1e-17, 1.0, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0, nullptr,
                            nullptr),
            0);
  EXPECT_EQ(Step(GetParam() + 0.1), 1);
  EXPECT_NE(capture_.err().find("\nIllegal communication interval detected (1e-17).\n"
                                "Value is below the resolution of the time "),
            std::string::npos)
      << capture_.err();
  STDSIMTerminate();
}

// A largest step below the smallest step the time resolves (4 u t: 8.9e-13 s
// at 1000 s) ends the host step with the integrator's message of a step too
// small for the time and the failure status, whatever host asks. Before, steps
// capped at 1e-14 s left t = 1000 where it was, each call ended on its step
// limit, and the driver called again without end. The step runs in a child
// process with an alarm, so that a step that does not end fails the test
// instead of hanging it.
TEST_F(DemoDriverRun, LargestStepBelowTheTimeResolutionFailsTheStep) {
  ASSERT_EQ(Create(), 0);
  setfinaltime_(1001.0);
  ASSERT_EQ(STDSIMInitModel(1000.0, 1.0, 1e-14, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0, nullptr, nullptr),
            0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(1);
    const int status = Step(1001.0);
    const bool said = capture.err().find("At t=1000 and step size h=1e-14 the step is\n"
                                         " unacceptably small.") != std::string::npos;
    _exit(status == 1 ? (said ? 0 : 4) : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the step did not return within a second (signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
  EXPECT_NE(WEXITSTATUS(status), 3) << "the step did not fail";
  EXPECT_NE(WEXITSTATUS(status), 4) << "the step failed without the step-size message";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Ten host steps of h from 0, a record every h, at time scales from 1e-300 s
// to 1e6 s: every step succeeds, record times never decrease, every host time
// has its record and the last is 10 h, and y0 = y0(0) + c t holds. Before,
// below 1e-160 s the sign tests of the integrator, formed as products of a
// time difference and the step, underflowed to zero: from 1e-300 s every
// print time counted as reached after the first step of 1e-304 s, the
// solution was extrapolated to it and its record written past the host's
// time (0, 1.0000000000000023e-301, 1e-301, ...); from 1e-170 s the second
// host step failed, the norm of the derivatives overflowing to infinity.
class RecordTimesAtScale : public qortest::DemoRun, public ::testing::WithParamInterface<double> {};
INSTANTIATE_TEST_SUITE_P(Scales, RecordTimesAtScale,
                         ::testing::Values(1e-300, 1e-250, 1e-200, 1e-170, 1e-100, 1e-10, 0.1,
                                           1e6),
                         [](const ::testing::TestParamInfo<double> &info) {
                           const int exponent =
                               static_cast<int>(std::lround(std::log10(info.param)));
                           return (exponent < 0 ? "Minus" : "Plus") +
                                  std::to_string(std::abs(exponent));
                         });

TEST_P(RecordTimesAtScale, NeverDecrease) {
  const double h = GetParam();
  const std::vector<double> hosts = qortest::HostTimes(0.0, h, 10);
  ASSERT_EQ(Create(), 0);
  setfinaltime_(hosts.back());
  ASSERT_EQ(Init(8, 0, 0, h), 0);
  for (double t : hosts) ASSERT_EQ(Step(t), 0) << t << capture.err();
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> rows = Results().rows;
  ExpectNonDecreasingTimes(rows);
  for (double t : hosts) EXPECT_TRUE(HasRecordAt(rows, t, 0.0)) << "host time " << t;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back()[0], hosts.back());
  for (const Row &row : rows) {
    const double y0 = qortest::kY0Start + qortest::kRate * row[0];
    EXPECT_NEAR(row[1 + QORDEMO_Y0], y0, 1e-12 * y0) << row[0];
  }
}

// A continuation from the end of an earlier run, as a host that counts its
// times from its own start takes it: the old run stepped to 0.1, 0.2, 0.3;
// the continuation's host times are 0.2 + k 0.1, the first of them
// 0.30000000000000004, one ulp past the old file's last time. After its start
// record at 0.3 it writes what the same span stepped in one run writes after
// 0.3, at the same times.
TEST_F(DemoDriverRun, ContinuationFromTheEndOfAnEarlierRunRunsAsOneRun) {
  const FileSizeLimit limit;
  const std::vector<double> first = {0.1, 0.2, 0.3};
  const std::vector<double> then = {0.2 + 1 * 0.1, 0.2 + 2 * 0.1};
  ASSERT_EQ(then[0], std::nextafter(0.3, 1.0));
  ASSERT_EQ(Create(), 0);

  setfinaltime_(then.back());
  ASSERT_EQ(Init(), 0);
  for (double t : first) ASSERT_EQ(Step(t), 0) << t;
  for (double t : then) ASSERT_EQ(Step(t), 0) << t;
  ASSERT_EQ(STDSIMTerminate(), 0);
  std::vector<Row> once;
  for (const Row &row : Results().rows)
    if (row[0] > 0.3) once.push_back(row);

  setfinaltime_(first.back());
  ASSERT_EQ(Init(), 0);
  for (double t : first) ASSERT_EQ(Step(t), 0) << t;
  ASSERT_EQ(STDSIMTerminate(), 0);
  const std::vector<Row> earlier = Results().rows;
  setfinaltime_(then.back());
  ASSERT_EQ(Init(8 | 1), 0);
  EXPECT_EQ(GetGlobalSystem()->time, 0.3) << "the old file's last time";
  for (double t : then) ASSERT_EQ(Step(t), 0) << t << capture.err();
  ASSERT_EQ(STDSIMTerminate(), 0);

  const std::vector<Row> rows = Results().rows;
  ASSERT_EQ(rows.size(), earlier.size() + 1 + once.size());
  EXPECT_EQ(std::vector<Row>(rows.begin(), rows.begin() + static_cast<long>(earlier.size())),
            earlier)
      << "the earlier records stay";
  EXPECT_EQ(rows[earlier.size()][0], 0.3) << "the continuation's start record";
  for (size_t k = 0; k < once.size(); ++k) {
    const Row &row = rows[earlier.size() + 1 + k];
    EXPECT_EQ(row[0], once[k][0]) << k;
  }
  // The states on their closed forms, as in one run (the continuation reads
  // the old file's last record back as its start).
  for (const Row &row : rows) {
    const double t = row[0];
    const double y0 = qortest::kY0Start + qortest::kRate * t;
    EXPECT_NEAR(row[1 + QORDEMO_Y0], y0, 1e-12 * y0) << t;
    EXPECT_NEAR(row[1 + QORDEMO_Y1], qortest::kY1Start * std::exp(-qortest::kDecay * t), 2e-5)
        << t;
    EXPECT_NEAR(row[1 + QORDEMO_Z], 2.0 * y0, 2.0 * y0 * 1e-6) << t;
  }
}

}  // namespace
