// Symbolic derivatives: values against analytic derivatives and central
// finite differences, the kept first and second derivative trees, their
// simplified shapes, the rules with branches, and invalid calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expr_test_support.h"

namespace {

using qortest::TreeText;

// Fixture over the two variables x and y. Its helpers wrap entry points that take every argument
// by address, and they record a failure whenever a call does not return 1.
class Derivatives : public qortest::ExpressionFixture {
 protected:
  qortest::Names names{"x", "y"};
  void SetUp() override {
    ExpressionFixture::SetUp();
    system->firstCall = 0;
    SetFlags(0);  // free evaluations: every branch follows its operands
  }
  int Create(const char *text) {
    // CheckExpression gives the new id, or a negative value when the text is refused. The captured
    // error text is printed with the failure.
    const int id = CheckExpression(text, names.size(), names.get());
    EXPECT_GE(id, 0) << text << capture.err();
    return id;
  }
  double Value(int id, double x, double y) {
    double vars[] = {x, y};
    double v = 0;
    // The id, the variables and the result all go by address. This is why the helpers copy their
    // parameters into locals.
    EXPECT_EQ(expeval_(&id, vars, &v), 1);
    return v;
  }
  double First(int id, int k, double x, double y) {
    double vars[] = {x, y};
    double v = 0;
    // k is the 1-based variable index. expevald_ refuses 0 and any index beyond the variable
    // count, as InvalidCallsReturnZeroWithTheirMessages shows.
    EXPECT_EQ(expevald_(&id, &k, vars, &v), 1) << capture.err();
    return v;
  }
  double Second(int id, int k1, int k2, double x, double y) {
    double vars[] = {x, y};
    int k[] = {k1, k2};
    double v = 0;
    // The two indexes go as one array. (1,2) and (2,1) share a single kept tree, as tested below.
    EXPECT_EQ(expevald2_(&id, k, vars, &v), 1) << capture.err();
    return v;
  }
  // Central difference of f along variable k (1-based) at (x, y).
  static double Central(const std::function<double(double, double)> &f, int k, double x,
                        double y) {
    // With h = 1e-5 the truncation error is near h^2 = 1e-10 and the rounding error near 1e-16/h =
    // 1e-11. Both are far inside the 1e-6 tolerances the tests use.
    const double h = 1e-5;
    // k == 1 steps x. Every other k steps y.
    return k == 1 ? (f(x + h, y) - f(x - h, y)) / (2 * h) : (f(x, y + h) - f(x, y - h)) / (2 * h);
  }
};

using Fn = double (*)(double, double);

// One smooth expression and its two analytic partial derivatives, all evaluated at the tested
// point.
struct SmoothCase {
  const char *text;
  Fn dx, dy;  // analytic partial derivatives (calculus tables)
};

// Smooth expressions at (0.3, 0.7), away from every branch edge.
const SmoothCase kSmooth[] = {
    {"sin(x*y)", [](double x, double y) { return y * std::cos(x * y); },
     [](double x, double y) { return x * std::cos(x * y); }},
    {"cos(x)/y", [](double x, double y) { return -std::sin(x) / y; },
     [](double x, double y) { return -std::cos(x) / (y * y); }},
    {"tan(x)", [](double x, double) { return 1 / (std::cos(x) * std::cos(x)); },
     [](double, double) { return 0.0; }},
    {"asin(x)", [](double x, double) { return 1 / std::sqrt(1 - x * x); },
     [](double, double) { return 0.0; }},
    {"acos(y)", [](double, double) { return 0.0; },
     [](double, double y) { return -1 / std::sqrt(1 - y * y); }},
    {"atan(x/y)", [](double x, double y) { return y / (x * x + y * y); },
     [](double x, double y) { return -x / (x * x + y * y); }},
    {"atan2(x,y)", [](double x, double y) { return y / (x * x + y * y); },
     [](double x, double y) { return -x / (x * x + y * y); }},
    {"sinh(x)", [](double x, double) { return std::cosh(x); }, [](double, double) { return 0.0; }},
    {"cosh(y)", [](double, double) { return 0.0; }, [](double, double y) { return std::sinh(y); }},
    {"tanh(x-y)", [](double x, double y) { return 1 - std::pow(std::tanh(x - y), 2); },
     [](double x, double y) { return std::pow(std::tanh(x - y), 2) - 1; }},
    {"asinh(x)", [](double x, double) { return 1 / std::sqrt(x * x + 1); },
     [](double, double) { return 0.0; }},
    {"acosh(1+y)", [](double, double) { return 0.0; },
     [](double, double y) { return 1 / std::sqrt((1 + y) * (1 + y) - 1); }},
    {"atanh(x)", [](double x, double) { return 1 / (1 - x * x); }, [](double, double) { return 0.0; }},
    {"exp(x*y)", [](double x, double y) { return y * std::exp(x * y); },
     [](double x, double y) { return x * std::exp(x * y); }},
    {"log(x+y)", [](double x, double y) { return 1 / (x + y); },
     [](double x, double y) { return 1 / (x + y); }},
    {"log10(x)", [](double x, double) { return 1 / (x * std::log(10.0)); },
     [](double, double) { return 0.0; }},
    {"sqrt(x+y)", [](double x, double y) { return 0.5 / std::sqrt(x + y); },
     [](double x, double y) { return 0.5 / std::sqrt(x + y); }},
    {"x^y", [](double x, double y) { return y * std::pow(x, y - 1); },
     [](double x, double y) { return std::log(x) * std::pow(x, y); }},
    {"y^x", [](double x, double y) { return std::log(y) * std::pow(y, x); },
     [](double x, double y) { return x * std::pow(y, x - 1); }},
    {"abs(x-y)", [](double, double) { return -1.0; }, [](double, double) { return 1.0; }},
    {"max(x,y)", [](double, double) { return 0.0; }, [](double, double) { return 1.0; }},
    {"min(x,y)", [](double, double) { return 1.0; }, [](double, double) { return 0.0; }},
    {"x/(1+y^2)", [](double, double y) { return 1 / (1 + y * y); },
     [](double x, double y) { return -2 * x * y / ((1 + y * y) * (1 + y * y)); }},
};

TEST_F(Derivatives, FirstDerivativesMatchCalculusAndFiniteDifferences) {
  // The point lies inside every domain in the table. asin and acos get |0.3| and |0.7| below 1,
  // acosh gets 1.7 above 1, and log and sqrt get 1.0. It also sits clear of every kink: x-y = -0.4
  // gives abs a slope of -1 in x, and max(x,y) is y.
  const double x = 0.3, y = 0.7;
  for (const SmoothCase &c : kSmooth) {
    const int id = Create(c.text);
    // The finite difference goes through the same stored expression and evaluator as the symbolic
    // derivative.
    auto f = [&](double a, double b) { return Value(id, a, b); };
    for (int k = 1; k <= 2; ++k) {
      const double d = First(id, k, x, y);
      const double exact = k == 1 ? c.dx(x, y) : c.dy(x, y);
      // The tolerance is absolute below 1 and relative above. For example, exact = 0.25 gives
      // scale 1 and a tolerance of 1e-12.
      const double scale = std::max(1.0, std::fabs(exact));
      EXPECT_NEAR(d, exact, 1e-12 * scale) << c.text << " d/d" << (k == 1 ? "x" : "y");
      // The finite difference carries its own step error, so it gets a far looser bound than the
      // analytic value.
      EXPECT_NEAR(d, Central(f, k, x, y), 1e-6 * scale) << c.text << " finite difference, k=" << k;
    }
  }
}

TEST_F(Derivatives, SecondDerivativesMatchFiniteDifferencesOfTheFirst) {
  const double x = 0.3, y = 0.7;
  for (const SmoothCase &c : kSmooth) {
    const int id = Create(c.text);
    // All four ordered pairs are checked, including both orders of the mixed derivative.
    for (int i = 1; i <= 2; ++i) {
      auto fi = [&](double a, double b) { return First(id, i, a, b); };
      for (int j = 1; j <= 2; ++j) {
        const double d = Second(id, i, j, x, y);
        const double fd = Central(fi, j, x, y);
        // No analytic second derivatives are tabled. Each one is checked against a central
        // difference of the symbolic first derivative along j.
        EXPECT_NEAR(d, fd, 1e-5 * std::max(1.0, std::fabs(fd)))
            << c.text << " d2/d" << i << "d" << j;
      }
    }
  }
}

// A branching expression, a point inside one piece, and a label for that piece that is printed on
// failure.
struct PieceCase {
  const char *text;
  double x, y;
  const char *piece;
};

// Expressions with branches, at points inside one piece (finite differences
// must not straddle an edge).
const PieceCase kPieces[] = {
    {"lsqrta(x,y)", 9, 1, "root piece"},
    {"lsqrta(x,y)", 0.5, 2, "linear middle piece, c varies too"},
    {"lsqrta(x,y)", -9, 1, "negative root piece"},
    {"sabs(x,y)", 0.1, 0.5, "quadratic band, w varies too"},
    {"sabs(x,y)", 2, 0.5, "x above the band"},
    {"sabs(x,y)", -2, 0.5, "x below the band"},
    {"sign(x*y,y-1)", -2, 0.5, "negative transfer of a negative value"},
    {"sign(x*y,y-1)", 2, 1.5, "positive transfer"},
    {"max(x,y,2*x)*min(x,y)", 0.3, 0.7, "chains of max and min"},
    {"mod(x*y,3)", 4, 1.25, "fixed period"},
    {"x*floor(y)+ceil(x)*round(y)", 0.3, 2.2, "integer steps are flat"},
    {"abs(x)^3", -0.4, 0, "a copied abs inside the power rule"},
    {"(x>y)*x^2+(x<=y)*y^2", 0.3, 0.7, "comparisons select"},
};

TEST_F(Derivatives, PiecewiseExpressionsMatchFiniteDifferencesInsideEachPiece) {
  for (const PieceCase &c : kPieces) {
    const int id = Create(c.text);
    auto f = [&](double a, double b) { return Value(id, a, b); };
    for (int k = 1; k <= 2; ++k) {
      // Every row's point keeps x±h and y±h in the same piece. A difference across an edge would
      // average two slopes.
      const double fd = Central(f, k, c.x, c.y);
      EXPECT_NEAR(First(id, k, c.x, c.y), fd, 1e-6 * std::max(1.0, std::fabs(fd)))
          << c.text << " (" << c.piece << ") k=" << k;
    }
  }
}

// x^3*y^2: d/dy = 2x^3y, d2/dx2 = 6xy^2, d2/dxdy = 6x^2y, d2/dy2 = 2x^3.
TEST_F(Derivatives, MixedSecondDerivativeIsOneKeptTreeForBothOrders) {
  const int id = Create("x^3*y^2");
  // At (2,3): d/dy = 2*8*3 = 48, d2/dx2 = 6*2*9 = 108 and d2/dxdy = 6*4*3 = 72.
  EXPECT_DOUBLE_EQ(First(id, 2, 2, 3), 48);
  EXPECT_DOUBLE_EQ(Second(id, 1, 1, 2, 3), 108);
  EXPECT_DOUBLE_EQ(Second(id, 1, 2, 2, 3), 72);
  // The store entry for the id holds the kept first and second derivative trees.
  MasterExp *entry = GetMasterExp(id);
  ASSERT_NE(entry->secondDerivatives, nullptr);
  // The packed triangle for two variables: (1,1), (1,2), (2,2).
  const BinaryTree *mixed = entry->secondDerivatives[1];
  ASSERT_NE(mixed, nullptr);
  // (2,2) has not been asked for yet, so its slot is still empty. A tree is built only on its
  // first request.
  EXPECT_EQ(entry->secondDerivatives[2], nullptr);
  // Asking for (2,1) reuses the (1,2) tree. That slot keeps the same pointer and (2,2) is still
  // unbuilt.
  EXPECT_DOUBLE_EQ(Second(id, 2, 1, 2, 3), 72);
  EXPECT_EQ(entry->secondDerivatives[1], mixed);
  EXPECT_EQ(entry->secondDerivatives[2], nullptr);
  // d2/dy2 = 2*8 = 16. This request fills the last slot.
  EXPECT_DOUBLE_EQ(Second(id, 2, 2, 2, 3), 16);
  ASSERT_NE(entry->secondDerivatives[2], nullptr);
  // First derivatives are kept as well, each built once.
  const BinaryTree *dy = entry->firstDerivatives[1];
  // The d/dy tree was built by the call at the top of the test. Evaluating it again at (1,1) gives
  // 2*1*1 = 2 and rebuilds nothing.
  EXPECT_DOUBLE_EQ(First(id, 2, 1, 1), 2);
  EXPECT_EQ(entry->firstDerivatives[1], dy);
  // The d/dx first derivative was never requested. The second derivatives in x did not fill its
  // slot.
  EXPECT_EQ(entry->firstDerivatives[0], nullptr);
}

TEST_F(Derivatives, TriangleHoldsEachUnorderedPairOfThreeVariables) {
  qortest::Names xyz{"x", "y", "z"};
  // At (2,3,5) the exact values are d2/dx2 = 2z^3 = 250, d2/dxdy = z = 5, d2/dxdz = y+6xz^2 = 303,
  // d2/dy2 = 0, d2/dydz = x = 2 and d2/dz2 = 6x^2z = 120.
  const int id = CheckExpression("x*y*z+x^2*z^3", xyz.size(), xyz.get());
  double vars[] = {2, 3, 5};
  // (i, j) -> position (i-1)n + j - i(i-1)/2 - 1 with n = 3, and the exact value.
  struct Pair {
    int i, j, position;
    double value;
  };
  // Example: (2,3) gives (2-1)*3 + 3 - 1 - 1 = 4, the fifth of the six slots.
  const Pair pairs[] = {{1, 1, 0, 2 * 125},    {1, 2, 1, 5},          {1, 3, 2, 3 + 2 * 2 * 3 * 25},
                        {2, 2, 3, 0},          {2, 3, 4, 2},          {3, 3, 5, 4 * 6 * 5}};
  for (const Pair &p : pairs) {
    // The indexes are passed as (j,i), reversed, so each unordered pair must land in the same slot
    // whatever its order.
    int k[] = {p.j, p.i};
    double v = 0;
    // id is const here, but the entry point takes a non-const int pointer.
    ASSERT_EQ(expevald2_(const_cast<int *>(&id), k, vars, &v), 1);
    EXPECT_DOUBLE_EQ(v, p.value) << p.i << "," << p.j;
    EXPECT_NE(GetMasterExp(id)->secondDerivatives[p.position], nullptr) << p.i << "," << p.j;
  }
}

// An expression, the 1-based variable to derive along, the expected simplified tree text, and the
// unsimplified form printed on failure.
struct ShapeCase {
  const char *text;
  int k;
  const char *simplified;
  const char *source;
};

// The names are x, y and c. In the third row k = 3 is c, which is absent from x*y, so the whole
// tree folds to 0.
const ShapeCase kShapes[] = {
    {"x^3", 1, "(3*(x^2))", "built as (3*1)*(x^(3-1))"},
    {"x^y", 2, "(log(x)*(x^y))", "built as ((1*log(x))+((y*0)/x))*(x^y)"},
    {"x*y", 3, "0", "(0*y)+(x*0) for a variable absent from both"},
    {"3*x+y", 1, "3", "(0*x)+(3*1), plus 0"},
};

TEST_F(Derivatives, KeptDerivativeTreesAreSimplified) {
  qortest::Names xyc{"x", "y", "c"};
  for (const ShapeCase &c : kShapes) {
    const int id = CheckExpression(c.text, xyc.size(), xyc.get());
    // expevald_ takes the id and k by address, so both are copied from const values.
    int id2 = id;
    int k = c.k;
    double vars[] = {2, 3, 5};
    double v = 0;
    ASSERT_EQ(expevald_(&id2, &k, vars, &v), 1);
    // k is 1-based but the kept slots are 0-based.
    const BinaryTree *tree = GetMasterExp(id)->firstDerivatives[c.k - 1];
    EXPECT_EQ(TreeText(tree, xyc.strings()), c.simplified) << c.text << ": " << c.source;
    EXPECT_TRUE(qortest::ParentsConsistent(tree)) << c.text;
  }
}

TEST_F(Derivatives, DifferExpressionDifferentiatesInOrderWithoutSimplifying) {
  qortest::Names x{"x"};
  int one = 1;
  int first[] = {1};
  // DifferExpression takes the text, the variable count and names, the number of steps, and the
  // 1-based indexes applied in order. The entry's own tree becomes the derivative, left
  // unsimplified.
  const int id = DifferExpression("x^3", 1, x.get(), &one, first);
  ASSERT_GE(id, 0);
  EXPECT_EQ(TreeText(GetMasterExp(id)->tree, x.strings()), "((3*1)*(x^(3-1)))");

  int three = 3;
  int thrice[] = {1, 1, 1};
  // Three steps along x: x^3 becomes 3x^2, then 6x, then 6.
  const int id3 = DifferExpression("x^3", 1, x.get(), &three, thrice);
  ASSERT_GE(id3, 0);
  double vars[] = {2};
  EXPECT_DOUBLE_EQ(EvaluateExpression(id3, vars), 6);  // d3/dx3 x^3
  // 3*2^2 = 12.
  EXPECT_DOUBLE_EQ(EvaluateExpression(id, vars), 12);  // 3x^2

  qortest::Names xy{"x", "y"};
  int two = 2;
  int mixed[] = {2, 1};
  // d/dy then d/dx: 2x^3y, then 6x^2y, which is 6*4*3 = 72 at (2,3).
  const int idxy = DifferExpression("x^3*y^2", 2, xy.get(), &two, mixed);
  double at[] = {2, 3};
  EXPECT_DOUBLE_EQ(EvaluateExpression(idxy, at), 72);
}

TEST_F(Derivatives, DifferExpressionRefusesAnIndexOutOfRangeAndFreesTheExpression) {
  int two = 2;
  int indexes[] = {1, 3};
  // Index 3 is outside [1,2] for two variables, so -1 is returned.
  EXPECT_EQ(DifferExpression("x*y", names.size(), names.get(), &two, indexes), -1);
  EXPECT_NE(capture.err().find("The derivation index 2 is 3 and is out of range [1,2]"),
            std::string::npos)
      << capture.err();
  // The refused expression's entry is free again.
  EXPECT_EQ(Create("x"), 0);
  // Only the new entry exists, so id 1 has none.
  EXPECT_EQ(GetMasterExp(1), nullptr);
}

TEST_F(Derivatives, InvalidCallsReturnZeroWithTheirMessages) {
  // The store starts empty, so this expression gets id 0. The message at the end of the test
  // relies on this.
  int id = Create("x*y");
  double vars[] = {1, 2};
  // -7 is a marker. The last check shows that none of the refused calls wrote into v.
  double v = -7;
  int zero = 0;
  // Indexes are 1-based, so 0 is refused.
  EXPECT_EQ(expevald_(&id, &zero, vars, &v), 0);
  EXPECT_EQ(capture.err(), "Call to expevald with invalid derivation index 0\n");
  capture.clear();
  int three = 3;
  EXPECT_EQ(expevald_(&id, &three, vars, &v), 0);
  EXPECT_EQ(capture.err(), "Call to expevald with invalid derivation index 3\n");
  capture.clear();
  int outside[] = {1, 3};
  // One bad index in the pair refuses the whole call, and the message names both indexes.
  EXPECT_EQ(expevald2_(&id, outside, vars, &v), 0);
  EXPECT_EQ(capture.err(), "Call to expevald2 with invalid derivation indexes (1 and 3)\n");
  capture.clear();
  int unknown = 5;
  int one = 1;
  // Id 5 was never created.
  EXPECT_EQ(expevald_(&unknown, &one, vars, &v), 0);
  EXPECT_EQ(capture.err(),
            "Call to expevald with invalid index 5\nNo binary tree created with this index\n");
  capture.clear();
  int pair[] = {1, 1};
  EXPECT_EQ(expevald2_(&unknown, pair, vars, &v), 0);
  EXPECT_EQ(capture.err(),
            "Call to expevald2 with invalid index 5\nNo binary tree created with this index\n");
  capture.clear();
  // A freed expression's id is invalid too.
  EXPECT_EQ(expfree_(&id), 1);
  EXPECT_EQ(expevald_(&id, &one, vars, &v), 0);
  EXPECT_NE(capture.err().find("invalid index 0"), std::string::npos);
  EXPECT_EQ(v, -7);
}

struct RuleCase {
  const char *text;
  double x;
  double derivative;
  const char *source;
};

// Each expression uses x alone. The test passes y = 0, which none of them reads.
const RuleCase kRules[] = {
    {"sign(x,1)", -2, -1, "|x| for r >= 0: slope -1 at x < 0 (the bare |l'| rule gives +1)"},
    {"sign(x,-1)", -2, 1, "-|x| for r < 0: slope +1 at x < 0"},
    {"sign(x,1)", 2, 1, "|x| at x > 0"},
    {"sabs(x,0.5)", 0.25, 0.5, "x/w inside the band"},
    {"sabs(x,0.5)", 2, 1, "x above the band"},
    {"sabs(x,0.5)", -2, -1, "-x below the band"},
    {"sabs(x,0.5)", 0.5, 1, "x = w takes the upper piece first"},
    {"smax(x,1)", 3, 1, "sharp max rule, above the limit"},
    {"smax(x,1)", 0, 0, "sharp max rule, below the limit"},
    {"smin(x,1)", 0, 1, "sharp min rule, below the limit"},
    {"mod(x,3)", 4, 1, "fixed period"},
    {"lsqrta(x,1)", 1, 1, "at x = c the linear middle piece's slope 1/sqrt(c)"},
    {"abs(x)", 0, 1, "u >= 0 takes the + side"},
};

TEST_F(Derivatives, RulesWithBranches) {
  for (const RuleCase &c : kRules) {
    const int id = Create(c.text);
    EXPECT_DOUBLE_EQ(First(id, 1, c.x, 0), c.derivative) << c.text << " at " << c.x << ": " << c.source;
  }
}

// abs(x)^2 copies abs(x) into its derivative; the copy must not inherit the
// branch the expression's own abs node holds.
TEST_F(Derivatives, DerivativeTreesHoldTheirOwnBranches) {
  const int id = Create("abs(x)^2");
  EXPECT_DOUBLE_EQ(Value(id, -1, 0), 1);  // free: the abs node holds its - side
  SetFlags(2);                            // a checking evaluation, as inside a Jacobian
  // Built and first evaluated while held: the branches follow the operands.
  EXPECT_DOUBLE_EQ(First(id, 1, 1, 0), 2);
  EXPECT_EQ(getnfg_(), 2) << "a first evaluation reports no crossing";
  // Held now at the + side: crossing to x < 0 keeps that side and is reported.
  EXPECT_DOUBLE_EQ(First(id, 1, -1, 0), -2);
  // The crossing raises the value read through getnfg_ from 2 to 3.
  EXPECT_EQ(getnfg_(), 3);
  // A free evaluation chooses afresh.
  SetFlags(0);
  EXPECT_DOUBLE_EQ(First(id, 1, -1, 0), -2 * -1 * -1 * 1);  // 2|x| sgn(x) at x = -1: -2
  // 2*3*(-1) = -6.
  EXPECT_DOUBLE_EQ(First(id, 1, -3, 0), -6);
}

TEST_F(Derivatives, DomainErrorsInADerivativeAreReportedLikeTheExpressions) {
  int id = Create("sqrt(x)");
  double vars[] = {-4, 0};
  int k = 1;
  double v = 0;
  // 1/(sqrt(x)*2) with the evaluator's substitute sqrt(-4) = -2.
  EXPECT_EQ(expevald_(&id, &k, vars, &v), 0);
  // The call returns 0 for the domain error, yet it still writes the substitute result: 1/(-2*2) =
  // -0.25.
  EXPECT_DOUBLE_EQ(v, -0.25);
  // The message lists every variable, including y, which sqrt(x) does not use.
  EXPECT_EQ(capture.err(),
            "\n\nExpression evaluation error : unable to compute sqrt(-4.000000)\n"
            "Expression variables values :\nx = -4.000000\ny = 0.000000\n");
}

// A way into the differentiator, the node kind and index to build, and the message expected on the
// error stream.
struct Unhandled {
  BinaryTree *(*call)(const BinaryTree *);
  int kind, index;
  const char *message;
};

TEST_F(Derivatives, UnknownNodesAndFunctionsGiveZeroWithAMessage) {
  // The cases reach the zero fallback from three places: the whole differentiator, the function
  // rule, and the asin rule handed a sin node.
  const Unhandled cases[] = {
      {[](const BinaryTree *n) { return DifferentiateBinaryTree(n, 0, nullptr); }, QOR_NODE_COMMA,
       -1, "DifferentiateBinaryTree : tree type (11) not handled yet.\n"},
      {[](const BinaryTree *n) { return DifferentiateBinaryTree(n, 0, nullptr); },
       QOR_NODE_FUNCTION, 77, "GetFunctionDerivative : Function type not implemented yet (index=77).\n"},
      {[](const BinaryTree *n) { return GetFunctionDerivative(n, 0, nullptr); }, QOR_NODE_FUNCTION,
       -3, "GetFunctionDerivative : Function type not implemented yet (index=-3).\n"},
      {[](const BinaryTree *n) { return GetAsinDerivative(nullptr, n, 0); }, QOR_NODE_FUNCTION,
       QOR_FN_SIN, "Call to GetAsinDerivative with wrong args.\n"},
  };
  for (const Unhandled &c : cases) {
    capture.clear();
    qor::TreePtr node(GetBinaryTreePtr(nullptr));
    node->kind = c.kind;
    node->index = c.index;
    // The lone node gets a single right child, which is variable 0. Every call below derives along
    // variable 0.
    node->right = GetBinaryTreePtr(node.get());
    node->right->kind = QOR_NODE_VARIABLE;
    node->right->index = 0;
    const qor::TreePtr d(c.call(node.get()));
    ASSERT_NE(d, nullptr);
    // The fallback is a constant 0 tree, not a null pointer.
    EXPECT_EQ(d->kind, QOR_NODE_CONSTANT) << c.message;
    EXPECT_EQ(d->value, 0.0) << c.message;
    EXPECT_EQ(capture.err(), c.message);
  }
  // A null tree gives null instead of the zero constant.
  EXPECT_EQ(DifferentiateBinaryTree(nullptr, 0, nullptr), nullptr);
}

TEST_F(Derivatives, ThePublicRuleFunctionsMatchTheWholeDifferentiator) {
  qortest::Names x{"x"};
  const int id = CheckExpression("acos(x^2)", 1, x.get());
  const BinaryTree *tree = GetMasterExp(id)->tree;
  // The acos node goes straight to GetAsinDerivative. Its result must equal what the whole
  // differentiator builds.
  const qor::TreePtr viaAsin(GetAsinDerivative(nullptr, tree, 0));
  const qor::TreePtr viaFunction(GetFunctionDerivative(tree, 0, nullptr));
  const qor::TreePtr whole(DifferentiateBinaryTree(tree, 0, nullptr));
  // CompareTree returns 0 for trees of the same shape.
  EXPECT_EQ(CompareTree(viaAsin.get(), whole.get()), 0);
  EXPECT_EQ(CompareTree(viaFunction.get(), whole.get()), 0);
  double vars[] = {0.5};
  // -2x / sqrt(1 - x^4) at x = 0.5
  EXPECT_NEAR(EvaluateTree(whole.get(), vars, nullptr, nullptr, 0), -1 / std::sqrt(1 - 0.0625),
              1e-15);
}

// A flat sum as long as a large text builds a tree as deep as the text: the
// derivative must be built, simplified, evaluated and freed without recursion.
TEST_F(Derivatives, DeepTreesAreDifferentiatedWithoutRecursion) {
  const int terms = 40000;
  std::string text;
  text.reserve(static_cast<size_t>(terms) * 4);
  // Only the first term has no leading plus, so the text reads x*y+x*y+... and is just under
  // 160000 characters long.
  for (int i = 0; i < terms; ++i) text += i ? "+x*y" : "x*y";
  const int id = Create(text.c_str());
  // d/dx of 40000 copies of x*y is 40000*y = 120000 at y = 3.
  EXPECT_DOUBLE_EQ(First(id, 1, 2, 3), 3.0 * terms);
  // Each term's d2/dxdy is 1, so the total is 40000.
  EXPECT_DOUBLE_EQ(Second(id, 1, 2, 2, 3), terms);
}

}  // namespace
