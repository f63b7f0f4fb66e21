// The parser: which texts are accepted and how they group (as fully bracketed
// trees, before simplification), and which are refused with which messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr_test_support.h"

namespace {

using qortest::Names;
using qortest::TreeText;

// One accepted text, the variable names handed to BuildTree, and the tree it must give. A
// variable's index is its place in names, so "X1" with {"x", "x1"} must resolve to index 1 and
// print as x1, which shows whole names are matched rather than the prefix x.
struct GroupingCase {
  const char *text;
  std::vector<const char *> names;
  const char *tree;
};

// Texts given without blanks, as BuildTree receives them.
const GroupingCase kGrouping[] = {
    // Precedence and grouping.
    {"2+3*4^2^0.5", {}, "(2+(3*(4^(2^0.5))))"},
    {"a-b-c", {"a", "b", "c"}, "((a-b)-c)"},
    {"a/b/c", {"a", "b", "c"}, "((a/b)/c)"},
    {"a**b**c", {"a", "b", "c"}, "(a^(b^c))"},
    {"a||b&&c==d<e+f*g^h", {"a", "b", "c", "d", "e", "f", "g", "h"},
     "(a||(b&&(c==(d<(e+(f*(g^h)))))))"},
    {"a^b*c-d>e!=f&&g||h", {"a", "b", "c", "d", "e", "f", "g", "h"},
     "(((((((a^b)*c)-d)>e)!=f)&&g)||h)"},
    {"a>=b<=c", {"a", "b", "c"}, "((a>=b)<=c)"},
    {"(a+b)*c", {"a", "b", "c"}, "((a+b)*c)"},
    {"a*(b+c)^2", {"a", "b", "c"}, "(a*((b+c)^2))"},
    // Unary forms, only at the start of a text, a bracket or an argument.
    {"-x^2", {"x"}, "(-1*(x^2))"},
    {"-a+b", {"a", "b"}, "((-1*a)+b)"},
    {"!x+1", {"x"}, "(0==(x+1))"},
    {"!(a&&b)", {"a", "b"}, "(0==(a&&b))"},
    {"a*(-b)", {"a", "b"}, "(a*(-1*b))"},
    {"+a", {"a"}, "a"},
    {"max(-a,!b)", {"a", "b"}, "max((-1*a),max((0==b)))"},
    // Names: without regard to case, the first in list order, whole names only.
    {"X1", {"x", "x1"}, "x1"},
    {"x1+x", {"x", "x1"}, "(x1+x)"},
    {"Pi", {}, "3.141592653589793"},
    {"pi", {"pi"}, "3.141592653589793"},
    {"pi_2*PI", {"pi_2"}, "(pi_2*3.141592653589793)"},
    {"sinx", {"sinx"}, "sinx"},
    // Numbers.
    {"1.5e3+1.5D3", {}, "(1500+1500)"},
    {".5+5.", {}, "(0.5+5)"},
    {"2.5d-3*1E+2", {}, "(0.0025*100)"},
    // Functions: names without regard to case; chains for max and min.
    {"Sin(a)+SINH(a)", {"a"}, "(sin(a)+sinh(a))"},
    {"log10(a)-log(a)", {"a"}, "(log10(a)-log(a))"},
    {"max(a,b,c)", {"a", "b", "c"}, "max(a,max(b,max(c)))"},
    {"MIN(a,b)", {"a", "b"}, "min(a,min(b))"},
    {"max(abc)", {"abc"}, "max(abc)"},
    {"atan2(a,b)", {"a", "b"}, "atan2(a,b)"},
    {"sign(a,-b)", {"a", "b"}, "sign(a,(-1*b))"},
    {"mod(a,max(b,c))*2", {"a", "b", "c"}, "(mod(a,max(b,max(c)))*2)"},
    {"a*sin(b+c)^2", {"a", "b", "c"}, "(a*(sin((b+c))^2))"},
};

// Each case gets its own capture and its own writable name strings. BuildTree takes char ** rather
// than const, so the literals are copied into storage first. storage must outlive the tree because
// TreeText reads the names back from it. The ASSERT ends the whole test at the first refused text,
// so a null tree is never rendered or destroyed.
TEST(ParserGrouping, TextsGroupAsSpecified) {
  for (const GroupingCase &c : kGrouping) {
    qortest::CaptureMessages capture;
    std::vector<char *> pointers;
    std::vector<std::string> storage(c.names.begin(), c.names.end());
    for (std::string &s : storage) pointers.push_back(s.data());
    BinaryTree *tree = BuildTree(0, c.text, static_cast<int>(pointers.size()), pointers.data());
    ASSERT_NE(tree, nullptr) << c.text << "\n" << capture.err();
    EXPECT_EQ(TreeText(tree, storage), c.tree) << c.text;
    // Every node's children must point back to it, and only the root may have no parent.
    EXPECT_TRUE(qortest::ParentsConsistent(tree)) << c.text;
    EXPECT_EQ(tree->parent, nullptr);
    // An accepted text must leave the error stream empty; a warning here fails the case even
    // though a tree came back.
    EXPECT_EQ(capture.err(), "") << c.text;
    DestroyTree(tree);
  }
}

// Checks fields other than shape. Only the node made from the group (a+b) is marked bracketed, not
// the product above it. atan2 is a function node with two arguments. a and b carry indices 0 and 1
// from their order in names, and parsing leaves branch unset.
TEST(ParserGrouping, BracketedPartsAndFunctionsCarryTheirFields) {
  char a[] = "a", b[] = "b";
  char *names[] = {a, b};
  BinaryTree *tree = BuildTree(0, "(a+b)*atan2(a,b)", 2, names);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->left->bracketed, 1);
  EXPECT_EQ(tree->bracketed, 0);
  EXPECT_EQ(tree->right->kind, QOR_NODE_FUNCTION);
  EXPECT_EQ(tree->right->index, QOR_FN_ATAN2);
  EXPECT_EQ(tree->right->nargs, 2);
  EXPECT_EQ(tree->left->left->index, 0);
  EXPECT_EQ(tree->left->right->index, 1);
  EXPECT_EQ(tree->left->branch, QOR_BRANCH_UNSET);
  DestroyTree(tree);
}

