/*
 * Tests creating, clearing and querying the global system record. InitGlobalSystem takes counts of
 * explicit states, variables, unknowns and extra reals, and the number of explicit states decides
 * which work array it allocates. SetGlobalSystem makes the record current for free functions such
 * as GetVar, IsFixed and upcount. The fixture deletes the record and clears the current pointer
 * after each test. Data stores, the fixed-variable list and the change check against the variable
 * copy are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/capture.h"
#include "runtime/qorutils.h"

namespace {

// Creates a record, makes it current and deletes it at the end of the test.
struct SystemFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  GlobalSystem *system = nullptr;
  // The extra count defaults to 0.
  void Make(int explicitStates, int variables, int unknowns, int extra = 0) {
    system = SetGlobalSystem(InitGlobalSystem(explicitStates, variables, unknowns, extra));
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
};

TEST_F(SystemFixture, ImplicitModelGetsIntegerWorkOnly) {
  Make(2, 8, 3);
  // Creation announces the number of unknowns on standard output, not on the error stream.
  EXPECT_EQ(capture.out(), "Instantiating a system with 3 unknowns.\n");
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(system->numUnknowns, 3);
  EXPECT_EQ(system->numVariables, 8);
  EXPECT_EQ(system->numExplicit, 2);
  ASSERT_NE(system->implicitIntWork, nullptr);
  EXPECT_EQ(system->explicitWork, nullptr);
  // All 24 ints are addressable and zero (the sanitizer build checks the bound).
  for (int i = 0; i < 24; ++i) EXPECT_EQ(system->implicitIntWork[i], 0);
  EXPECT_EQ(system->firstCall, 1);
  // A new record starts at time -1e30 with firstCall set, the same values ClearGlobalSystem
  // restores.
  EXPECT_EQ(system->time, -1e30);
  ASSERT_NE(system->propertySlots, nullptr);
  EXPECT_EQ(*static_cast<int *>(system->propertySlots[0]), 100);
  ASSERT_NE(system->lockFlags, nullptr);
  EXPECT_EQ(system->slots.output, &QORResOutput);
  EXPECT_EQ(system->slots.closeResults, &CloseResultsFile);
  // Every record has an at-end registry from its creation on.
  EXPECT_NE(QorGetAtEndRegistry(system), nullptr);
}

TEST_F(SystemFixture, ExplicitModelGetsRealWorkOnly) {
  // Three explicit states give real work instead of integer work, 39 zeroed doubles here.
  Make(3, 8, 3);
  ASSERT_NE(system->explicitWork, nullptr);
  EXPECT_EQ(system->implicitIntWork, nullptr);
  for (int i = 0; i < 39; ++i) EXPECT_EQ(system->explicitWork[i], 0.0);
}

TEST_F(SystemFixture, NoExplicitStatesMeansNoLockFlags) {
  // No explicit states give no lock flags, and the extra count of 3 is kept and its array
  // allocated.
  Make(0, 4, 2, 3);
  EXPECT_EQ(system->lockFlags, nullptr);
  EXPECT_EQ(system->numExtraReals, 3);
  ASSERT_NE(system->extraReals, nullptr);
}

TEST_F(SystemFixture, ClearRestoresCreationState) {
  Make(2, 5, 3);
  system->time = 4.0;
  system->firstCall = 0;
  system->assembly = 1;
  system->y[2] = 7.0;
  system->variables[4] = 1.0;
  system->implicitIntWork[23] = 9;
  system->lockFlags[1] = 1;
  // Clearing resets the values but keeps the arrays, as the reads after it show.
  ClearGlobalSystem(system);
  EXPECT_EQ(system->time, -1e30);
  EXPECT_EQ(system->firstCall, 1);
  EXPECT_EQ(system->assembly, 0);
  EXPECT_EQ(system->y[2], 0.0);
  EXPECT_EQ(system->variables[4], 0.0);
  EXPECT_EQ(system->implicitIntWork[23], 0);
  EXPECT_EQ(system->lockFlags[1], 0);
  // A null record is accepted.
  ClearGlobalSystem(nullptr);
}

TEST_F(SystemFixture, DataStoresPushAtHeadAndMatchNameAndKey) {
  Make(1, 2, 2);
  int a = 1, b = 2, c = 3;
  QorNewDataStore(system, "store", 4, &a);
  QorNewDataStore(system, "store", 4, &b);  // hides the first
  QorNewDataStore(system, "store", 5, &c);
  EXPECT_EQ(QorGetDataStore(system, "store", 4), &b);
  EXPECT_EQ(QorGetDataStore(system, "store", 5), &c);
  EXPECT_EQ(QorGetDataStore(system, "store", 6), nullptr);
  // Names compare case-sensitively, so "Store" does not match "store".
  EXPECT_EQ(QorGetDataStore(system, "Store", 4), nullptr);
  EXPECT_EQ(QorFindDataStore(system, "missing", 4), nullptr);
}

TEST_F(SystemFixture, FixedListIsCopiedAndReplaced) {
  Make(1, 10, 2);
  const int first[] = {3, 7};
  // Each call replaces the whole list, and IsFixed checks variable indices against the current
  // one; a count of 0 with null empties it.
  SetGlobalSystemFixed(system, 2, first);
  EXPECT_EQ(IsFixed(7), 1);
  EXPECT_EQ(IsFixed(4), 0);
  const int second[] = {4};
  SetGlobalSystemFixed(system, 1, second);
  EXPECT_EQ(IsFixed(7), 0);
  EXPECT_EQ(IsFixed(4), 1);
  SetGlobalSystemFixed(system, 0, nullptr);
  EXPECT_EQ(IsFixed(4), 0);
}

TEST_F(SystemFixture, VariableAndStateAccess) {
  Make(2, 6, 3);
  SetVar(5, 2.5);
  EXPECT_EQ(GetVar(5), 2.5);
  EXPECT_EQ(GetNumStates(), 3);
  // Only addresses inside y count as states; an address in yp gives -1.
  EXPECT_EQ(GetStateVarIndex(&system->y[2]), 2);
  EXPECT_EQ(GetStateVarIndex(&system->yp[0]), -1);
  EXPECT_EQ(GetVarIndex(&system->variables[5]), 5);
  EXPECT_EQ(GetIndex(system->y, 3, nullptr), -1);
  // upcount increments and returns a counter; index 1 maps to stepLimitCount[0].
  EXPECT_EQ(upcount(system, 1), 1);
  EXPECT_EQ(upcount(system, 1), 2);
  EXPECT_EQ(system->stepLimitCount[0], 2);
  EXPECT_EQ(firstc_(), 1);
  EXPECT_EQ(ConstructionLevel_(), 0);
}

struct ChangeCase {
  double copy;
  double value;
  int changed;
  const char *why;
};

TEST_F(SystemFixture, AreVarsChangedIgnoresRounding) {
  Make(1, 1, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A difference counts only above rounding: one ulp of 1.0 is ignored, 1e-9 is not, and NaN on
  // either side always counts.
  const ChangeCase cases[] = {
      {1.0, 1.0, 0, "equal"},
      {1.0, std::nextafter(1.0, 2.0), 0, "one ulp: a fifth of it is lost in rounding"},
      {1.0, 1.0 + 1e-9, 1, "far above rounding"},
      {0.0, 1e-300, 1, "tiny but representable at zero"},
      {1.0, nan, 1, "NaN value"},
      {nan, 1.0, 1, "NaN copy"},
  };
  for (const auto &c : cases) {
    system->variableCopy[0] = c.copy;
    system->variables[0] = c.value;
    EXPECT_EQ(AreVarsChanged(system), c.changed) << c.why;
  }
  system->variables[0] = 3.0;
  // CopyVars takes a new copy of the variables, so the check finds no change.
  CopyVars(system);
  EXPECT_EQ(AreVarsChanged(system), 0);
}

}  // namespace
