// The evaluator. Every discrete choice inside an expression (comparisons,
// logic, max, min, abs, sign, floor, ceil, round, mod, and the edge-of-domain
// clamps) keeps its branch in its own node and follows the discontinuity
// protocol: a branch is chosen only in a free evaluation (old flag 0) and held
// otherwise, and a held branch that the operands would change is flagged for
// the entry function to report through disloc_.
//
// A node whose branch is still unset chooses it as a free evaluation would and
// flags nothing, whatever the flag: an expression first evaluated inside a
// held evaluation (during a Jacobian, say) must start from its operands, not
// from an arbitrary branch.
//
// The tree is walked with an explicit stack, children before their node, left
// before right, so a tree as deep as a long text stays within the C stack.
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/discontinuities/branch_functions.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "linalg/scalar_functions.h"
#include "runtime/settings/run_type_flags.h"

namespace {

struct Context {
  const double *vars;
  int *ok;
  int *crossing;
  int quiet;
  bool freeEvaluation;

  bool Messages() const { return quiet <= 1; }
  // A node chooses its branch in a free evaluation and on its first one.
  bool Chooses(const BinaryTree *node) const {
    return freeEvaluation || node->branch == QOR_BRANCH_UNSET;
  }
  void Flag() const { *crossing = 1; }
  // The edge-of-domain clamps flag only while messages are on.
  void FlagClamp() const {
    if (Messages()) *crossing = 1;
  }
  void DomainError(const char *name, double u) const {
    if (Messages())
      qorfprintf(stderr, "\n\nExpression evaluation error : unable to compute %s(%lf)\n", name, u);
    *ok = 0;
  }
};

// An integral double as a branch, when an int can hold it without meeting the
// unset mark.
bool ToBranch(double v, int &branch) {
  if (!(v > static_cast<double>(QOR_BRANCH_UNSET) && v <= static_cast<double>(INT_MAX))) return false;
  branch = static_cast<int>(v);
  return true;
}

double Variable(const BinaryTree *node, const Context &c) {
  if (c.vars == nullptr || node->index < 0) return std::nan("");
  return c.vars[node->index];
}

double Divide(double l, double r, const Context &c) {
  if (r != 0.0) return l / r;
  if (!*c.crossing && isprint_()) {
    if (c.Messages())
      qorfprintf(stderr, "\n\nExpression evaluation error : attempt to divide by zero.\n");
    *c.ok = 0;
  }
  return l > 0 ? 1e30 : -1e30;
}

double Power(double l, double r, const Context &c) {
  if (r == 0.0 && l != 0.0) return 1.0;
  const double v = std::pow(l, r);
  if (!BadNum(v)) return v;
  if (!*c.crossing && isprint_()) {
    if (c.Messages())
      qorfprintf(stderr, "\n\nExpression evaluation error : unable to raise %lf to power %lf\n", l,
                 r);
    *c.ok = 0;
  }
  return (l == 0.0 && r < 0) ? 1e30 : 0.0;
}

// A two-way test held in the node: `holds` is the test, `fails` its literal
// opposite (both false for NaN operands, so a NaN flags nothing).
double HeldTest(BinaryTree *node, bool holds, bool fails, const Context &c) {
  if (c.Chooses(node)) node->branch = holds ? 1 : 0;
  else if ((node->branch == 1 && fails) || (node->branch == 0 && holds)) c.Flag();
  return node->branch == 1 ? 1.0 : 0.0;
}

// == and != hold the order of their operands: -1, 0 or 1. Operands that do
// not compare (NaN) count as unequal.
double HeldEquality(BinaryTree *node, double l, double r, bool equalGivesOne, const Context &c) {
  if (c.Chooses(node)) {
    node->branch = (l == r) ? 0 : (l > r ? 1 : -1);
  } else if ((node->branch == 0 && l != r) || (node->branch == -1 && l >= r) ||
             (node->branch == 1 && l <= r)) {
    c.Flag();
  }
  const bool equal = node->branch == 0;
  return (equal == equalGivesOne) ? 1.0 : 0.0;
}

// asin and acos: clamped to the edge of [-1, 1].
double ArcSineOrCosine(BinaryTree *node, double u, double (*f)(double), const Context &c) {
  if (u < -1 || u > 1) {
    const int side = u < -1 ? -1 : 1;
    if (c.Chooses(node)) {
      c.DomainError(functions[node->index], u);
      node->branch = side;
    } else if (node->branch != side) {
      c.FlagClamp();
    }
    return f(side);
  }
  node->branch = 0;
  return f(u);
}

double SquareRoot(BinaryTree *node, double u, const Context &c) {
  if (u >= 0) {
    node->branch = 1;
    return std::sqrt(u);
  }
  if (c.Chooses(node)) {
    c.DomainError("sqrt", u);
    node->branch = -1;
  } else if (node->branch == 1) {
    c.FlagClamp();
  }
  return -std::sqrt(-u);
}

double Logarithm(BinaryTree *node, double u, double (*f)(double), const Context &c) {
  if (u > 0) {
    node->branch = 1;
    return f(u);
  }
  if (c.Chooses(node)) {
    c.DomainError(functions[node->index], u);
    node->branch = -1;
  } else if (node->branch == 1) {
    c.FlagClamp();
  }
  return -1e30;
}

double AreaCosine(BinaryTree *node, double u, const Context &c) {
  if (u < 1) {
    if (c.Chooses(node)) {
      c.DomainError("acosh", u);
      node->branch = -1;
    } else if (node->branch != -1) {
      c.FlagClamp();
    }
    return 0.0;
  }
  node->branch = 0;
  return std::acosh(u);
}

double AreaTangent(BinaryTree *node, double u, const Context &c) {
  if (u <= -1 || u >= 1) {
    const int side = u <= -1 ? -1 : 1;
    if (c.Chooses(node)) {
      c.DomainError("atanh", u);
      node->branch = side;
    } else if (node->branch != side) {
      c.FlagClamp();
    }
    return side * 1e30;
  }
  node->branch = 0;
  return std::atanh(u);
}

double Absolute(BinaryTree *node, double u, const Context &c) {
  if (c.Chooses(node)) node->branch = u >= 0 ? 1 : 0;
  if (node->branch == 1) {
    if (u < 0) c.Flag();
    return u;
  }
  if (u >= 0) c.Flag();
  return -u;
}

// max and min hold which argument wins: 1 when the first is not below the
// second, else -1.
double MaxOrMin(BinaryTree *node, double l, double r, bool isMax, const Context &c) {
  if (node->left == nullptr) return r;  // last link of a chain: its argument
  if (c.Chooses(node)) node->branch = l >= r ? 1 : -1;
  if (node->branch == 1) {
    if (l < r) c.Flag();
    return isMax ? l : r;
  }
  if (l >= r) c.Flag();
  return isMax ? r : l;
}

double Sign(BinaryTree *node, double l, double r, const Context &c) {
  if (c.Chooses(node)) node->branch = r >= 0 ? 1 : 0;
  if (node->branch == 1) {
    if (r < 0) c.Flag();
    return std::fabs(l);
  }
  if (r >= 0) c.Flag();
  return -std::fabs(l);
}

double SignedRoot(BinaryTree *node, double l, double r) {
  // lsqrta_ chooses, holds and reports by itself; a first evaluation starts
  // from the branch a free evaluation would choose, so that it reports nothing.
  int state = node->branch;
  if (state == QOR_BRANCH_UNSET) state = l >= r ? 1 : (l < -r ? -1 : 0);
  const double v = lsqrta_(&l, &r, &state);
  node->branch = state;
  return v;
}

// The cycle count a free evaluation of modulo_ would reach for x on [0, p):
// the truncated quotient, corrected by whole periods with the same arithmetic
// as modulo_, so that modulo_ then finds x inside and reports nothing.
double FirstCycles(double x, double p) {
  if (!(p > 0)) return 0.0;
  double cycles = std::trunc(x / p);
  if (!std::isfinite(cycles)) return 0.0;
  for (int i = 0; i < 4 && (x - p * cycles) > p; ++i) cycles += 1;
  for (int i = 0; i < 4 && (x - p * cycles) < 0; ++i) cycles -= 1;
  return cycles;
}

double Modulo(BinaryTree *node, double l, double r, const Context &c) {
  if (r < 1e-6 && isprint_()) {
    if (c.Messages())
      qorfprintf(stderr, "\n\nExpression evaluation error : too small or negative modulo %f\n", r);
    *c.ok = 0;
    return l;
  }
  double cycles = node->branch == QOR_BRANCH_UNSET ? FirstCycles(l, r) : node->branch;
  const double zero = 0.0;
  const double v = modulo_(&l, &zero, &zero, &r, &cycles);
  int branch = QOR_BRANCH_UNSET;
  // A count beyond an int cannot be held; the node then starts afresh.
  if (!ToBranch(cycles, branch)) branch = QOR_BRANCH_UNSET;
  node->branch = branch;
  return v;
}

// floor, ceil and round hold the integer they gave.
double Rounded(BinaryTree *node, double s, const Context &c) {
  if (c.Chooses(node)) {
    int branch = 0;
    if (!ToBranch(s, branch)) {
      // NaN or beyond an int: nothing to hold, the value is the result itself.
      node->branch = QOR_BRANCH_UNSET;
      return s;
    }
    node->branch = branch;
  } else if (s != static_cast<double>(node->branch)) {
    c.Flag();
  }
  return node->branch;
}

[[noreturn]] void Undefined(const char *what, int number) {
  qorfprintf(stderr, "\nEvaluateTree : %s %d not defined.", what, number);
  qorfprintf(stderr, "\nTerminating program.\n");
  QorExit(1);
  throw qor::ExitSignal{1};  // QorExit does not return
}

double Function(BinaryTree *node, double l, double r, const Context &c) {
  const double u = r;
  switch (node->index) {
    case QOR_FN_SIN: return std::sin(u);
    case QOR_FN_COS: return std::cos(u);
    case QOR_FN_TAN: return std::tan(u);
    case QOR_FN_ASIN: return ArcSineOrCosine(node, u, [](double x) { return std::asin(x); }, c);
    case QOR_FN_ACOS: return ArcSineOrCosine(node, u, [](double x) { return std::acos(x); }, c);
    case QOR_FN_ATAN: return std::atan(u);
    case QOR_FN_ATAN2: return std::atan2(l, r);
    case QOR_FN_ABS:
    case QOR_FN_FABS: return Absolute(node, u, c);
    case QOR_FN_SQRT: return SquareRoot(node, u, c);
    case QOR_FN_EXP: return std::exp(u);
    case QOR_FN_LOG: return Logarithm(node, u, [](double x) { return std::log(x); }, c);
    case QOR_FN_LOG10: return Logarithm(node, u, [](double x) { return std::log10(x); }, c);
    case QOR_FN_MAX: return MaxOrMin(node, l, r, true, c);
    case QOR_FN_MIN: return MaxOrMin(node, l, r, false, c);
    case QOR_FN_SINH: return std::sinh(u);
    case QOR_FN_COSH: return std::cosh(u);
    case QOR_FN_TANH: return std::tanh(u);
    case QOR_FN_ASINH: return std::asinh(u);
    case QOR_FN_ACOSH: return AreaCosine(node, u, c);
    case QOR_FN_ATANH: return AreaTangent(node, u, c);
    case QOR_FN_SIGN: return Sign(node, l, r, c);
    case QOR_FN_LSQRTA: return SignedRoot(node, l, r);
    case QOR_FN_MOD: return Modulo(node, l, r, c);
    case QOR_FN_FLOOR: return Rounded(node, std::floor(u), c);
    case QOR_FN_CEIL: return Rounded(node, std::ceil(u), c);
    case QOR_FN_ROUND: return Rounded(node, qorround_(&u), c);
    case QOR_FN_SMIN: {
      const double w = (std::fabs(r) + 1.0) * 1e-6;
      return sulimit_(&l, &r, &w);
    }
    case QOR_FN_SMAX: {
      const double w = (std::fabs(r) + 1.0) * 1e-6;
      return sllimit_(&l, &r, &w);
    }
    case QOR_FN_SABS: return sabs_(&l, &r);
    default: Undefined("function index", node->index);
  }
}

double Compute(BinaryTree *node, double l, double r, const Context &c) {
  switch (node->kind) {
    case QOR_NODE_FUNCTION: return Function(node, l, r, c);
    case QOR_NODE_ADD: return l + r;
    case QOR_NODE_SUB: return l - r;
    case QOR_NODE_MUL: return l * r;
    case QOR_NODE_DIV: return Divide(l, r, c);
    case QOR_NODE_POW: return Power(l, r, c);
    case QOR_NODE_GT: return HeldTest(node, l > r, l <= r, c);
    case QOR_NODE_GE: return HeldTest(node, l >= r, l < r, c);
    case QOR_NODE_LT: return HeldTest(node, l < r, l >= r, c);
    case QOR_NODE_LE: return HeldTest(node, l <= r, l > r, c);
    case QOR_NODE_EQ: return HeldEquality(node, l, r, true, c);
    case QOR_NODE_NE: return HeldEquality(node, l, r, false, c);
    case QOR_NODE_AND: {
      const bool both = l != 0.0 && r != 0.0;
      return HeldTest(node, both, l == 0.0 || r == 0.0, c);
    }
    case QOR_NODE_OR: {
      const bool either = l != 0.0 || r != 0.0;  // NaN counts as non-zero
      return HeldTest(node, either, l == 0.0 && r == 0.0, c);
    }
    default: Undefined("tree type", node->kind);
  }
}

// Work stacks shared by all evaluations; each evaluation uses the part above
// the marks it found and gives it back when it ends, also by a fatal error.
struct Frame {
  BinaryTree *node;
  bool expanded;
};
struct Scratch {
  std::vector<Frame> frames;
  std::vector<double> values;
};
Scratch &WorkStacks() {
  static Scratch scratch;
  return scratch;
}
class ScratchMark {
 public:
  explicit ScratchMark(Scratch &s) : s_(s), frames_(s.frames.size()), values_(s.values.size()) {}
  ~ScratchMark() {
    s_.frames.resize(frames_);
    s_.values.resize(values_);
  }
  ScratchMark(const ScratchMark &) = delete;
  ScratchMark &operator=(const ScratchMark &) = delete;
  size_t frames() const { return frames_; }

