/* The expression-driven rewriting of an n-D table's axes and values. */
#ifndef QOR_ND_TABLE_EXPRESSIONS_H
#define QOR_ND_TABLE_EXPRESSIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Applies the pre-expressions to the axis values and the post-expression to
 * every table value of an n-D table, in place: 1, or 0 when post is refused. */
int processdata_(int *ndim, int *counts, double *axes, double *values, char **pre,
                 const char *post, char **names);

#ifdef __cplusplus
}
#endif
#endif
