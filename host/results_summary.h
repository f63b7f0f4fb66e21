// The host's one-line summary of a results file: R, N and the first and last
// record times, read straight from the file's header and records; after a
// continuation, the records the run appended to the file first.
#ifndef QOR_HOST_RESULTS_SUMMARY_H
#define QOR_HOST_RESULTS_SUMMARY_H

#include <cstdint>
#include <istream>
#include <string>

namespace qorhost {

// "R = 21, N = 3322, first t = 0, last t = 1": the figures of a summary line
// after its "summary: ", for a results file or the rows of a CSV.
std::string SummaryFigures(int64_t records, int32_t n, double first, double last);

// The shortest text that reads back as the same value: a time a message asks
// the user to pass on.
std::string ShortestText(double value);

// The summary line (ending in a newline) of the results file read from `in`;
// `name` is the file's name for the "cannot read" line. Any bytes give a line:
// a header whose records reach past the end of the stream says so instead of
// seeking there.
std::string ResultsSummary(std::istream &in, const std::string &name);

// The same for the file at `path`.
std::string ResultsSummaryOfFile(const std::string &path);

// The line after a continuation of a file that held `recordsBefore` records:
// how many records the run appended and their first and last time, then what
// the file holds as ResultsSummary gives it.
std::string AppendedSummary(std::istream &in, const std::string &name, int32_t recordsBefore);
std::string AppendedSummaryOfFile(const std::string &path, int32_t recordsBefore);

}  // namespace qorhost

#endif
