#include "results_summary.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "results_layout.h"

namespace qorhost {

std::string ResultsSummary(std::istream &in, const std::string &name) {
  int32_t records = 0, n = 0;
  if (!ReadResultsHeader(in, records, n)) return "summary: cannot read " + name + "\n";
  char text[160];
  std::snprintf(text, sizeof text, "summary: R = %d, N = %d", records, n);
  std::string line = text;
  if (records > 0) {
    const ResultsLayout layout(in, n);
    double first = 0.0, last = 0.0;
    if (layout.TimeOf(in, 0, first) && layout.TimeOf(in, records - 1, last)) {
      std::snprintf(text, sizeof text, ", first t = %.10g, last t = %.10g", first, last);
      line += text;
    } else {
      line += ", records cut short";
    }
  }
  return line + "\n";
}

std::string ResultsSummaryOfFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return ResultsSummary(in, path);
}

std::string AppendedSummary(std::istream &in, const std::string &name, int32_t recordsBefore) {
  const std::string whole = ResultsSummary(in, name);
  const std::string prefix = "summary: ";
  int32_t records = 0, n = 0;
  if (whole.compare(0, prefix.size() + 2, prefix + "R ") != 0 || !ReadResultsHeader(in, records, n))
    return whole;
  std::string line = prefix + "this run appended ";
  char text[160];
  const int64_t appended = static_cast<int64_t>(records) - recordsBefore;
  if (appended <= 0) {
    line += "no records";
  } else {
    const ResultsLayout layout(in, n);
    const auto count = static_cast<long long>(appended);
    double first = 0.0, last = 0.0;
    if (layout.TimeOf(in, recordsBefore, first) && layout.TimeOf(in, records - 1, last))
      std::snprintf(text, sizeof text, "%lld records, t = %.10g to %.10g", count, first, last);
    else
      std::snprintf(text, sizeof text, "%lld records", count);
    line += text;
  }
  return line + "; the file holds " + whole.substr(prefix.size());
}

std::string AppendedSummaryOfFile(const std::string &path, int32_t recordsBefore) {
  std::ifstream in(path, std::ios::binary);
  return AppendedSummary(in, path, recordsBefore);
}

}  // namespace qorhost
