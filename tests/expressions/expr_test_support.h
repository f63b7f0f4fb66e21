// Test helpers for the expression language: a fully bracketed rendering of a
// tree (so that grouping cases read as text), a check of the parent links,
// and a fixture with a current global system and captured messages.
#ifndef QOR_TEST_EXPR_SUPPORT_H
#define QOR_TEST_EXPR_SUPPORT_H

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "expressions/gp/gp_store.h"
#include "expressions/expressions.h"
#include "runtime/qorutils.h"

namespace qortest {

// Every operator in brackets, functions as name(first,second) or name(only),
// variables by their names, constants in their shortest exact form.
inline std::string TreeText(const BinaryTree *node, const std::vector<std::string> &names = {}) {
  if (node == nullptr) return "<null>";
  switch (node->kind) {
    case QOR_NODE_CONSTANT: {
      if (std::isnan(node->value)) return "nan";
      char buffer[64];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, node->value).ptr;
      return std::string(buffer, end);
    }
    case QOR_NODE_VARIABLE:
      return node->index >= 0 && static_cast<size_t>(node->index) < names.size()
                 ? names[static_cast<size_t>(node->index)]
                 : "v" + std::to_string(node->index);
    case QOR_NODE_FUNCTION: {
      std::string text = node->index >= 0 && node->index < QOR_FUNCTION_COUNT
                             ? functions[node->index]
                             : "f" + std::to_string(node->index);
      text += "(";
      if (node->left) text += TreeText(node->left, names) + ",";
      return text + TreeText(node->right, names) + ")";
    }
    default: break;
  }
  static const char *const kOperators[] = {"", "", "", "", "", "", "+", "-", "*", "/", "^",
                                           ",", ">", ">=", "<", "<=", "==", "!=", "&&", "||"};
  const char *op = node->kind >= 0 && node->kind < 20 ? kOperators[node->kind] : "?";
  return "(" + TreeText(node->left, names) + op + TreeText(node->right, names) + ")";
}

// True when every child points back at its parent.
inline bool ParentsConsistent(const BinaryTree *node) {
  if (node == nullptr) return true;
  if (node->left && node->left->parent != node) return false;
  if (node->right && node->right->parent != node) return false;
  return ParentsConsistent(node->left) && ParentsConsistent(node->right);
}

// Mutable copies of variable names, as the C interface wants them.
class Names {
 public:
  Names(std::initializer_list<const char *> names) {
    for (const char *n : names) storage_.emplace_back(n);
    for (std::string &s : storage_) pointers_.push_back(s.data());
  }
  char **get() { return pointers_.empty() ? nullptr : pointers_.data(); }
  int size() const { return static_cast<int>(pointers_.size()); }
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (const char *p : pointers_) out.emplace_back(p);
    return out;
  }

 private:
  std::vector<std::string> storage_;
  std::vector<char *> pointers_;
};

// A current global system for each test, deleted after it; messages captured.
struct ExpressionFixture : ::testing::Test {
  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    // Load the (empty) global-parameter store now: its report of missing
    // parameter files is not the test's concern.
    GetGlobalParamValues(nullptr);
    capture.clear();
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
  // Sets the old and new discontinuity flags, as the circuit's residual does
  // before each submodel call.
  static void SetFlags(int flag) {
    int *oldFlag = nullptr;
    int *newFlag = nullptr;
    GetFlagAddresses(&oldFlag, &newFlag);
    *oldFlag = flag;
    *newFlag = flag;
  }
};

}  // namespace qortest
#endif
