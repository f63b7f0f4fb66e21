// Response-surface models: reading files, building models, values and
// derivatives of quadratic forms and polynomials against hand-expanded
// polynomials, the evaluators' checks and the store's ids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../run_files_fixture.h"
#include "runtime/qorutils.h"
#include "tables/response_surfaces/rsm.h"

namespace {

// The run-files fixture supplies Write, the captured messages and the run used below.
struct Rsm : qortest::RunFilesTest {};

// What rsmread_ gave, freed with the reader's own free function.
struct Read {
  int result = -1;
  int nf = 0;
  int nr = 1;
  int order = -7;
  double ***blocks = nullptr;
  char **factors = nullptr;
  char **responses = nullptr;
  char **unusedNames = nullptr;
  char **unusedValues = nullptr;

  // Without withNames the four name outputs go as nullptr, so the reader is asked only for counts,
  // blocks and order.
  explicit Read(const std::string &path, bool withNames = false) {
    result = rsmread_(path.c_str(), &nf, &nr, withNames ? &factors : nullptr,
                      withNames ? &responses : nullptr, &blocks, withNames ? &unusedNames : nullptr,
                      withNames ? &unusedValues : nullptr, &order);
  }
  // The factor and response lists are freed with their counts only when they were handed out; the
  // unused-input lists are walked up to their null entry instead.
  ~Read() {
    rsmfreelist_(&order, &nf, &nr, blocks);
    FreeStringList(factors, factors != nullptr ? nf : 0);
    FreeStringList(responses, responses != nullptr ? nr : 0);
    FreeNullTerminated(unusedNames);
    FreeNullTerminated(unusedValues);
  }
  // Frees each string up to the first null entry, then the array itself, so the list must end with
  // a null entry.
  static void FreeNullTerminated(char **list) {
    if (list == nullptr) return;
    for (char **p = list; *p != nullptr; ++p) std::free(*p);
    std::free(list);
  }
  // Builds a model from the blocks and names read so far and returns its store id, or -1 on
  // failure, as the creation test shows.
  int Init() { return rsminit_(&order, &nf, &nr, blocks, factors, responses); }
};

// The output starts at -999, so a call that fails without writing shows in the value as well as in
// the failed expectation. Responses count from 1.
double Value(int id, std::vector<double> x, int response = 1) {
  double out = -999.0;
  EXPECT_EQ(rsmeval_(&id, &response, x.data(), &out), 1);
  return out;
}

// k is the 1-based factor direction.
double Slope(int id, int k, std::vector<double> x, int response = 1) {
  double out = -999.0;
  EXPECT_EQ(rsmevald_(&id, &response, &k, x.data(), &out), 1);
  return out;
}

// The two directions go to the evaluator as one array (k, l).
double Curvature(int id, int k, int l, std::vector<double> x, int response = 1) {
  double out = -999.0;
  const int dirs[2] = {k, l};
  EXPECT_EQ(rsmevald2_(&id, &response, dirs, x.data(), &out), 1);
  return out;
}

// With factors x1 and x2, the block is the 3 x 3 matrix Q of z'Qz with z = (1, x1, x2); this
// diagonal Q gives 1 + 2 x1^2 + 3 x2^2.
const char *kSecondOrder =
    "Type of RSM: Second Order Response Surface\n"
    "2 factor(s):\n"
    "x1\n"
    "x2\n"
    "1 response variable(s):\n"
    "y\n"
    "START\n"
    "1 ; 0 ; 0\n"
    "0 ; 2 ; 0\n"
    "0 ; 0 ; 3\n";

TEST_F(Rsm, SecondOrderDiagonalFormGivesItsValueAndDerivatives) {
  const std::string path = Write("q.rsm", kSecondOrder);
  Read r(path);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.order, 2);
  EXPECT_EQ(r.nf, 2);
  EXPECT_EQ(r.nr, 1);
  EXPECT_EQ(capture.out(),
            "\nData read from file '" + path + "' : 2 factor(s) and 1 response(s).\n");
  const int id = r.Init();
  // The first model in a fresh store gets id 0.
  ASSERT_EQ(id, 0);
  // 1 + 2 x1^2 + 3 x2^2 at (1, 2).
  EXPECT_EQ(Value(id, {1, 2}), 15.0);
  // At (1, 2): d/dx1 = 4 x1 = 4 and d/dx2 = 6 x2 = 12. The form has no x1 x2 term, so the mixed
  // curvature is 0.
  EXPECT_EQ(Slope(id, 1, {1, 2}), 4.0);
  EXPECT_EQ(Slope(id, 2, {1, 2}), 12.0);
  EXPECT_EQ(Curvature(id, 2, 2, {1, 2}), 6.0);
  EXPECT_EQ(Curvature(id, 1, 2, {1, 2}), 0.0);
  EXPECT_EQ(capture.err(), "");
}

