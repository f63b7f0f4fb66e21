// The expression store: ids, reuse of emptied entries, invalid ids, the end
// of the run, and the store's own record.
#include <gtest/gtest.h>

#include <string>

#include "expr_test_support.h"

namespace {

// Create returns CheckExpression's id unchecked, so each test can assert the exact id it expects.
class Store : public qortest::ExpressionFixture {
 protected:
  qortest::Names names{"x", "y"};
  int Create(const char *text) { return CheckExpression(text, names.size(), names.get()); }
};

TEST_F(Store, AFreedIdIsTheNextOneGiven) {
  EXPECT_EQ(Create("x"), 0);
  EXPECT_EQ(Create("y"), 1);
  EXPECT_EQ(Create("x+y"), 2);
  int one = 1;
  EXPECT_EQ(expfree_(&one), 1);
  // The freed id 1 is handed out before any new one, so the next new entry is 3.
  EXPECT_EQ(Create("x*y"), 1);
  EXPECT_EQ(Create("x-y"), 3);
  double vars[] = {3, 2};
  // Entry 1 now holds x*y: 3*2 = 6. Entry 2 is untouched: 3+2 = 5.
  EXPECT_EQ(EvaluateExpression(1, vars), 6);
  EXPECT_EQ(EvaluateExpression(2, vars), 5);
  EXPECT_EQ(GetForest()->count, 4);
}

TEST_F(Store, InvalidIdsInExpevalAndExpfreeReturnZero) {
  for (const char *text : {"x", "y", "x+y"}) ASSERT_GE(Create(text), 0);
  int three = 3;
  double vars[] = {1, 2};
  double value = -5;
  // Id 3 is one past the last entry. The refused call leaves value at -5.
  EXPECT_EQ(expeval_(&three, vars, &value), 0);
  EXPECT_EQ(capture.err(),
            "Call to expeval with invalid index 3\nNo binary tree created with this index\n");
  EXPECT_EQ(value, -5);
  capture.clear();
  int minusOne = -1;
  EXPECT_EQ(expfree_(&minusOne), 0);
  EXPECT_EQ(capture.err(),
            "Call to expfree with invalid index -1\nNo binary tree created with this index\n");
  capture.clear();
  int two = 2;
  EXPECT_EQ(expfree_(&two), 1);
  // A freed id is invalid for evaluation.
  EXPECT_EQ(expeval_(&two, vars, &value), 0);
  EXPECT_EQ(capture.err(),
            "Call to expeval with invalid index 2\nNo binary tree created with this index\n");
  capture.clear();
  // Freeing the same id again still returns 1.
  EXPECT_EQ(expfree_(&two), 1);  // already empty: nothing to do
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Store, InvalidIdInEvaluateExpressionEndsTheRun) {
  for (const char *text : {"x", "y", "x+y"}) ASSERT_GE(Create(text), 0);
  double vars[] = {1, 2};
  for (int id : {3, -1}) {
    capture.clear();
    // EvaluateExpression has no failure return. A bad id ends the run, and GuardStatus catches
    // that and returns 1.
    EXPECT_EQ(qor::GuardStatus("t", [&] {
                EvaluateExpression(id, vars);
                return 0;
              }),
              1);
    EXPECT_EQ(capture.err(), "Call to EvaluateExpression with invalid index " + std::to_string(id) +
                                 "\nNo binary tree created with this index\nTerminating Program\n");
  }
  int one = 1;
  // After its free, id 1 also ends the run.
  expfree_(&one);
  capture.clear();
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              EvaluateExpression(1, vars);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "Call to EvaluateExpression with invalid index 1\n"
                           "No binary tree created with this index\nTerminating Program\n");
}

TEST_F(Store, EveryRunEndFreesAllExpressions) {
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(Create("x"), 0) << run;
    EXPECT_EQ(Create("y"), 1) << run;
    int zero = 0;
    // Entry 0 is freed first, so the end of the run meets both a freed and a live entry.
    EXPECT_EQ(expfree_(&zero), 1);
    // The end of the run empties the store completely. The next round's ids start at 0 again.
    QorCallAtEnd(0);
    EXPECT_EQ(GetForest()->count, 0) << run;
    EXPECT_EQ(GetForest()->entries, nullptr) << run;
  }
  EXPECT_EQ(Create("x+y"), 0);  // left alive: DeleteGlobalSystem frees it
}

