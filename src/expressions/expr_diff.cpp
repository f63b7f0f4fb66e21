// The differentiator: a new tree for the partial derivative of an expression
// tree, built node by node by the rules of calculus and left unsimplified
// (the store simplifies what it keeps). Choices inside a derivative (abs,
// max, min, sign, sabs) are written with ordinary comparison nodes, so a
// derivative holds its branches under the discontinuity protocol exactly as
// the expression itself does.
//
// The source tree is walked with an explicit stack, children before their
// node, so a tree as deep as a long text (a flat sum of many terms) stays
// within the C stack. A few rules (atan2, lsqrta) are the derivative of a
// small stand-in formula over copies of the arguments; that formula is
// differentiated by the same walk, with the arguments' derivatives supplied
// ready-made, so the nesting never goes deeper than one level.
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/messages.h"

namespace {

using qor::TreePtr;

// Derivatives already known for particular nodes of a stand-in formula.
using KnownDerivatives = std::unordered_map<const BinaryTree *, const BinaryTree *>;

constexpr double kLn10 = 2.302585092994045684;

TreePtr Constant(double value) { return TreePtr(GetConstant(nullptr, value)); }

TreePtr Copy(const BinaryTree *node) { return TreePtr(CopyTree(node, nullptr)); }

TreePtr ZeroIfMissing(TreePtr tree) { return tree ? std::move(tree) : Constant(0.0); }

TreePtr Node(int kind, TreePtr left, TreePtr right, bool bracketed = false) {
  TreePtr node(GetBinaryTreePtr(nullptr));
  node->kind = kind;
  node->bracketed = bracketed ? 1 : 0;
  node->left = left.release();
  node->right = right.release();
  if (node->left) node->left->parent = node.get();
  if (node->right) node->right->parent = node.get();
  return node;
}

TreePtr Add(TreePtr l, TreePtr r, bool bracketed = false) {
  return Node(QOR_NODE_ADD, std::move(l), std::move(r), bracketed);
}
TreePtr Sub(TreePtr l, TreePtr r, bool bracketed = false) {
  return Node(QOR_NODE_SUB, std::move(l), std::move(r), bracketed);
}
TreePtr Mul(TreePtr l, TreePtr r) { return Node(QOR_NODE_MUL, std::move(l), std::move(r)); }
TreePtr Div(TreePtr l, TreePtr r) { return Node(QOR_NODE_DIV, std::move(l), std::move(r)); }
TreePtr Pow(TreePtr l, TreePtr r) { return Node(QOR_NODE_POW, std::move(l), std::move(r)); }
TreePtr Compare(int kind, TreePtr l, TreePtr r, bool bracketed = false) {
  return Node(kind, std::move(l), std::move(r), bracketed);
}

// A one-argument function: its argument is the right child.
TreePtr Function(int number, TreePtr argument) {
  TreePtr node(GetFunction(nullptr, number));
  node->right = argument.release();
  if (node->right) node->right->parent = node.get();
  return node;
}

// 2*(test) - 1: +1 where the test holds, -1 elsewhere, held like any test.
TreePtr PlusOrMinusOne(int kind, TreePtr l, TreePtr r) {
  return Sub(Mul(Constant(2.0), Compare(kind, std::move(l), std::move(r), true)), Constant(1.0),
             true);
}

bool SimplifiesToZero(const BinaryTree *tree) {
  TreePtr probe = Copy(tree);
  LocalSimplifyTree(probe.get());
  return probe && probe->kind == QOR_NODE_CONSTANT && probe->value == 0.0;
}

// Every node of the tree gets an unset branch: copies of the source carry
// the source's branches, which are not the derivative's to hold.
void ClearBranches(BinaryTree *root) {
  std::vector<BinaryTree *> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    BinaryTree *node = pending.back();
    pending.pop_back();
    node->branch = QOR_BRANCH_UNSET;
    if (node->left) pending.push_back(node->left);
    if (node->right) pending.push_back(node->right);
  }
}

TreePtr Differentiate(const BinaryTree *root, int k, const KnownDerivatives *known);