// z'Qz of a non-symmetric Q expands to 1 + 6 x1 + 10 x2 + 5 x1^2 + 14 x1 x2 +
// 9 x2^2 (each off-diagonal pair adds up).
TEST_F(Rsm, NonSymmetricQuadraticFormMatchesItsExpansion) {
  // Order 1 still reads a square block of side 1 + nf as a quadratic form. A separator may end a
  // row, and spaces around it are optional. At (1, 2) the expansion gives 1 + 6 + 20 + 5 + 28 + 36
  // = 96.
  Read r(Write("q.rsm",
               "Type of RSM: First Order Mix response Surface\n"
               "2 factor(s):\na\nb\n1 response variable(s):\nz\n"
               "START\n1 ; 2 ; 3 ;\n4 ; 5 ; 6 ;\n7;8;9\n"));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.order, 1);
  const int id = r.Init();
  ASSERT_GE(id, 0);
  struct Row {
    double x1, x2;
  };
  // All points and coefficients are small integers or halves, so the exact comparisons hold in
  // binary floating point.
  for (const Row &p : {Row{1, 2}, Row{-0.5, 3}, Row{0, 0}}) {
    const double x1 = p.x1, x2 = p.x2;
    EXPECT_EQ(Value(id, {x1, x2}), 1 + 6 * x1 + 10 * x2 + 5 * x1 * x1 + 14 * x1 * x2 + 9 * x2 * x2);
    EXPECT_EQ(Slope(id, 1, {x1, x2}), 6 + 10 * x1 + 14 * x2);
    EXPECT_EQ(Slope(id, 2, {x1, x2}), 10 + 14 * x1 + 18 * x2);
    EXPECT_EQ(Curvature(id, 1, 1, {x1, x2}), 10);
    EXPECT_EQ(Curvature(id, 1, 2, {x1, x2}), 14);
    EXPECT_EQ(Curvature(id, 2, 1, {x1, x2}), 14);
    EXPECT_EQ(Curvature(id, 2, 2, {x1, x2}), 18);
  }
}

// One factor at order 3 reads four coefficients, for 1, x, x^2 and x^3, and a trailing separator
// after a number is accepted. At x = 2: value 1 + 4 + 12 + 32 = 49, slope 2 + 12 + 48 = 62,
// curvature 6 + 24 = 54.
TEST_F(Rsm, ThirdOrderInOneFactorIsACubic) {
  Read r(Write("c.rsm",
               "Type of RSM: order : 3\n1 factor(s):\nx\n1 response variable(s):\ny\n"
               "START\n1\n2 ;\n3\n4\n"));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.order, 3);
  const int id = r.Init();
  ASSERT_GE(id, 0);
  // 1 + 2x + 3x^2 + 4x^3 at x = 2, and its derivatives.
  EXPECT_EQ(Value(id, {2}), 49.0);
  EXPECT_EQ(Slope(id, 1, {2}), 62.0);
  EXPECT_EQ(Curvature(id, 1, 1, {2}), 54.0);
}

