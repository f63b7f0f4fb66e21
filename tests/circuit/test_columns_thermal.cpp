// The thermal-capacity temperature columns of the steam network as netgen
// derives them from the network data: the rows each writes, in order, and
// the work of the family over one Jacobian, against the stated lists.
#include <algorithm>
#include <set>

#include "support/steam_columns.h"

namespace {

using qortest::SteamColumns;

std::vector<int> ThermalColumns() {
  std::vector<int> columns;
  for (const auto &[column, rows] : qortest::StatedRows("thermal_rows.txt")) columns.push_back(column);
  return columns;
}

TEST(ThermalColumns, EachWritesItsStatedRowsInOrder) {
  const SteamColumns &steam = SteamColumns::Get();
  const auto stated = qortest::StatedRows("thermal_rows.txt");
  ASSERT_EQ(stated.size(), 72u);
  std::set<int> distinct;
  for (const auto &[column, rows] : stated) {
    distinct.insert(column);
    EXPECT_EQ(steam.Rows(column), rows) << "column " << column;
  }
  EXPECT_EQ(distinct.size(), 72u);
}

TEST(ThermalColumns, TheFamilysWorkOverOneJacobian) {
  const std::map<std::string, int> stated = qortest::StatedCounts("thermal");
  ASSERT_FALSE(stated.empty());
  const std::map<std::string, int> counts = SteamColumns::Get().Counts(ThermalColumns());
  for (const auto &[item, count] : stated) EXPECT_EQ(counts.count(item) ? counts.at(item) : 0, count) << item;
}

// The convections of the walls of pipes 21 to 24 stand early in the
// residual's order: their outer-layer columns run the convection before the
// middle capacity; the other outer-layer columns after it.
TEST(ThermalColumns, WhereTheConvectionStandsInAnOuterLayerColumn) {
  const SteamColumns &steam = SteamColumns::Get();
  struct Case {
    int column;
    int middleCapacity;
    bool convectionFirst;
  };
  const Case cases[] = {{140, 2, true}, {92, 24, true}, {97, 49, true}, {141, 26, true}, {120, 10, false}};
  for (const Case &c : cases) {
    int convection = -1, middle = -1, position = 0;
    for (const qornet::Step &s : steam.Column(c.column)) {
      const std::string f = steam.Function(s);
      if (f == "thgcv2_" && convection < 0) convection = position;
      if (f == "thc000_" && steam.Number(s) == c.middleCapacity) middle = position;
      ++position;
    }
    ASSERT_GE(convection, 0) << c.column;
    ASSERT_GE(middle, 0) << c.column;
    EXPECT_EQ(convection < middle, c.convectionFirst) << "column " << c.column;
  }
}

}  // namespace
