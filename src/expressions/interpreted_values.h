/* Readers of values given as expressions over the global parameters, from the
 * model's text files and from arrays of texts; hidden values are deciphered
 * first. A reader handed a message passes it to DisplayMessage (which ends the
 * run) at its first failed read. */
#ifndef QOR_INTERPRETED_VALUES_H
#define QOR_INTERPRETED_VALUES_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* n + m lines, each evaluated as an expression; the integers are the values
 * truncated. 1, or 0 after msg at end of file or at a value that does not
 * evaluate. */
int GetAndInterpretValues(FILE *f, double *reals, int n, int *ints, int m, const char *msg);
/* n lines, each expanded over the text global parameters into texts[i]. */
int GetAndInterpretTextValues(FILE *f, char **texts, int n, const char *msg);
/* The same over an array of texts from texts[*next], advancing *next; a value
 * that does not evaluate passes msg on and the reading goes on (result 0). */
int qorGetAndInterpretValuesFromCharArray(char **texts, int *next, double *reals, int n,
                                          int *ints, int m, const char *msg);
int qorGetAndInterpretTextValuesFromCharArray(char **texts, int *next, char **values, int m);

#ifdef __cplusplus
}
#endif
#endif
