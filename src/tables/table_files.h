/* Table files named in submodel parameters: opening by name, format
 * detection, unit conversion and the readers of value lists, grids and
 * sliced tables. Include this one header to use them.
 *
 * Every reader looks for a table in this order: a cached copy of an earlier
 * read of the same name, the file, a table given in memory under that name.
 * A file read successfully is cached unconverted with its header units; the
 * arrays handed to the caller are always new (the caller frees them with
 * free) and converted into the caller's expected units when given.
 *
 * Expected units: an array indexed like the header units (entry 0 the table
 * values, entry i axis i; sliced tables: 0 u, 1 x, 2 y, 3 z). A NULL array,
 * or a NULL or empty entry, means no conversion of that part. */
#ifndef QOR_TABLES_TABLE_FILES_H
#define QOR_TABLES_TABLE_FILES_H

#include <stdio.h>

#include "tables/table_files/table_format.h"
#include "tables/table_files/table_header.h"
#include "tables/table_files/table_store.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest table file name accepted. */
#define QOR_TABLE_NAME_MAX 512

/* Opens a table file by a name that may hold "${full_circuit_name}" at its
 * start, "${circuit_name}" anywhere or a leading environment variable;
 * backslashes count as slashes; a plain name that does not open is tried in
 * the circuit's directory. The stream, or NULL. No shell is involved. */
FILE *CommonFopen(const char *name, const char *mode);

/* The TableFormat code of a file: its header's format, else 12 for a
 * response surface ("Type of RSM:" in its first 10 lines), else the kind of
 * a table given in memory under that name; -2 (after a message) when the
 * file does not open and no such table exists. */
int GetTableFormat(const char *name);

/* Converts count values from fileUnit to expectedUnit (" is_difference" after
 * the expected unit: factor only). what names the values in the messages
 * ("axis", "table", ...) or is NULL. 1 converted (and reported on standard
 * output), 0 nothing to do, -1 failure (values unchanged, message). */
int ConvertTableValues(const char *fileUnit, const char *expectedUnit, double *values, int count,
                       const char *what);

/* 0D: one value per line. *count = values or -1; *values new or NULL. */
void rtable0du_(const char *name, int *count, double **values, char **expectedUnits);
void rtable0d_(const char *name, int *count, double **values);

/* 1D: x y pairs. *count = pairs or -1; x, y new or NULL. */
void rtable1du_(const char *name, int *count, double **x, double **y, char **expectedUnits);
void rtable1d_(const char *name, int *count, double **x, double **y);

/* Grids of 1 to 8 axes. *dim: the requested number of axes, or <= 0 to take
 * it from the header (written back). points: dim counts; axes: all axis
 * values, axis 1 first; values: the product of the counts, first axis
 * fastest. 1, or 0 with the three arrays NULL. */
int rtablend_(const char *name, int *dim, int **points, double **axes, double **values,
              char **expectedUnits);
/* 2D and 3D through rtablend_: x is the whole axis array (its first nx
 * entries are x), y (and z) new copies of the later axes. Counts -1 on
 * failure. */
int rtable2du_(const char *name, int *nx, int *ny, double **x, double **y, double **z,
               char **expectedUnits);
int rtable2d_(const char *name, int *nx, int *ny, double **x, double **y, double **z);
int rtable3du_(const char *name, int *nx, int *ny, int *nz, double **x, double **y, double **z,
               double **values, char **expectedUnits);
int rtable3d_(const char *name, int *nx, int *ny, int *nz, double **x, double **y, double **z,
              double **values);

/* T1D: blocks "y n" then n pairs "x u". Returns the slice count (counts,
 * y: one per slice; x, u: all points), or -1 with every array NULL. */
int rtablemd_(const char *name, int **counts, double **x, double **y, double **u,
              char **expectedUnits);
/* T3D: parts "z m" then m T1D blocks. Returns the total slice count with
 * *parts, counts per slice, slices per part, x, y, z, u; or -1 with every
 * array NULL. */
int rtablem3d_(const char *name, int *parts, int **counts, int **slices, double **x, double **y,
               double **z, double **u, char **expectedUnits);

#ifdef __cplusplus
}
#endif
#endif