// One refused text. exact compares the whole error stream, including the blank lines around it and
// the caret line, whose indent equals the column of the fault: in a*-b the '-' is at column 2, so
// the caret line is two blanks and then ^.
struct RefusalCase {
  const char *text;
  std::vector<const char *> names;
  const char *message;
  bool exact;  // the whole error stream, else a part of it
};

// Where exact is false, only the named line is looked for in the stream. The rows show that
// context decides: sinx is refused here because only x is a name, but it is accepted in kGrouping
// where sinx is listed. a&b quotes the text from the bad token on, with the caret at 0.
const RefusalCase kRefusals[] = {
    {"a*-b", {"a", "b"}, "\n\nCannot add arithmetic operation\na*-b\n  ^\n\n", true},
    {"a!b", {"a", "b"}, "\n\nCannot add arithmetic operation\na!b\n ^\n\n", true},
    {"a+", {"a"}, "\n\nCannot add arithmetic operation\na+\n ^\n\n", true},
    {"-", {}, "Cannot add arithmetic operation", false},
    {"(a+b", {"a", "b"}, "\n\nString has missing right brackets\n(a+b\n\n", true},
    {"a+b)", {"a", "b"}, "\n\nString contains an unmatched right bracket\na+b)\n   ^\n\n", true},
    {"atan2(a,b,c)", {"a", "b", "c"}, "Too many arguments for function.", false},
    {"atan2(abc)", {"abc"}, "\nUnable to deal with function arguments.\n", true},
    {"atan2(ab,)", {"ab"}, "\nUnable to deal with function arguments.\n", true},
    {"max(a,b,)", {"a", "b"}, "\nUnable to deal with function arguments.\n", true},
    {"max(a,,b)", {"a", "b"}, "\nUnable to deal with function arguments.\n", true},
    {"max(x)", {"x"}, "\n\nError in function arguments\nx\n^\n\n", true},
    {"max(ab)", {"ab"}, "Error in function arguments", false},
    {"x\ty", {"x", "y"}, "\n\nIllegal character in string\nx\ty\n ^\n\n", true},
    {"x*\xC3\xA9", {"x"}, "\n\nIllegal character in string\nx*\xC3\xA9\n  ^\n\n", true},
    {"1e1234", {}, "Missing operator or function", false},
    {"2sin(a)", {"a"}, "\n\nMissing operator\n2sin(a)\n ^\n\n", true},
    {"a(b)", {"a", "b"}, "Unable to add string", false},
    {"()", {}, "Unable to add string", false},
    {"a,b", {"a", "b"}, "Character `,' not valid in this string", false},
    {"sinx", {"x"}, "\n\nCannot extract a valid token from the string\nsinx\n^\n\n", true},
    {"1e+x", {"x"}, "Cannot extract a valid token from the string", false},
    {"a&b", {"a", "b"}, "\n\nCannot extract a valid token from the string\n&b\n^\n\n", true},
    {"   ", {}, "String contains only blank characters", false},
    {"", {}, "\n\nThere is no string.\n\n", true},
    {"+", {}, "", true},  // a lone plus gives no tree and no message
    // Variable names.
    {"a", {"1x"}, "\n\nToken 1x does not start with a letter\n\n", true},
    {"a", {""}, "\n\nNull token detected.\n\n", true},
    {"a", {"  "}, "\n\nToken contains only blanks.\n\n", true},
    {"a", {"a-b"}, "\n\nIllegal character in token\na-b\n ^\n\n", true},
};