// p = 1 + 2 x1 + 3 x2 + 4 x1^2 + 5 x1 x2 + 6 x2^2 + 7 x1^3 + 8 x1^2 x2 +
//     9 x1 x2^2 + 10 x2^3, the coefficients in monomial order; a second
//     response is 2p. Values and derivatives from the hand-differentiated p.
const char *kCubicTwoFactors =
    "Type of RSM: order : 3\n"
    "2 factor(s):\nx1\nx2\n"
    "2 response variable(s):\np\nq\n"
    "START\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"
    "START\n2\n4\n6\n8\n10\n12\n14\n16\n18\n20\n";

// P and its first and second partial derivatives in a and b, differentiated term by term. The
// second response q is 2P, so its derivatives are twice these.
struct Cubic {
  static double P(double a, double b) {
    return 1 + 2 * a + 3 * b + 4 * a * a + 5 * a * b + 6 * b * b + 7 * a * a * a + 8 * a * a * b +
           9 * a * b * b + 10 * b * b * b;
  }
  static double Pa(double a, double b) {
    return 2 + 8 * a + 5 * b + 21 * a * a + 16 * a * b + 9 * b * b;
  }
  static double Pb(double a, double b) {
    return 3 + 5 * a + 12 * b + 8 * a * a + 18 * a * b + 30 * b * b;
  }
  static double Paa(double a, double b) { return 8 + 42 * a + 16 * b; }
  static double Pab(double a, double b) { return 5 + 16 * a + 18 * b; }
  static double Pbb(double a, double b) { return 12 + 18 * a + 60 * b; }
};

TEST_F(Rsm, CubicPolynomialInTwoFactorsReproducedWithDerivatives) {
  Read r(Write("p.rsm", kCubicTwoFactors));
  ASSERT_EQ(r.result, 1);
  const int id = r.Init();
  ASSERT_GE(id, 0);
  const std::vector<std::vector<double>> points = {{2, -1}, {0.5, 3}, {-1.25, 0.75}, {0, 0}};
  for (const auto &p : points) {
    const double a = p[0], b = p[1];
    // The tolerance scales with |P| because the values reach the hundreds; at (0.5, 3) the term 10
    // b^3 alone is 270.
    const double tol = 1e-12 * (1 + std::abs(Cubic::P(a, b)));
    EXPECT_NEAR(Value(id, p), Cubic::P(a, b), tol);
    EXPECT_NEAR(Value(id, p, 2), 2 * Cubic::P(a, b), 2 * tol);
    EXPECT_NEAR(Slope(id, 1, p), Cubic::Pa(a, b), tol);
    EXPECT_NEAR(Slope(id, 2, p), Cubic::Pb(a, b), tol);
    EXPECT_NEAR(Curvature(id, 1, 1, p), Cubic::Paa(a, b), tol);
    EXPECT_NEAR(Curvature(id, 1, 2, p), Cubic::Pab(a, b), tol);
    EXPECT_NEAR(Curvature(id, 2, 1, p), Cubic::Pab(a, b), tol);
    EXPECT_NEAR(Curvature(id, 2, 2, p), Cubic::Pbb(a, b), tol);
  }
}

