// Entry of the host's results-file summary: the input read as a results file.
#include <sstream>
#include <string>

#include "reader_entries_internal.h"
#include "results_summary.h"

namespace qorfuzz {

void FeedResultsSummary(const std::uint8_t *data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char *>(data), size),
                        std::ios::binary);
  (void)qorhost::ResultsSummary(in, "fuzzed.results");
}

}  // namespace qorfuzz