// The shared fixture supplies capture and the model system that the quiet-parsing test passes on.
class ParserRefusal : public qortest::ExpressionFixture {};

// CheckExpression returns the id of the stored expression, or -1. Every row must give -1, with its
// message on the error stream and nothing on standard output.
TEST_F(ParserRefusal, RefusedTextsReturnMinusOneWithTheirMessage) {
  for (const RefusalCase &c : kRefusals) {
    // Cleared for each row so that each comparison sees only that row's messages.
    capture.clear();
    std::vector<std::string> storage(c.names.begin(), c.names.end());
    std::vector<char *> pointers;
    for (std::string &s : storage) pointers.push_back(s.data());
    const int id = CheckExpression(c.text, static_cast<int>(pointers.size()), pointers.data());
    EXPECT_EQ(id, -1) << c.text;
    if (c.exact) EXPECT_EQ(capture.err(), c.message) << c.text;
    else EXPECT_NE(capture.err().find(c.message), std::string::npos) << c.text << "\n" << capture.err();
    EXPECT_EQ(capture.out(), "") << c.text;
  }
  // Nothing refused left an entry behind.
  const Forest *forest = GetForest();
  // After all rows the forest read through GetForest must hold no entries, so no refused text is
  // kept.
  EXPECT_EQ(forest->count, 0);
}

// A null pointer is reported the same way as the empty text, with the same message as the "" row.
TEST_F(ParserRefusal, NullTextHasNoString) {
  EXPECT_EQ(CheckExpression(nullptr, 0, nullptr), -1);
  EXPECT_EQ(capture.err(), "\n\nThere is no string.\n\n");
}

// The last argument 1 asks for quiet parsing. The tab, the minus after an operator and the unknown
// name q are all refused without a word. The missing-bracket report, which quotes the text without
// a caret, and the function-argument report still reach the error stream.
TEST_F(ParserRefusal, QuietParsingSilencesOnlyCaretReports) {
  char x[] = "x", y[] = "y", abc[] = "abc";
  char *names[] = {x, y};
  EXPECT_EQ(CheckExpressionQuietly(system, "x\ty", 2, names, 1), -1);
  EXPECT_EQ(CheckExpressionQuietly(system, "x*-y", 2, names, 1), -1);
  EXPECT_EQ(CheckExpressionQuietly(system, "q", 2, names, 1), -1);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(CheckExpressionQuietly(system, "(x+y", 2, names, 1), -1);
  EXPECT_EQ(capture.err(), "\n\nString has missing right brackets\n(x+y\n\n");
  // Cleared so that the next comparison holds only the atan2 message.
  capture.clear();
  char *one[] = {abc};
  EXPECT_EQ(CheckExpressionQuietly(system, "atan2(abc)", 1, one, 1), -1);
  EXPECT_EQ(capture.err(), "\nUnable to deal with function arguments.\n");
}

