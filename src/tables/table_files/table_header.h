/* The header of a table file: the leading "#" lines that declare its format,
 * its row and column counts and the units of its axes and values. */
#ifndef QOR_TABLES_TABLE_HEADER_H
#define QOR_TABLES_TABLE_HEADER_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Characters of a header line that are interpreted; the rest is dropped. */
#define QOR_TABLE_HEADER_LINE_MAX 256

typedef struct TableHeader {
  int format;    /* a TableFormat code, -1 until a format line is read */
  int rows;      /* -1 until a rows line is read */
  int columns;   /* -1 until a columns line is read */
  /* Heap texts, NULL until the first unit line. Entry 0: unit of the table
   * values, entry i: unit of axis i; XY tables: entry i-1 is column i.
   * Entries may be NULL (no unit declared). */
  char **units;
  int unitCount; /* entries of units, 0 while units is NULL */
} TableHeader;

/* A new empty header; an allocation failure ends the run. */
TableHeader *NewTableHeader(void);
/* Frees the header and its unit texts; nothing for NULL. */
void FreeTableHeader(TableHeader *header);
/* Grows or shrinks units to n entries (new ones NULL), unitCount = n; n. */
int ResizeTableHeaderUnits(TableHeader *header, int n);

/* Reads the header lines of stream into header and leaves the stream at the
 * first data character: 1, or 0 after a message on the error stream. The
 * unit lines are applied once the header is complete, under the format it
 * ends with (a later format line overrides an earlier one); a unit line
 * before any format line is refused, and an XY axis number above the columns
 * the file can hold is ignored. */
int ReadTableHeader(FILE *stream, TableHeader *header);
/* Reads past the header lines the same way, keeping only the declared format
 * (written to *format when format is not NULL; -1 without a format line). */
void SkipTableHeader(FILE *stream, int *format);

#ifdef __cplusplus
}
#endif
#endif