TEST_F(Rsm, AllResponsesAndAllDerivativeLayouts) {
  Read r(Write("p.rsm", kCubicTwoFactors));
  ASSERT_EQ(r.result, 1);
  int id = r.Init();
  ASSERT_GE(id, 0);
  const double a = 0.5, b = 3;
  double x[2] = {a, b};
  int all = -1;
  double values[2] = {0, 0};
  // Response -1 evaluates every response and stacks the results by response: values (p, q), slopes
  // (dp/dx1, dp/dx2, dq/dx1, dq/dx2), and three packed second derivatives (11, 12, 22) per
  // response.
  ASSERT_EQ(rsmeval_(&id, &all, x, values), 1);
  EXPECT_DOUBLE_EQ(values[0], Cubic::P(a, b));
  EXPECT_DOUBLE_EQ(values[1], 2 * Cubic::P(a, b));

  double slopes[4] = {0, 0, 0, 0};
  ASSERT_EQ(rsmevalalld_(&id, &all, x, slopes), 1);
  EXPECT_DOUBLE_EQ(slopes[0], Cubic::Pa(a, b));
  EXPECT_DOUBLE_EQ(slopes[1], Cubic::Pb(a, b));
  EXPECT_DOUBLE_EQ(slopes[2], 2 * Cubic::Pa(a, b));
  EXPECT_DOUBLE_EQ(slopes[3], 2 * Cubic::Pb(a, b));

  double curv[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(rsmevalalld2_(&id, &all, x, curv), 1);
  const double expected[6] = {Cubic::Paa(a, b),     Cubic::Pab(a, b),     Cubic::Pbb(a, b),
                              2 * Cubic::Paa(a, b), 2 * Cubic::Pab(a, b), 2 * Cubic::Pbb(a, b)};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(curv[i], expected[i]) << i;

  int second = 2;
  double one[3] = {0, 0, 0};
  // Response 2 alone fills only its own three packed places.
  ASSERT_EQ(rsmevalalld2_(&id, &second, x, one), 1);
  EXPECT_DOUBLE_EQ(one[0], 2 * Cubic::Paa(a, b));
  EXPECT_DOUBLE_EQ(one[2], 2 * Cubic::Pbb(a, b));
  int dir = 2;
  double both[2] = {0, 0};
  // Response -1 with one direction gives one slope per response, so both[1] is dq/dx2.
  ASSERT_EQ(rsmevald_(&id, &all, &dir, x, both), 1);
  EXPECT_DOUBLE_EQ(both[1], 2 * Cubic::Pb(a, b));
}

// The order of the monomials, from the listing 1, x1, x2, x1^2, x1 x2, x2^2,
// x1^3, x1^2 x2, x1 x2^2, x2^3 evaluated at (2, 3).
TEST_F(Rsm, MonomialOrderAndExponents) {
  // Counts the monomials of degree 1 to order in nf factors, binomial(nf + order, order) - 1: 9
  // for two factors at order 3. 1000 factors at order 1000 give -1.
  EXPECT_EQ(rsmGetNewInputDim(2, 3), 9);
  EXPECT_EQ(rsmGetNewInputDim(1, 3), 3);
  EXPECT_EQ(rsmGetNewInputDim(3, 4), 34);  // binomial(7, 4) - 1
  EXPECT_EQ(rsmGetNewInputDim(0, 1000000), 0);
  EXPECT_EQ(rsmGetNewInputDim(1000, 1000), -1);  // beyond any real model

  // Order 3 in two factors: the coefficients form one column of 1 + 9 = 10 rows, and
  // GetFactorPower fills one exponent row per factor in the monomial order above.
  RsmSpace *model = CreateRsmSpace(3, 2, 1, nullptr, nullptr);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->rows, 10);
  EXPECT_EQ(model->columns, 1);
  GetFactorPower(model);
  const std::vector<int> x1 = {0, 1, 0, 2, 1, 0, 3, 2, 1, 0};
  const std::vector<int> x2 = {0, 0, 1, 0, 1, 2, 0, 1, 2, 3};
  EXPECT_EQ(model->exponents[0], x1);
  EXPECT_EQ(model->exponents[1], x2);
  const double x[2] = {2, 3};
  std::vector<double> z(10, -1.0);
  // Each entry of z is x1^e1 x2^e2 from the exponent rows; at (2, 3) the entry x1 x2^2 is 2 * 9 =
  // 18.
  CreateRsmNewInputVector(model, 3, x, z.data());
  EXPECT_EQ(z, (std::vector<double>{1, 2, 3, 4, 6, 9, 8, 12, 18, 27}));
  // Asked for order 1, the call gives the constant and linear entries 1, x1, x2.
  CreateRsmNewInputVector(model, 1, x, z.data());
  EXPECT_EQ(z[0], 1);
  EXPECT_EQ(z[2], 3);

  // Order 2 in three factors holds a 4 x 4 quadratic-form block and needs no exponent table.
  RsmSpace *quadratic = CreateRsmSpace(2, 3, 2, nullptr, nullptr);
  ASSERT_NE(quadratic, nullptr);
  EXPECT_EQ(quadratic->rows, 4);
  EXPECT_EQ(quadratic->columns, 4);
  EXPECT_TRUE(quadratic->exponents.empty());
}

