// The thermal-capacity temperature columns of the steam network as netgen
// derives them from the network data: the rows each writes, in order, and
// the work of the family over one Jacobian, against the stated lists; and
// the same columns evaluated at real states of a run, each equal to the full
// residual at its perturbed point.
#include <algorithm>
#include <set>

#include "support/steam_column_checks.h"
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
  ASSERT_FALSE(qortest::StatedCounts("thermal").empty());
  qortest::ExpectStatedWork(SteamColumns::Get().Counts(ThermalColumns()), "thermal");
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

// At each base state every column of the family equals the full residual
// bit for bit, runs its listed steps, writes its stated rows in order and
// no other, and the family does its stated work; the convections of the
// walls of pipes 21 to 24 run before the middle capacity, the others after.
template <class Base>
class ThermalColumnsAtRun : public qortest::AtBaseTest<Base> {};
TYPED_TEST_SUITE(ThermalColumnsAtRun, qortest::BothBases, qortest::BaseNames);

TYPED_TEST(ThermalColumnsAtRun, EqualTheFullResidualAndWriteTheirRows) {
  const qortest::SteamRun &run = TestFixture::Run();
  ASSERT_TRUE(run.started()) << run.errors();
  const auto stated = qortest::StatedRows("thermal_rows.txt");
  ASSERT_EQ(stated.size(), 72u);
  const std::map<int, qortest::Steps> ran = qortest::ExpectColumnsEquivalent(run, stated);
  qortest::ExpectStatedWork(qortest::Work(ran), "thermal");

  const std::pair<int, int> convectionThenMiddle[] = {{140, 2}, {92, 24}, {97, 49}, {141, 26}};
  const std::pair<int, int> middleThenConvection[] = {{120, 10}};
  const auto position = [&](int column, const std::string &function, int number) {
    const qortest::Steps &steps = ran.at(column);
    for (size_t i = 0; i < steps.size(); ++i)
      if (qortest::CallName(steps[i].first, steps[i].second) == function &&
          (number < 0 || qortest::CallNumber(steps[i].first, steps[i].second) == number))
        return int(i);
    return -1;
  };
  const auto expectOrder = [&](int column, int middle, bool convectionFirst) {
    const int convection = position(column, "thgcv2_", -1), capacity = position(column, "thc000_", middle);
    ASSERT_GE(convection, 0) << column;
    ASSERT_GE(capacity, 0) << column;
    EXPECT_EQ(convection < capacity, convectionFirst) << column;
  };
  for (const auto &[column, middle] : convectionThenMiddle) expectOrder(column, middle, true);
  for (const auto &[column, middle] : middleThenConvection) expectOrder(column, middle, false);
}

}  // namespace
