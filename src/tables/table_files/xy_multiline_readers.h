/* Readers of the free-form table files: free rows of numbers (XY) and lists
 * of text lines (MULTILINES). Like every table reader they look for a cached
 * copy of an earlier read of the same name first, then the file, then a table
 * given in memory under that name, and cache what they read from a file. */
#ifndef QOR_TABLES_XY_MULTILINE_READERS_H
#define QOR_TABLES_XY_MULTILINE_READERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads rows of numbers, one row per line after an optional header (format
 * XY, units per column as "axisK_unit" for column K). Blanks, tabs and the
 * characters of separators (or NULL) separate the numbers; a row ends at its
 * first field that is not a number; rows may differ in length, the longest
 * gives the column count, and cells beyond a row's own numbers are 0.
 * *values: a new array of rows x columns doubles in column order (row r,
 * column c at r + c * rows), converted column by column into expectedUnits
 * when given: one unit per column ("" leaves a column as read). The list is
 * read up to its first NULL entry or the file's column count, whichever comes
 * first, so a list that may be shorter than the file's rows must end with
 * NULL; a file with more columns than the list has units is refused. A unit
 * declared for a column the file does not have is refused too. Returns 1, or
 * 0 with rows and columns -1 and values NULL. */
int rtablexy_(const char *name, int *rows, int *columns, double **values, const char *separators,
              char **expectedUnits);

/* Reads the non-empty lines of a file (line ends and leading blanks removed,
 * lines of any length), leaving out those beginning with "#" when *skip is set.
 * Returns a new array of *count new texts (free each and the array), or NULL:
 * *count -1 when neither the file nor a given table exists, 0 when no line is
 * left. */
char **rtableml_(const char *name, int *count, int *skip);

#ifdef __cplusplus
}
#endif
#endif