// The derivative of `formula`, a stand-in built over copies of the
// arguments, whose derivatives are known already.
TreePtr DifferentiateStandIn(const BinaryTree *formula, int k, const KnownDerivatives &known) {
  return Differentiate(formula, k, &known);
}

// atan2(l, r) differs from atan(l/r) by a constant on each side of r = 0, so
// both have the same derivative.
TreePtr ArcTangent2Rule(const BinaryTree *l, const BinaryTree *r, const BinaryTree *dl,
                        const BinaryTree *dr, int k) {
  TreePtr lc = Copy(l);
  TreePtr rc = Copy(r);
  const KnownDerivatives known{{lc.get(), dl}, {rc.get(), dr}};
  const TreePtr formula = Function(QOR_FN_ATAN, Div(std::move(lc), std::move(rc)));
  return DifferentiateStandIn(formula.get(), k, known);
}

// lsqrta(x, c) written with its three pieces selected by tests:
// (x < (-1)*c) * ((-1)*sqrt(-x)) + ((abs(x) <= c) * (x/sqrt(c)) + (x > c) * sqrt(x)).
// The pieces that a test switches off are still evaluated, so the roots are
// taken of max(abs(x), c), which is |x| wherever a root piece is selected
// and never below c > 0 elsewhere: the same derivative, without a domain
// error or a division by zero from a piece that does not count.
TreePtr SignedRootRule(const BinaryTree *x, const BinaryTree *c, const BinaryTree *dx,
                       const BinaryTree *dc, int k) {
  KnownDerivatives known;
  auto X = [&] {
    TreePtr t = Copy(x);
    known.emplace(t.get(), dx);
    return t;
  };
  auto C = [&] {
    TreePtr t = Copy(c);
    known.emplace(t.get(), dc);
    return t;
  };
  auto Root = [&] {
    TreePtr maxNode(GetFunction(nullptr, QOR_FN_MAX));
    TreePtr arg = Function(QOR_FN_ABS, X());
    maxNode->left = arg.release();
    maxNode->left->parent = maxNode.get();
    maxNode->right = C().release();
    maxNode->right->parent = maxNode.get();
    return Function(QOR_FN_SQRT, std::move(maxNode));
  };
  TreePtr below = Mul(Compare(QOR_NODE_LT, X(), Mul(Constant(-1.0), C())),
                      Mul(Constant(-1.0), Root()));
  TreePtr middle = Mul(Compare(QOR_NODE_LE, Function(QOR_FN_ABS, X()), C()),
                       Div(X(), Function(QOR_FN_SQRT, C())));
  TreePtr above = Mul(Compare(QOR_NODE_GT, X(), C()), Root());
  const TreePtr formula = Add(std::move(below), Add(std::move(middle), std::move(above)));
  return DifferentiateStandIn(formula.get(), k, known);
}

// sabs(x, w) is x for x >= w (tested first), -x for x <= -w, and
// x^2/(2w) + w/2 in between; its derivative takes the same three branches:
// x', -x', and x*x'/w + w'*(1/2 - x^2/(2*w^2)).
TreePtr SmoothAbsoluteRule(const BinaryTree *x, const BinaryTree *w, const BinaryTree *dx,
                           const BinaryTree *dw) {
  TreePtr above = Mul(Compare(QOR_NODE_GE, Copy(x), Copy(w)), Copy(dx));
  TreePtr below = Mul(Compare(QOR_NODE_LE, Copy(x), Mul(Constant(-1.0), Copy(w))),
                      Mul(Constant(-1.0), Copy(dx)));
  TreePtr halfMinus = Sub(Constant(0.5),
                          Div(Pow(Copy(x), Constant(2.0)),
                              Mul(Constant(2.0), Pow(Copy(w), Constant(2.0)))),
                          true);
  TreePtr band = Add(Div(Mul(Copy(x), Copy(dx)), Copy(w)), Mul(Copy(dw), std::move(halfMinus)), true);
  TreePtr inBand = Mul(Compare(QOR_NODE_GT, Copy(x), Mul(Constant(-1.0), Copy(w))), std::move(band));
  TreePtr notAbove =
      Mul(Compare(QOR_NODE_LT, Copy(x), Copy(w)), Add(std::move(below), std::move(inBand), true));
  return Add(std::move(above), std::move(notAbove));
}

