#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/file_handle.h"
#include "runtime/messages.h"
#include "runtime/text/number_reader.h"
#include "tables/table_files.h"
#include "tables/table_files/xy_column_units.h"
#include "tables/table_files/xy_multiline_readers.h"

namespace {

struct HeaderDeleter {
  void operator()(TableHeader *header) const { FreeTableHeader(header); }
};
using HeaderHandle = std::unique_ptr<TableHeader, HeaderDeleter>;

struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
using Values = std::unique_ptr<double, FreeDeleter>;

// A table read from a file: each row as long as its own numbers.
using Rows = std::vector<std::vector<double>>;

// The XY table handed to the caller.
struct XYTable {
  int rows = -1;
  int columns = -1;
  Values values;
};

// Thrown inside the reader when a table cannot be held; reported once by the
// reader with the file name.
struct TableTooLarge {};

bool IsHexadecimal(const char *field) {
  if (*field == '+' || *field == '-') ++field;
  return field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
}

// The numbers at the start of one line: the separators and tabs count as
// blanks; each blank-separated field must begin with a number, which is taken
// (a field such as "2," gives 2), and the first field that does not ends the
// row. "nan", "inf" and hexadecimal fields are no numbers here.
std::vector<double> NumbersOfLine(std::string_view text, const char *separators) {
  std::string line(text);
  for (char &c : line) {
    if (c == '\t' || (separators != nullptr && c != '\0' && std::strchr(separators, c) != nullptr))
      c = ' ';
  }
  std::vector<double> numbers;
  size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    const char *field = line.c_str() + at;
    double value = 0.0;
    if (IsHexadecimal(field) || QorParseReal(field, &value, nullptr) != 1) break;
    numbers.push_back(value);
    const size_t fieldEnd = line.find(' ', at);
    at = fieldEnd == std::string::npos ? fieldEnd : line.find_first_not_of(' ', fieldEnd);
  }
  return numbers;
}

// The rest of the stream, as lines split at line feeds and carriage returns;
// every line that gives at least one number is a row.
Rows ReadRows(FILE *f, const char *separators) {
  std::string data;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);

  Rows rows;
  size_t start = 0;
  while (start <= data.size()) {
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    std::vector<double> row =
        NumbersOfLine(std::string_view(data).substr(start, end - start), separators);
    if (!row.empty()) rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

// Lays the rows out in column order; cells beyond a row's own numbers are 0.
XYTable ToColumnOrder(const Rows &rows) {
  XYTable table;
  size_t columns = 0;
  for (const auto &row : rows) columns = std::max(columns, row.size());
  const std::int64_t count = static_cast<std::int64_t>(rows.size()) * static_cast<std::int64_t>(columns);
  if (rows.size() > INT_MAX || columns > INT_MAX || count > INT_MAX) throw TableTooLarge{};
  table.rows = static_cast<int>(rows.size());
  table.columns = static_cast<int>(columns);
  if (count == 0) return table;
  table.values.reset(static_cast<double *>(std::calloc(static_cast<size_t>(count), sizeof(double))));
  if (!table.values) throw TableTooLarge{};
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) table.values.get()[r + c * rows.size()] = rows[r][c];
  }
  return table;
}

// A cached copy or a given table of that origin, with its units into header.
bool TakeFromStore(const char *name, int origin, TableHeader *header, XYTable &table) {
  int rows = 0;
  int columns = 0;
  double *values = nullptr;
  if (rtablexy_from_memory(name, &rows, &columns, &values, header, origin) < 0) return false;
  table.rows = rows;
  table.columns = columns;
  table.values.reset(values);
  return true;
}

// Reads the table from an opened file, caches it with one unit per column and
// reports its size. false after a message.
bool ReadFromFile(const char *name, FILE *f, const char *separators, TableHeader *header,
                  XYTable &table) {
  std::vector<qor::tables::HeaderUnitLine> columnUnits;
  if (qor::tables::ReadTableHeaderDeferringXYUnits(f, header, &columnUnits) == 0) {
    qorfprintf(stderr, "\nCheck header of file '%s'.\n", name);
    return false;
  }
  if (CheckTableFormat(name, TABLE_FORMAT_XY, header->format) == 0) return false;
  table = ToColumnOrder(ReadRows(f, separators));
  // A unit for a column the table does not have is ignored.
  qor::tables::ApplyXYColumnUnits(header, columnUnits, table.columns);
  qorprintf("\nNumber of points read from file %s :\n", name);
  qorprintf("%d points on %d rows and %d columns.\n", table.rows * table.columns, table.rows,
            table.columns);
  if (header->unitCount < table.columns) ResizeTableHeaderUnits(header, table.columns);
  rtablexy_add2(name, table.rows, table.columns, table.values.get(), header->units,
                TABLE_ORIGIN_FILE);
  return true;
}

// The entries of the caller's expected units before its NULL end, looking at
// no more than `columns` of them: a list of one unit per column needs no end.
int ExpectedUnitCount(char **expectedUnits, int columns) {
  int n = 0;
  while (n < columns && expectedUnits[n] != nullptr) ++n;
  return n;
}

// Converts column by column from the header's units to the expected ones.
void ConvertColumns(const TableHeader *header, char **expectedUnits, XYTable &table) {
  if (expectedUnits == nullptr || header->units == nullptr || !table.values) return;
  for (int c = 1; c <= table.columns && c <= header->unitCount; ++c) {
    const std::string what = "column " + std::to_string(c);
    ConvertTableValues(header->units[c - 1], expectedUnits[c - 1],
                       table.values.get() + static_cast<size_t>(c - 1) * table.rows, table.rows,
                       what.c_str());
  }
}

// The three places a table may come from, in order; false after a message.
bool FindTable(const char *name, const char *separators, TableHeader *header, XYTable &table) {
  if (TakeFromStore(name, TABLE_ORIGIN_FILE, header, table)) return true;
  qor::FileHandle file(CommonFopen(name, "r"));
  if (file) return ReadFromFile(name, file.get(), separators, header, table);
  if (TakeFromStore(name, TABLE_ORIGIN_GIVEN, header, table)) return true;
  qorfprintf(stderr, "Impossible to open file '%s'.", name);
  return false;
}

}  // namespace

extern "C" int rtablexy_(const char *name, int *rows, int *columns, double **values,
                         const char *separators, char **expectedUnits) {
  if (rows == nullptr || columns == nullptr || values == nullptr) return 0;
  *rows = -1;
  *columns = -1;
  *values = nullptr;
  if (name == nullptr) return 0;

  HeaderHandle header(NewTableHeader());
  XYTable table;
  try {
    if (!FindTable(name, separators, header.get(), table)) return 0;
  } catch (const std::bad_alloc &) {
    qorfprintf(stderr, "Memory allocation failed when reading '%s'.\n", name);
    return 0;
  } catch (const TableTooLarge &) {
    qorfprintf(stderr, "Memory allocation failed when reading '%s'.\n", name);
    return 0;
  }
  // Each column is converted with its own expected unit: a list that ends
  // before the last column cannot say what the others are.
  if (expectedUnits != nullptr) {
    const int given = ExpectedUnitCount(expectedUnits, table.columns);
    if (given < table.columns) {
      qorfprintf(stderr, "\nFile '%s' has %d columns whereas %d expected units are given.\n",
                 name, table.columns, given);
      return 0;
    }
  }
  ConvertColumns(header.get(), expectedUnits, table);
  *rows = table.rows;
  *columns = table.columns;
  *values = table.values.release();
  return 1;
}
