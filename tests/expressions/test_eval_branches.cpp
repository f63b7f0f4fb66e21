// The evaluator: values and domain substitutes, messages, and branch locking
// under the discontinuity protocol (0 free, 1 locked, 2 checking; a crossing
// in a checking evaluation raises the new flag to 3).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr_test_support.h"

namespace {

constexpr double kPi = 3.141592653589793;

class Evaluate : public qortest::ExpressionFixture {
 protected:
  qortest::Names names{"x", "y"};
  void SetUp() override {
    ExpressionFixture::SetUp();
    system->firstCall = 0;  // inside a run, past its first evaluation
    SetFlags(0);
  }
  int Create(const char *text) {
    const int id = CheckExpression(text, names.size(), names.get());
    EXPECT_GE(id, 0) << text << capture.err();
    return id;
  }
  // Evaluates with old and new flag set to `flag`; returns the value.
  double At(int id, int flag, double x, double y = 0.0) {
    SetFlags(flag);
    double vars[] = {x, y};
    return EvaluateExpression(id, vars);
  }
};

struct ValueCase {
  const char *text;
  double x, y;
  double value;
  const char *source;
};

const ValueCase kValues[] = {
    {"2+3*4^2^0.5", 3, 2, 23.30897990394805, "2+(3*(4^(2^0.5)))"},
    {"x-y-1", 3, 2, 0, "(x-y)-1"},
    {"x/y/3", 3, 2, 0.5, "(x/y)/3"},
    {"-x^2", 3, 2, -9, "(-1)*(x^2)"},
    {"-x+y", 3, 2, -1, "((-1)*x)+y"},
    {"!x+1", 3, 2, 0, "0==(x+1)"},
    {"!x+1", -1, 2, 1, "0==(x+1)"},
    {"max(x,y,7)", 3, 2, 7, "chain of max"},
    {"X+Pi", 3, 2, 3 + kPi, "pi = 3.141592653589793"},
    {"1.5D3+.5+5.", 3, 2, 1505.5, "1500+0.5+5"},
    {"sign(x,-1)", 3, 2, -3, "-|x|"},
    {"sign(x,y)", -3, 0, 3, "r = 0 takes the positive branch: |x|"},
    {"x>=3&&y<2||x==3", 3, 2, 1, "(1&&0)||1"},
    {"min(x,y,1)", 3, 2, 1, "chain of min"},
    {"atan2(y,x)", 1, 1, kPi / 4, "atan2(1,1) = pi/4"},
    {"lsqrta(x,y)", 9, 1, 3, "sqrt(9) above xcrit"},
    {"lsqrta(x,y)", -0.5, 1, -0.5, "x/sqrt(xcrit) inside"},
    {"mod(x,y)", 7, 3, 1, "7 - 2*3"},
    {"mod(x,y)", 0.0025634765625, 0.00048828125, 0.0001220703125, "(5 + 1/4) 2^-11 - 5 * 2^-11"},
    {"mod(x,y)", 1.9073486328125e-05, 7.62939453125e-06, 3.814697265625e-06,
     "2.5 * 2^-17 - 2 * 2^-17: a period above the 1e-6 bound"},
    {"smin(x,y)", 5, 1, 1, "far above the limit"},
    {"smax(x,y)", 5, 1, 5, "far above the limit"},
    {"sabs(x,y)", 0, 2, 1, "x^2/(2w)+w/2 at 0"},
    {"round(x)+floor(y)+ceil(y)", 2.5, 1.5, 6, "3+1+2"},
    {"exp(log(x))*cosh(0)", 2, 0, 2, "inverse functions"},
    {"x^y", 5, 0, 1, "r = 0, l != 0"},
    {"x^y", 0, -1, 1e30, "0 to a negative power"},
    {"x^y", 2, 0.5, std::sqrt(2.0), "pow"},
    {"1/x", 0, 0, 1e30, "positive over zero"},
    {"-1/x", 0, 0, -1e30, "negative over zero"},
    {"x/y", 0, 0, -1e30, "zero over zero is not positive"},
    {"0*x/x", 0, 0, 0, "0*x folds to 0 first"},
    {"asin(x)", 2, 0, kPi / 2, "clamped to asin(1)"},
    {"acos(x)", -2, 0, kPi, "clamped to acos(-1)"},
    {"sqrt(x)", -4, 0, -2, "-sqrt(-x)"},
    {"log10(x)", 0, 0, -1e30, "substitute"},
    {"acosh(x)", 0.5, 0, 0, "substitute"},
    {"atanh(x)", 1, 0, 1e30, "substitute"},
    {"atanh(x)", -2, 0, -1e30, "substitute"},
    {"atanh(x)", -1, 0, -1e30, "u = -1 is on the clamped edge"},
    {"x==y", std::nan(""), 0, 0, "NaN compares unequal"},
    {"x!=y", std::nan(""), 0, 1, "NaN compares unequal"},
};

TEST_F(Evaluate, ValuesOfTheLanguage) {
  for (const ValueCase &c : kValues) {
    const int id = Create(c.text);
    ASSERT_GE(id, 0);
    EXPECT_DOUBLE_EQ(At(id, 0, c.x, c.y), c.value) << c.text << " at " << c.x << "," << c.y
                                                   << " (" << c.source << ")";
    expfree_(const_cast<int *>(&id));
  }
}

// Held value after a free evaluation at `first` and a held one at `second`,
// and the value a free evaluation at `second` chooses.
struct BranchCase {
  const char *text;
  double first;
  double second;
  double held;
  double fresh;
  bool clamp;  // an edge-of-domain clamp: silent at quiet level 2
};

const BranchCase kBranches[] = {
    {"x>1", 2, 0.5, 1, 0, false},
    {"x>=1", 1, 0.5, 1, 0, false},
    {"x<1", 0, 2, 1, 0, false},
    {"x<=1", 1, 2, 1, 0, false},
    {"x==1", 1, 2, 1, 0, false},
    {"x!=1", 1, 2, 0, 1, false},
    {"x==1", 0, 1, 0, 1, false},
    {"x&&1", 1, 0, 1, 0, false},
    {"x||0", 1, 0, 1, 0, false},
    {"max(x,1)", 3, 0, 0, 1, false},
    {"min(x,1)", 3, 0, 1, 0, false},
    {"abs(x)", 2, -3, -3, 3, false},
    {"fabs(x)", -2, 3, -3, 3, false},
    {"sign(2,x)", 1, -1, 2, -2, false},
    {"floor(x)", 2.2, 3.7, 2, 3, false},
    {"ceil(x)", 2.2, 3.7, 3, 4, false},
    {"round(x)", 2.2, 3.7, 2, 4, false},
    {"mod(x,3)", 1, 4, 4, 1, false},         // modulo_ reports its own crossing
    {"lsqrta(x,1)", 4, 0.25, 0.5, 0.25, false}, // so does lsqrta_
    {"sqrt(x)", 4, -4, -2, -2, true},
    {"log(x)", 1, -1, -1e30, -1e30, true},
    {"asin(x)", 0.5, 2, kPi / 2, kPi / 2, true},
    {"acos(x)", 0.5, -2, kPi, kPi, true},
    {"acosh(x)", 2, 0.5, 0, 0, true},
    {"atanh(x)", 0, 2, 1e30, 1e30, true},
};

TEST_F(Evaluate, FreeChoosesLockedHoldsSilentlyCheckingHoldsAndFlags) {
  for (const BranchCase &c : kBranches) {
    const int id = Create(c.text);
    ASSERT_GE(id, 0);
    At(id, 0, c.first);
    EXPECT_DOUBLE_EQ(At(id, 1, c.second), c.held) << c.text << " locked";
    EXPECT_EQ(getnfg_(), 1) << c.text << " locked";
    EXPECT_DOUBLE_EQ(At(id, 2, c.second), c.held) << c.text << " checking";
    EXPECT_EQ(getnfg_(), 3) << c.text << " checking";
    EXPECT_DOUBLE_EQ(At(id, 0, c.second), c.fresh) << c.text << " free";
    EXPECT_EQ(getnfg_(), 0) << c.text << " free";
    EXPECT_DOUBLE_EQ(At(id, 2, c.second), c.fresh) << c.text << " checking on the new branch";
    EXPECT_EQ(getnfg_(), 2) << c.text << " checking on the new branch";
  }
}

// Operands on the tie between two branches: a free evaluation takes the
// branch of the non-strict side (u >= 0, l >= r, r >= 0), and a held branch
// is crossed exactly where its own test fails, so a tie crosses from one side
// and not from the other.
TEST_F(Evaluate, TiesChooseAndCrossByTheirOwnBranchRule) {
  struct Case {
    const char *text;
    double first;   // free evaluation
    double second;  // checking evaluation
    double held;
    int flag;  // new flag after the checking evaluation
    const char *why;
  } const cases[] = {
      {"abs(x)", 2, 0, 0, 2, "branch u (u >= 0) holds at 0"},
      {"abs(x)", -2, 0, 0, 3, "branch -u (u < 0) is crossed at 0"},
      {"max(x,1)", 1, 0, 0, 3, "a tie chooses the first argument, left when x < 1"},
      {"min(x,1)", 1, 0, 1, 3, "a tie chooses the second argument, left when x < 1"},
      {"sign(2,x)", -1, 0, -2, 3, "the negative branch is crossed at r = 0"},
      {"sign(2,x)", 1, 0, 2, 2, "the positive branch holds at r = 0"},
  };
  for (const auto &c : cases) {
    const int id = Create(c.text);
    ASSERT_GE(id, 0);
    At(id, 0, c.first);
    EXPECT_DOUBLE_EQ(At(id, 2, c.second), c.held) << c.text << ": " << c.why;
    EXPECT_EQ(getnfg_(), c.flag) << c.text << ": " << c.why;
    expfree_(const_cast<int *>(&id));
  }
}

TEST_F(Evaluate, QuietLevelTwoStopsOnlyTheClampCrossings) {
  int two = 2;
  ASSERT_EQ(expsetquieteval_(&two), 1);
  for (const BranchCase &c : kBranches) {
    const int id = Create(c.text);
    At(id, 0, c.first);
    EXPECT_DOUBLE_EQ(At(id, 2, c.second), c.held) << c.text;
    EXPECT_EQ(getnfg_(), c.clamp ? 2 : 3) << c.text;
  }
  EXPECT_EQ(capture.err(), "");
}

// A node evaluated for the first time chooses its branch from its operands,
// whatever the flag, and flags nothing.
TEST_F(Evaluate, FirstEvaluationInsideAHeldEvaluationChoosesWithoutCrossing) {
  struct Case {
    const char *text;
    double x;
    double value;
  } const cases[] = {
      {"x>1", 2, 1},          {"max(x,1)", 0, 1},  {"floor(x)", 3.7, 3},
      {"mod(x,3)", -1, 2},    {"mod(x,3)", 7, 1},  {"lsqrta(x,1)", -4, -2},
      {"x==1", 1, 1},         {"abs(x)", -2, 2},   {"sign(1,x)", -1, -1},
      {"sign(1,x)", 0, 1},  // r = 0: the positive branch
      {"lsqrta(x,1)", 1, 1},  // at the scale itself: the root's side
      {"lsqrta(x,4)", 1, 0.5}, {"lsqrta(x,4)", -3, -1.5},  // inside: x / sqrt(4)
  };
  for (const Case &c : cases) {
    const int id = Create(c.text);
    EXPECT_DOUBLE_EQ(At(id, 2, c.x), c.value) << c.text;
    EXPECT_EQ(getnfg_(), 2) << c.text;
    // From then on the branch is held.
    EXPECT_DOUBLE_EQ(At(id, 2, c.x), c.value) << c.text;
    EXPECT_EQ(getnfg_(), 2) << c.text;
  }
}

// The signed root first evaluated inside a held evaluation with its argument
// within (-xcrit, xcrit), or at -xcrit, starts on the linear middle piece,
// x / sqrt(xcrit), and reports nothing; from then on that piece is held: an
// argument that moves inside keeps it silently, one that leaves reports the
// crossing and still gets the linear value.
TEST_F(Evaluate, SignedRootFirstEvaluatedInsideStartsOnTheLinearPiece) {
  struct Step {
    double x;
    double value;  // x / sqrt(4) = x / 2 on the linear piece
    int reported;
  };
  const struct {
    const char *why;
    Step steps[3];
  } cases[] = {
      {"inside, positive", {{1.5, 0.75, 2}, {3.9, 1.95, 2}, {9.0, 4.5, 3}}},
      {"inside, negative", {{-1.5, -0.75, 2}, {-3.9, -1.95, 2}, {-9.0, -4.5, 3}}},
      {"at zero", {{0.0, 0.0, 2}, {-3.9, -1.95, 2}, {4.0, 2.0, 3}}},
      // -xcrit itself belongs to the middle piece (the root's side needs
      // x < -xcrit): the value -2 is that of both pieces, the branch is not.
      {"at -xcrit", {{-4.0, -2.0, 2}, {-3.9, -1.95, 2}, {-4.5, -2.25, 3}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    const int id = Create("lsqrta(x,4)");
    for (const Step &step : c.steps) {
      EXPECT_DOUBLE_EQ(At(id, 2, step.x), step.value) << "x = " << step.x;
      EXPECT_EQ(getnfg_(), step.reported) << "x = " << step.x;
    }
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Evaluate, DomainMessagesInAFreeEvaluation) {
  struct Case {
    const char *text;
    double x;
    const char *message;
  } const cases[] = {
      {"sqrt(x)", -4, "\n\nExpression evaluation error : unable to compute sqrt(-4.000000)\n"},
      {"asin(x)", 2, "\n\nExpression evaluation error : unable to compute asin(2.000000)\n"},
      {"acos(x)", -3, "\n\nExpression evaluation error : unable to compute acos(-3.000000)\n"},
      {"log(x)", 0, "\n\nExpression evaluation error : unable to compute log(0.000000)\n"},
      {"log10(x)", -1, "\n\nExpression evaluation error : unable to compute log10(-1.000000)\n"},
      {"acosh(x)", 0.5, "\n\nExpression evaluation error : unable to compute acosh(0.500000)\n"},
      {"atanh(x)", 1, "\n\nExpression evaluation error : unable to compute atanh(1.000000)\n"},
      {"1/x", 0, "\n\nExpression evaluation error : attempt to divide by zero.\n"},
      {"x^0.5", -8, "\n\nExpression evaluation error : unable to raise -8.000000 to power 0.500000\n"},
      {"mod(3,x)", 0, "\n\nExpression evaluation error : too small or negative modulo 0.000000\n"},
  };
  for (const Case &c : cases) {
    const int id = Create(c.text);
    capture.clear();
    int n = id;
    double vars[] = {c.x, 0.0};
    double value = 0.0;
    EXPECT_EQ(expeval_(&n, vars, &value), 0) << c.text;
    EXPECT_EQ(capture.err(), std::string(c.message) + "Expression variables values :\nx = " +
                                 std::to_string(c.x) + "\ny = 0.000000\n")
        << c.text;
  }
}

// The ends of the domains belong to them: sqrt(0) and acosh(1) are values,
// not substitutes, and a free evaluation there reports nothing.
TEST_F(Evaluate, DomainEdgesAreValues) {
  for (const char *text : {"sqrt(x)", "acosh(x+1)"}) {
    const int id = Create(text);
    capture.clear();
    int n = id;
    double vars[] = {0.0, 0.0};
    double value = -1.0;
    EXPECT_EQ(expeval_(&n, vars, &value), 1) << text;
    EXPECT_EQ(value, 0.0) << text;
    EXPECT_EQ(capture.err(), "") << text;
  }
}

TEST_F(Evaluate, SqrtMessageFollowsTheQuietLevel) {
  const int id = Create("sqrt(x)");
  EXPECT_EQ(At(id, 0, -4), -2);
  EXPECT_EQ(capture.err(), "\n\nExpression evaluation error : unable to compute sqrt(-4.000000)\n");
  capture.clear();
  int two = 2;
  ASSERT_EQ(expsetquieteval_(&two), 1);
  EXPECT_EQ(expgetquieteval_(), 2);
  EXPECT_EQ(At(id, 0, -4), -2);
  int n = id;
  double x[] = {-4, 0}, value = 0;
  EXPECT_EQ(expeval_(&n, x, &value), 0);  // still a failed evaluation
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Evaluate, DivisionAndPowerMessagesOnlyWhilePrintingAndBeforeACrossing) {
  ValidateRuntype(QOR_RUN_DYNAMIC);
  const int id = Create("1/x+y^0.5");
  ClearIsPrinting(system);
  EXPECT_EQ(At(id, 0, 0, -1), 1e30);
  EXPECT_EQ(capture.err(), "");
  SetIsPrinting(system);
  EXPECT_EQ(At(id, 0, 0, -1), 1e30);
  EXPECT_EQ(capture.err(),
            "\n\nExpression evaluation error : attempt to divide by zero.\n"
            "\n\nExpression evaluation error : unable to raise -1.000000 to power 0.500000\n");
  // Once a held branch has flagged a crossing, the evaluation says nothing.
  capture.clear();
  const int held = Create("(x>1)+1/y");
  At(held, 0, 2, 1);
  EXPECT_EQ(At(held, 2, 0, 0), 1 + 1e30);
  EXPECT_EQ(getnfg_(), 3);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Evaluate, UndefinedFunctionsAndNodeKindsEndTheRun) {
  qor::TreePtr function(GetFunction(nullptr, 30));
  function->right = GetConstant(function.get(), 1.0);
  int ok = 1, crossing = 0;
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              EvaluateTree(function.get(), nullptr, &ok, &crossing, 0);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "\nEvaluateTree : function index 30 not defined.\nTerminating program.\n");
  capture.clear();
  qor::TreePtr bracket(GetBinaryTreePtr(nullptr));
  bracket->kind = QOR_NODE_OPEN;
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              EvaluateTree(bracket.get(), nullptr, &ok, &crossing, 0);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "\nEvaluateTree : tree type 4 not defined.\nTerminating program.\n");
}

TEST_F(Evaluate, LsqrtaWithANonPositiveScaleEndsTheRun) {
  const int id = Create("lsqrta(x,y)");
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              At(id, 0, 1, 0);
              return 0;
            }),
            1);
  EXPECT_NE(capture.err().find("xcrit must be strictly positive"), std::string::npos);
}

TEST_F(Evaluate, BranchesAreKeptPerExpression) {
  const int a = Create("x>1");
  const int b = Create("x>1");
  At(a, 0, 2);
  At(b, 0, 0);
  EXPECT_EQ(At(a, 1, 0), 1);
  EXPECT_EQ(At(b, 1, 2), 0);
}

}  // namespace