TEST_F(Rsm, NamesAndUnusedInputsAreCopiedTrimmed) {
  Read r(Write("n.rsm",
               "header text\n"
               "Type of RSM: Second Order Response Surface\n"
               "3 unused input(s):\n"
               "  alpha = 1.5  \n"
               "not a pair\n"
               "beta = on\n"
               "1 factor(s):\n"
               "\n"
               "   speed   \n"
               "1 response variable(s):\n"
               "  power kW\n"
               "START\n1 ; 2\n3 ; 4\n"),
         true);
  // Names are trimmed and cut at the first blank, so "  power kW" gives "power". A header line
  // before the type, a blank line before the factor, and a line without '=' are skipped.
  ASSERT_EQ(r.result, 1);
  ASSERT_NE(r.factors, nullptr);
  EXPECT_STREQ(r.factors[0], "speed");
  ASSERT_NE(r.responses, nullptr);
  EXPECT_STREQ(r.responses[0], "power");
  // Two of three pairs were read before the factor section ended the list;
  // the lists keep one entry more than the declared count, all NULL after.
  ASSERT_NE(r.unusedNames, nullptr);
  EXPECT_STREQ(r.unusedNames[0], "alpha");
  EXPECT_STREQ(r.unusedValues[0], "1.5");
  EXPECT_STREQ(r.unusedNames[1], "beta");
  EXPECT_STREQ(r.unusedValues[1], "on");
  EXPECT_EQ(r.unusedNames[2], nullptr);
  EXPECT_EQ(r.unusedNames[3], nullptr);
  const int id = r.Init();
  ASSERT_GE(id, 0);
  // 1 + (2 + 3) x + 4 x^2 at x = 2.
  EXPECT_EQ(Value(id, {2}), 27.0);
}

// Orders 1 and 2 share the square block of side 1 + nf, so order 2 given after the factors still
// reads the 2 x 2 block. Here that block is [[0, 0], [0, 1]], which is x^2, giving 9 at x = 3.
TEST_F(Rsm, OrderBelowThreeAfterTheFactorsKeepsWorking) {
  Read r(Write("late.rsm",
               "1 factor(s):\nx\nType of RSM: Second Order Response Surface\n"
               "1 response variable(s):\ny\nSTART\n0 ; 0\n0 ; 1\n"));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.order, 2);
  const int id = r.Init();
  EXPECT_EQ(Value(id, {3}), 9.0);
}

struct BadFile {
  const char *content;
  const char *message;  // expected on the error stream; %s is the file name
};

