// Process timer, run statistics and the step-limit summary.
#include <cmath>
#include <string>

#include "../support/outputs_fixture.h"

namespace {

struct PrintTimeCase {
  double seconds;
  // For example, 3725.5 is 3600 + 120 + 5.5, so it prints 1 hours 2 min 5.5 seconds.
  const char *expected;  // hours and minutes are truncated quotients
};

TEST(PrintTime, SplitsLongTimesIntoHoursAndMinutes) {
  // 61 seconds is the first value split into minutes. Exactly 3600 shows 60 min 0 seconds with no
  // hours, while 7322.25 = 7200 + 120 + 2.25 prints 2 hours 2 min 2.25 seconds.
  const PrintTimeCase cases[] = {
      {3725.5, "\nTotal CPU time: 3725.5 seconds (1 hours 2 min 5.5 seconds).\n"},
      {61, "\nTotal CPU time: 61 seconds (1 min 1 seconds).\n"},
      {59, "\nTotal CPU time: 59 seconds.\n"},
      {60, "\nTotal CPU time: 60 seconds.\n"},      // only above a minute
      {3600, "\nTotal CPU time: 3600 seconds (60 min 0 seconds).\n"},
      {7322.25, "\nTotal CPU time: 7322.25 seconds (2 hours 2 min 2.25 seconds).\n"},
      {0, "\nTotal CPU time: 0 seconds.\n"},
  };
  qortest::CaptureMessages capture;
  for (const auto &c : cases) {
    capture.clear();
    printTime(c.seconds);
    EXPECT_EQ(capture.out(), c.expected) << c.seconds;
  }
}

TEST(ProcessTime, MeasuresCpuAndWallSecondsSinceTheStart) {
  qortest::CaptureMessages capture;
  // ProcessTime(0) starts the timer and returns 0, ProcessTime(1) reports the time used so far
  // without printing, and ProcessTime(2) prints the total and returns it.
  const double wallStart = QORGetTime();  // brackets the timer's own interval
  EXPECT_EQ(ProcessTime(0), 0.0);
  // volatile keeps the busy loop from being optimised away, so real CPU time is spent.
  volatile double sink = 0;
  while (ProcessTime(1) < 0.02)
    for (int i = 0; i < 100000; ++i) sink = sink + std::sqrt(static_cast<double>(i));
  const double cpu = GetCPUTime();
  EXPECT_GE(cpu, 0.02);
  EXPECT_LT(cpu, 5.0);
  // Busy CPU time cannot outrun the wall clock by more than the clocks' grain.
  EXPECT_GE(GetWallTime(), cpu - 0.02);
  // Wall time comes in whole milliseconds, hence the 0.002 allowance.
  EXPECT_GE(QORGetTime() - wallStart, GetWallTime() - 0.002);  // whole milliseconds
  EXPECT_EQ(capture.out(), "");
  const double total = ProcessTime(2);
  EXPECT_EQ(capture.out().rfind("\nTotal CPU time: ", 0), 0u);
  EXPECT_GE(total, cpu);
}

TEST(ProcessTime, FatalExitPrintsTheCpuTime) {
  qortest::CaptureMessages capture;
  qortest::OutputsModel model;
  capture.clear();
  // Inside GuardStatus, QorExit(2) hands status 2 back to the guard, after printing the CPU time.
  EXPECT_EQ(qor::GuardStatus("t", [] {
              QorExit(2);
              return 0;
            }),
            2);
  EXPECT_EQ(capture.out().rfind("\nTotal CPU time: ", 0), 0u);
}

struct RunStatsTest : ::testing::Test {
  qortest::CaptureMessages capture;
  qortest::OutputsModel model{4, 2};
  // The stats live in the model's system, and ClearStatsVars in SetUp resets them before every
  // test.
  RunStatsStruct &stats() { return *model.system->runStats; }
  void SetUp() override {
    ClearStatsVars(model.system);
    capture.clear();
  }
  // What the integrator does through the addresses it is handed.
  void Integrate(const int64_t bdf[5], int64_t discontinuities, double largest, double smallest,
                 bool implicit = true) {
    int64_t *disc, *adams, *bdfCounts;
    double *maxStep, *minStep;
    // SetStatsVars hands back addresses inside runStats, and writing through them is how the
    // integrator reports. A first Adams count of -1 means the run has no Adams steps.
    SetStatsVars(model.system, &disc, &adams, &bdfCounts, &maxStep, &minStep);
    if (implicit) adams[0] = -1;
    for (int i = 0; i < 5; ++i) bdfCounts[i] = bdf[i];
    *disc = discontinuities;
    *maxStep = largest;
    *minStep = smallest;
  }
};

TEST_F(RunStatsTest, CountsReturnTheirNewValue) {
  // Each Up call returns the count after incrementing it.
  EXPECT_EQ(UpFECount(model.system), 1);
  EXPECT_EQ(UpFECount(model.system), 2);
  EXPECT_EQ(UpFECount(model.system), 3);
  EXPECT_EQ(UpJacCount(model.system), 1);
  EXPECT_EQ(GetNumFE(model.system), 3);
  EXPECT_EQ(GetNumJacs(model.system), 1);
  // The counter is 64-bit, so 2^40 + 1 comes back intact.
  stats().functionEvaluations = int64_t{1} << 40;  // beyond 32 bits
  EXPECT_EQ(UpFECount(model.system), (int64_t{1} << 40) + 1);
}

TEST_F(RunStatsTest, SetStepKeepsLastAndRecordedExtremes) {
  // After 0.1 then 0.05, the last and smallest step are 0.05 and the largest is 0.1, whose log10
  // is -1.
  SetStep(model.system, 0.1);
  SetStep(model.system, 0.05);
  EXPECT_EQ(stats().lastStep, 0.05);
  EXPECT_EQ(stats().largestRecordedStep, 0.1);
  EXPECT_EQ(stats().smallestRecordedStep, 0.05);
  EXPECT_DOUBLE_EQ(GetLog10Step(model.system), std::log10(0.05));
  EXPECT_DOUBLE_EQ(GetLog10MaxStep(model.system), -1.0);
  ClearStatsVars(model.system);
  // After clearing, the step getters return 0, and the extremes hold the sentinels 1e30 and -1e30
  // until a real step replaces them.
  EXPECT_EQ(GetLog10Step(model.system), 0.0);  // no step recorded
  EXPECT_EQ(GetLog10MinStep(model.system), 0.0);
  EXPECT_EQ(stats().smallestStep, 1e30);
  EXPECT_EQ(stats().largestStep, -1e30);
}

TEST_F(RunStatsTest, StepCountsWithAndWithoutAdamsSection) {
  const int64_t bdf[5] = {3, 4, 0, 0, 2};
  Integrate(bdf, 0, 1, 1);
  // 3 + 4 + 2 = 9 BDF steps. With the first Adams count at -1, GetAdams fills all 12 slots with
  // zeros.
  EXPECT_EQ(GetNumSteps(model.system), 9);
  double adams[12], bdfOut[5];
  for (double &a : adams) a = 7;
  GetAdams(model.system, adams);
  for (double a : adams) EXPECT_EQ(a, 0.0);
  GetBDF(model.system, bdfOut);
  EXPECT_EQ(bdfOut[4], 2.0);

  stats().adamsSteps[0] = 5;
  stats().adamsSteps[11] = 1;
  // Once adamsSteps[0] is 5 instead of -1, the Adams counts count too: 9 + 5 + 1 = 15.
  EXPECT_EQ(GetNumSteps(model.system), 15);
  GetAdams(model.system, adams);
  EXPECT_EQ(adams[0], 5.0);
  EXPECT_EQ(adams[11], 1.0);
}

// The report of a small implicit run (2 unknowns) without a state-titles file.
TEST(RunStatsReport, ImplicitRunReportIsExact) {
  // A run with 2 unknowns prints one summary line per state. Only BDF orders 1 and 2 are listed,
  // adding to 7, and state 1 shows its 3 step limits.
  qortest::CaptureMessages capture;
  qortest::OutputsModel model(4, 2);
  GlobalSystem *s = model.system;
  ClearStatsVars(s);
  for (int i = 0; i < 10; ++i) UpFECount(s);
  UpJacCount(s);
  UpJacCount(s);
  int64_t *disc, *adams, *bdf;
  double *largest, *smallest;
  SetStatsVars(s, &disc, &adams, &bdf, &largest, &smallest);
  adams[0] = -1;
  bdf[0] = 3;
  bdf[1] = 4;
  *disc = 1;
  *largest = 0.5;
  *smallest = 0.01;
  s->stepLimitCount[0] = 3;
  capture.clear();
  WriteRunStats(s);
  EXPECT_EQ(capture.out(),
            "\n\n----------------------- Run statistics -----------------------\n"
            "\nNumber of function evaluations  10\nNumber of Jacobian evaluations  2\n\n"
            "Number of BDF steps order 1   3\nNumber of BDF steps order 2   4\n"
            "Total number of BDF steps is  7\n\n"
            "Total number of successful steps   7\n"
            "Maximum integration step used      0.5\nMinimum integration step used      0.01\n"
            "Discontinuities processed          1\n"
            "\nState  1 controlled step     3 times\n\nState  2 controlled step     0 times\n\n"
            "\n\n--------------------------------------------------------------\n");
}

TEST_F(RunStatsTest, AdamsSectionAndStateTitles) {
  const int64_t bdf[5] = {0, 0, 0, 0, 0};
  // With the Adams section present, orders 1 and 3 are listed and order 2 is left out. Each
  // state's title comes from the .state file, indented under its count line.
  Integrate(bdf, 0, 0.2, 0.1, /*implicit=*/false);
  stats().adamsSteps[0] = 2;
  stats().adamsSteps[2] = 5;
  model.system->stepLimitCount[1] = 12345;
  model.Write(".state", "first state\nsecond state");  // last title without line feed
  WriteRunStats(model.system);
  const std::string out = capture.out();
  EXPECT_NE(out.find("Number of Jacobian evaluations  0\n\n"
                     "Number of Adams steps order 1  2\nNumber of Adams steps order 3  5\n"
                     "Total number of Adams steps is 7\n\n"
                     "Total number of BDF steps is  0\n\n"
                     "Total number of successful steps   7\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nState  1 controlled step     0 times\n    first state\n"
                     "State  2 controlled step 12345 times\n    second state\n"
                     "\n\n-----"),
            std::string::npos)
      << out;
}

TEST_F(RunStatsTest, WithoutStepsNeitherExtremesNorSummary) {
  const int64_t bdf[5] = {0, 0, 0, 0, 0};
  // With zero steps and the extremes left at their sentinels, the report has neither step extremes
  // nor per-state lines.
  Integrate(bdf, 0, -1e30, 1e30);
  WriteRunStats(model.system);
  EXPECT_EQ(capture.out().find("integration step used"), std::string::npos);
  EXPECT_EQ(capture.out().find("controlled step"), std::string::npos);
}

TEST_F(RunStatsTest, PrintStateTitleChecksTheNumberAndTheFile) {
  struct Case {
    int n;
    const char *err;
  };
  // Numbers outside 1 to the number of unknowns are rejected on stderr and nothing goes to the
  // chosen stream.
  const Case bad[] = {
      {0, "Call to PrintStateTitle ignored.\nState number 0 should be in the range 1 to 2\n"},
      {3, "Call to PrintStateTitle ignored.\nState number 3 should be in the range 1 to 2\n"},
      {-1, "Call to PrintStateTitle ignored.\nState number -1 should be in the range 1 to 2\n"},
  };
  for (const Case &c : bad) {
    capture.clear();
    PrintStateTitle(stdout, c.n);
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), c.err);
  }
  capture.clear();
  PrintStateTitle(stdout, 1);
  // A valid number with no .state file reports the missing path on stderr.
  EXPECT_EQ(capture.err(), "Can't open file " + model.Path(".state") + "\n");

  model.Write(".state", "pipe instance 1 mass\npipe instance 1 energy\n");
  capture.clear();
  PrintStateTitle(stdout, 2);
  PrintStateTitle(stderr, 1);
  // Line n of the file goes to the given stream with one leading space.
  EXPECT_EQ(capture.out(), " pipe instance 1 energy\n");
  EXPECT_EQ(capture.err(), " pipe instance 1 mass\n");
}

}  // namespace
