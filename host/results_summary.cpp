/*
 * Builds the host's one-line summaries of a results file. Each path reads R and N with
 * ReadResultsHeader, then lets ResultsLayout check the first and last record times against the
 * stream's length before reading them, and formats the figures with SummaryFigures. The file-path
 * functions open the file in binary and defer to the stream functions.
 */
#include "results_summary.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>

#include "results_layout.h"

namespace qorhost {

namespace {

// What the file holds after the "summary: " of its line: R, N and the first
// and last time; nothing when not even the header can be read.
std::optional<std::string> FileFigures(std::istream &in) {
  int32_t records = 0, n = 0;
  if (!ReadResultsHeader(in, records, n)) return std::nullopt;
  // With no records there is no time to read, and a negative R would make records - 1 an index
  // before the first record.
  if (records <= 0) return "R = " + std::to_string(records) + ", N = " + std::to_string(n);
  const ResultsLayout layout(in, n);
  double first = 0.0, last = 0.0;
  // For R = 21 this reads indices 0 and 20; a stream too short for either gives the "cut short"
  // line instead.
  if (layout.TimeOf(in, 0, first) && layout.TimeOf(in, records - 1, last))
    return SummaryFigures(records, n, first, last);
  return "R = " + std::to_string(records) + ", N = " + std::to_string(n) + ", records cut short";
}

}  // namespace

std::string SummaryFigures(int64_t records, int32_t n, double first, double last) {
  char text[160];
  std::snprintf(text, sizeof text, "R = %lld, N = %d, first t = %.10g, last t = %.10g",
                static_cast<long long>(records), n, first, last);
  return text;
}

std::string ShortestText(double value) {
  char text[32];
  // Without a format, to_chars writes the shortest text that parses back to the same double, well
  // under 32 bytes, so ptr marks its end.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string ResultsSummary(std::istream &in, const std::string &name) {
  const std::optional<std::string> figures = FileFigures(in);
  if (!figures) return "summary: cannot read " + name + "\n";
  return "summary: " + *figures + "\n";
}

std::string ResultsSummaryOfFile(const std::string &path) {
  // A file that cannot be opened fails the header read and gives the "cannot read" line.
  std::ifstream in(path, std::ios::binary);
  return ResultsSummary(in, path);
}

std::string AppendedSummary(std::istream &in, const std::string &name, int32_t recordsBefore) {
  const std::optional<std::string> figures = FileFigures(in);
  int32_t records = 0, n = 0;
  // FileFigures keeps R and N to itself, so the header is read again; ReadResultsHeader seeks back
  // to the start itself.
  if (!figures || !ReadResultsHeader(in, records, n)) return "summary: cannot read " + name + "\n";
  std::string line = "summary: this run appended ";
  char text[160];
  // In 64 bits so the difference cannot overflow; 30 records after 21 gives 9, timed from index 21
  // to 29.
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
  return line + "; the file holds " + *figures + "\n";
}

std::string AppendedSummaryOfFile(const std::string &path, int32_t recordsBefore) {
  std::ifstream in(path, std::ios::binary);
  return AppendedSummary(in, path, recordsBefore);
}

}  // namespace qorhost