TreePtr ArcRule(const BinaryTree *node, TreePtr du) {
  const BinaryTree *u = node->right;
  du = ZeroIfMissing(std::move(du));
  switch (node->index) {
    case QOR_FN_ASIN:
      return Div(std::move(du),
                 Function(QOR_FN_SQRT, Sub(Constant(1.0), Pow(Copy(u), Constant(2.0)))));
    case QOR_FN_ACOS:
      return Mul(Constant(-1.0),
                 Div(std::move(du),
                     Function(QOR_FN_SQRT, Sub(Constant(1.0), Pow(Copy(u), Constant(2.0))))));
    case QOR_FN_ASINH:
      return Div(std::move(du),
                 Function(QOR_FN_SQRT, Sub(Pow(Copy(u), Constant(2.0)), Constant(-1.0))));
    case QOR_FN_ACOSH:
      return Div(std::move(du),
                 Function(QOR_FN_SQRT, Sub(Pow(Copy(u), Constant(2.0)), Constant(1.0))));
    default:
      qorfprintf(stderr, "Call to GetAsinDerivative with wrong args.\n");
      return Constant(0.0);
  }
}

bool IsArcFunction(int number) {
  return number == QOR_FN_ASIN || number == QOR_FN_ACOS || number == QOR_FN_ASINH ||
         number == QOR_FN_ACOSH;
}

// A function node, from the derivatives of its first (dl) and only or second
// (dr) argument.
TreePtr FunctionRule(const BinaryTree *node, TreePtr dl, TreePtr dr, int k) {
  const BinaryTree *l = node->left;
  const BinaryTree *u = node->right;  // the only or the second argument
  const BinaryTree *r = u;
  if (IsArcFunction(node->index)) return ArcRule(node, std::move(dr));
  dl = ZeroIfMissing(std::move(dl));
  TreePtr du = ZeroIfMissing(std::move(dr));
  switch (node->index) {
    case QOR_FN_SIN: return Mul(std::move(du), Function(QOR_FN_COS, Copy(u)));
    case QOR_FN_COS:
      return Mul(Mul(Constant(-1.0), std::move(du)), Function(QOR_FN_SIN, Copy(u)));
    case QOR_FN_TAN:
      return Div(std::move(du),
                 Mul(Function(QOR_FN_COS, Copy(u)), Function(QOR_FN_COS, Copy(u))));
    case QOR_FN_ATAN:
      return Div(std::move(du), Add(Constant(1.0), Pow(Copy(u), Constant(2.0))));
    case QOR_FN_ATANH:
      return Div(std::move(du), Sub(Constant(1.0), Pow(Copy(u), Constant(2.0))));
    case QOR_FN_ATAN2: return ArcTangent2Rule(l, r, dl.get(), du.get(), k);
    case QOR_FN_ABS:
    case QOR_FN_FABS:
      return Mul(std::move(du), PlusOrMinusOne(QOR_NODE_GE, Copy(u), Constant(0.0)));
    case QOR_FN_SQRT:
      return Div(std::move(du), Mul(Function(QOR_FN_SQRT, Copy(u)), Constant(2.0)));
    case QOR_FN_EXP: return Mul(std::move(du), Function(QOR_FN_EXP, Copy(u)));
    case QOR_FN_LOG: return Div(std::move(du), Copy(u));
    case QOR_FN_LOG10: return Div(std::move(du), Mul(Copy(u), Constant(kLn10)));
    case QOR_FN_SINH: return Mul(std::move(du), Function(QOR_FN_COSH, Copy(u)));
    case QOR_FN_COSH: return Mul(std::move(du), Function(QOR_FN_SINH, Copy(u)));
    case QOR_FN_TANH:
      return Mul(std::move(du),
                 Sub(Constant(1.0), Pow(Function(QOR_FN_TANH, Copy(u)), Constant(2.0))));
    case QOR_FN_MAX:
    case QOR_FN_MIN:
    case QOR_FN_SMAX:
    case QOR_FN_SMIN: {
      // The last link of a max or min chain is just its argument.
      if (l == nullptr) return du;
      const bool isMax = node->index == QOR_FN_MAX || node->index == QOR_FN_SMAX;
      // The sharp rule: outside the narrow blend band of smin and smax it is
      // exact, inside it gives the slope of the function they smooth.
      return Add(Mul(std::move(dl), Compare(isMax ? QOR_NODE_GE : QOR_NODE_LT, Copy(l), Copy(r))),
                 Mul(std::move(du), Compare(isMax ? QOR_NODE_LT : QOR_NODE_GE, Copy(l), Copy(r))));
    }
    case QOR_FN_SIGN:
      // sign(l, r) = |l| sgn(r): its derivative is sgn(r) sgn(l) l'.
      return Mul(PlusOrMinusOne(QOR_NODE_GE, Copy(r), Constant(0.0)),
                 Mul(std::move(dl), PlusOrMinusOne(QOR_NODE_GE, Copy(l), Constant(0.0))));
    case QOR_FN_LSQRTA: return SignedRootRule(l, r, dl.get(), du.get(), k);
    case QOR_FN_MOD: return dl;  // exact while the period is fixed
    case QOR_FN_FLOOR:
    case QOR_FN_CEIL:
    case QOR_FN_ROUND: return Constant(0.0);
    case QOR_FN_SABS: return SmoothAbsoluteRule(l, r, dl.get(), du.get());
    default:
      qorfprintf(stderr, "GetFunctionDerivative : Function type not implemented yet (index=%d).\n",
                 node->index);
      return Constant(0.0);
  }
}