 private:
  Scratch &s_;
  size_t frames_;
  size_t values_;
};

double Pop(std::vector<double> &values) {
  const double v = values.back();
  values.pop_back();
  return v;
}

Forest *CurrentForest() { return GetForest(); }

}  // namespace

extern "C" {

double EvaluateTree(BinaryTree *node, const double *vars, int *ok, int *crossing, int quiet) {
  int okHere = 1;
  int crossingHere = 0;
  if (ok == nullptr) ok = &okHere;
  if (crossing == nullptr) crossing = &crossingHere;
  if (node == nullptr) return 0.0;
  const Context c{vars, ok, crossing, quiet, getofg_() == 0};
  Scratch &s = WorkStacks();
  const ScratchMark mark(s);
  s.frames.push_back({node, false});
  while (s.frames.size() > mark.frames()) {
    const Frame top = s.frames.back();
    BinaryTree *n = top.node;
    if (n->kind == QOR_NODE_VARIABLE || n->kind == QOR_NODE_CONSTANT) {
      s.frames.pop_back();
      s.values.push_back(n->kind == QOR_NODE_VARIABLE ? Variable(n, c) : n->value);
      continue;
    }
    if (!top.expanded) {
      s.frames.back().expanded = true;
      if (n->right) s.frames.push_back({n->right, false});
      if (n->left) s.frames.push_back({n->left, false});
      continue;
    }
    s.frames.pop_back();
    const double r = n->right ? Pop(s.values) : 0.0;
    const double l = n->left ? Pop(s.values) : 0.0;
    s.values.push_back(Compute(n, l, r, c));
  }
  return s.values.back();
}

double EvaluateExpression(int id, double *vars) {
  MasterExp *entry = GetMasterExp(id);
  if (entry == nullptr) {
    qorfprintf(stderr, "Call to EvaluateExpression with invalid index %d\n", id);
    qorfprintf(stderr, "No binary tree created with this index\n");
    qorfprintf(stderr, "Terminating Program\n");
    QorExit(1);
    return 0.0;
  }
  int ok = 1;
  int crossing = 0;
  const double value = EvaluateTree(entry->tree, vars, &ok, &crossing, CurrentForest()->quietLevel);
  if (crossing) disloc_(&crossing);
  return value;
}

int expeval_(int *id, double *vars, double *value) {
  MasterExp *entry = id ? GetMasterExp(*id) : nullptr;
  if (entry == nullptr) {
    qorfprintf(stderr, "Call to expeval with invalid index %d\n", id ? *id : -1);
    qorfprintf(stderr, "No binary tree created with this index\n");
    return 0;
  }
  const int quiet = CurrentForest()->quietLevel;
  int ok = 1;
  int crossing = 0;
  const double v = EvaluateTree(entry->tree, vars, &ok, &crossing, quiet);
  if (value) *value = v;
  if (!ok && quiet <= 1) ShowTokensAndValues(entry, vars, stderr);
  if (crossing) disloc_(&crossing);
  return ok;
}

void ShowTokensAndValues(const MasterExp *entry, const double *vars, FILE *stream) {
  if (entry == nullptr) return;
  qorfprintf(stream, "Expression variables values :\n");
  for (int i = 0; i < entry->nvars; ++i) {
    const char *name = entry->names && entry->names[i] ? entry->names[i] : "(null)";
    if (vars) qorfprintf(stream, "%s = %lf\n", name, vars[i]);
    else qorfprintf(stream, "%s\n", name);
  }
}

}  // extern "C"
