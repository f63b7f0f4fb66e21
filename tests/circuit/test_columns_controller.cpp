// The controller columns of the steam network as netgen derives them from the
// network data: the rows each writes, in order, the family's work over one
// Jacobian, and every column that re-runs a controller, the implicit
// variable's controller always followed by the implicit row.
#include <set>

#include "support/steam_columns.h"

namespace {

using qortest::SteamColumns;

TEST(ControllerColumns, EachWritesItsStatedRowsInOrder) {
  const SteamColumns &steam = SteamColumns::Get();
  const auto stated = qortest::StatedRows("controller_rows.txt");
  ASSERT_EQ(stated.size(), 18u);
  for (const auto &[column, rows] : stated) EXPECT_EQ(steam.Rows(column), rows) << "column " << column;
}

TEST(ControllerColumns, TheFamilysWorkOverOneJacobian) {
  std::vector<int> columns;
  for (const auto &[column, rows] : qortest::StatedRows("controller_rows.txt")) columns.push_back(column);
  const std::map<std::string, int> counts = SteamColumns::Get().Counts(columns);
  for (const auto &[item, count] : qortest::StatedCounts("controller")) EXPECT_EQ(counts.at(item), count) << item;
}

// The controller is called 111 times over all columns; instance 7 in 42 of
// them, each time followed by the implicit row, the reset of its output and
// the row of its integral state.
TEST(ControllerColumns, EveryControllerEvaluationOverAllColumns) {
  const SteamColumns &steam = SteamColumns::Get();
  const std::set<int> instance7 = {2,  3,  10, 11, 14, 15, 26,  27,  30,  31,  50,  51,  54,  55,
                                   58, 59, 62, 63, 66, 67, 70,  71,  74,  75,  78,  79,  82,  83,
                                   86, 87, 90, 91, 98, 99, 142, 145, 146, 147, 148, 149, 150, 168};
  int calls = 0;
  std::set<int> reaching7;
  for (int c = 0; c < steam.NumColumns(); ++c) {
    const std::vector<qornet::Step> &steps = steam.Column(c);
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steam.Function(steps[i]) != "pid001_") continue;
      ++calls;
      if (steam.Number(steps[i]) != 7) continue;
      reaching7.insert(c);
      ASSERT_LT(i + 3, steps.size()) << c;
      EXPECT_EQ(steam.Text(steps[i + 1]), "row 168") << c;
      EXPECT_EQ(steam.Text(steps[i + 2]), "V2566:=y168") << c;
      EXPECT_EQ(steam.Text(steps[i + 3]), "row 142") << c;
    }
  }
  EXPECT_EQ(calls, 111);
  EXPECT_EQ(reaching7, instance7);
}

// Each instance is re-run in exactly the stated columns.
TEST(ControllerColumns, EachInstanceInItsStatedColumns) {
  const SteamColumns &steam = SteamColumns::Get();
  std::map<int, std::set<int>> found;
  for (int c = 0; c < steam.NumColumns(); ++c)
    for (const qornet::Step &s : steam.Column(c))
      if (steam.Function(s) == "pid001_") found[steam.Number(s)].insert(c);
  const auto stated = qortest::StatedRows("controller_evaluations.txt");
  ASSERT_EQ(stated.size(), 17u);
  for (const auto &[instance, columns] : stated)
    EXPECT_EQ(found[instance], std::set<int>(columns.begin(), columns.end())) << "instance " << instance;
}

}  // namespace
