// The units of an XY table's columns: its header's unit lines are applied
// once the table's columns are known, so that a line for a column the table
// does not have is ignored without sizing any array for it.
#ifndef QOR_TABLES_XY_COLUMN_UNITS_H
#define QOR_TABLES_XY_COLUMN_UNITS_H

#include <cstdio>
#include <string>
#include <vector>

#include "tables/table_files/table_header.h"

namespace qor::tables {

// A unit line of a header: its key ("table_unit", "axis<k>_unit") and unit.
struct HeaderUnitLine {
  std::string key;
  std::string unit;
};

// Reads the header as ReadTableHeader does, except that the unit lines of a
// header that declares an XY table are handed back in *columnUnits instead of
// applied: its reader applies them with ApplyXYColumnUnits once it knows the
// columns of the table.
int ReadTableHeaderDeferringXYUnits(FILE *stream, TableHeader *header,
                                    std::vector<HeaderUnitLine> *columnUnits);
// Gives column k of an XY header the unit of its "axis<k>_unit" line, for k
// from 1 to columns; the units array grows only as far as a declared column.
// A unit line for a column beyond them is ignored.
void ApplyXYColumnUnits(TableHeader *header, const std::vector<HeaderUnitLine> &lines,
                        int columns);

}  // namespace qor::tables
#endif
