// The steam network's column lists as netgen derives them from its data,
// read in this process once, and the stated rows and counts of the column
// families from the plain data files under data/columns/.
#ifndef QOR_TESTS_CIRCUIT_STEAM_COLUMNS_H
#define QOR_TESTS_CIRCUIT_STEAM_COLUMNS_H

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../net_test_support.h"
#include "circuit/netlib/net_eval.h"

namespace qortest {

class SteamColumns {
 public:
  static const SteamColumns &Get() {
    static const SteamColumns columns;
    return columns;
  }

  const std::vector<qornet::Step> &Column(int c) const { return eval_.columns.at(size_t(c)); }
  int NumColumns() const { return int(eval_.columns.size()); }

  // The rows a column writes, in order (derivative rows and the implicit row).
  std::vector<int> Rows(int c) const {
    std::vector<int> rows;
    for (const qornet::Step &s : Column(c))
      if (s.kind == qornet::Step::Row || s.kind == qornet::Step::ImplicitRow) rows.push_back(s.index);
    return rows;
  }
  // The function a call step runs ("thc000_", "tpfmfs01_macro0_"), or "".
  std::string Function(const qornet::Step &s) const {
    const qornet::BuiltNetwork &b = numbered_->built;
    if (s.kind == qornet::Step::Run) return b.typeOf(b.runCalls[size_t(s.index)].instance).runFunction();
    if (s.kind == qornet::Step::Macro) {
      const qornet::Call &m = eval_.macros[size_t(s.index)];
      return b.typeOf(m.instance).macroFunction(m.macro);
    }
    return "";
  }
  // The per-type number of the instance a call step runs.
  int Number(const qornet::Step &s) const {
    const qornet::BuiltNetwork &b = numbered_->built;
    const int global = s.kind == qornet::Step::Run ? b.runCalls[size_t(s.index)].instance
                                                   : eval_.macros[size_t(s.index)].instance;
    return b.net->instances[size_t(global)].number;
  }
  std::string Text(const qornet::Step &s) const { return qornet::StepText(numbered_->built, eval_, s); }

  // Calls (by function and in all, "calls"), assignments and rows over the
  // given columns, keyed as in family_counts.txt.
  std::map<std::string, int> Counts(const std::vector<int> &columns) const {
    std::map<std::string, int> counts;
    for (int c : columns)
      for (const qornet::Step &s : Column(c)) {
        if (s.kind == qornet::Step::Run || s.kind == qornet::Step::Macro) {
          ++counts["calls"];
          ++counts["calls " + Function(s)];
        }
        if (s.kind == qornet::Step::Eq || s.kind == qornet::Step::Macro || s.kind == qornet::Step::ImplicitReset)
          ++counts["assignments"];
        if (s.kind == qornet::Step::Row || s.kind == qornet::Step::ImplicitRow) ++counts["rows"];
      }
    return counts;
  }

 private:
  SteamColumns()
      : numbered_(nettest::Number({nettest::TypesFile(), nettest::SteamFile()})),
        eval_(qornet::BuildEvalList(numbered_->built)) {}

  std::unique_ptr<nettest::Numbered> numbered_;
  qornet::EvalList eval_;
};

// "column: rows" lines of a data file under data/columns/, in file order.
inline std::vector<std::pair<int, std::vector<int>>> StatedRows(const std::string &file) {
  std::vector<std::pair<int, std::vector<int>>> out;
  std::ifstream in(nettest::Source("tests/circuit/data/columns/" + file));
  EXPECT_TRUE(in.good()) << file;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int column = -1;
    char colon = 0;
    words >> column >> colon;
    std::vector<int> rows;
    for (int r; words >> r;) rows.push_back(r);
    out.emplace_back(column, rows);
  }
  return out;
}

// The "family item... count" lines of family_counts.txt for one family.
inline std::map<std::string, int> StatedCounts(const std::string &family) {
  std::map<std::string, int> out;
  std::ifstream in(nettest::Source("tests/circuit/data/columns/family_counts.txt"));
  EXPECT_TRUE(in.good());
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, item, word;
    words >> name;
    if (name != family) continue;
    std::vector<std::string> rest;
    while (words >> word) rest.push_back(word);
    if (rest.size() < 2) continue;
    for (size_t i = 0; i + 1 < rest.size(); ++i) item += (i ? " " : "") + rest[i];
    out[item] = std::stoi(rest.back());
  }
  return out;
}

// Each item of a family's stated counts against the work measured (calls,
// assignments, rows); an item the work lacks counts 0.
inline void ExpectStatedWork(const std::map<std::string, int> &work, const std::string &family) {
  for (const auto &[item, count] : StatedCounts(family)) {
    const auto found = work.find(item);
    EXPECT_EQ(found == work.end() ? 0 : found->second, count) << family << ": " << item;
  }
}

}  // namespace qortest

#endif