// Blanks are stripped in place, even from the caller's own name buffer: " a b " becomes "ab", so "
// 2 * ab " reads as 2*ab, and evaluated with ab = 4 it gives 8.
TEST_F(ParserRefusal, BlanksAreRemovedFromNamesAndTexts) {
  char spaced[] = " a b ";
  char *names[] = {spaced};
  const int id = CheckExpression(" 2 * ab ", 1, names);
  ASSERT_GE(id, 0) << capture.err();
  EXPECT_STREQ(spaced, "ab");
  double v = 4.0, value = 0.0;
  // expeval_ takes the id by pointer, hence the copy into n. It returns 1 on success and writes
  // the result through its last argument.
  int n = id;
  EXPECT_EQ(expeval_(&n, &v, &value), 1);
  EXPECT_EQ(value, 8.0);
}

// Nesting is bounded so that a hostile text cannot exhaust the stack.
std::string Nested(const char *open, int levels, const char *inner) {
  // Wraps inner in levels copies of open and closes each with ')'. Nested("(", 2, "x") is "((x))"
  // and Nested("max(x,", 2, "x") is "max(x,max(x,x))", so argument lists count as nesting too.
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  text += std::string(static_cast<size_t>(levels), ')');
  return text;
}

// Exactly QOR_EXPR_MAX_NESTING levels pass with no message, whether made of plain brackets or of
// function calls. One level more is refused, and so is a text a hundred thousand levels deep, each
// with the same nesting message.
TEST_F(ParserRefusal, NestingUpToTheLimitIsAcceptedBeyondItRefused) {
  char x[] = "x";
  char *names[] = {x};
  EXPECT_GE(CheckExpression(Nested("(", QOR_EXPR_MAX_NESTING, "x").c_str(), 1, names), 0);
  EXPECT_GE(CheckExpression(Nested("sin(", QOR_EXPR_MAX_NESTING, "x").c_str(), 1, names), 0);
  EXPECT_EQ(capture.err(), "");
  for (const std::string &text : {Nested("(", QOR_EXPR_MAX_NESTING + 1, "x"),
                                  Nested("max(x,", QOR_EXPR_MAX_NESTING + 1, "x"),
                                  Nested("(", 100000, "x")}) {
    capture.clear();
    EXPECT_EQ(CheckExpression(text.c_str(), 1, names), -1);
    EXPECT_NE(capture.err().find("nested deeper than 1000 levels"), std::string::npos);
  }
}

// Long flat texts make trees as deep as the text is long; no walker may
// recurse over them.
TEST_F(ParserRefusal, VeryLongChainsAreBuiltEvaluatedAndFreed) {
  char x[] = "x";
  char *names[] = {x};
  // The sum of 200000 x groups to the left, so its tree is one long left spine; at x = 1.5 it must
  // come to 200000 * 1.5 = 300000.
  std::string sum = "x";
  for (int i = 1; i < 200000; ++i) sum += "+x";
  const int id = CheckExpression(sum.c_str(), 1, names);
  ASSERT_GE(id, 0);
  double v = 1.5;
  EXPECT_EQ(EvaluateExpression(id, &v), 300000.0);
  // ^ groups to the right, so this chain of 3000 builds a right spine instead. Evaluating at x = 1
  // keeps every power equal to 1, whatever the depth.
  std::string powers = "x";
  for (int i = 1; i < 3000; ++i) powers += "^x";
  const int id2 = CheckExpression(powers.c_str(), 1, names);
  ASSERT_GE(id2, 0);
  v = 1.0;
  EXPECT_EQ(EvaluateExpression(id2, &v), 1.0);
  EXPECT_EQ(capture.err(), "");
}

