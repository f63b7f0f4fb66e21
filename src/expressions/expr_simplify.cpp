// The simplifier: constant folding and removal of neutral elements, applied
// once to every tree the store creates (and to every derivative tree). Like
// the other tree walkers it runs without recursion, so a tree as deep as a
// long text stays within the stack.
#include <cmath>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/discontinuities/branch_functions.h"
#include "runtime/messages.h"

namespace {

bool IsConstant(const BinaryTree *node) {
  return node != nullptr && node->kind == QOR_NODE_CONSTANT;
}

bool IsConstantEqualTo(const BinaryTree *node, double value) {
  return IsConstant(node) && node->value == value;
}

bool IsMaxOrMin(const BinaryTree *node) {
  return node->kind == QOR_NODE_FUNCTION &&
         (node->index == QOR_FN_MAX || node->index == QOR_FN_MIN);
}

// Turns the node into a constant; its children are freed.
void BecomeConstant(BinaryTree *node, double value) {
  DestroyTree(node->left);
  DestroyTree(node->right);
  node->left = node->right = nullptr;
  node->kind = QOR_NODE_CONSTANT;
  node->index = -1;
  node->nargs = -1;
  node->value = value;
  node->branch = QOR_BRANCH_UNSET;
}

// The smooth limits take a blending half-width that grows with the limit.
double SmoothWidth(double limit) { return (std::fabs(limit) + 1.0) * 1e-6; }

// mod of two constants, reduced into [0, p) for p > 0. Written with fmod
// rather than by repeated subtraction, which never ends for a huge or
// infinite x; both agree wherever the subtraction ends.
double FoldedModulo(double x, double p) {
  if (!(p > 0)) return x;
  double r = std::fmod(x, p);
  if (r < 0) r += p;
  return r;
}

double FoldedLsqrta(double x, double c) {
  if (c <= x) return std::sqrt(x);
  if (x < -c) return -std::sqrt(-x);
  return x / std::sqrt(c);
}

void ReportUnhandled(const BinaryTree *node) {
  qorfprintf(stderr, "LocalSimplifyTree : function not handled (index=%d).\n", node->index);
}

// Rule 1: both children constants. Returns true when the node was folded.
bool FoldBinary(BinaryTree *node) {
  const double l = node->left->value;
  const double r = node->right->value;
  double v = 0.0;
  switch (node->kind) {
    case QOR_NODE_ADD: v = l + r; break;
    case QOR_NODE_SUB: v = l - r; break;
    case QOR_NODE_MUL: v = l * r; break;
    case QOR_NODE_DIV: v = r != 0.0 ? l / r : (l > 0 ? 1e30 : -1e30); break;
    case QOR_NODE_POW: v = std::pow(l, r); break;
    case QOR_NODE_GT: v = l > r; break;
    case QOR_NODE_GE: v = l >= r; break;
    case QOR_NODE_LT: v = l < r; break;
    case QOR_NODE_LE: v = l <= r; break;
    case QOR_NODE_EQ: v = l == r; break;
    case QOR_NODE_NE: v = l != r; break;
    case QOR_NODE_AND: v = (l != 0.0 && r != 0.0); break;
    case QOR_NODE_OR: v = (l == 0.0 && r == 0.0) ? 0.0 : 1.0; break;
    case QOR_NODE_FUNCTION:
      switch (node->index) {
        case QOR_FN_ATAN2: v = std::atan2(l, r); break;
        case QOR_FN_SIGN: v = r >= 0 ? std::fabs(l) : -std::fabs(l); break;
        case QOR_FN_LSQRTA: v = FoldedLsqrta(l, r); break;
        case QOR_FN_MOD: v = FoldedModulo(l, r); break;
        case QOR_FN_MAX: v = l >= r ? l : r; break;
        case QOR_FN_MIN: v = l >= r ? r : l; break;
        case QOR_FN_SMIN: {
          const double w = SmoothWidth(r);
          v = sulimit_(&l, &r, &w);
          break;
        }
        case QOR_FN_SMAX: {
          const double w = SmoothWidth(r);
          v = sllimit_(&l, &r, &w);
          break;
        }
        case QOR_FN_SABS: v = sabs_(&l, &r); break;
        default: ReportUnhandled(node); return false;
      }
      break;
    default: return false;
  }
  BecomeConstant(node, v);
  return true;
}

// Rule 2: a function of one constant argument (or the last link of a max or
// min chain), folded with the C library: no domain handling here.
void FoldUnary(BinaryTree *node) {
  const double u = node->right->value;
  double v = 0.0;
  switch (node->index) {
    case QOR_FN_SIN: v = std::sin(u); break;
    case QOR_FN_COS: v = std::cos(u); break;
    case QOR_FN_TAN: v = std::tan(u); break;
    case QOR_FN_ASIN: v = std::asin(u); break;
    case QOR_FN_ACOS: v = std::acos(u); break;
    case QOR_FN_ATAN: v = std::atan(u); break;
    case QOR_FN_ABS:
    case QOR_FN_FABS: v = std::fabs(u); break;
    case QOR_FN_SQRT: v = std::sqrt(u); break;
    case QOR_FN_EXP: v = std::exp(u); break;
    case QOR_FN_LOG: v = std::log(u); break;
    case QOR_FN_LOG10: v = std::log10(u); break;
    case QOR_FN_SINH: v = std::sinh(u); break;
    case QOR_FN_COSH: v = std::cosh(u); break;
    case QOR_FN_TANH: v = std::tanh(u); break;
    case QOR_FN_ASINH: v = std::asinh(u); break;
    case QOR_FN_ACOSH: v = std::acosh(u); break;
    case QOR_FN_ATANH: v = std::atanh(u); break;
    case QOR_FN_FLOOR: v = std::floor(u); break;
    case QOR_FN_CEIL: v = std::ceil(u); break;
    case QOR_FN_ROUND: v = qorround_(&u); break;
    case QOR_FN_MAX:
    case QOR_FN_MIN: v = u; break;
    default: ReportUnhandled(node); return;
  }
  BecomeConstant(node, v);
}

// Rule 3: neutral and absorbing elements, first match only.
void RemoveNeutral(BinaryTree *node) {
  BinaryTree *l = node->left;
  BinaryTree *r = node->right;
  if (l == nullptr || r == nullptr) return;
  switch (node->kind) {
    case QOR_NODE_MUL:
      if (IsConstantEqualTo(r, 1.0)) MeltTree(node, 0);
      else if (IsConstantEqualTo(l, 1.0)) MeltTree(node, 1);
      else if (IsConstantEqualTo(l, 0.0)) MeltTree(node, 0);
      else if (IsConstantEqualTo(r, 0.0)) MeltTree(node, 1);
      break;
    case QOR_NODE_DIV:
      if (IsConstantEqualTo(r, 1.0)) MeltTree(node, 0);
      else if (IsConstantEqualTo(l, 0.0)) MeltTree(node, 0);
      else if (CompareTree(l, r) == 0) BecomeConstant(node, 1.0);
      break;
    case QOR_NODE_POW:
      if (IsConstantEqualTo(r, 1.0)) MeltTree(node, 0);
      break;
    case QOR_NODE_ADD:
      if (IsConstantEqualTo(r, 0.0)) MeltTree(node, 0);
      else if (IsConstantEqualTo(l, 0.0)) MeltTree(node, 1);
      break;
    case QOR_NODE_SUB:
      if (IsConstantEqualTo(r, 0.0)) MeltTree(node, 0);
      else if (CompareTree(l, r) == 0) BecomeConstant(node, 0.0);
      break;
    default: break;
  }
}

void SimplifyNode(BinaryTree *node) {
  if (IsConstant(node->left) && IsConstant(node->right)) {
    if (FoldBinary(node)) return;
    if (node->kind == QOR_NODE_FUNCTION) return;
  } else if (node->kind == QOR_NODE_FUNCTION && node->left == nullptr && IsConstant(node->right)) {
    FoldUnary(node);
    return;
  }
  const bool lastChainLink = IsMaxOrMin(node) && node->left == nullptr && node->right != nullptr;
  if (lastChainLink) MeltTree(node, 1);
  else RemoveNeutral(node);
}

// The nodes of a tree, every node after all of its descendants.
std::vector<BinaryTree *> PostOrder(BinaryTree *root) {
  std::vector<BinaryTree *> pending{root};
  std::vector<BinaryTree *> order;
  while (!pending.empty()) {
    BinaryTree *node = pending.back();
    pending.pop_back();
    order.push_back(node);
    if (node->left) pending.push_back(node->left);
    if (node->right) pending.push_back(node->right);
  }
  // `order` lists each node before its descendants (right subtree first);
  // reversed, it is left subtree, right subtree, node.
  return {order.rbegin(), order.rend()};
}

struct CompareFrame {
  const BinaryTree *a;
  const BinaryTree *b;
  int stage;
  int partial;
};

bool IsCommutative(const BinaryTree *node) {
  return node->kind == QOR_NODE_ADD || node->kind == QOR_NODE_MUL || IsMaxOrMin(node);
}

}  // namespace

