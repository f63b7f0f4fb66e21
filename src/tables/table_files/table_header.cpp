// Reading the "#" header lines of a table file.
#include "tables/table_files/table_header.h"
#include "tables/table_files/xy_column_units.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/text/number_reader.h"
#include "runtime/text/strings.h"
#include "tables/table_files/stream_capacity.h"
#include "tables/table_files/table_format.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One header line from the stream, the leading '#' already read: the first
// QOR_TABLE_HEADER_LINE_MAX characters (the '#' counts), the rest dropped.
// The line ends at a line feed, a carriage return or the end of the file.
std::string ReadHeaderLine(FILE *f) {
  std::string line = "#";
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n' && c != '\r') {
    if (line.size() < QOR_TABLE_HEADER_LINE_MAX) line.push_back(static_cast<char>(c));
  }
  if (c != EOF) std::ungetc(c, f);
  return line;
}

// The next white-space-delimited token from *p, as a "%s" conversion reads it.
bool NextToken(const char *&p, std::string &token) {
  while (*p != '\0' && IsBlank(*p)) ++p;
  const char *start = p;
  while (*p != '\0' && !IsBlank(*p)) ++p;
  token.assign(start, p);
  return !token.empty();
}

// "# %d": the integer after the '#' and any blanks, or -1.
int ScanCount(const std::string &line) {
  int value = -1;
  return QorParseInt(line.c_str() + 1, &value, nullptr) == 1 ? value : -1;
}

// "# Table format: %s": the code of the word, or -1.
int ScanFormat(const std::string &line) {
  const char *p = line.c_str() + 1;
  while (IsBlank(*p)) ++p;
  static const char kTag[] = "Table";
  if (std::strncmp(p, kTag, sizeof kTag - 1) != 0) return TABLE_FORMAT_UNKNOWN;
  p += sizeof kTag - 1;
  while (IsBlank(*p)) ++p;
  static const char kFormat[] = "format:";
  if (std::strncmp(p, kFormat, sizeof kFormat - 1) != 0) return TABLE_FORMAT_UNKNOWN;
  p += sizeof kFormat - 1;
  std::string word;
  return NextToken(p, word) ? TableFormatFromName(word.c_str()) : TABLE_FORMAT_UNKNOWN;
}

// "# %s = %s": the key and the unit, or false when both are not there.
bool ScanUnit(const std::string &line, std::string &key, std::string &unit) {
  const char *p = line.c_str() + 1;
  if (!NextToken(p, key)) return false;
  while (IsBlank(*p)) ++p;
  if (*p != '=') return false;
  ++p;
  return NextToken(p, unit);
}

// The axis number of a key "axis<k>_unit", or 0 when the key has another form.
int AxisOfKey(const std::string &key) {
  if (key.rfind("axis", 0) != 0) return 0;
  int axis = 0;
  const char *end = nullptr;
  if (QorParseInt(key.c_str() + 4, &axis, &end) != 1) return 0;
  return std::strcmp(end, "_unit") == 0 ? axis : 0;
}

using qor::tables::HeaderUnitLine;

struct HeaderState {
  explicit HeaderState(TableHeader *h) : header(h) {}
  TableHeader *header;    // NULL when only the format is kept
  bool formatSeen = false;
  bool unitLineSeen = false;
  std::vector<HeaderUnitLine> units;  // kept until the header is complete
  long long mostColumns = 0;  // the columns the file can hold (XY units)
  // Where an XY header's unit lines go when its reader applies them itself,
  // once it knows the columns; NULL to apply them here.
  std::vector<HeaderUnitLine> *deferredXY = nullptr;
};

// Applies the unit declarations under the format the header ends with, so
// that a format line after a unit line cannot leave the units array sized
// for another format: 1, or 0 after a message.
int ApplyUnitLines(HeaderState &state) {
  TableHeader *h = state.header;
  if (h->format == TABLE_FORMAT_XY) {
    if (state.deferredXY != nullptr) {
      *state.deferredXY = std::move(state.units);
    } else {
      // An XY axis is a column: one beyond what the file can hold is ignored.
      const long long most = std::min<long long>(state.mostColumns, INT_MAX);
      qor::tables::ApplyXYColumnUnits(h, state.units, static_cast<int>(most));
    }
    return 1;
  }
  const int dim = TableFormatToDim_(h);
  if (h->unitCount < dim + 2) ResizeTableHeaderUnits(h, dim + 2);
  for (const HeaderUnitLine &line : state.units) {
    if (line.key == "table_unit") {
      ResetNewString(&h->units[0], line.unit.c_str());
      continue;
    }
    const int axis = AxisOfKey(line.key);
    if (axis < 1) continue;  // not an axis key, or an axis number that fits no axis
    if (axis > dim) {
      qorfprintf(stderr, "\nTrying to set axis %d unit on table having only %d axes.\n", axis,
                 dim);
      return 0;
    }
    ResetNewString(&h->units[axis], line.unit.c_str());
  }
  return 1;
}