// IsConstant returns 1 for a number at the start of the text and sets last to the index of its
// final character. 12.5e-3x stops before x, with last 6 and value 0.0125. 7d+01* reads d as an
// exponent mark, giving last 4 and 70. A leading sign, a bare e, or an exponent mark without
// digits is not a number.
TEST(ParserTokens, NumbersAreReadAsSpecified) {
  struct Case {
    const char *text;
    int isNumber;
    int last;
    double value;
  } const cases[] = {
      {"1.5e3", 1, 4, 1500},    {"1.5D3", 1, 4, 1500}, {".5", 1, 1, 0.5},
      {"5.", 1, 1, 5},          {"12.5e-3x", 1, 6, 0.0125},
      {"1e1234", 1, 4, 1e123},  // a fourth exponent digit ends the number
      {"1e", 0, 0, 0},          {"1e+", 0, 0, 0},      {".", 0, 0, 0},
      {"e5", 0, 0, 0},          {"-1", 0, 0, 0},       {"7d+01*", 1, 4, 70},
  };
  for (const Case &c : cases) {
    // Sentinels that no expected result equals, so a call that fails to write shows up.
    int last = -7;
    double value = -7;
    EXPECT_EQ(IsConstant(c.text, &last, &value), c.isNumber) << c.text;
    if (c.isNumber) {
      EXPECT_EQ(last, c.last) << c.text;
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// IsTokenInString compares each listed name with the start of the text, ignoring case, and the
// name must end there. X1+2 matches x1 (index 2, last 1) rather than x. x*2 matches x (index 1,
// last 0). x_1 matches neither, because x is followed by more of a name. The empty name at index 0
// never matches.
TEST(ParserTokens, NamesMatchWholeWithoutRegardToCase) {
  char x[] = "x", x1[] = "x1", empty[] = "";
  char *names[] = {empty, x, x1};
  int last = -1, index = -1;
  EXPECT_EQ(IsTokenInString("X1+2", names, 3, &last, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(IsTokenInString("x*2", names, 3, &last, &index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(IsTokenInString("x_1", names, 3, &last, &index), 0);
  EXPECT_EQ(IsTokenInString("+", names, 3, &last, &index), 0);  // an empty name never matches
}

// GetNextField reads one token at pos, moves pos past it and returns its node kind. It fills index
// for a name and value for a number. ** is a single power token, a function name and its bracket
// are two tokens, pi is a constant, >= is one token and X finds x. value ends at 3, the last
// constant read. Tokens are read even though the bracket is never closed.
TEST(ParserTokens, TokensAreReadInTheirOrder) {
  qortest::CaptureMessages capture;
  char x[] = "x";
  char *names[] = {x};
  const char *text = "**sin(x,pi>=X*3";
  int pos = 0, index = -1;
  double value = 0;
  std::vector<int> kinds;
  while (pos < static_cast<int>(std::strlen(text)))
    kinds.push_back(GetNextField(0, text, &pos, 1, names, &index, &value));
  EXPECT_EQ(kinds, (std::vector<int>{QOR_NODE_POW, QOR_NODE_FUNCTION, QOR_NODE_OPEN,
                                     QOR_NODE_VARIABLE, QOR_NODE_COMMA, QOR_NODE_CONSTANT,
                                     QOR_NODE_GE, QOR_NODE_VARIABLE, QOR_NODE_MUL,
                                     QOR_NODE_CONSTANT}));
  EXPECT_EQ(value, 3.0);
}

// PosCorresCloseBrack gives the index of the ')' matching the '(' at the given index, or -1 if
// there is none; in (a(b))c the bracket at 0 closes at 5. EndOfArg gives the index that ends the
// argument starting at the given index and skips commas inside brackets. From 2 in a,(b,c),d it
// passes the comma at 4 and stops at 7; from 8 it stops at the end, 9. A ')' before any comma
// gives -1.
TEST(ParserTokens, BracketAndArgumentLimits) {
  EXPECT_EQ(PosCorresCloseBrack("(a(b))c", 0), 5);
  EXPECT_EQ(PosCorresCloseBrack("(a(b))c", 2), 4);
  EXPECT_EQ(PosCorresCloseBrack("(a(b)", 0), -1);
  EXPECT_EQ(EndOfArg("a,(b,c),d", 0), 1);
  EXPECT_EQ(EndOfArg("a,(b,c),d", 2), 7);
  EXPECT_EQ(EndOfArg("a,(b,c),d", 8), 9);
  EXPECT_EQ(EndOfArg("a)", 0), -1);
}

TEST(ParserTokens, BeQuietOnlySaysItIsObsolete) {
  qortest::CaptureMessages capture;
  BeQuiet();
  EXPECT_EQ(capture.err(), "BeQuiet is now obsolete\n");
}

}  // namespace
