// The simplifier, compared as fully bracketed trees after creation, and the
// tree comparison and melting it relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr_test_support.h"

namespace {

using qortest::TreeText;

// One text and the tree it must have once CheckExpression has simplified it, printed fully
// bracketed by TreeText.
struct SimplifyCase {
  const char *text;
  const char *simplified;
};

// Variables a, b, x, y, xyz in every row.
const SimplifyCase kSimplify[] = {
    // Constant folding.
    {"2*3+x", "(6+x)"},
    {"2^10-1", "1023"},
    {"-4/0", "-1e+30"},
    {"4/0", "1e+30"},
    {"0/0", "-1e+30"},
    {"3>2", "1"},
    {"2>=3", "0"},
    {"1==1", "1"},
    {"1!=1", "0"},
    {"2&&0", "0"},
    {"0||0", "0"},
    {"0||(-3)", "1"},
    {"max(2,5)", "5"},
    {"max(1,7,3)", "7"},
    {"min(2,5)", "2"},
    {"mod(7,3)", "1"},
    {"mod(-1,3)", "2"},
    {"mod(3,3)", "0"},  // folded into [0, p), unlike the evaluator's modulo
    {"mod(5,-2)", "5"}, // a non-positive period leaves x
    {"sign(3,-1)", "-3"},
    {"sign(-3,0)", "3"},
    {"lsqrta(4,1)", "2"},
    {"lsqrta(-4,1)", "-2"},
    {"lsqrta(0.25,1)", "0.25"},
    {"round(2.5)+round(-2.5)", "1"},  // halves go up: 3 + (-2)
    {"floor(-1.5)*ceil(1.2)", "-4"},
    {"abs(-3)+fabs(-2)", "5"},
    {"sqrt(-4)", "nan"},    // the library's value, no domain handling
    {"log(0)", "-inf"},
    {"asin(2)", "nan"},
    {"exp(0)*cos(0)", "1"},
    {"sabs(0,2)", "1"},      // x^2/(2w) + w/2 inside the band
    {"smin(5,1)", "1"},      // far above the limit: the limit
    {"smax(5,1)", "5"},
    // Neutral and absorbing elements.
    {"x*1", "x"},
    {"1*x", "x"},
    {"x/1", "x"},
    {"x^1", "x"},
    {"0*x", "0"},
    {"x*0", "0"},
    {"0/x", "0"},
    {"x+0", "x"},
    {"0+x", "x"},
    {"x-0", "x"},
    {"x/x", "1"},
    {"x-x", "0"},
    {"(a+b)-(b+a)", "0"},
    {"(a*b)/(b*a)", "1"},
    {"max(a,b)-max(b,a)", "0"},
    {"(a-b)-(b-a)", "((a-b)-(b-a))"},
    {"sin(0)+x*(2-1)", "x"},
    {"x^0", "(x^0)"},  // only the evaluator knows x^0
    // max and min chains.
    {"max(xyz)", "xyz"},
    {"max(a,b,x)", "max(a,max(b,x))"},
    {"min(a,2,5)", "min(a,2)"},
    {"max(a,b)", "max(a,b)"},
};

class Simplify : public qortest::ExpressionFixture {};

// Names are passed in the order a, b, x, y, xyz, and GetMasterExp(id)->tree is the tree kept after
// simplification. min(a,2,5) becoming min(a,2) shows constants in a chain folding together: the
// min of 2 and 5 is 2. (a-b)-(b-a) staying whole shows that differences are not matched up to
// argument order.
TEST_F(Simplify, TreesAreSimplifiedAtCreation) {
  qortest::Names names{"a", "b", "x", "y", "xyz"};
  for (const SimplifyCase &c : kSimplify) {
    const int id = CheckExpression(c.text, names.size(), names.get());
    ASSERT_GE(id, 0) << c.text << capture.err();
    const BinaryTree *tree = GetMasterExp(id)->tree;
    EXPECT_EQ(TreeText(tree, names.strings()), c.simplified) << c.text;
    EXPECT_TRUE(qortest::ParentsConsistent(tree)) << c.text;
    EXPECT_EQ(tree->parent, nullptr) << c.text;
  }
  // Folding, even to nan or -inf, must print nothing.
  EXPECT_EQ(capture.err(), "");
}

// A dividend of 1e300 against a period of 7 must still fold, and to exactly the value std::fmod
// gives.
TEST_F(Simplify, FoldingAHugeModuloEnds) {
  const int id = CheckExpression("mod(1e300,7)", 0, nullptr);
  ASSERT_GE(id, 0);
  const double folded = GetMasterExp(id)->tree->value;
  EXPECT_EQ(folded, std::fmod(1e300, 7.0));
}

// Two texts, and whether CompareTree must return 0 for them once each has been locally simplified.
struct CompareCase {
  const char *a;
  const char *b;
  bool equal;
};

const CompareCase kCompare[] = {
    {"a+b", "b+a", true},
    {"a*b*c", "c*(b*a)", true},  // crossed at the top, then again inside
    {"a*b*c", "a*(b*c)", false},
    {"(a*b)*c", "c*(a*b)", true},
    {"max(a,b)", "max(b,a)", true},
    {"a-b", "b-a", false},
    {"a^b", "b^a", false},
    {"sin(a)", "cos(a)", false},
    {"sin(a)", "sin(a)", true},
    {"a", "b", false},
    {"2", "2", true},
    {"2", "3", false},
    {"a+b", "a", false},
};

// Both orders are compared, so equality must be symmetric. In a*b*c against c*(b*a), the tops
// match crossed, c with c and (a*b) with (b*a), and those match crossed again. Against a*(b*c),
// neither order pairs the children.
TEST(CompareTreeTest, EqualTreesUpToArgumentOrderOfSumsProductsMaxAndMin) {
  qortest::CaptureMessages capture;
  char a[] = "a", b[] = "b", c[] = "c";
  char *names[] = {a, b, c};
  for (const CompareCase &k : kCompare) {
    qor::TreePtr ta(BuildTree(0, k.a, 3, names));
    qor::TreePtr tb(BuildTree(0, k.b, 3, names));
    ASSERT_TRUE(ta && tb) << k.a << " " << k.b;
    LocalSimplifyTree(ta.get());
    LocalSimplifyTree(tb.get());
    EXPECT_EQ(CompareTree(ta.get(), tb.get()) == 0, k.equal) << k.a << " vs " << k.b;
    EXPECT_EQ(CompareTree(tb.get(), ta.get()) == 0, k.equal) << k.b << " vs " << k.a;
  }
  // Two missing trees are equal, and a tree compares greater than a missing one.
  EXPECT_EQ(CompareTree(nullptr, nullptr), 0);
  qor::TreePtr one(GetConstant(nullptr, 1.0));
  EXPECT_GT(CompareTree(one.get(), nullptr), 0);
  // NaN constants never compare equal, so even two of them give a positive result.
  qor::TreePtr nan1(GetConstant(nullptr, std::nan(""))), nan2(GetConstant(nullptr, std::nan("")));
  EXPECT_GT(CompareTree(nan1.get(), nan2.get()), 0);
}

// MeltTree(node, side) moves the child on that side (1 right, 0 left) into the node's own record,
// so the parent's pointer stays valid. The node's fields now come from the kept child: branch 7
// travels with it, and bracketed goes from the sum's 1 to sin's 0.
TEST(MeltTreeTest, NodeTakesOverTheKeptChildInPlace) {
  qortest::CaptureMessages capture;
  char a[] = "a", b[] = "b", c[] = "c";
  char *names[] = {a, b, c};
  qor::TreePtr tree(BuildTree(0, "(a+sin(b))*c", 3, names));
  ASSERT_TRUE(tree);
  BinaryTree *sum = tree->left;
  sum->right->branch = 7;
  MeltTree(sum, 1);  // keep sin(b), free a
  EXPECT_EQ(tree->left, sum);  // same record, new content
  EXPECT_EQ(sum->parent, tree.get());
  EXPECT_EQ(sum->kind, QOR_NODE_FUNCTION);
  EXPECT_EQ(sum->index, QOR_FN_SIN);
  EXPECT_EQ(sum->nargs, 1);
  EXPECT_EQ(sum->branch, 7);
  EXPECT_EQ(sum->bracketed, 0);
  EXPECT_EQ(qortest::TreeText(tree.get(), {"a", "b", "c"}), "(sin(b)*c)");
  EXPECT_TRUE(qortest::ParentsConsistent(tree.get()));
  // Melting at the root keeps it without a parent.
  MeltTree(tree.get(), 0);  // the root keeps its left part
  EXPECT_EQ(qortest::TreeText(tree.get(), {"a", "b", "c"}), "sin(b)");
  EXPECT_EQ(tree->parent, nullptr);
  EXPECT_TRUE(qortest::ParentsConsistent(tree.get()));
}

// CopyTree makes new nodes all the way down and sets the copy's root parent to the given node. It
// keeps branch and bracketed, even deep in the max chain. A null tree copies to null.
TEST(CopyTreeTest, CopiesEveryFieldAndReparents) {
  qortest::CaptureMessages capture;
  char a[] = "a", b[] = "b";
  char *names[] = {a, b};
  qor::TreePtr tree(BuildTree(0, "max(a,(b>1))*2", 2, names));
  ASSERT_TRUE(tree);
  tree->right->branch = 5;
  // A zeroed node used only as the target of the copy's parent pointer.
  BinaryTree parent{};
  qor::TreePtr copy(CopyTree(tree.get(), &parent));
  EXPECT_EQ(copy->parent, &parent);
  EXPECT_EQ(CompareTree(copy.get(), tree.get()), 0);
  EXPECT_EQ(qortest::TreeText(copy.get(), {"a", "b"}), qortest::TreeText(tree.get(), {"a", "b"}));
  EXPECT_EQ(copy->right->branch, 5);
  EXPECT_EQ(copy->left->right->right->bracketed, 1);
  EXPECT_NE(copy->left, tree->left);
  EXPECT_TRUE(qortest::ParentsConsistent(copy.get()));
  EXPECT_EQ(CopyTree(nullptr, nullptr), nullptr);
}

}  // namespace
