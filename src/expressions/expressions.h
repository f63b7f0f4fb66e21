/* The expression language as the rest of the system uses it: create an
 * expression from a text over named variables, evaluate it by id as often as
 * needed, free it. Also the tree services (simplifier, evaluator) that the
 * store and the differentiator share. Internal services with C linkage; none
 * of them is exported from the model library. */
#ifndef QOR_EXPRESSIONS_H
#define QOR_EXPRESSIONS_H

#include <stdio.h>

#include "expressions/expr_diff.h"
#include "expressions/expr_parser.h"
#include "expressions/expr_store.h"
#include "expressions/expr_tree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Simplifier. LocalSimplifyTree folds constant subtrees and removes neutral
 * elements in place, bottom-up. CompareTree gives 0 for equal trees (sums,
 * products, max and min compared in either argument order), else a positive
 * number. MeltTree replaces a node by its right (keepRight != 0) or left
 * child in place: the other child's subtree is freed, the node keeps its
 * parent. */
void LocalSimplifyTree(BinaryTree *node);
int CompareTree(const BinaryTree *a, const BinaryTree *b);
void MeltTree(BinaryTree *node, int keepRight);

/* Evaluator. EvaluateTree computes a tree for the variable values `vars`,
 * choosing or holding every branch by the discontinuity flag; *ok becomes 0
 * on a domain error and *crossing 1 when a held branch would change (the
 * caller reports that through disloc_). quiet is the store's quiet level. */
double EvaluateTree(BinaryTree *node, const double *vars, int *ok, int *crossing, int quiet);
/* The value of expression `id`; an invalid id ends the run. */
double EvaluateExpression(int id, double *vars);
/* *value = the value of expression *id; 1, or 0 after a domain error or for
 * an invalid id. */
int expeval_(int *id, double *vars, double *value);
/* Lists the entry's variables with their values on `stream`. */
void ShowTokensAndValues(const MasterExp *entry, const double *vars, FILE *stream);

#ifdef __cplusplus
}
#endif
#endif