extern "C" {

void MeltTree(BinaryTree *node, int keepRight) {
  if (node == nullptr) return;
  BinaryTree *keep = keepRight ? node->right : node->left;
  BinaryTree *drop = keepRight ? node->left : node->right;
  if (keep == nullptr) return;
  DestroyTree(drop);
  qor::CopyNodeFields(keep, node);
  node->left = keep->left;
  node->right = keep->right;
  if (node->left) node->left->parent = node;
  if (node->right) node->right->parent = node;
  keep->left = keep->right = nullptr;
  DestroyTree(keep);
}

void LocalSimplifyTree(BinaryTree *node) {
  if (node == nullptr) return;
  // Every node is simplified after its subtrees; a rule only ever frees
  // nodes below the one it works on, which have been visited already.
  for (BinaryTree *n : PostOrder(node)) SimplifyNode(n);
}

int CompareTree(const BinaryTree *a, const BinaryTree *b) {
  // An explicit stack of comparisons; `result` carries each finished
  // comparison back to the frame that asked for it.
  std::vector<CompareFrame> stack{{a, b, 0, 0}};
  int result = 0;
  while (!stack.empty()) {
    CompareFrame &f = stack.back();
    const BinaryTree *x = f.a;
    const BinaryTree *y = f.b;
    switch (f.stage) {
      case 0: {
        int quick = -1;
        if (x == nullptr || y == nullptr) quick = (x == y) ? 0 : 1;
        else if (x->kind != y->kind) quick = 1;
        else if ((x->kind == QOR_NODE_FUNCTION || x->kind == QOR_NODE_VARIABLE) && x->index != y->index)
          quick = 1;
        else if (x->kind == QOR_NODE_CONSTANT && x->value != y->value) quick = 1;
        if (quick >= 0) {
          result = quick;
          stack.pop_back();
        } else {
          f.stage = 1;
          stack.push_back({x->left, y->left, 0, 0});
        }
        break;
      }
      case 1:
        f.partial = result;
        f.stage = 2;
        stack.push_back({x->right, y->right, 0, 0});
        break;
      case 2: {
        const int straight = f.partial + result;
        if (straight > 0 && IsCommutative(x)) {
          f.stage = 3;
          stack.push_back({x->left, y->right, 0, 0});
        } else {
          result = straight;
          stack.pop_back();
        }
        break;
      }
      case 3:
        f.partial = result;
        f.stage = 4;
        stack.push_back({x->right, y->left, 0, 0});
        break;
      default:
        result = f.partial + result;
        stack.pop_back();
        break;
    }
  }
  return result;
}

}  // extern "C"
