// Fatal paths: each ends as the return code of the export in progress, with
// its message on the error stream, and leaves the process able to go on.
#include <functional>

#include "demo_fixture.h"

namespace {

using qortest::DemoRun;



// One start-up failure: the run type and output count passed to `Init`, and a fragment of the
// error text expected.
struct FatalCase {
  const char *name;
  int runType;
  int outputCount;
  const char *message;
};

// Start-ups that end with status 1, and the message each prints.
const FatalCase kStartUps[] = {
    {"RunTypeZero", 0, 0, "\nThe runtype option is not valid\n"},
    {"OutputCountOne", 8, 1,
     "QORInitializeConditions> The number of outputs does not correspond"},
};

TEST_F(DemoRun, StartUpFailuresReturnStatusOne) {
  for (const FatalCase &c : kStartUps) {
    capture.clear();
    // Each case needs a fresh instance, because the previous case's `STDSIMTerminate` ended its
    // run.
    ASSERT_EQ(Create(), 0);
    EXPECT_EQ(Init(c.runType, 0, c.outputCount), 1) << c.name;
    EXPECT_NE(capture.err().find(c.message), std::string::npos) << c.name << ": " << capture.err();
    // Even a failed start-up prints the CPU time report, and sets the exit status to 1.
    EXPECT_NE(capture.out().find("Total CPU time:"), std::string::npos) << c.name;
    EXPECT_EQ(qorExitStatus, 1);
    // Terminate after a failed start-up still returns 0, which leaves the instance ready for the
    // next case.
    EXPECT_EQ(STDSIMTerminate(), 0);
  }
}

TEST_F(DemoRun, MissingDataFileEndsTheStartUpWithItsName) {
  // With the data file removed, the message must name the full path the start-up tried.
  std::filesystem::remove(Path(".data"));
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(Init(), 1);
  EXPECT_NE(capture.err().find("Unable to open " + Path(".data") + "."), std::string::npos)
      << capture.err();
}

TEST_F(DemoRun, ShortDataFileEndsTheStartUp) {
  // Two values are fewer than the data file needs, so reading fails part way.
  Write(".data", "2.5\n1\n");
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(Init(), 1);
  EXPECT_NE(capture.err().find("Error occured while reading " + Path(".data") + "."),
            std::string::npos)
      << capture.err();
}

TEST_F(DemoRun, StepBackwardsFailsAndTerminatePassesStatusOneToTheEndOfRun) {
  // Static because the end-of-run callback is a captureless lambda. It is reset here so a stale
  // value from an earlier test cannot pass.
  static int received = -1;
  received = -1;
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  QorInstallAtEnd([](int status, int) { received = status; }, 0);
  EXPECT_EQ(Step(0.5), 0);
  // Stepping to 0.2 after reaching 0.5 goes backwards and returns 1. That failure status is what
  // `STDSIMTerminate` then passes to the end-of-run callback.
  EXPECT_EQ(Step(0.2), 1);
  EXPECT_NE(capture.err().find("trying to integrate backwards"), std::string::npos);
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(received, 1);
}

// A failed first run does not taint the status the next run hands to its
// end-of-run functions.
TEST_F(DemoRun, NextRunEndsWithStatusZeroAfterAFailedRun) {
  static int received = -1;
  ASSERT_EQ(Create(), 0);
  // Run type 0 fails the start-up. The second `Init` on the same instance must start clean, so its
  // end-of-run status is 0.
  ASSERT_EQ(Init(0), 1);
  ASSERT_EQ(STDSIMTerminate(), 0);
  ASSERT_EQ(Init(), 0);
  QorInstallAtEnd([](int status, int) { received = status; }, 0);
  ASSERT_EQ(Step(0.1), 0);
  ASSERT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(received, 0);
}

TEST_F(DemoRun, WrongInputOrOutputCountOnAStepFails) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  // With the demo's zero ports, one input or two outputs fail the step. A correct step to 0.1
  // afterwards still succeeds, so the failures left the run usable.
  EXPECT_EQ(STDSIMdoAStep2(0.1, 1, 0, nullptr, nullptr), 1);
  EXPECT_NE(capture.err().find("QORInputs> Expected 0 inputs but got 1\n"), std::string::npos);
  EXPECT_EQ(STDSIMdoAStep2(0.1, 0, 2, nullptr, nullptr), 1);
  EXPECT_NE(capture.err().find("QOROutputs> Expected 0 outputs but got 2\n"), std::string::npos);
  EXPECT_EQ(Step(0.1), 0);
}

