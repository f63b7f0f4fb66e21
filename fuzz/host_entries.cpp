// Entry of the host's results-file readers: the input read as a results file
// by the summary, by the summary of a continuation's appended records and by
// the reader of the old file a continuation goes on from.
#include <sstream>
#include <string>

#include "old_results.h"
#include "reader_entries_internal.h"
#include "results_summary.h"

namespace qorfuzz {

void FeedResultsSummary(const std::uint8_t *data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char *>(data), size),
                        std::ios::binary);
  (void)qorhost::ResultsSummary(in, "fuzzed.results");
  (void)qorhost::AppendedSummary(in, "fuzzed.results", 1);
  (void)qorhost::ReadOldResults(in);
}

}  // namespace qorfuzz
