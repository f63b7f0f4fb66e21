/* The expression, global-parameter, hidden-value and n-D table services that
 * the value readers call. Declared here until their own subsystems provide
 * them. */
#ifndef QOR_EXPRESSION_SEAM_H
#define QOR_EXPRESSION_SEAM_H

/* The expression store: CheckExpression, EvaluateExpression, expfree_. */
#include "expressions/expressions.h"
/* The global-parameter store: GetRealExpressionValue, GetTextGlobalParam. */
#include "expressions/gp_store.h"
/* Hidden values: qorhydfdts. */
#include "expressions/hidden/hidden_cipher.h"
/* The n-D table index: getndrank_. */
#include "tables/spline_services.h"
#endif
