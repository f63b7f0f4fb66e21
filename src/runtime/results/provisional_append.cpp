#include "runtime/results/provisional_append.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

#include "runtime/messages.h"
#include "runtime/results/results_file.h"
#include "runtime/settings/file_names.h"

namespace qor::results {

namespace {

struct OldEnd {
  int32_t records;
  int doubles;
  int64_t offset;          // where the first appended record went
  int64_t size;            // the old file's length
  std::vector<char> kept;  // the old bytes from offset on that were written over
};

std::map<const ResultsOutput *, OldEnd> &Provisional() {
  static std::map<const ResultsOutput *, OldEnd> provisional;
  return provisional;
}

bool ReadAt(int fd, char *data, size_t bytes, int64_t offset) {
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, data, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    bytes -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

void BeginProvisionalAppend(const ResultsOutput *output, int64_t size) {
  if (output == nullptr) return;
  const int64_t offset = output->headerBytes + 8 * static_cast<int64_t>(output->doublesWritten);
  Provisional()[output] = {output->recordsWritten, output->doublesWritten, offset, size, {}};
}

bool IsProvisional(const ResultsOutput *output) { return Provisional().count(output) != 0; }

bool KeepOldBytes(const ResultsOutput *output, int fd, int64_t offset, size_t bytes) {
  const auto found = Provisional().find(output);
  if (found == Provisional().end()) return true;
  OldEnd &old = found->second;
  // Writes go forward from the old end, so what is kept is one run of bytes
  // from there: every byte past it is still the old one.
  const int64_t from = old.offset + static_cast<int64_t>(old.kept.size());
  const int64_t to = std::min(offset + static_cast<int64_t>(bytes), old.size);
  if (to <= from) return true;
  const size_t keptBefore = old.kept.size();
  old.kept.resize(keptBefore + static_cast<size_t>(to - from));
  if (ReadAt(fd, old.kept.data() + keptBefore, static_cast<size_t>(to - from), from)) return true;
  old.kept.resize(keptBefore);
  return false;
}

void SettleAppend(const ResultsOutput *output) { Provisional().erase(output); }

bool UndoAppend(ResultsOutput *output) {
  const auto found = Provisional().find(output);
  if (found == Provisional().end()) return true;
  OldEnd &old = found->second;
  const int fd = output->fileDescriptor;
  struct stat info {};
  // Only a file has a length to give back (O_TRUNC left other kinds alone too).
  const bool file = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const int32_t records = old.records;
  const bool restored =
      fd >= 0 && SeekTo(fd, old.offset) && WriteAll(fd, old.kept.data(), old.kept.size()) &&
      (!file || ::ftruncate(fd, static_cast<off_t>(old.size)) == 0) && SeekTo(fd, 0) &&
      WriteAll(fd, &records, sizeof records);
  output->recordsWritten = old.records;
  output->doublesWritten = old.doubles;
  old.kept.clear();
  if (!restored) {
    const char *name = GetResultsFileName();
    qorfprintf(stderr, "\nThe results file '%s' could not be given back its old records.\n",
               name != nullptr ? name : "");
  }
  return restored;
}

}  // namespace qor::results
