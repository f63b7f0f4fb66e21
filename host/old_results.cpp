#include "old_results.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "results_layout.h"
#include "results_summary.h"

namespace qorhost {

namespace {

OldResults Unfit(std::string problem) {
  OldResults old;
  old.state = OldResults::State::kUnfit;
  old.problem = std::move(problem);
  return old;
}

}  // namespace

OldResults ReadOldResults(std::istream &in) {
  int32_t records = 0, n = 0;
  if (!ReadResultsHeader(in, records, n)) return Unfit("is cut short");
  if (records == 0) return Unfit("holds no records");
  if (records < 0) return Unfit("has a negative record count");
  // The last full record: the R-th record, or the full record trailing R
  // subset records (of all the model's variables, whose count the model
  // checks: here its time is read). The R-th record is there whole.
  const ResultsLayout layout(in, n);
  double time = 0.0;
  if (!layout.TimeOf(in, n < 0 ? records : records - 1, time) ||
      (n >= 0 && !layout.HoldsRecords(records)))
    return Unfit("is cut short");
  if (!std::isfinite(time))
    return Unfit("ends at the time " + ShortestText(time) + ", not a finite time");
  OldResults old;
  old.state = OldResults::State::kFound;
  old.records = records;
  old.n = n;
  old.lastTime = time;
  return old;
}

OldResults ReadOldResultsFile(const std::string &path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
  } else if (!S_ISREG(info.st_mode)) {
    return Unfit("is not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Unfit(std::string("cannot be read: ") + std::strerror(errno));
  return ReadOldResults(in);
}

}  // namespace qorhost