TEST_F(Rsm, MalformedFilesAreRefusedWithTheirMessage) {
  const std::string head = "Type of RSM: Second Order Response Surface\n1 factor(s):\nx\n";
  const std::string one = "1 response variable(s):\ny\n";
  const std::string two = "2 response variable(s):\ny\nz\n";
  const std::string block = "START\n1 ; 0\n0 ; 1\n";
  // head sets order 2 with one factor, so each well-formed block is 2 x 2, and each case appends
  // only the sections it tests.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + "3 inputs:\n", "\nread_error.\n"},
      {head + one + one + block, "Multi definition of Responses."},
      {head + two + block + block + block,
       "\nResponses undefined or more matrices than responses.\n"},
      {head + block + one, "\nquadratic_mat_list not initalised.\n"},
      {head + one + "START\n1 ; 0\n",
       "\nAn error occurs while reading quadratic matrix in '%s'.\n"},
      {head + one + "START\n1 ; x\n0 ; 1\n", "Bad number format for quadratic matrix.\n"},
      {head + one + "START\n1 ; 0\nnan ; 1\n", "Bad number format for quadratic matrix.\n"},
      {head + one + "START\n1 ; 0\n\n0 ; 1\n", "Bad number format for quadratic matrix.\n"},
      {"2 factor(s):\nx\n", "\nError occured while reading factor names.\n"},
      {head + "2 response variable(s):\ny\n", "\nError occured while reading response names.\n"},
      {head + "2 unused input(s):\na = 1\n", "\nError occured while reading unused input names.\n"},
      {head + "-1 response variable(s):\n",
       "\nNegative count in section 'response variable(s):' of '%s'.\n"},
      {"-2 factor(s):\n", "\nNegative count in section 'factor(s):' of '%s'.\n"},
      {head + "-3 unused input(s):\n", "\nNegative count in section 'unused input(s):' of '%s'.\n"},
      // Fewer blocks than responses: the second response has no coefficients.
      {head + two + block, "\nFile '%s' holds 1 coefficient block(s) for 2 response(s).\n"},
      {head + one, "\nFile '%s' holds 0 coefficient block(s) for 1 response(s).\n"},
      // The order changes the block shape fixed by the factor section.
      {"1 factor(s):\nx\nType of RSM: order : 3\n" + one + "START\n1\n2\n3\n4\n",
       "\nThe order of the response surface must be given before its factors in '%s'.\n"},
      {"Type of RSM: order : 4\n1 factor(s):\nx\nType of RSM: First Order Response Surface\n",
       "\nThe order of the response surface must be given before its factors in '%s'.\n"},
      {"Type of RSM: order : 40\n40 factor(s):\n",
       "\nThe response surface in '%s' is too large (40 factor(s), order 40).\n"},
  };
  int k = 0;
  for (const auto &[content, message] : cases) {
    capture.clear();
    // Each case writes its own file, so the path substituted for %s differs from case to case.
    const std::string path = Write("bad" + std::to_string(k) + ".rsm", content);
    Read r(path, true);
    // A refused file hands out nothing: no blocks, no factor list, no unused inputs, and nothing
    // on the output stream.
    EXPECT_EQ(r.result, 0) << k;
    EXPECT_EQ(r.blocks, nullptr) << k;
    EXPECT_EQ(r.factors, nullptr) << k;
    EXPECT_EQ(r.unusedNames, nullptr) << k;
    std::string expected = message;
    const auto at = expected.find("%s");
    if (at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(capture.err(), expected) << "case " << k << ":\n" << content;
    EXPECT_EQ(capture.out(), "") << k;
    ++k;
  }
}

TEST_F(Rsm, MissingFileIsReported) {
  Read r((run.directory() / "absent.rsm").string());
  EXPECT_EQ(r.result, 0);
  // Even when the file cannot be opened, the order is written as -1, replacing Read's starting -7.
  EXPECT_EQ(r.order, -1);
  EXPECT_EQ(capture.err(),
            "\nUnable to open '" + (run.directory() / "absent.rsm").string() + "'.\n");
}

