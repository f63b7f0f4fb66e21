// The source file of one generated table: a C++ array of rows in the
// library's table namespace, each value in the shortest form that reads back
// as the same double.
#ifndef QOR_TOOLS_SATGEN_TABLE_SOURCE_H
#define QOR_TOOLS_SATGEN_TABLE_SOURCE_H

#include <array>
#include <span>
#include <string>

namespace satgen {

using HelmholtzRow = std::array<double, 5>;     // T, bubble p, dew p, v_l, v_v
using SaturationRow = std::array<double, 3>;   // p, v_l, v_v at a grid temperature

struct TableDescription {
  std::string name;     // the array's name, e.g. "data_H2O"
  std::string fluid;    // what the rows are, for the file's header (lines split at '\n')
  std::string command;  // how the file is regenerated
};

// The shortest decimal text of x that reads back as x.
std::string ShortestText(double x);

std::string HelmholtzTableSource(const TableDescription &table,
                                 std::span<const HelmholtzRow> rows);

// An array `const double name[rows][3]`; `grid` says where the rows lie.
std::string PengRobinsonTableSource(const TableDescription &table, const std::string &grid,
                                    std::span<const SaturationRow> rows);

// The rows `const double name[rows][3]` at the temperatures of the array
// `gridName`, which the home makes from its grid (the file does not repeat it).
std::string MbwrTableSource(const TableDescription &table, const std::string &gridName,
                            std::span<const SaturationRow> rows);

}  // namespace satgen

#endif
