/* Readers of values from the model's text files and from arrays of texts:
 * plain reals, integers and texts, bounded numbers and file names. A reader
 * handed a message passes it to DisplayMessage (which ends the run) at its
 * first failed read. (Values given as expressions are read by
 * expressions/interpreted_values.h.) */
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
/* An integer (real) in [min, max], the rest of its line discarded; anything
 * else prints "Invalid data in file <path>." and ends the run. */
int GetAsciiInteger(FILE *f, int min, int max, const char *path);
double GetAsciiReal(FILE *f, double min, double max, const char *path);
/* A file name read from one line, a leading environment variable expanded,
 * "../" put in front when only that exists. New heap string; NULL at end of
 * file. */
char *GetFileNameFromText(FILE *f);
#ifdef __cplusplus
}
#endif
#endif
