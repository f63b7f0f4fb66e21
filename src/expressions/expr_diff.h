/* Symbolic differentiation of expression trees, and the derivative entry
 * points of the expression store. Derivative trees are built node by node by
 * the rules of calculus; the store simplifies and keeps them beside their
 * expression. Internal services with C linkage, not exported. */
#ifndef QOR_EXPR_DIFF_H
#define QOR_EXPR_DIFF_H

#include "expressions/expr_tree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new, unsimplified tree for the partial derivative of `node` with respect
 * to the variable at position k (0-based), its root attached to `parent`;
 * NULL for a NULL node. The source tree is not changed. Every node of the
 * result starts with an unset branch: a derivative holds its own branches.
 * Works without recursion on trees of any depth. */
BinaryTree *DifferentiateBinaryTree(const BinaryTree *node, int k, BinaryTree *parent);
/* The derivative of a function node, and of asin, acos, asinh or acosh; an
 * unknown function gives the constant 0 after a message. */
BinaryTree *GetFunctionDerivative(const BinaryTree *node, int k, BinaryTree *parent);
BinaryTree *GetAsinDerivative(BinaryTree *parent, const BinaryTree *node, int k);

/* Creates an expression from `text` and replaces its tree by the *n-th order
 * derivative with respect to indexes[0..*n-1] (1-based), in that order, with
 * no simplification in between. The new id, or -1 (the expression freed). */
int DifferExpression(const char *text, int nvars, char **names, int *n, int *indexes);

/* *value = the first derivative of expression *id with respect to variable
 * *k (1-based); the second with respect to k[0] and k[1] (either order).
 * Each derivative tree is built and simplified at the first request and kept
 * with the expression. 1, or 0 after a domain error or for invalid input. */
int expevald_(int *id, int *k, double *vars, double *value);
int expevald2_(int *id, int *k, double *vars, double *value);

#ifdef __cplusplus
}
#endif
#endif
