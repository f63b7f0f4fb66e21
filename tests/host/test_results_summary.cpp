// The host's results-file readers, the summary and the old file a
// continuation goes on from, on files a run writes, on files cut short and
// on headers no run writes: each gives its line or its fault, and none makes
// the reader seek or compute past the file (the sanitizer build runs these
// too).
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "old_results.h"
#include "results_summary.h"

namespace {

// A results file's bytes: R, N, then 32-bit indices and doubles as given.
struct Bytes {
  std::string data;
  Bytes(int32_t records, int32_t n) { Ints({records, n}); }
  Bytes &Ints(std::initializer_list<int32_t> values) {
    for (int32_t v : values) Append(&v, sizeof v);
    return *this;
  }
  Bytes &Doubles(std::initializer_list<double> values) {
    for (double v : values) Append(&v, sizeof v);
    return *this;
  }
  Bytes &Cut(std::size_t bytes) {
    data.resize(data.size() - bytes);
    return *this;
  }
  void Append(const void *p, std::size_t n) { data.append(static_cast<const char *>(p), n); }
};

struct Case {
  const char *what;
  std::string bytes;
  const char *line;
};

TEST(ResultsSummary, EachFileGivesItsLine) {
  const std::vector<Case> cases = {
      // Files as a run writes them.
      {"every variable saved", Bytes(3, 2).Doubles({0, 1.5, -2, 0.5, 1.25, -2, 1, 1, -2.5}).data,
       "summary: R = 3, N = 2, first t = 0, last t = 1\n"},
      {"a subset with its trailing full record",
       Bytes(2, -1).Ints({1}).Doubles({0, 7, 0.1, 7.5}).Doubles({0.1, 1, 7.5, 3}).data,
       "summary: R = 2, N = -1, first t = 0, last t = 0.1\n"},
      {"no record yet", Bytes(0, 2).data, "summary: R = 0, N = 2\n"},
      {"times kept to ten digits", Bytes(2, 0).Doubles({0.1, 1.0 / 3.0}).data,
       "summary: R = 2, N = 0, first t = 0.1, last t = 0.3333333333\n"},
      // Cut short.
      {"empty", std::string(), "summary: cannot read x.results\n"},
      {"header cut", Bytes(3, 2).Cut(1).data, "summary: cannot read x.results\n"},
      {"a record missing", Bytes(3, 2).Doubles({0, 1, 2, 1, 1, 2}).data,
       "summary: R = 3, N = 2, records cut short\n"},
      {"last time cut", Bytes(3, 2).Doubles({0, 1, 2, 1, 1, 2, 2}).Cut(1).data,
       "summary: R = 3, N = 2, records cut short\n"},
      {"index table cut", Bytes(1, -4).Ints({0, 1}).data,
       "summary: R = 1, N = -4, records cut short\n"},
      // Headers no run writes: R and N at the 32-bit ends, whose record
      // offsets overflow 64 bits if formed as they stand.
      {"R and -N at their largest", Bytes(INT32_MAX, INT32_MIN).Doubles({0, 1}).data,
       "summary: R = 2147483647, N = -2147483648, records cut short\n"},
      {"R and N at their largest", Bytes(INT32_MAX, INT32_MAX).Doubles({0, 1}).data,
       "summary: R = 2147483647, N = 2147483647, records cut short\n"},
      {"R negative", Bytes(-5, 2).data, "summary: R = -5, N = 2\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.bytes, std::ios::binary);
    EXPECT_EQ(qorhost::ResultsSummary(in, "x.results"), c.line);
  }
}

TEST(ResultsSummary, MissingFileCannotBeRead) {
  EXPECT_EQ(qorhost::ResultsSummaryOfFile("/nonexistent/dir/model.results"),
            "summary: cannot read /nonexistent/dir/model.results\n");
}

// After a continuation: the records past the old count, then the whole file.
TEST(ResultsSummary, AppendedRecordsAndTheWholeFile) {
  const struct {
    const char *what;
    std::string bytes;
    int32_t before;
    const char *line;
  } cases[] = {
      {"two records after two", Bytes(4, 1).Doubles({0, 1, 2, 1, 2, 1, 3, 1}).data, 2,
       "summary: this run appended 2 records, t = 2 to 3; the file holds R = 4, N = 1, "
       "first t = 0, last t = 3\n"},
      {"a subset: the trailing full record is not one of them",
       Bytes(3, -1).Ints({0}).Doubles({0, 5, 1, 5, 2, 5}).Doubles({2, 5, 6}).data, 1,
       "summary: this run appended 2 records, t = 1 to 2; the file holds R = 3, N = -1, "
       "first t = 0, last t = 2\n"},
      // A start-up or first step that failed gives the old file back.
      {"none", Bytes(2, 1).Doubles({0, 1, 2, 1}).data, 2,
       "summary: this run appended no records; the file holds R = 2, N = 1, first t = 0, "
       "last t = 2\n"},
      {"records cut short", Bytes(4, 1).Doubles({0, 1, 2, 1}).data, 2,
       "summary: this run appended 2 records; the file holds R = 4, N = 1, records cut "
       "short\n"},
      {"no header", std::string("ab"), 2, "summary: cannot read x.results\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.bytes, std::ios::binary);
    EXPECT_EQ(qorhost::AppendedSummary(in, "x.results", c.before), c.line);
  }
}

// The old file's last full record: the last record when every variable is
// saved, the full record trailing a subset's records (whose own last time may
// lie before it: the writer puts the latest time there).
TEST(OldResults, LastFullRecordOrTheFault) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char *what;
    std::string bytes;
    const char *problem;  // nullptr: found
    int32_t records;
    double last;
  } cases[] = {
      {"every variable saved", Bytes(3, 2).Doubles({0, 1, 1, 0.5, 1, 1, 2, 1, 1}).data, nullptr,
       3, 2},
      {"a subset with its trailing full record",
       Bytes(2, -1).Ints({1}).Doubles({0, 7, 0.1, 7.5}).Doubles({0.25, 1, 7.5, 3}).data,
       nullptr, 2, 0.25},
      {"a partial record after the counted ones (a killed run)",
       Bytes(1, 1).Doubles({4.5, 1, 5}).data, nullptr, 1, 4.5},
      {"empty", std::string(), "is cut short", 0, 0},
      {"no record", Bytes(0, 2).data, "holds no records", 0, 0},
      {"R negative", Bytes(-1, 2).Doubles({0, 1, 1}).data, "has a negative record count", 0, 0},
      {"last time cut", Bytes(2, 1).Doubles({0, 1, 1}).Cut(1).data, "is cut short", 0, 0},
      {"last record's values cut", Bytes(2, 1).Doubles({0, 1, 1, 1}).Cut(1).data,
       "is cut short", 0, 0},
      {"trailing full record missing", Bytes(1, -1).Ints({0}).Doubles({0, 1}).data,
       "is cut short", 0, 0},
      {"R and -N at their largest", Bytes(INT32_MAX, INT32_MIN).Doubles({0, 1}).data,
       "is cut short", 0, 0},
      {"last time not a number", Bytes(1, 1).Doubles({nan, 1}).data,
       "ends at the time nan, not a finite time", 0, 0},
      {"last time infinite", Bytes(1, 1).Doubles({-inf, 1}).data,
       "ends at the time -inf, not a finite time", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.bytes, std::ios::binary);
    const qorhost::OldResults old = qorhost::ReadOldResults(in);
    if (c.problem == nullptr) {
      ASSERT_EQ(old.state, qorhost::OldResults::State::kFound) << old.problem;
      EXPECT_EQ(old.records, c.records);
      EXPECT_EQ(old.lastTime, c.last);
    } else {
      EXPECT_EQ(old.state, qorhost::OldResults::State::kUnfit);
      EXPECT_EQ(old.problem, c.problem);
    }
  }
}

TEST(OldResults, MissingFileIsNoFault) {
  EXPECT_EQ(qorhost::ReadOldResultsFile("/nonexistent/model.results").state,
            qorhost::OldResults::State::kMissing);
  const qorhost::OldResults folder = qorhost::ReadOldResultsFile("/tmp");
  EXPECT_EQ(folder.state, qorhost::OldResults::State::kUnfit);
  EXPECT_EQ(folder.problem, "is not a regular file");
}

}  // namespace
