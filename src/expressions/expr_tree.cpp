// Node constructors, copy and release of expression trees, and the function
// table. Copy and release walk the tree without recursion: a long chain such
// as a sum of many terms gives a tree as deep as the text is long, and that
// must not exhaust the stack.
#include "expressions/expr_tree.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "runtime/messages.h"

extern "C" {

const char *const functions[QOR_FUNCTION_COUNT] = {
    "sin",   "cos",  "tan",  "asin",  "acos",  "atan",  "atan2", "abs",   "fabs",  "sqrt",
    "exp",   "log",  "log10", "max",  "min",   "sinh",  "cosh",  "tanh",  "asinh", "acosh",
    "atanh", "sign", "lsqrta", "mod", "floor", "ceil",  "round", "smin",  "smax",  "sabs"};

const int numargs[QOR_FUNCTION_COUNT] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1,  1, 1, 1, -1, -1,
                                         1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2,  2};

BinaryTree *GetBinaryTreePtr(BinaryTree *parent) {
  auto *node = static_cast<BinaryTree *>(std::calloc(1, sizeof(BinaryTree)));
  if (node == nullptr) MemoryError("GetBinaryTreePtr");
  node->kind = QOR_NODE_INVALID;
  node->index = -1;
  node->nargs = -1;
  node->branch = QOR_BRANCH_UNSET;
  node->parent = parent;
  return node;
}

BinaryTree *GetConstant(BinaryTree *parent, double value) {
  BinaryTree *node = GetBinaryTreePtr(parent);
  node->kind = QOR_NODE_CONSTANT;
  node->value = value;
  return node;
}

BinaryTree *GetFunction(BinaryTree *parent, int number) {
  BinaryTree *node = GetBinaryTreePtr(parent);
  node->kind = QOR_NODE_FUNCTION;
  node->index = number;
  node->nargs = (number >= 0 && number < QOR_FUNCTION_COUNT) ? numargs[number] : -1;
  return node;
}

void DestroyTree(BinaryTree *node) {
  // Rotate left subtrees up into right chains and free along the right spine:
  // linear time, constant memory, no recursion.
  while (node != nullptr) {
    if (BinaryTree *left = node->left) {
      node->left = left->right;
      left->right = node;
      node = left;
    } else {
      BinaryTree *right = node->right;
      std::free(node);
      node = right;
    }
  }
}

BinaryTree *CopyTree(const BinaryTree *node, BinaryTree *parent) {
  if (node == nullptr) return nullptr;
  auto copyFields = [](const BinaryTree *from, BinaryTree *parentOfCopy) {
    BinaryTree *to = GetBinaryTreePtr(parentOfCopy);
    qor::CopyNodeFields(from, to);
    return to;
  };
  qor::TreePtr root(copyFields(node, parent));
  // Each pending pair is a source node whose copy exists but whose children
  // are still to be copied; every copy is linked at once, so the owner of the
  // root frees a partial copy if an allocation fails.
  std::vector<std::pair<const BinaryTree *, BinaryTree *>> pending{{node, root.get()}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    if (from->left) {
      to->left = copyFields(from->left, to);
      pending.emplace_back(from->left, to->left);
    }
    if (from->right) {
      to->right = copyFields(from->right, to);
      pending.emplace_back(from->right, to->right);
    }
  }
  return root.release();
}

int IsArithOp(int kind) {
  return ((kind >= QOR_NODE_ADD && kind <= QOR_NODE_POW) ||
          (kind >= QOR_NODE_GT && kind <= QOR_NODE_NOT))
             ? 1
             : 0;
}

}  // extern "C"

namespace qor {

void CopyNodeFields(const BinaryTree *from, BinaryTree *to) {
  to->kind = from->kind;
  to->index = from->index;
  to->value = from->value;
  to->nargs = from->nargs;
  to->bracketed = from->bracketed;
  to->branch = from->branch;
}

}  // namespace qor
