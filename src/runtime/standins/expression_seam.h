/* The expression, global-parameter, hidden-value and n-D table services that
 * the value readers call. Declared here until their own subsystems provide
 * them; only the n-D table index in expression_seam.cpp is still temporary. */
#ifndef QOR_EXPRESSION_SEAM_H
#define QOR_EXPRESSION_SEAM_H

/* The expression store: CheckExpression, EvaluateExpression, expfree_. */
#include "expressions/expressions.h"
/* The global-parameter store: GetRealExpressionValue, GetTextGlobalParam. */
#include "expressions/gp_store.h"
/* Hidden values: qorhydfdts. */
#include "expressions/hidden/hidden_cipher.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flat index of a grid point, first axis fastest. */
int getndrank_(const int *indices, const int *pointsPerAxis, int axes);

#ifdef __cplusplus
}
#endif
#endif
