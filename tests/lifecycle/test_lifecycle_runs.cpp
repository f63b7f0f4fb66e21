// Whole runs of the demonstration circuit through the host exports: records,
// messages, the performance log, repeated runs, continuation and unload.
#include <cmath>

#include "demo_fixture.h"

namespace {

using qortest::DemoRun;
using qortest::HostTimes;

TEST_F(DemoRun, RunToOneWritesARecordAtStartAndEveryHostTime) {
  RunToOne();
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(QORSignalModelUnload(), 1);

  EXPECT_NE(capture.out().find("Instantiating a system with 3 unknowns.\n"), std::string::npos);
  for (const char *line : {"Time = 0.1\n", "Time = 0.5\n", "Time = 0.9\n", "Time = 1\n"})
    EXPECT_NE(capture.out().find(line), std::string::npos) << line;
  EXPECT_NE(capture.out().find("Total CPU time:"), std::string::npos);

  const qortest::ResultsFile results = Results();
  ASSERT_EQ(results.n, QORDEMO_VARIABLES);
  ASSERT_EQ(static_cast<size_t>(results.records), results.rows.size());
  ASSERT_GE(results.rows.size(), 11u);
  EXPECT_EQ(results.rows.front()[0], 0.0);
  EXPECT_EQ(results.rows.back()[0], 1.0);
  for (size_t r = 1; r < results.rows.size(); ++r)
    EXPECT_LE(results.rows[r - 1][0], results.rows[r][0]) << "record " << r;
  // Every host time has its record (a record may fall a few ulps off it).
  for (double t : HostTimes(0.0, 0.1, 10)) {
    bool found = false;
    for (const auto &row : results.rows) found = found || std::fabs(row[0] - t) <= 1e-12;
    EXPECT_TRUE(found) << "no record at " << t;
  }
  // y0' = c exactly, so y0(t) = y0(0) + c t for any integrator; z = 2 y0 to
  // the run tolerance (1e-6), as the Newton iterations leave it.
  for (const auto &row : results.rows) {
    const double t = row[0];
    const double expected = qortest::kY0Start + qortest::kRate * t;
    EXPECT_NEAR(row[1 + QORDEMO_Y0], expected, 1e-12 * expected) << "t = " << t;
    EXPECT_NEAR(row[1 + QORDEMO_Z], 2.0 * expected, 1e-6 * 2.0 * expected) << "t = " << t;
    EXPECT_EQ(row[1 + QORDEMO_RATE], qortest::kRate);
  }
  const std::string log = qortest::ReadText(Path(".qorperf"));
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(log.substr(log.size() - 11), "</qorperf>\n");
}

TEST_F(DemoRun, SecondRunInTheSameProcessStartsAFreshResultsFile) {
  RunToOne();
  ASSERT_EQ(STDSIMTerminate(), 0);
  const int32_t recordsOfOneRun = Results().records;

  ASSERT_EQ(Init(), 0);
  for (double t : HostTimes(0.0, 0.1, 10)) ASSERT_EQ(Step(t), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(Results().records, recordsOfOneRun);
  EXPECT_EQ(Results().rows.front()[1 + QORDEMO_Y0], qortest::kY0Start);
}

// The cautious share of the stabilising options is added to the host's value
// at each start-up, never to what an earlier run left.
TEST_F(DemoRun, CautiousOptionDoesNotAccumulateAcrossRuns) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(QORSetStabilizingOptions(1), 1);
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(Init(8, 1), 0);
    EXPECT_EQ(GetGlobalSystem()->options->stabilizingOptions, 1 + 4) << "run " << run;
    ASSERT_EQ(STDSIMTerminate(), 0);
  }
  ASSERT_EQ(Init(8, 0), 0);
  EXPECT_EQ(GetGlobalSystem()->options->stabilizingOptions, 1);
}

TEST_F(DemoRun, ContinuationRunStartsFromTheOldFilesLastTime) {
  RunToOne();
  ASSERT_EQ(STDSIMTerminate(), 0);
  const int32_t before = Results().records;

  setfinaltime_(1.1);  // the integration stops at the final time
  ASSERT_EQ(Init(8 | 1), 0);
  EXPECT_EQ(GetGlobalSystem()->time, 1.0);
  EXPECT_NEAR(GetGlobalSystem()->y[0], qortest::kY0Start + qortest::kRate, 1e-12);
  ASSERT_EQ(Step(1.1), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  const qortest::ResultsFile after = Results();
  EXPECT_GT(after.records, before);
  EXPECT_NEAR(after.rows.back()[1 + QORDEMO_Y0], qortest::kY0Start + qortest::kRate * 1.1, 1e-11);
}

TEST_F(DemoRun, UnloadDeletesTheInstanceAndTheNextCreationMakesANewOne) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(QORSignalModelUnload(), 1);
  EXPECT_EQ(GetGlobalSystem(), nullptr);
  ASSERT_EQ(Create(), 0);
  EXPECT_NE(GetGlobalSystem(), nullptr);
  const std::string &out = capture.out();
  const size_t first = out.find("Instantiating a system with 3 unknowns.");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("Instantiating a system with 3 unknowns.", first + 1), std::string::npos);
}

// The record survives terminate: unload callbacks run only at unload.
TEST_F(DemoRun, RecordSurvivesTerminateAndUnloadRunsUnloadCallbacks) {
  static int unloads = 0;
  unloads = 0;
  RunToOne();
  QorInstallOnModelUnload([] { ++unloads; });
  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_NE(GetGlobalSystem(), nullptr);
  EXPECT_EQ(unloads, 0);
  ASSERT_EQ(QORSignalModelUnload(), 1);
  EXPECT_EQ(unloads, 1);
}

// A stop request set during a run makes the start-up report 1 and is cleared
// by the next step.
TEST_F(DemoRun, InterruptRequestIsClearedByTheNextStep) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(QORRequestSimulationInterupt(), 1);
  EXPECT_EQ(GetGlobalSystem()->stopRequest, 1);
  EXPECT_EQ(Step(0.1), 0);
  EXPECT_EQ(GetGlobalSystem()->stopRequest, 0);
}

// Every run starts with an empty discontinuity message ring.
TEST_F(DemoRun, StartUpClearsTheDiscontinuityRecord) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  GetGlobalSystem()->discontinuities->messageCount = 5;
  GetGlobalSystem()->discontinuities->panicCount = 3;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(GetGlobalSystem()->discontinuities->messageCount, 0);
  EXPECT_EQ(GetGlobalSystem()->discontinuities->panicCount, 0);
}

TEST_F(DemoRun, RunTypeFourReturnsWithoutIntegratingOrWriting) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(4), 0);
  const int32_t afterInit = Results().records;
  for (double t : HostTimes(0.0, 0.1, 3)) EXPECT_EQ(Step(t), 0);
  EXPECT_EQ(Results().records, afterInit);
}

}  // namespace
