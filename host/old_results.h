// What a continuation goes on from: the record count of the results file it
// appends to and the time of that file's last full record, read from the
// header and that one time without changing the file. The host needs the
// time before the model is loaded: its host steps start there.
#ifndef QOR_HOST_OLD_RESULTS_H
#define QOR_HOST_OLD_RESULTS_H

#include <cstdint>
#include <istream>
#include <string>

namespace qorhost {

struct OldResults {
  enum class State {
    kMissing,  // no file of that name: the continuation is a new run
    kUnfit,    // a file that cannot be continued; `problem` says why
    kFound,
  };
  State state = State::kMissing;
  std::string problem;  // follows the file's name: "is cut short", ...
  int32_t records = 0;  // R
  int32_t n = 0;        // N
  double lastTime = 0.0;
};

// The results file read from `in`: the last full record is the last of the R
// records when every variable is saved (N >= 0), the trailing full record
// after them when a subset is (N < 0).
OldResults ReadOldResults(std::istream &in);

// The same for the file at `path`; kMissing only when there is no such file.
OldResults ReadOldResultsFile(const std::string &path);

}  // namespace qorhost

#endif
