/* The expression, global-parameter, hidden-value and n-D table services that
 * the value readers call. Declared here until their own subsystems provide
 * them; the definitions in expression_seam.cpp are temporary. */
#ifndef QOR_EXPRESSION_SEAM_H
#define QOR_EXPRESSION_SEAM_H

/* The expression store: CheckExpression, EvaluateExpression, expfree_. */
#include "expressions/expressions.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Evaluates text over the numeric global parameters into *value: 1, or 0
 * after "\nUnable to interpret the value for expression '%s'.\n". */
int GetRealExpressionValue(const char *text, double *value);
/* New heap string: text with its global-parameter references expanded. */
char *GetTextGlobalParam(const char *text);
/* Deciphers a hidden "$0"/"$1" value into buffer (capacity characters; the
 * buffer may be replaced by a larger one); the buffer holding the result, or
 * NULL when the text does not decipher (buffer untouched). */
char *qorhydfdts(char *buffer, unsigned *capacity, const char *text);

/* Flat index of a grid point, first axis fastest. */
int getndrank_(const int *indices, const int *pointsPerAxis, int axes);

#ifdef __cplusplus
}
#endif
#endif
