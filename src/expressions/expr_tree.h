/* Expression trees: the node record shared by the parser, the simplifier, the
 * differentiator and the evaluator, the function table, and the node
 * constructors, copy and release. A tree owns all its nodes; nodes are heap
 * records allocated here and released only through DestroyTree (or MeltTree). */
#ifndef QOR_EXPR_TREE_H
#define QOR_EXPR_TREE_H

#include <limits.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Node kinds. The parsing-only kinds never survive in a finished tree. */
enum {
  QOR_NODE_INVALID = 0, /* parsing only */
  QOR_NODE_FUNCTION = 1,
  QOR_NODE_VARIABLE = 2,
  QOR_NODE_CONSTANT = 3,
  QOR_NODE_OPEN = 4,  /* parsing only */
  QOR_NODE_CLOSE = 5, /* parsing only */
  QOR_NODE_ADD = 6,
  QOR_NODE_SUB = 7,
  QOR_NODE_MUL = 8,
  QOR_NODE_DIV = 9,
  QOR_NODE_POW = 10,
  QOR_NODE_COMMA = 11, /* parsing only */
  QOR_NODE_GT = 12,
  QOR_NODE_GE = 13,
  QOR_NODE_LT = 14,
  QOR_NODE_LE = 15,
  QOR_NODE_EQ = 16,
  QOR_NODE_NE = 17,
  QOR_NODE_AND = 18,
  QOR_NODE_OR = 19,
  QOR_NODE_NOT = 20 /* parsing only: turned into == with 0 */
};

/* Function numbers, the positions in the function table. */
enum {
  QOR_FN_SIN = 0, QOR_FN_COS, QOR_FN_TAN, QOR_FN_ASIN, QOR_FN_ACOS, QOR_FN_ATAN,
  QOR_FN_ATAN2, QOR_FN_ABS, QOR_FN_FABS, QOR_FN_SQRT, QOR_FN_EXP, QOR_FN_LOG,
  QOR_FN_LOG10, QOR_FN_MAX, QOR_FN_MIN, QOR_FN_SINH, QOR_FN_COSH, QOR_FN_TANH,
  QOR_FN_ASINH, QOR_FN_ACOSH, QOR_FN_ATANH, QOR_FN_SIGN, QOR_FN_LSQRTA, QOR_FN_MOD,
  QOR_FN_FLOOR, QOR_FN_CEIL, QOR_FN_ROUND, QOR_FN_SMIN, QOR_FN_SMAX, QOR_FN_SABS,
  QOR_FUNCTION_COUNT
};

/* The branch a node holds before its first evaluation. No branch a node can
 * choose (a comparison result, a sign, a clamp side, a rounded integer or a
 * cycle count) takes this value: integer results that would need it are not
 * held (see the evaluator). */
#define QOR_BRANCH_UNSET INT_MIN

typedef struct BinaryTree {
  int kind;      /* QOR_NODE_* */
  int index;     /* function number, variable position, or -1 */
  double value;  /* value of a constant node */
  int nargs;     /* argument count of a function node (-1: any), else -1 */
  int bracketed; /* 1 when the node heads a part that stood in brackets */
  int branch;    /* the branch held during evaluation; QOR_BRANCH_UNSET at first */
  struct BinaryTree *left;
  struct BinaryTree *right;
  struct BinaryTree *parent;
} BinaryTree;

/* The function table: names (matched without regard to case) and argument
 * counts (-1: any number, built as a chain). */
extern const char *const functions[QOR_FUNCTION_COUNT];
extern const int numargs[QOR_FUNCTION_COUNT];

/* A node of kind 0 with index -1, argument count -1, not bracketed, no
 * children, an unset branch and the given parent. */
BinaryTree *GetBinaryTreePtr(BinaryTree *parent);
BinaryTree *GetConstant(BinaryTree *parent, double value);
/* A function node for function number `number` with its table argument count. */
BinaryTree *GetFunction(BinaryTree *parent, int number);

/* A deep copy of every field, the copy's root attached to `parent`. */
BinaryTree *CopyTree(const BinaryTree *node, BinaryTree *parent);
/* Frees the node and everything below it. Does not touch the parent. */
void DestroyTree(BinaryTree *node);

/* 1 for the arithmetic operator kinds (6 to 10 and 12 to 20). */
int IsArithOp(int kind);

#ifdef __cplusplus
}

#include <memory>

namespace qor {
/* Ownership of a tree inside the expression code, so that a fatal error or an
 * early return never leaks a partly built tree. */
struct TreeDeleter {
  void operator()(BinaryTree *node) const noexcept { DestroyTree(node); }
};
using TreePtr = std::unique_ptr<BinaryTree, TreeDeleter>;

/* Copies a node's own fields (kind, index, value, argument count, brackets,
 * branch) onto `to`; the links to children and parent stay as they are. */
void CopyNodeFields(const BinaryTree *from, BinaryTree *to);
}  // namespace qor
#endif
#endif