// Only model 0 exists, so index 1 is refused. With one response and two factors, the response
// index must be 1 and the directions 1 or 2, and each message names the argument that was refused.
TEST_F(Rsm, EvaluatorsRefuseBadIdsResponsesAndDirections) {
  Read r(Write("q.rsm", kSecondOrder));
  int id = r.Init();
  ASSERT_EQ(id, 0);
  double x[2] = {1, 2};
  double out[4] = {0, 0, 0, 0};
  int one = 1;
  int bad = 1;  // no model 1
  int dir = 1;
  int dirs[2] = {1, 1};
  struct Case {
    std::function<int()> call;
    std::string message;
  };
  int zero = 0, below = -2, above = 2, dirZero = 0, dirAbove = 3;
  int badFirst[2] = {0, 1}, badSecond[2] = {1, 3};
  // Each call sits in a lambda capturing by reference, so the loop can clear the capture before
  // the call and compare the single message it printed.
  const std::vector<Case> cases = {
      {[&] { return rsmeval_(&bad, &one, x, out); }, "\n\nCall to rsmeval with invalid index 1\n"},
      {[&] { return rsmevald_(&bad, &one, &dir, x, out); },
       "\n\nCall to rsmevald with invalid index 1\n"},
      {[&] { return rsmevald2_(&bad, &one, dirs, x, out); },
       "\n\nCall to rsmevald2 with invalid index 1\n"},
      {[&] { return rsmevalalld_(&bad, &one, x, out); },
       "\n\nCall to rsmevalalld with invalid index 1\n"},
      {[&] { return rsmevalalld2_(&bad, &one, x, out); },
       "\n\nCall to rsmevalalld2 with invalid index 1\n"},
      {[&] { return rsmeval_(&id, &zero, x, out); },
       "\n\nCall to rsmeval with invalid response index 0\n"},
      {[&] { return rsmevald_(&id, &below, &dir, x, out); },
       "\n\nCall to rsmevald with invalid response index -2\n"},
      {[&] { return rsmevald2_(&id, &above, dirs, x, out); },
       "\n\nCall to rsmevald2 with invalid response index 2\n"},
      {[&] { return rsmevalalld_(&id, &zero, x, out); },
       "\n\nCall to rsmevalalld with invalid response index 0\n"},
      {[&] { return rsmevalalld2_(&id, &above, x, out); },
       "\n\nCall to rsmevalalld2 with invalid response index 2\n"},
      {[&] { return rsmevald_(&id, &one, &dirZero, x, out); },
       "\n\nCall to rsmevald with invalid axis direction 0\n"},
      {[&] { return rsmevald_(&id, &one, &dirAbove, x, out); },
       "\n\nCall to rsmevald with invalid axis direction 3\n"},
      {[&] { return rsmevald2_(&id, &one, badFirst, x, out); },
       "\n\nCall to rsmevald2 with invalid first axis direction 0\n"},
      {[&] { return rsmevald2_(&id, &one, badSecond, x, out); },
       "\n\nCall to rsmevald2 with invalid second axis direction 3\n"},
  };
  for (const Case &c : cases) {
    capture.clear();
    EXPECT_EQ(c.call(), 0) << c.message;
    EXPECT_EQ(capture.err(), c.message);
  }
  int negative = -1;
  capture.clear();
  // A negative index is refused in the same way as an unused one.
  EXPECT_EQ(rsmeval_(&negative, &one, x, out), 0);
  EXPECT_EQ(capture.err(), "\n\nCall to rsmeval with invalid index -1\n");
}

// Repeated Init from the same read blocks creates models 0, 1 and 2. After model 1 is freed, it
// can no longer be evaluated, and the next creation takes its entry before a new one. The end of
// the run empties the store, so ids start again at 0.
TEST_F(Rsm, IdsAreReusedAndRestartAfterTheEndOfTheRun) {
  Read r(Write("q.rsm", kSecondOrder));
  EXPECT_EQ(r.Init(), 0);
  EXPECT_EQ(r.Init(), 1);
  EXPECT_EQ(r.Init(), 2);
  int freed = 1;
  rsmfree_(&freed);
  double x[2] = {1, 2};
  double out = 0;
  int one = 1;
  EXPECT_EQ(rsmeval_(&freed, &one, x, &out), 0);  // a freed model is no model
  EXPECT_EQ(r.Init(), 1);                         // its entry is taken first
  int invalid = 7;
  capture.clear();
  // Freeing an index that holds no model prints a message.
  rsmfree_(&invalid);
  EXPECT_EQ(capture.err(), "\n\nCall to rsmfree with invalid index 7\n");

  run.endRun();
  EXPECT_EQ(r.Init(), 0);
}

TEST_F(Rsm, CreationRefusesIncompleteBlocks) {
  Read r(Write("q.rsm", kSecondOrder));
  ASSERT_EQ(r.result, 1);
  int order = 2, nf = 2, nr = 2;  // one block more than there is
  // The file has one response, so only r.blocks[0] exists; the null second pointer makes creation
  // fail with -1 and the message.
  double **blocks[2] = {r.blocks[0], nullptr};
  EXPECT_EQ(rsminit_(&order, &nf, &nr, blocks, nullptr, nullptr), -1);
  EXPECT_EQ(capture.err(), "\nUnable to initialize response surface.\n");
  // The entry that failed is free again and taken by the next creation.
  EXPECT_EQ(r.Init(), 0);
  int negative = -1;
  // A negative factor count is refused with -1 as well.
  EXPECT_EQ(rsminit_(&order, &negative, &nr, blocks, nullptr, nullptr), -1);
}

}  // namespace
