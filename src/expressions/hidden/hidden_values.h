/* Hidden values in the model's text files: a value written as a "@#$"
 * envelope is deciphered where it is read. */
#ifndef QOR_HIDDEN_VALUES_H
#define QOR_HIDDEN_VALUES_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One line, trimmed of white space at both ends, a hidden value deciphered;
 * the result replaces the line in *buf. 1, or 0 at end of file. */
int QorReadLine3_(FILE *f, char **buf, unsigned *size);
/* text itself, or for a text beginning "@#$" its deciphered value, which lives
 * in one buffer that the next such call reuses. */
const char *qorhydgetval(const char *text);

#ifdef __cplusplus
}
#endif
#endif
