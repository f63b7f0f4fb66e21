// The host's results-file summary on files a run writes, on files cut short and
// on headers no run writes: each gives its line, and none makes the reader
// seek or compute past the file (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