// Model API exports called directly catch a fatal error too.
TEST_F(DemoRun, DirectInitializeConditionsWithWrongCountReturnsZeroAndTheProcessGoesOn) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  // The QOR exports report success as 1 and failure as 0, the reverse of the `STDSIM` exports, so
  // 0 here means the fatal error was caught.
  EXPECT_EQ(QORInitializeConditions(0.0, 1, nullptr), 0);
  EXPECT_NE(capture.err().find("QORInitializeConditions> The number of outputs does not correspond"),
            std::string::npos);
  EXPECT_EQ(QORInitializeConditions(0.0, 0, nullptr), 1);
  EXPECT_EQ(QORdoAStep2(0.1, 0, 0, nullptr, nullptr), 1);
  EXPECT_EQ(QORdoAStep(0.2, 0, 0, nullptr, nullptr), 1);
  // Time 0.1 is behind the 0.2 already reached, so this output call fails. A third input is also
  // rejected, since the demo takes none.
  EXPECT_EQ(QOROutputs(0.1, 0, nullptr), 0);  // backwards
  EXPECT_EQ(QORInputs(3, nullptr), 0);
  EXPECT_EQ(QORTerminate(), 1);
}

TEST_F(DemoRun, FixedStepSolverSetUpIsFatalForThisImplicitModel) {
  ASSERT_EQ(Create(), 0);
  // `GuardStatus` turns the fatal error raised inside the solver set-up into status 1, instead of
  // ending the process.
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              qorSetUpFixedStepSolver(GetGlobalSystem(), 0.1, 0, 0, 0, 0.0, 0.0);
              return 0;
            }),
            1);
  EXPECT_NE(capture.err().find("It is not possible to use a fixed step solver\nfor implicit systems.\n"),
            std::string::npos);
}

// Exports that need the model instance, called before any exists.
struct NoInstanceCase {
  const char *name;
  std::function<int()> call;
  int failure;
};

// Every export must name itself in one fixed error line and return its failure value: 1, 0 or -1
// depending on the family. None of them may create an instance as a side effect.
TEST_F(DemoRun, ExportsBeforeTheInstanceExistsReportItAndFail) {
  double values[2] = {0, 0};
  const int indices[2] = {0, 1};
  const NoInstanceCase cases[] = {
      {"STDSIMInitModel", [&] { return Init(); }, 1},
      {"STDSIMdoAStep2", [&] { return Step(0.1); }, 1},
      {"STDSIMTerminate", [] { return STDSIMTerminate(); }, 1},
      {"QORInitializeConditions", [] { return QORInitializeConditions(0, 0, nullptr); }, 0},
      {"QORdoAStep2", [] { return QORdoAStep2(0.1, 0, 0, nullptr, nullptr); }, 0},
      {"QORdoAStep", [] { return QORdoAStep(0.1, 0, 0, nullptr, nullptr); }, 0},
      {"QORTerminate", [] { return QORTerminate(); }, 0},
      {"QORRequestSimulationInterupt", [] { return QORRequestSimulationInterupt(); }, 0},
      {"QORSignalModelUnload", [] { return QORSignalModelUnload(); }, 0},
      {"QORGetDisplayVariableValues",
       [&] { return QORGetDisplayVariableValues(2, indices, values); }, -1},
  };
  for (const NoInstanceCase &c : cases) {
    capture.clear();
    EXPECT_EQ(c.call(), c.failure) << c.name;
    EXPECT_EQ(capture.err(), std::string(c.name) +
                                 ": no model instance exists; create it first with "
                                 "_constructFileNames.\n")
        << c.name;
  }
  EXPECT_EQ(GetGlobalSystem(), nullptr);
}

TEST_F(DemoRun, WithoutARegisteredCircuitCreationEndsWithAClearMessage) {
  QorRegisterCircuit(nullptr);
  // Creation without a registered circuit fails with status 1 and leaves no instance, so size
  // queries then return 0.
  EXPECT_EQ(Create(), 1);
  EXPECT_NE(capture.err().find("no circuit is registered"), std::string::npos) << capture.err();
  EXPECT_EQ(GetGlobalSystem(), nullptr);
  int a = -1, b = -1, c = -1, d = -1;
  EXPECT_EQ(QORGetSizes(&a, &b, &c, &d), 0);
}

}  // namespace
