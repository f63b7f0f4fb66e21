// The host's one-line summary of a results file: R, N and the first and last
// record times, read straight from the file's header and records.
#ifndef QOR_HOST_RESULTS_SUMMARY_H
#define QOR_HOST_RESULTS_SUMMARY_H

#include <istream>
#include <string>

namespace qorhost {

// The summary line (ending in a newline) of the results file read from `in`;
// `name` is the file's name for the "cannot read" line. Any bytes give a line:
// a header whose records reach past the end of the stream says so instead of
// seeking there.
std::string ResultsSummary(std::istream &in, const std::string &name);

// The same for the file at `path`.
std::string ResultsSummaryOfFile(const std::string &path);

}  // namespace qorhost

#endif
