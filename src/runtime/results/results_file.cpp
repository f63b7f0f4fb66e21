#include "runtime/results/results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "platform/platform.h"
#include "runtime/process_time.h"
#include "runtime/results/provisional_append.h"
#include "runtime/results/results_lock.h"
#include "runtime/results/results_output.h"
#include "runtime/text/format.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/run_options.h"

namespace qor::results {

bool WriteAll(int fd, const void *data, size_t bytes) {
  const char *p = static_cast<const char *>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void *data, size_t bytes) {
  char *p = static_cast<char *>(data);
  while (bytes > 0) {
    const ssize_t n = ::read(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool SeekTo(int fd, int64_t offset) {
  return offset >= 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == offset;
}

}  // namespace qor::results

namespace {

using namespace qor::results;

constexpr double kNoOutputYet = -1e30;

const char *ResultsName() {
  const char *name = GetResultsFileName();
  return name != nullptr ? name : "";
}

// The messages carry the whole name, however long it is. Ends the run.
void FatalWithName(const char *format, const char *name) {
  DisplayMessage(qor::Format(format, name).c_str());
  QorExit(1);  // in case a display slot returned
}

// Closes the file and ends the run's hold on it; what was appended stands.
void CloseDescriptor(ResultsOutput *output) {
  SettleAppend(output);
  if (output->fileDescriptor >= 0) ::close(output->fileDescriptor);
  output->fileDescriptor = -1;
  ReleaseResultsFile(output);
}

// Empties the file as O_TRUNC would: a device or pipe has no length to cut.
bool Empty(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) == 0;
}

// Builds the new header: R = 0, N, and for a subset the saved indices.
std::vector<int32_t> NewHeader(const ResultsOutput &output, int variables) {
  std::vector<int32_t> header{0, variables};
  if (output.savedVariables < variables) {
    header[1] = -output.savedVariables;
    for (int i = 0; i < variables; ++i)
      if (output.saveFlags[i] != 0) header.push_back(i);
  }
  return header;
}

bool IsExplicitModel(const GlobalSystem *system) {
  return system->numExplicit == system->numUnknowns;
}

// Progress lines are left out in stabilising and consistent-start runs.
bool InSettlingRun(const GlobalSystem *system) {
  return IsExplicitModel(system) ? isstabrun_() != 0 : staborcs_() != 0;
}

void ReportProgress(GlobalSystem *system, ResultsOutput *output, double t) {
  if (system->options->outputMode == 2 || InSettlingRun(system)) return;
  qorfprintf(stdout, "Time = %g\n", t);
  // Whole calendar seconds against half a second: at most one flush per second.
  const int now = static_cast<int>(static_cast<long long>(qor_calendar_seconds()));
  if (static_cast<long long>(now) - output->lastFlushTime > 0.5) {
    std::fflush(stderr);
    std::fflush(stdout);
    output->lastFlushTime = now;
  }
}

// Clears the printing flag however the output evaluation ends.
struct PrintingScope {
  GlobalSystem *system;
  explicit PrintingScope(GlobalSystem *s) : system(s) { SetIsPrinting(system); }
  ~PrintingScope() { ClearIsPrinting(system); }
  PrintingScope(const PrintingScope &) = delete;
  PrintingScope &operator=(const PrintingScope &) = delete;
};

}  // namespace

extern "C" ResultsOutput *InitQORResOutput(int variables) {
  const size_t v = variables > 0 ? static_cast<size_t>(variables) : 0;
  auto *output = static_cast<ResultsOutput *>(std::calloc(1, sizeof(ResultsOutput)));
  if (output != nullptr) {
    output->record = static_cast<double *>(std::calloc(2 * v + 2, sizeof(double)));
    output->saveFlags = static_cast<int *>(std::calloc(v > 0 ? v : 1, sizeof(int)));
    output->fileDescriptor = -1;
    output->lastOutputTime = kNoOutputYet;
  }
  if (output == nullptr || output->record == nullptr || output->saveFlags == nullptr) {
    FreeResultsOutput(output);
    MemoryError("InitQORResOutput");
  }
  return output;
}

extern "C" void FreeResultsOutput(ResultsOutput *output) {
  if (output == nullptr) return;
  // A host may unload after a failed start-up without terminating the run.
  CloseDescriptor(output);
  std::free(output->record);
  std::free(output->saveFlags);
  std::free(output);
}

extern "C" void QorReadFile(GlobalSystem *system, double *t, double *y) {
  ResultsOutput *output = system->resultsOutput;
  if (output == nullptr) {
    QorCreateResultsFn create = system->slots.createResults ? system->slots.createResults
                                                            : &InitQORResOutput;
    output = system->resultsOutput = create(system->numVariables);
  } else {
    // A file left open by a run that was never terminated is closed, not lost.
    CloseDescriptor(output);
    output->lastOutputTime = kNoOutputYet;
    output->doublesWritten = 0;
    output->recordsWritten = 0;
    output->headerBytes = 0;
    output->savedVariables = 0;
  }
  output->noResults = system->options->noResults ? 1 : 0;

  InitSaveFlags(system);

  // A run that writes the file holds it from here to its end: a second run
  // on the same file is refused before it reads the old file or empties it.
  // The path is opened once, here (or below when no file exists yet); the old
  // file is read and the file emptied and written through that open file, so
  // a path swapped in the meantime (a symlink flipped) cannot make this run
  // read or empty a file it does not hold.
  const char *name = ResultsName();
  if (!output->noResults) HoldResultsFile(output, name, false);

  int ok = 0;
  if (isconrun_()) {
    GetOldValues(system, t, y, &ok);
    if (ok) return;  // the old file stays open and grows
    ClearConRun();
  } else if (isusefinval_()) {
    GetOldValues(system, t, y, &ok);
    if (!ok) ClearUseFinalVal();
  }
  if (output->noResults) return;

  if (HoldResultsFile(output, name, true) >= 0) output->fileDescriptor = DuplicateHeldFile(output);
  if (output->fileDescriptor < 0) return FatalWithName("Cannot open results file '%s'", name);
  const std::vector<int32_t> header = NewHeader(*output, system->numVariables);
  if (!Empty(output->fileDescriptor) || !SeekTo(output->fileDescriptor, 0) ||
      !WriteAll(output->fileDescriptor, header.data(), header.size() * sizeof(int32_t)))
    return FatalWithName("Cannot write to file '%s'", name);
}

extern "C" void QORResOutput(GlobalSystem *system, double t, double *y, double *yp, int *flag) {
  if (system->resultsOutput == nullptr || system->resultsOutput->noResults) return;
  const int entryFlag = *flag;
  ProcessTime(1);
  {
    PrintingScope printing(system);
    if (IsExplicitModel(system)) {
      if (system->slots.explicitDerivatives) system->slots.explicitDerivatives(system, yp, y, t, flag);
    } else if (system->slots.residual) {
      // The variable copy serves as scratch residual when it is long enough.
      std::vector<double> scratch;
      double *delta = system->variableCopy;
      if (system->numVariables < system->numUnknowns || delta == nullptr) {
        scratch.assign(static_cast<size_t>(system->numUnknowns > 0 ? system->numUnknowns : 1), 0.0);
        delta = scratch.data();
      }
      system->slots.residual(system, t, y, yp, delta, flag);
    }
  }
  // A residual that changed the flag asks for no record at this time.
  if (*flag == entryFlag && system->slots.resultsWriter) system->slots.resultsWriter(system, t);
}

extern "C" void QORResOutputResults(GlobalSystem *system, double t) {
  ResultsOutput *output = system->resultsOutput;
  if (output == nullptr || output->noResults) return;
  output->lastOutputTime = t;
  ReportProgress(system, output, t);

  const int variables = system->numVariables;
  const bool subset = output->savedVariables < variables;
  const int fd = output->fileDescriptor;
  const char *name = ResultsName();

  double *buffer = output->record;
  int count = 0;
  buffer[count++] = t;
  for (int i = 0; i < variables; ++i)
    if (output->saveFlags[i] != 0) buffer[count++] = system->variables[i];
  const int recordDoubles = count;
  if (subset) {
    // The trailing full record lets a later run restart from this time.
    buffer[count++] = t;
    for (int i = 0; i < variables; ++i) buffer[count++] = system->variables[i];
  }

  const int64_t projected =
      (static_cast<int64_t>(output->doublesWritten) + count + variables) * 8 + output->headerBytes;
  if (projected > kSizeLimit) {
    qorfprintf(stderr, "The simulation has been stopped before\n");
    qorfprintf(stderr, "the results file exceeds the 2 GigaBytes limit.\n");
    qorfprintf(stderr, "To avoid this problem, reduce the number of saved variables\n");
    qorfprintf(stderr, "or increase the communication interval.\n\n");
    return QorExit(1);
  }

  const int64_t offset = output->headerBytes + 8 * static_cast<int64_t>(output->doublesWritten);
  const size_t bytes = static_cast<size_t>(count) * sizeof(double);
  if (!KeepOldBytes(output, fd, offset, bytes) || !SeekTo(fd, offset) ||
      !WriteAll(fd, buffer, bytes))
    return FatalWithName("Cannot write to file `%s'", name);
  output->doublesWritten += recordDoubles;

  // R is rewritten after every record, so the file is readable at any moment.
  ++output->recordsWritten;
  const int32_t records = output->recordsWritten;
  if (!SeekTo(fd, 0) || !WriteAll(fd, &records, sizeof records))
    FatalWithName("Cannot write to file `%s'", name);
}

extern "C" void CloseResultsFile(GlobalSystem *system) {
  if (system != nullptr && system->resultsOutput != nullptr) CloseDescriptor(system->resultsOutput);
}
