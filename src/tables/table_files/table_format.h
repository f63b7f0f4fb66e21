/* Table format codes: the word a table file header declares, the number of
 * axes of each format, and the check a reader makes of a file's format. */
#ifndef QOR_TABLES_TABLE_FORMAT_H
#define QOR_TABLES_TABLE_FORMAT_H

#include "tables/table_files/table_header.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int TableFormat;

enum {
  TABLE_FORMAT_UNOPENED = -2, /* the file cannot be opened (GetTableFormat) */
  TABLE_FORMAT_UNKNOWN = -1,  /* no format line, or a word no code matches */
  TABLE_FORMAT_1D = 0,        /* 2D..8D follow: 1..7 */
  TABLE_FORMAT_8D = 7,
  TABLE_FORMAT_T1D = 8,
  TABLE_FORMAT_XY = 9,
  TABLE_FORMAT_0D = 10,
  TABLE_FORMAT_T3D = 11,
  TABLE_FORMAT_RSM = 12, /* response surface, recognised by its contents */
  TABLE_FORMAT_MULTILINES = 13
};

/* Bytes a TableFormatName destination must hold. */
#define QOR_TABLE_FORMAT_NAME_SIZE 16

/* The code of a header word, each known word taken as a prefix ("1Dx" is
 * 1D); -1 when none matches. */
int TableFormatFromName(const char *word);
/* Copies the header word of code into text (QOR_TABLE_FORMAT_NAME_SIZE
 * bytes): 1, or 0 with "unknown" for a code without a word. */
int TableFormatName(char *text, int code);
/* 0..7 for a dimension 1..8, else -1. */
int DimToTableFormat_(int *dim);
/* Number of axes of the header's format (1 for codes without one). */
int TableFormatToDim_(TableHeader *header);
/* 1 when found is -1 or equals expected; else a message naming the file and
 * both formats, and 0. */
int CheckTableFormat(const char *name, int expected, int found);

#ifdef __cplusplus
}
#endif
#endif
