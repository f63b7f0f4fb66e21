/* The process-wide in-memory table stores, one per kind of table: 0D, n-D
 * (which also holds 1D, 2D and 3D tables as tables of 1, 2 or 3 axes), T1D,
 * T3D, multi-line and XY.
 *
 * An entry carries an origin: 1 for a table a caller gave in memory, 2 for
 * the cached copy of a file a reader has read, so that each table file is
 * parsed once per run. Adding copies everything given (callers keep their
 * arrays); taking hands out new copies (callers own and free them). Lookups
 * take the first entry, in the order added, with the name and origin asked
 * for. Every store is emptied at the end of the run. */
#ifndef QOR_TABLES_TABLE_STORE_H
#define QOR_TABLES_TABLE_STORE_H

#include "tables/table_files/table_header.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { TABLE_ORIGIN_GIVEN = 1, TABLE_ORIGIN_FILE = 2 };

/* Adders return the new number of entries of their store. Unit arrays hold
 * as many entries as the kind keeps (n-D: dim + 1, T1D: 3, T3D: 4, XY: one
 * per column) or are NULL; entries may be NULL. When a header is given to a
 * take, its units become a copy of the entry's units. */

/* 0D: a list of values; no units kept. Take: the count, or -1. */
int rtable0d_add(const char *name, int count, double *values);
int rtable0d_add2(const char *name, int count, double *values, char **units, int origin);
int rtable0d_from_memory(const char *name, int *count, double **values, int origin);
int rtable0d_exist(const char *name);

/* n-D: dim axes, points per axis, axis values (axis 1 first), table values
 * (first axis varying fastest). A take with *dim > 0 refuses an entry of
 * another dimension (message, -1); otherwise it writes the stored dimension
 * into *dim and returns the number of table values. */
int rtablend_add(const char *name, int dim, int *points, double *axes, double *values,
                 char **units);
int rtablend_add2(const char *name, int dim, int *points, double *axes, double *values,
                  char **units, int origin);
int rtablend_from_memory(const char *name, int *dim, int **points, double **axes,
                         double **values, TableHeader *header, int origin);
/* 1 when a given table of that name exists (its dimension into *dim when
 * dim is not NULL), else 0. */
int rtablend_exist(const char *name, int *dim);

/* 1D, 2D, 3D: n-D entries of 1, 2, 3 axes. Takes return the n-D result and
 * set the counts to -1 when nothing is found. */
int rtable1d_add(const char *name, int count, double *x, double *y);
int rtable1d_add2(const char *name, int count, double *x, double *y, char **units, int origin);
int rtable1d_from_memory(const char *name, int *count, double **x, double **y,
                         TableHeader *header, int origin);
int rtable2d_add(const char *name, int nx, int ny, double *x, double *y, double *z);
int rtable2d_from_memory(const char *name, int *nx, int *ny, double **x, double **y, double **z,
                         int origin);
int rtable3d_add(const char *name, int nx, int ny, int nz, double *x, double *y, double *z,
                 double *values);
int rtable3d_from_memory(const char *name, int *nx, int *ny, int *nz, double **x, double **y,
                         double **z, double **values, int origin);

/* T1D: slices of 1-D curves. counts: points per slice; x, u: all points,
 * slice after slice; y: one per slice. Units: table, x, y. Take: the slice
 * count, or -1. */
int rtablemd_add(const char *name, int slices, int *counts, double *x, double *y, double *u,
                 char **units);
int rtablemd_add2(const char *name, int slices, int *counts, double *x, double *y, double *u,
                  char **units, int origin);
int rtablemd_from_memory(const char *name, int **counts, double **x, double **y, double **u,
                         TableHeader *header, int origin);
int rtablemd_exist(const char *name);

/* T3D: parts of T1D tables. slices: total over all parts; counts: points per
 * slice (all parts); sliceCounts: slices per part; z: one per part. Units:
 * table, x, y, z. Take: the total slice count (parts through *parts), or -1. */
int rtablem3d_add(const char *name, int parts, int slices, int *counts, int *sliceCounts,
                  double *x, double *y, double *z, double *u, char **units);
int rtablem3d_add2(const char *name, int parts, int slices, int *counts, int *sliceCounts,
                   double *x, double *y, double *z, double *u, char **units, int origin);
int rtablem3d_from_memory(const char *name, int *parts, int **counts, int **sliceCounts,
                          double **x, double **y, double **z, double **u, TableHeader *header,
                          int origin);
int rtablem3d_exist(const char *name);

/* Multi-line: a list of text lines; no units. The take returns a new array
 * of new texts (lines beginning with "#" left out when *skip is set) with
 * *count the lines handed out, or NULL with *count -1. */
int rtable_multi_line_add(const char *name, char **lines, int count);
int rtable_multi_line_add2(const char *name, char **lines, int count, int origin);
char **rtableml_from_memory(const char *name, int *count, int *skip, int origin);
int rtableml_exist(const char *name);

/* XY: rows x columns values in column order (row r, column c at r + c*rows);
 * one unit per column. Take: rows * columns, or -1 with rows = columns = 0. */
int rtablexy_add(const char *name, int rows, int columns, double *values, char **units);
int rtablexy_add2(const char *name, int rows, int columns, double *values, char **units,
                  int origin);
int rtablexy_from_memory(const char *name, int *rows, int *columns, double **values,
                         TableHeader *header, int origin);
int rtablexy_exist(const char *name);

/* *copy = new heap copy of text (NULL for NULL): 1; 0 after a message for a
 * NULL destination or a failed allocation. */
int LocalCopyString(char **copy, const char *text);
/* A new array of copies of the count texts of list (those beginning with "#"
 * left out when skip is 1), *copied = the number copied; NULL with *copied 0
 * for a NULL list or a count of 0 (or when nothing is left). */
char **CopyStringList(char **list, int count, int *copied, int skip);

#ifdef __cplusplus
}
#endif
#endif