TEST_F(Store, QuietLevelSurvivesTheEndOfARun) {
  int two = 2, three = 3;
  EXPECT_EQ(expsetquieteval_(&two), 1);
  // 3 is outside [0,2]. It is refused, and the level stays 2 through the end of the run.
  EXPECT_EQ(expsetquieteval_(&three), 0);
  EXPECT_EQ(capture.err(), "Call to expsetquieteval requires flag value in range [0,2].\n");
  ASSERT_EQ(Create("x"), 0);
  QorCallAtEnd(0);
  EXPECT_EQ(expgetquieteval_(), 2);
}

TEST_F(Store, EntriesKeepTheirOwnCopiesOfTheNames) {
  // A last argument of 0 turns name checking off, as NameCheckingCanBeSwitchedOff shows.
  const int id = CheckExpressionAndTokens("sqrt(x)", names.size(), names.get(), 0);
  ASSERT_EQ(id, 0);
  // The caller's name is changed after creation, yet the entry still reads "x".
  names.get()[0][0] = 'q';
  const MasterExp *entry = GetMasterExp(id);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->nvars, 2);
  EXPECT_STREQ(entry->names[0], "x");
  // No derivative has been requested yet, so both tables are null.
  EXPECT_EQ(entry->firstDerivatives, nullptr);
  EXPECT_EQ(entry->secondDerivatives, nullptr);
  int n = id;
  double vars[] = {-1, 5}, value = 0;
  // sqrt(-1) fails. Its message prints the variables under the entry's own names.
  EXPECT_EQ(expeval_(&n, vars, &value), 0);
  EXPECT_NE(capture.err().find("Expression variables values :\nx = -1.000000\ny = 5.000000\n"),
            std::string::npos);
}

TEST_F(Store, NameCheckingCanBeSwitchedOff) {
  qortest::Names odd{"1st", "x"};
  // With checking on, the name "1st" refuses the whole expression.
  EXPECT_EQ(CheckExpression("x", odd.size(), odd.get()), -1);
  capture.clear();
  EXPECT_EQ(CheckExpressionAndTokens("x", odd.size(), odd.get(), 0), 0);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Store, TheStoreLivesInItsPropertySlot) {
  Forest *forest = GetForest();
  ASSERT_NE(forest, nullptr);
  // The slot index matches the property index registered under BINARYTREE.
  EXPECT_EQ(FOREST_PROP_IDX, QorGetPropertyIndex("BINARYTREE"));
  EXPECT_EQ(system->propertySlots[FOREST_PROP_IDX], forest);
  EXPECT_EQ(GetForest(), forest);
}

TEST(StoreWithoutSystem, CreationNeedsAGlobalSystem) {
  qortest::CaptureMessages capture;
  SetGlobalSystem(nullptr);
  char x[] = "x";
  char *names[] = {x};
  EXPECT_EQ(CheckExpression("x", 1, names), -1);
  EXPECT_NE(capture.err().find("no model system exists"), std::string::npos);
  EXPECT_EQ(GetForest(), nullptr);
  int zero = 0;
  double v = 1, value = 0;
  EXPECT_EQ(expeval_(&zero, &v, &value), 0);
  // With no system at all, the quiet level reads 0.
  EXPECT_EQ(expgetquieteval_(), 0);
}

TEST(StoreLifetime, DeletingTheSystemFreesLiveExpressions) {
  qortest::CaptureMessages capture;
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
  char x[] = "x";
  char *names[] = {x};
  // Five live entries with ids 0 to 4.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(CheckExpression("x*max(x,1)", 1, names), i);
  // No end of run: the sanitizer build finds a leak if the record's release
  // forgets the entries.
  DeleteGlobalSystem(system);
  // The global pointer is cleared so that no later code reaches the deleted system through it.
  SetGlobalSystem(nullptr);
}

}  // namespace
