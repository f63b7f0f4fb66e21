// The columns of the steam network's volumes as netgen derives them from the
// network data: the pipes with heat exchange, the level vessels and the
// two-phase chambers. Each column writes its stated rows in order and makes
// its stated number of calls and inline equations; the two columns of a
// volume re-run the same calls in the same order.
#include <set>

#include "support/steam_columns.h"

namespace {

using qortest::SteamColumns;

struct Family {
  const char *name;        // key in family_counts.txt
  const char *rows;        // "column: rows" file
  const char *sizes;       // "column: calls equations rows" file
  size_t columns;          // how many columns the family has
  bool resetIsEquation;    // the family counts the implicit reset with the equations
};

// Pipes count the reset of the implicit unknown among their inline
// equations; the level vessels and chambers do not.
const Family kFamilies[] = {
    {"pipe", "pipe_rows.txt", "pipe_sizes.txt", 48, true},
    {"level", "level_rows.txt", "level_sizes.txt", 16, false},
    {"chamber", "chamber_rows.txt", "chamber_sizes.txt", 14, false},
};

std::vector<int> ColumnsOf(const Family &f) {
  std::vector<int> columns;
  for (const auto &[column, rows] : qortest::StatedRows(f.rows)) columns.push_back(column);
  return columns;
}

TEST(VolumeColumns, EachWritesItsStatedRowsInOrder) {
  const SteamColumns &steam = SteamColumns::Get();
  for (const Family &f : kFamilies) {
    const auto stated = qortest::StatedRows(f.rows);
    ASSERT_EQ(stated.size(), f.columns) << f.name;
    for (const auto &[column, rows] : stated) EXPECT_EQ(steam.Rows(column), rows) << f.name << " column " << column;
  }
}

TEST(VolumeColumns, EachMakesItsStatedCallsAndEquations) {
  const SteamColumns &steam = SteamColumns::Get();
  for (const Family &f : kFamilies) {
    const auto stated = qortest::StatedRows(f.sizes);
    ASSERT_EQ(stated.size(), f.columns) << f.name;
    for (const auto &[column, sizes] : stated) {
      ASSERT_EQ(sizes.size(), 3u) << f.name << " column " << column;
      int calls = 0, equations = 0, rows = 0;
      for (const qornet::Step &s : steam.Column(column)) {
        calls += s.kind == qornet::Step::Run || s.kind == qornet::Step::Macro;
        equations += s.kind == qornet::Step::Eq || (f.resetIsEquation && s.kind == qornet::Step::ImplicitReset);
        rows += s.kind == qornet::Step::Row || s.kind == qornet::Step::ImplicitRow;
      }
      EXPECT_EQ((std::vector<int>{calls, equations, rows}), sizes) << f.name << " column " << column;
    }
  }
}

TEST(VolumeColumns, TheFamilysWorkOverOneJacobian) {
  for (const Family &f : kFamilies) {
    ASSERT_FALSE(qortest::StatedCounts(f.name).empty()) << f.name;
    qortest::ExpectStatedWork(SteamColumns::Get().Counts(ColumnsOf(f)), f.name);
  }
}

// The pressure and the density column of one volume differ only in the
// copies of the perturbed state: the same calls in the same order (the
// collector TPFSCH00 1 apart, whose density column leaves out PID001 9).
TEST(VolumeColumns, BothColumnsOfAVolumeMakeTheSameCalls) {
  const SteamColumns &steam = SteamColumns::Get();
  auto calls = [&](int column) {
    std::vector<std::string> out;
    for (const qornet::Step &s : steam.Column(column))
      if (s.kind == qornet::Step::Run || s.kind == qornet::Step::Macro) out.push_back(steam.Text(s));
    return out;
  };
  const std::pair<int, int> pairs[] = {{2, 3},     {50, 51},   {95, 96},   {98, 99},   {145, 146},
                                       {166, 167}, {100, 101}, {113, 114}, {118, 119}};
  for (const auto &[pressure, density] : pairs)
    EXPECT_EQ(calls(pressure), calls(density)) << pressure << " and " << density;
}

// A level vessel's port pieces run in its own two columns and in no other.
TEST(VolumeColumns, PortPiecesRunOnlyInTheirVesselsColumns) {
  const SteamColumns &steam = SteamColumns::Get();
  std::map<std::string, std::set<int>> where;
  for (int c = 0; c < steam.NumColumns(); ++c)
    for (const qornet::Step &s : steam.Column(c)) {
      const std::string f = steam.Function(s);
      if (f.rfind("tpffs00_macro", 0) == 0 || f.rfind("tpfsch00_macro", 0) == 0)
        where[f.substr(0, f.find('_')) + " " + std::to_string(steam.Number(s))].insert(c);
    }
  const std::map<std::string, std::set<int>> stated = {
      {"tpffs00 1", {98, 99}},   {"tpffs00 2", {143, 144}}, {"tpffs00 3", {145, 146}}, {"tpffs00 4", {147, 148}},
      {"tpffs00 5", {149, 150}}, {"tpffs00 6", {164, 165}}, {"tpffs00 7", {166, 167}}, {"tpfsch00 1", {152, 155}}};
  EXPECT_EQ(where, stated);
}

}  // namespace
