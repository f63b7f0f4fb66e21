/* The one reader of numbers from table and data files.
 *
 * Table files were written for a C runtime whose scanf stops at "inf", "nan"
 * and hexadecimal floats, where glibc's scanf reads them. Every number taken
 * from such a file therefore goes through these functions instead of scanf:
 *
 *   real    [sign] digits [. digits] | [sign] . digits, then an exponent
 *           (e or E, optional sign, digits) only when at least one digit
 *           follows it.
 *   integer [sign] digits.
 *
 * Leading white space is skipped. The longest prefix of that form is taken
 * and converted exactly (locale-independent); the rest stays unread, so
 * "0x1p3" reads as 0 and leaves "x1p3", "1e+" reads as 1 and leaves "e+".
 * A real beyond the double range gives +-infinity, a tiny one 0 or the
 * nearest subnormal, as strtod does. An integer beyond the int range is
 * clamped to INT_MAX or INT_MIN, so callers' range checks refuse it. */
#ifndef QOR_NUMBER_READER_H
#define QOR_NUMBER_READER_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stream readers, with the results of a one-conversion fscanf: 1 read, 0 the
 * next character after white space is not a number (the stream is left at
 * it), EOF at the end of the stream before any such character. */
int QorReadReal(FILE *f, double *value);
int QorReadInt(FILE *f, int *value);

/* Text readers: 1 with *value set and *end (when end is not NULL) just after
 * the number; 0 with *end = text when no number starts there (after blanks). */
int QorParseReal(const char *text, double *value, const char **end);
int QorParseInt(const char *text, int *value, const char **end);

#ifdef __cplusplus
}
#endif
#endif