// Notes a unit line: 1, or 0 after a message when no format line came first.
int NoteUnitLine(HeaderState &state, const std::string &line) {
  if (!state.formatSeen) {
    qorfprintf(stderr, "\nTrying to extract unit data with undefined table format.\n");
    return 0;
  }
  state.unitLineSeen = true;
  HeaderUnitLine unit;
  if (ScanUnit(line, unit.key, unit.unit)) state.units.push_back(std::move(unit));
  return 1;
}

// The common loop of reading and skipping a header: 1, or 0 after a message.
int ReadHeaderLines(FILE *f, HeaderState &state, int *format) {
  int c = std::getc(f);
  while (c == '#') {
    const std::string line = ReadHeaderLine(f);
    if (line.find("Table format:") != std::string::npos) {
      *format = ScanFormat(line);
      state.formatSeen = true;
    }
    if (state.header != nullptr) {
      if (line.find("rows") != std::string::npos) state.header->rows = ScanCount(line);
      if (line.find("columns") != std::string::npos) state.header->columns = ScanCount(line);
      if (line.find("_unit") != std::string::npos && NoteUnitLine(state, line) == 0) return 0;
    }
    do c = std::getc(f);
    while (c == '\n' || c == '\r');
  }
  if (c != EOF) std::ungetc(c, f);
  if (state.header != nullptr && state.unitLineSeen) return ApplyUnitLines(state);
  return 1;
}

}  // namespace

extern "C" {

TableHeader *NewTableHeader(void) {
  auto *header = static_cast<TableHeader *>(std::malloc(sizeof(TableHeader)));
  if (header == nullptr) {
    qorfprintf(stderr, "Memory allocation failed.\n");
    QorExit(1);
    return nullptr;
  }
  header->format = TABLE_FORMAT_UNKNOWN;
  header->rows = -1;
  header->columns = -1;
  header->units = nullptr;
  header->unitCount = 0;
  return header;
}

void FreeTableHeader(TableHeader *header) {
  if (header == nullptr) return;
  ResizeTableHeaderUnits(header, 0);
  std::free(header);
}

int ResizeTableHeaderUnits(TableHeader *header, int n) {
  if (n < 0) n = 0;
  for (int i = n; i < header->unitCount; ++i) std::free(header->units[i]);
  if (n == 0) {
    std::free(header->units);
    header->units = nullptr;
    header->unitCount = 0;
    return 0;
  }
  auto *units = static_cast<char **>(std::realloc(header->units, sizeof(char *) * n));
  if (units == nullptr) {
    MemoryError("ResizeTableHeaderUnits");
    return header->unitCount;
  }
  for (int i = header->unitCount; i < n; ++i) units[i] = nullptr;
  header->units = units;
  header->unitCount = n;
  return n;
}

int ReadTableHeader(FILE *stream, TableHeader *header) {
  HeaderState state(header);
  state.mostColumns = qor::tables::MostValuesInFile(stream);
  return ReadHeaderLines(stream, state, &header->format);
}

void SkipTableHeader(FILE *stream, int *format) {
  HeaderState state(nullptr);
  int found = TABLE_FORMAT_UNKNOWN;
  ReadHeaderLines(stream, state, &found);
  if (format != nullptr) *format = found;
}

}  // extern "C"

int qor::tables::ReadTableHeaderDeferringXYUnits(FILE *stream, TableHeader *header,
                                                 std::vector<HeaderUnitLine> *columnUnits) {
  HeaderState state(header);
  state.mostColumns = qor::tables::MostValuesInFile(stream);
  state.deferredXY = columnUnits;
  return ReadHeaderLines(stream, state, &header->format);
}

void qor::tables::ApplyXYColumnUnits(TableHeader *header, const std::vector<HeaderUnitLine> &lines,
                                     int columns) {
  for (const HeaderUnitLine &line : lines) {
    const int axis = AxisOfKey(line.key);
    // "table_unit", other keys and columns the table does not have: ignored,
    // and sized no array.
    if (axis < 1 || axis > columns) continue;
    if (axis > header->unitCount) ResizeTableHeaderUnits(header, axis);
    ResetNewString(&header->units[axis - 1], line.unit.c_str());
  }
}
