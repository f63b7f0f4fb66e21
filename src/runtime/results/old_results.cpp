// Reading the last full record of an old results file, for a continuation run
// (which then appends to the file) or a run from old final values.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "platform/platform.h"
#include "runtime/results/provisional_append.h"
#include "runtime/results/results_file.h"
#include "runtime/results/results_lock.h"
#include "runtime/results/results_output.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/registered_run_params.h"

namespace {

using namespace qor::results;

// Closes the old file unless it is handed on to the new run.
class OldFile {
 public:
  explicit OldFile(int fd) : fd_(fd) {}
  ~OldFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OldFile(const OldFile &) = delete;
  OldFile &operator=(const OldFile &) = delete;
  int fd() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A run that writes results reads the file it holds, through the start-up's
// one open of the path (taking the hold here when the caller has not), so it
// reads and appends to the file it locked; only a run without results opens
// the path just to read it. -1 when there is no old file to read.
int OpenOldFile(const ResultsOutput *output, const char *name) {
  if (output->noResults)
    return qor_file_access(name, 4) == 0 ? ::open(name, O_RDWR | O_CLOEXEC) : -1;
  if (HoldResultsFile(output, name, false) < 0) return -1;
  const int fd = DuplicateHeldFile(output);
  // The duplicates share one file position, which the writer moves.
  if (fd >= 0 && !SeekTo(fd, 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

const char *CannotGoOn(bool continuation) {
  return continuation ? "\ncannot perform continuation run.\n" : "\ncannot use old final values.\n";
}

// Both reports end the run (QorExit does not return).
void CountChanged(bool continuation) {
  qorfprintf(stderr, "\nNumber of variables to be saved has changed,");
  qorfprintf(stderr, "%s", CannotGoOn(continuation));
  QorExit(1);
}

void SavedSetChanged(bool continuation) {
  qorfprintf(stderr, "\nVariables to be saved are not the same as in the");
  qorfprintf(stderr, continuation ? "\nprevious run: cannot perform continuation run.\n"
                                  : "\nprevious run: cannot use old final values.\n");
  QorExit(1);
}

// An old file that the writer did not leave in this state: one without a
// record, one shorter than its header says, or one whose header the writer
// would not write. Ends the run and leaves the file as it is: a continuation
// that started a new file instead would truncate the results it was asked
// to go on from. The fault is the text after the file's name.
void OldFileUnfit(bool continuation, const char *name, const char *fault) {
  qorfprintf(stderr, "\nThe old results file '%s' %s,", name, fault);
  qorfprintf(stderr, "%s", CannotGoOn(continuation));
  QorExit(1);
}

// The shortest text that reads back as the same time.
std::string Shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

constexpr const char *kNoRecords = "holds no records";
constexpr const char *kCutShort = "is cut short";

}  // namespace

extern "C" void GetOldValues(GlobalSystem *system, double *t, double * /*y*/, int *ok) {
  *ok = 0;
  ResultsOutput *output = system->resultsOutput;
  const char *name = GetResultsFileName();
  if (output == nullptr || name == nullptr) return;
  OldFile file(OpenOldFile(output, name));
  if (file.fd() < 0) return;

  const bool continuation = isconrun_() != 0;
  const int variables = system->numVariables;
  const int saved = output->savedVariables;

  int32_t head[2] = {0, 0};
  if (!ReadAll(file.fd(), head, sizeof head)) return OldFileUnfit(continuation, name, kCutShort);
  const int32_t records = head[0];
  const int32_t n = head[1];
  // A file whose N is positive saved every variable of a model of N variables:
  // it fits only a run that saves every one of as many variables. N = 0 is a
  // subset of none.
  const bool fits = n > 0 ? (n == saved && saved == variables) : (-static_cast<int64_t>(n) == saved);
  if (!fits) return CountChanged(continuation);  // the file is closed on the way out
  if (records == 0) return OldFileUnfit(continuation, name, kNoRecords);
  if (records < 0) return OldFileUnfit(continuation, name, "has a negative record count");

  const bool subset = n <= 0 && variables > 0;
  const int stored = subset ? -n : variables;  // values per record
  // The writer lists the saved variables only when it saves some of them; a
  // subset header that lists every one (a hand-made or foreign file) would be
  // read at its own offsets and appended to at those of the shorter header.
  // Rewriting it in place would move every record, so it is refused instead.
  if (continuation && subset && stored == variables)
    return OldFileUnfit(continuation, name, "lists every variable as a saved subset");
  if (subset) {
    std::vector<int32_t> indices(static_cast<size_t>(stored));
    if (!indices.empty() && !ReadAll(file.fd(), indices.data(), indices.size() * sizeof(int32_t)))
      return OldFileUnfit(continuation, name, kCutShort);
    // The indices are checked before they are used: a foreign or damaged file
    // must not point outside the variable array.
    for (size_t k = 0; k < indices.size(); ++k) {
      const int32_t index = indices[k];
      const bool valid = index >= 0 && index < variables && (k == 0 || index > indices[k - 1]);
      if (!valid || output->saveFlags[index] == 0) return SavedSetChanged(continuation);
    }
  }

  const int64_t headerBytes = kFixedHeaderBytes + (subset ? 4 * static_cast<int64_t>(stored) : 0);
  const int64_t lastFull =
      subset ? headerBytes + 8 * static_cast<int64_t>(records) * (stored + 1)
             : headerBytes + 8 * (static_cast<int64_t>(records) - 1) * (variables + 1);
  // The writer never lets a file pass 2 GB: a file whose count puts its last
  // record beyond cannot hold the records it counts.
  if (lastFull + 8 * (static_cast<int64_t>(variables) + 1) > kSizeLimit || !SeekTo(file.fd(), lastFull))
    return OldFileUnfit(continuation, name, kCutShort);

  // A partial record past the last counted one (a run killed while writing)
  // is no fault: it is never read, and a continuation writes over it.
  double time = 0.0;
  if (!ReadAll(file.fd(), &time, sizeof time)) return OldFileUnfit(continuation, name, kCutShort);
  // The variables change only once the whole record has been read.
  std::vector<double> values(static_cast<size_t>(variables));
  if (!values.empty() && !ReadAll(file.fd(), values.data(), values.size() * sizeof(double)))
    return OldFileUnfit(continuation, name, kCutShort);

  // The time a continuation goes on from must be one the writer could have
  // written: finite and not before the record written ahead of it (for a
  // subset, the last counted record, written with the trailing full one).
  // A run from old final values drops the time, but one that is no finite
  // number marks a record the writer did not write, so its values are not
  // taken either. Refused, the file stays as it was.
  if (!std::isfinite(time))
    return OldFileUnfit(continuation, name,
                        ("ends at the time " + Shortest(time) + ", not a finite time").c_str());
  if (continuation && (subset || records > 1)) {
    const int64_t before =
        subset ? headerBytes + 8 * (static_cast<int64_t>(records) - 1) * (stored + 1)
               : lastFull - 8 * (static_cast<int64_t>(variables) + 1);
    double earlier = 0.0;
    if (!SeekTo(file.fd(), before) || !ReadAll(file.fd(), &earlier, sizeof earlier))
      return OldFileUnfit(continuation, name, kCutShort);
    if (time < earlier)
      return OldFileUnfit(continuation, name,
                          ("ends at the time " + Shortest(time) + ", before its record at " +
                           Shortest(earlier))
                              .c_str());
  }

  if (continuation) {
    *t = time;
    const double finalTime = getfinaltime_();
    if (!(time < finalTime))
      qorfprintf(stderr,
                 "\nWarning: continuation run with empty time interval\nstart time = %g s\nfinal "
                 "time = %g s\n",
                 time, finalTime);
  }
  for (int i = 0; i < variables; ++i) system->variables[i] = values[static_cast<size_t>(i)];

  if (continuation) {
    output->recordsWritten = records;
    output->doublesWritten = static_cast<int>(static_cast<int64_t>(records) * (stored + 1));
    if (!output->noResults) {
      struct stat info {};
      const int64_t size = ::fstat(file.fd(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
      output->fileDescriptor = file.Release();
      BeginProvisionalAppend(output, size);
    }
  }
  *ok = 1;
}
