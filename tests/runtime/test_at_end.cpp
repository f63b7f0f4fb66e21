/*
 * Tests the at-end registry each record carries, which QorCallAtEnd drains. Registered functions
 * run last-registered first, each with the status given to QorCallAtEnd and its own argument. All
 * of them run before the int and double restorations, and the lists are emptied, so a second call
 * does nothing. The global calls vector logs every callback so each test can compare the order.
 * Unload functions are a separate list: QorSignalModelUnload runs them in registration order and
 * then frees the registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/capture.h"
#include "runtime/qorutils.h"

namespace {

// Shared log of callback runs; the fixture clears it before each test.
std::vector<std::string> calls;

void F1(int status, int arg) { calls.push_back("F1:" + std::to_string(status) + ":" + std::to_string(arg)); }
void F2(int status, int arg) { calls.push_back("F2:" + std::to_string(status) + ":" + std::to_string(arg)); }
void F3(int status, int arg) { calls.push_back("F3:" + std::to_string(status) + ":" + std::to_string(arg)); }
void P1(int status, void *arg) {
  calls.push_back("P1:" + std::to_string(status) + ":" + static_cast<const char *>(arg));
}
void U1() { calls.push_back("U1"); }
void U2() { calls.push_back("U2"); }

// Targets of the int and double restorations; the test that uses them resets them first.
int restored = 0;
double restoredDouble = 0.0;
// A function that reads the int restoration: functions run before restorations.
void SeesRestored(int, int) { calls.push_back("saw " + std::to_string(restored)); }
// Registers during a QorCallAtEnd; the new entry must wait for the next call.
void RegistersAnother(int, int) { QorInstallAtEnd(&F1, 99); }

struct AtEndFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    calls.clear();
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
};

TEST_F(AtEndFixture, FunctionsRunLastFirstThenIntsThenDoubles) {
  restored = 0;
  restoredDouble = 0.0;
  QorInstallAtEnd(&F1, 1);
  QorInstallAtEnd(&F2, 2);
  // The pointer variant hands its argument over as void*, so P1 prints it as a string.
  QorInstallAtEndPtr(&P1, const_cast<char *>("p"));
  QorInstallAtEnd(&F3, 3);
  QorInstallAtEnd(&SeesRestored, 0);
  // Two restorations of the same int: after the call it holds 5, the first registration's value.
  QorResetIntAtEnd(&restored, 5);
  QorResetIntAtEnd(&restored, 7);
  QorResetDblAtEnd(&restoredDouble, 1.5);
  QorResetDblAtEnd(&restoredDouble, 2.5);
  EXPECT_EQ(QorCallAtEnd(3), 0);
  // The discontinuity record's own clearing was registered first and runs last.
  const std::vector<std::string> expected = {"saw 0", "F3:3:3", "P1:3:p", "F2:3:2", "F1:3:1"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(restored, 5);  // the first registration wins
  EXPECT_EQ(restoredDouble, 1.5);
  calls.clear();
  restored = 0;
  // Every list was emptied, so this call neither logs nor restores.
  QorCallAtEnd(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(restored, 0);
}

TEST_F(AtEndFixture, RegistrationDuringTheRunWaitsForTheNextEnd) {
  QorInstallAtEnd(&RegistersAnother, 0);
  QorCallAtEnd(0);
  EXPECT_TRUE(calls.empty());
  // Status 4 in the log shows the entry added during the first call ran only at the second.
  QorCallAtEnd(4);
  EXPECT_EQ(calls, std::vector<std::string>{"F1:4:99"});
}

TEST_F(AtEndFixture, UnknownKindIsReportedAndSkipped) {
  QorInstallAtEnd(&F1, 1);
  // Kind 2 is not a known signature: its entry is reported and skipped, while the entries around
  // it still run.
  QorInstallAtEndIntOrPtr(system, 2, reinterpret_cast<void (*)(void)>(&F2), 2, nullptr);
  QorInstallAtEnd(&F3, 3);
  QorCallAtEnd(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"F3:0:3", "F1:0:1"}));
  // The expected message has no trailing line feed.
  EXPECT_EQ(capture.err(), "Internal error in QorcallAtEnd, unknown signature, function ignored.");
}

TEST_F(AtEndFixture, NullFunctionCreatesTheListButAppendsNothing) {
  AtEndRegistry *registry = QorGetAtEndRegistry(system);
  QorCallAtEnd(0);  // empty the list made at creation
  ASSERT_EQ(registry->functions, nullptr);
  // A null function still creates the function list, but adds no entry to it.
  QorInstallAtEndIntOrPtr(system, 0, nullptr, 0, nullptr);
  ASSERT_NE(registry->functions, nullptr);
  EXPECT_EQ(VectorOfFuncInfo_size(registry->functions), 0u);
}

TEST_F(AtEndFixture, VectorsGrowAndShrinkBySteps) {
  VectorOfIntInfo *v = VectorOfIntInfo_new();
  int x = 0;
  // Capacity grows in steps of 50: fifty pushes fill the first step exactly, and the 51st grows it
  // to 100.
  for (int i = 0; i < 50; ++i) VectorOfIntInfo_push_back(v, &x, i);
  EXPECT_EQ(v->capacity, 50u);
  VectorOfIntInfo_push_back(v, &x, 50);
  EXPECT_EQ(v->capacity, 100u);
  EXPECT_EQ(VectorOfIntInfo_size(v), 51u);
  EXPECT_EQ(VectorOfIntInfo_at(v, 50).value, 50);
  VectorOfIntInfo_pop_last(v);
  VectorOfIntInfo_pop_last(v);
  EXPECT_EQ(v->capacity, 50u);  // 49 entries fit below 100 - 50
  for (int i = 0; i < 60; ++i) VectorOfIntInfo_pop_last(v);
  EXPECT_EQ(VectorOfIntInfo_size(v), 0u);  // never wraps
  VectorOfIntInfo_delete(v);
}

TEST_F(AtEndFixture, UnloadFunctionsRunFirstFirstAndFreeTheRegistry) {
  QorInstallOnModelUnload(&U1);
  QorInstallOnModelUnload(&U2);
  QorInstallAtEnd(&F1, 1);  // never called by unload
  QorSignalModelUnload();
  EXPECT_EQ(calls, (std::vector<std::string>{"U1", "U2"}));
  // Unloading frees the registry, so the record no longer has one.
  EXPECT_EQ(QorGetAtEndRegistry(system), nullptr);
  QorSignalModelUnload();  // nothing left to run
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