// An operator or function node, from its children's derivatives.
TreePtr OperatorRule(const BinaryTree *node, TreePtr dl, TreePtr dr, int k) {
  if (node->kind == QOR_NODE_FUNCTION) return FunctionRule(node, std::move(dl), std::move(dr), k);
  const BinaryTree *l = node->left;
  const BinaryTree *r = node->right;
  dl = ZeroIfMissing(std::move(dl));
  dr = ZeroIfMissing(std::move(dr));
  switch (node->kind) {
    case QOR_NODE_ADD: return Add(std::move(dl), std::move(dr));
    case QOR_NODE_SUB: return Sub(std::move(dl), std::move(dr));
    case QOR_NODE_MUL:
      return Add(Mul(std::move(dl), Copy(r)), Mul(Copy(l), std::move(dr)), true);
    case QOR_NODE_DIV:
      return Div(Sub(Mul(Copy(r), std::move(dl)), Mul(Copy(l), std::move(dr)), true),
                 Pow(Copy(r), Constant(2.0)));
    case QOR_NODE_POW:
      if (SimplifiesToZero(dr.get()))
        return Mul(Mul(Copy(r), std::move(dl)), Pow(Copy(l), Sub(Copy(r), Constant(1.0))));
      return Mul(Add(Mul(std::move(dr), Function(QOR_FN_LOG, Copy(l))),
                     Div(Mul(Copy(r), std::move(dl)), Copy(l)), true),
                 Pow(Copy(l), Copy(r)));
    default:
      qorfprintf(stderr, "DifferentiateBinaryTree : tree type (%d) not handled yet.\n", node->kind);
      return Constant(0.0);
  }
}

bool HasConstantDerivative(int kind) {
  return kind == QOR_NODE_VARIABLE || kind == QOR_NODE_CONSTANT ||
         (kind >= QOR_NODE_GT && kind <= QOR_NODE_OR);
}

bool IsDifferentiable(int kind) {
  return kind == QOR_NODE_FUNCTION || (kind >= QOR_NODE_ADD && kind <= QOR_NODE_POW);
}

