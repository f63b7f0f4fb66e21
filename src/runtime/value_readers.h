/* Readers of values from the model's text files and from arrays of texts:
 * plain reals, integers and texts, values given as expressions over the global
 * parameters, bounded numbers and file names, and the expression-driven
 * rewriting of an n-D table. A reader handed a message passes it to
 * DisplayMessage (which ends the run) at its first failed read. */
#ifndef QOR_VALUE_READERS_H
#define QOR_VALUE_READERS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* n reals ("%le") and then m integers ("%d"): 1, or 0 after msg. */
int GetValues(FILE *f, double *reals, int n, int *ints, int m, const char *msg);
/* Up to n integers; returns how many were read. */
int GetIntValues(FILE *f, int n, int *ints);
/* n non-empty lines, each replacing (and freeing) texts[i]: 1, or 0 after msg. */
int GetTextValues(FILE *f, char **texts, int n, const char *msg);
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
/* An integer (real) in [min, max], the rest of its line discarded; anything
 * else prints "Invalid data in file <path>." and ends the run. */
int GetAsciiInteger(FILE *f, int min, int max, const char *path);
double GetAsciiReal(FILE *f, double min, double max, const char *path);
/* A file name read from one line, a leading environment variable expanded,
 * "../" put in front when only that exists. New heap string; NULL at end of
 * file. */
char *GetFileNameFromText(FILE *f);
/* Applies the pre-expressions to the axis values and the post-expression to
 * every table value of an n-D table, in place: 1, or 0 when post is refused. */
int processdata_(int *ndim, int *counts, double *axes, double *values, char **pre,
                 const char *post, char **names);

#ifdef __cplusplus
}
#endif
#endif
