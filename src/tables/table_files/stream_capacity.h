// How much data a file can hold: the bound a count declared in the file is
// checked against before it sizes any memory.
#ifndef QOR_TABLES_STREAM_CAPACITY_H
#define QOR_TABLES_STREAM_CAPACITY_H

#include <cstdio>

namespace qor::tables {

// The most values (numbers, columns of a row) the file behind the stream can
// hold: one per byte of the file, as each takes at least one character. 0
// for a stream that is no regular file: a pipe's size proves no data.
long long MostValuesInFile(FILE *f);

}  // namespace qor::tables
#endif