TreePtr Differentiate(const BinaryTree *root, int k, const KnownDerivatives *known) {
  if (root == nullptr) return nullptr;
  struct Frame {
    const BinaryTree *node;
    bool expanded;
  };
  std::vector<Frame> frames{{root, false}};
  std::vector<TreePtr> results;  // derivatives of finished nodes, left before right
  auto pop = [&results]() {
    TreePtr t = std::move(results.back());
    results.pop_back();
    return t;
  };
  while (!frames.empty()) {
    const Frame top = frames.back();
    const BinaryTree *node = top.node;
    if (!top.expanded) {
      if (known != nullptr) {
        const auto found = known->find(node);
        if (found != known->end()) {
          frames.pop_back();
          results.push_back(Copy(found->second));
          continue;
        }
      }
      if (HasConstantDerivative(node->kind)) {
        frames.pop_back();
        const bool isVariable = node->kind == QOR_NODE_VARIABLE && node->index == k;
        results.push_back(Constant(isVariable ? 1.0 : 0.0));
        continue;
      }
      if (!IsDifferentiable(node->kind)) {
        frames.pop_back();
        results.push_back(OperatorRule(node, nullptr, nullptr, k));  // reports the kind
        continue;
      }
      frames.back().expanded = true;
      if (node->right) frames.push_back({node->right, false});
      if (node->left) frames.push_back({node->left, false});
      continue;
    }
    frames.pop_back();
    TreePtr dr = node->right ? pop() : nullptr;
    TreePtr dl = node->left ? pop() : nullptr;
    results.push_back(OperatorRule(node, std::move(dl), std::move(dr), k));
  }
  return pop();
}

BinaryTree *Attach(TreePtr tree, BinaryTree *parent) {
  if (!tree) return nullptr;
  ClearBranches(tree.get());
  tree->parent = parent;
  return tree.release();
}

}  // namespace

extern "C" {

BinaryTree *DifferentiateBinaryTree(const BinaryTree *node, int k, BinaryTree *parent) {
  return Attach(Differentiate(node, k, nullptr), parent);
}

BinaryTree *GetFunctionDerivative(const BinaryTree *node, int k, BinaryTree *parent) {
  if (node == nullptr) return nullptr;
  if (node->kind != QOR_NODE_FUNCTION) {
    qorfprintf(stderr, "GetFunctionDerivative : Function type not implemented yet (index=%d).\n",
               node->index);
    return Attach(Constant(0.0), parent);
  }
  TreePtr dl = Differentiate(node->left, k, nullptr);
  TreePtr dr = Differentiate(node->right, k, nullptr);
  return Attach(FunctionRule(node, std::move(dl), std::move(dr), k), parent);
}

BinaryTree *GetAsinDerivative(BinaryTree *parent, const BinaryTree *node, int k) {
  if (node == nullptr || node->kind != QOR_NODE_FUNCTION || !IsArcFunction(node->index)) {
    qorfprintf(stderr, "Call to GetAsinDerivative with wrong args.\n");
    return Attach(Constant(0.0), parent);
  }
  return Attach(ArcRule(node, Differentiate(node->right, k, nullptr)), parent);
}

int DifferExpression(const char *text, int nvars, char **names, int *n, int *indexes) {
  const int id = CheckExpression(text, nvars, names);
  if (id < 0) return -1;
  int freeId = id;
  const int order = n != nullptr ? *n : 0;
  if (order < 0 || (order > 0 && indexes == nullptr)) {
    qorfprintf(stderr, "Call to DifferExpression with an invalid derivation order %d\n", order);
    expfree_(&freeId);
    return -1;
  }
  for (int i = 0; i < order; ++i) {
    if (indexes[i] < 1 || indexes[i] > nvars) {
      qorfprintf(stderr, "The derivation index %d is %d and is out of range [1,%d]", i + 1,
                 indexes[i], nvars);
      expfree_(&freeId);
      return -1;
    }
  }
  MasterExp *entry = GetMasterExp(id);
  for (int i = 0; i < order; ++i) {
    TreePtr derivative(DifferentiateBinaryTree(entry->tree, indexes[i] - 1, nullptr));
    DestroyTree(entry->tree);
    entry->tree = derivative.release();
  }
  return id;
}

}  // extern "C"
