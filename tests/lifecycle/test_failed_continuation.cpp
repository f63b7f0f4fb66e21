// A continuation that fails before its first host step succeeds, at its
// start-up or in that step, leaves the old results file byte for byte,
// whatever host drives the exports; once a step has succeeded its records
// stand. The old file is a run of the demonstration circuit to 1 s.
#include <cmath>
#include <string>

#include "demo_fixture.h"

namespace {

using qortest::DemoRun;
using qortest::HostTimes;
using qortest::ReadText;

class FailedContinuation : public DemoRun {
 protected:
  static constexpr int kContinuation = 9;
  // A run to 1 s, closed; its results file as it was left.
  std::string OldRun() {
    RunToOne();
    EXPECT_EQ(STDSIMTerminate(), 0);
    return ReadText(Path(".results"));
  }
  static int InitContinuation(double printInterval = 0.1) {
    setfinaltime_(2.0);
    return STDSIMInitModel(0.0, printInterval, 0.1, 1e-6, 0, 0, 0, 0, kContinuation, 0, 0, 0,
                           nullptr, nullptr);
  }
};

// Each first step fails inside the library, after the start-up appended its
// record at 1 s.
TEST_F(FailedContinuation, FirstStepThatFailsLeavesTheOldFile) {
  struct Case {
    const char *what;
    double printInterval;
    int (*firstStep)();
    const char *message;
  };
  const Case cases[] = {
      {"a print interval below the time's resolution", 1e-17,
       [] { return STDSIMdoAStep2(1.1, 0, 0, nullptr, nullptr); },
       "Value is below the resolution of the time"},
      {"a step backwards", 0.1, [] { return STDSIMdoAStep2(0.5, 0, 0, nullptr, nullptr); },
       "trying to integrate backwards"},
      {"an input the model does not have", 0.1,
       [] {
         double input = 1.0;
         return STDSIMdoAStep2(1.1, 1, 0, &input, nullptr);
       },
       "Expected 0 inputs but got 1"},
  };
  const std::string old = OldRun();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    capture.clear();
    ASSERT_EQ(InitContinuation(c.printInterval), 0);
    ASSERT_NE(ReadText(Path(".results")), old) << "the start-up appended no record";
    EXPECT_NE(c.firstStep(), 0);
    EXPECT_NE(capture.err().find(c.message), std::string::npos) << capture.err();
    EXPECT_EQ(ReadText(Path(".results")), old);
    EXPECT_EQ(STDSIMTerminate(), 0);
    EXPECT_EQ(ReadText(Path(".results")), old);
  }
}

// A step that succeeds after a failed first one appends its records after the
// old ones, and they and the steps after a later failure stand.
TEST_F(FailedContinuation, RecordsOfTheStepsThatSucceedStand) {
  const int oldRecords = [&] {
    OldRun();
    return Results().records;
  }();
  ASSERT_EQ(InitContinuation(), 0);
  EXPECT_NE(STDSIMdoAStep2(0.5, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Results().records, oldRecords);
  for (double t : HostTimes(1.0, 0.1, 2)) ASSERT_EQ(Step(t), 0) << t;
  const qortest::ResultsFile after = Results();
  EXPECT_GT(after.records, oldRecords);
  EXPECT_EQ(after.rows.size(), static_cast<size_t>(after.records));
  for (size_t r = 1; r < after.rows.size(); ++r) EXPECT_LE(after.rows[r - 1][0], after.rows[r][0]);
  EXPECT_NEAR(after.rows.back()[0], 1.2, 1e-12);
  EXPECT_NE(Step(1.15), 0);  // backwards: a later failure undoes nothing
  EXPECT_EQ(Results().records, after.records);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// A start-up that fails after it wrote its first record (here a results
// writer that ends the run once it has written the record) leaves the old
// file as it was too.
TEST_F(FailedContinuation, StartUpThatFailsAfterItsFirstRecordLeavesTheOldFile) {
  const std::string old = OldRun();
  GetGlobalSystem()->slots.resultsWriter = [](GlobalSystem *system, double t) {
    QORResOutputResults(system, t);
    QorExit(1);
  };
  EXPECT_EQ(InitContinuation(), 1);
  EXPECT_EQ(ReadText(Path(".results")), old);
}

}  // namespace

// A host that integrates through QOROutputs (and hands its inputs over with
// QORInputs) settles the records as a host step does: a step of the other
// exports that fails afterwards takes none of them back.
TEST_F(FailedContinuation, RecordsWrittenThroughQOROutputsStand) {
  OldRun();
  ASSERT_EQ(InitContinuation(), 0);
  ASSERT_EQ(QOROutputs(1.1, 0, nullptr), 1);
  ASSERT_EQ(QOROutputs(1.2, 0, nullptr), 1);
  const std::string written = ReadText(Path(".results"));
  EXPECT_NE(STDSIMdoAStep2(0.5, 0, 0, nullptr, nullptr), 0);  // backwards
  EXPECT_TRUE(ReadText(Path(".results")) == written) << "the failed step took records back";
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_TRUE(ReadText(Path(".results")) == written) << "the terminate took records back";
}
