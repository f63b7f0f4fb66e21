/*
 * Tests the fatal exit path. QorExit, DisplayMessage, MemoryError and failed property lookups
 * unwind to qor::GuardStatus, which turns them into a status instead of ending the process. The
 * fixture points the record's exit slot at ModelQorExit, so these calls take that route.
 * GuardValue returns a chosen fallback instead of the status. CallbackBridge holds a fatal error
 * raised inside a C callback until Rethrow.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "../support/capture.h"
#include "runtime/qorutils.h"

namespace {

struct ExitFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    system->slots.exit = &ModelQorExit;
    capture.clear();
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
};

struct KeyCase {
  const char *key;
  int position;
};

TEST_F(ExitFixture, PropertyKeysAreFoundAtTheirPositions) {
  // Lookup is case-sensitive: BINARYTREE is found, while binarytree in the next test is not.
  const KeyCase cases[] = {
      {"QOR_STATE_STATUS", 1}, {"THH_Fluid", 8},       {"THH_ZW_Props", 9},
      {"THH_Nodes", 10},       {"PN_Gas_Props", 15},   {"PN_Real_Gas_Props", 16},
      {"TH_Material", 24},     {"TH_Air", 25},         {"BINARYTREE", 31},
      {"TPF_complam", 37},     {"TPF_pr", 44},         {"TPF_iconesp", 46},
      {"TPF_fluidprops", 51},  {"TPF_younglam", 54},
  };
  for (const auto &c : cases) {
    // The added 1000 keeps a real position apart from the failure status 1.
    const int got = qor::GuardStatus("test", [&] { return QorGetPropertyIndex(c.key) + 1000; });
    EXPECT_EQ(got, c.position + 1000) << c.key;
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(ExitFixture, UnknownPropertyKeyEndsTheRun) {
  // A lowercase spelling, a sentence and the empty string all end the run.
  const char *const unknown[] = {"binarytree", "Zero position is not used", ""};
  for (const char *key : unknown) {
    capture.clear();
    EXPECT_EQ(qor::GuardStatus("test", [&] { return QorGetPropertyIndex(key) + 1000; }), 1);
    EXPECT_EQ(capture.err(), std::string("QorGetPropertyIndex: Asked for an unknown property (") +
                                 key + ")- probably mismatch in library versions\n");
  }
  // qorExitStatus keeps the status of the last exit.
  EXPECT_EQ(qorExitStatus, 1);
}

TEST_F(ExitFixture, DisplayMessagePrintsThenEndsWithStatusOne) {
  EXPECT_EQ(qor::GuardStatus("test", [] { return DisplayMessage("bad input") + 100; }), 1);
  EXPECT_EQ(capture.err(), "bad input\n");
  capture.clear();
  // A null message prints nothing, but the call still ends with status 1.
  EXPECT_EQ(qor::GuardStatus("test", [] { return DisplayMessage(nullptr) + 100; }), 1);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(ExitFixture, QorExitCarriesItsStatus) {
  EXPECT_EQ(qor::GuardStatus("test", [] { QorExit(7); return 0; }), 7);
  EXPECT_EQ(qorExitStatus, 7);
  int three = 3;
  // fqorxit_ reads its status through a pointer.
  EXPECT_EQ(qor::GuardStatus("test", [&] { fqorxit_(&three); return 0; }), 3);
  // GuardValue returns its fallback -5, not the exit status 2.
  EXPECT_EQ(qor::GuardValue("test", -5, [] { QorExit(2); return 0; }), -5);
}

int destructorRuns = 0;
struct CountsDestruction {
  ~CountsDestruction() { ++destructorRuns; }
};

TEST_F(ExitFixture, MemoryErrorUnwindsWithDestructors) {
  destructorRuns = 0;
  const int status = qor::GuardStatus("test", [] {
    CountsDestruction guard;
    MemoryError("matsol");
    return 0;
  });
  EXPECT_EQ(status, 1);
  // The local's destructor ran, so MemoryError leaves by unwinding the stack, not by stopping the
  // process.
  EXPECT_EQ(destructorRuns, 1);
  EXPECT_EQ(capture.err(), "\n\nCould not allocate storage in matsol\nTerminating program\n");
}

TEST_F(ExitFixture, StrayExceptionsBecomeStatusOne) {
  // The name given to the guard appears in the memory message.
  EXPECT_EQ(qor::GuardStatus("STDSIMTest", []() -> int { throw std::bad_alloc(); }), 1);
  EXPECT_NE(capture.err().find("Could not allocate storage in STDSIMTest"), std::string::npos);
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("STDSIMTest", []() -> int { throw std::runtime_error("boom"); }), 1);
  EXPECT_NE(capture.err().find("boom"), std::string::npos);
}

// qsort's comparator takes no context argument, so the bridge is reached through this global.
qor::CallbackBridge *activeBridge = nullptr;
int comparisons = 0;

int FailingCompare(const void *a, const void *b) {
  // The first QorExit is held by the bridge instead of unwinding through qsort; after that the
  // bridge skips the body, so comparisons stays at 1.
  return activeBridge->Call(0, [&] {
    ++comparisons;
    QorExit(1);
    return *static_cast<const int *>(a) - *static_cast<const int *>(b);
  });
}

TEST_F(ExitFixture, FatalErrorInsideQsortComesOutThroughTheBridge) {
  const int status = qor::GuardStatus("test", [] {
    int values[] = {5, 3, 9, 1, 7};
    qor::CallbackBridge bridge;
    activeBridge = &bridge;
    comparisons = 0;
    std::qsort(values, 5, sizeof(int), &FailingCompare);
    activeBridge = nullptr;
    // Rethrow raises the held exit once qsort has returned, so the guard reports status 1.
    bridge.Rethrow();
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(comparisons, 1);  // once failed, the bridge stops the work
}

TEST(ExitWithoutRecord, QorExitWithNoCurrentRecordStillReturns) {
  // With no current record, exits and memory errors still come back as status 1.
  SetGlobalSystem(nullptr);
  EXPECT_EQ(qor::GuardStatus("test", [] { QorExit(1); return 0; }), 1);
  EXPECT_EQ(qor::GuardStatus("test", [] { MemoryError("early"); return 0; }), 1);
}

}  // namespace
