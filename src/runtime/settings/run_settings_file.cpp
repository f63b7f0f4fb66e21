// The run-settings file "<circuit>.sim": eight reals and ten integers as
// white-space separated text, read at every initialisation into a scratch
// record of the options layout.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "runtime/settings/run_options.h"

namespace {

// The file must hold this many values, read as all reals first and then all integers.
constexpr int kSimReals = 8;
constexpr int kSimInts = 10;

// Deleter for unique_ptr, so the file is closed on every return path.
struct FileCloser {
  void operator()(FILE *file) const { std::fclose(file); }
};

// A null message skips the text; otherwise snprintf cuts it to QOR_SIM_MESSAGE_SIZE bytes.
void WriteMessage(char *message, const char *format, const char *path) {
  if (message != nullptr) std::snprintf(message, QOR_SIM_MESSAGE_SIZE, format, path);
}

// Truncation toward zero that cannot overflow: a value outside the int range
// saturates, NaN gives 0.
int TruncateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (x <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

}  // namespace

extern "C" int get_values(FILE *file, double *reals, int nReals, int *ints, int nInts) {
  if (file == nullptr) return 0;
  // Stops at the first token that fails to parse or at end of file; the values read so far stay in
  // the arrays.
  for (int i = 0; i < nReals; ++i)
    if (std::fscanf(file, "%le", &reals[i]) != 1) return 0;
  for (int i = 0; i < nInts; ++i)
    if (std::fscanf(file, "%d", &ints[i]) != 1) return 0;
  return 1;
}

extern "C" int readsimfile(SimOptions *options, const char *path, char *message) {
  std::unique_ptr<FILE, FileCloser> file(path != nullptr ? std::fopen(path, "rb") : nullptr);
  if (!file) {
    WriteMessage(message, "Unable to open file %s\n", path ? path : "(null)");
    return 0;
  }
  double reals[kSimReals] = {};
  int ints[kSimInts] = {};
  if (!get_values(file.get(), reals, kSimReals, ints, kSimInts)) {
    WriteMessage(message, "Unable to read file %s\n", path);
    return 0;
  }
  // The file is closed before the options are touched; a null options only checks that the file is
  // readable and complete.
  file.reset();
  if (options == nullptr) return 1;

  options->simReal1 = reals[0];
  options->simReal2 = reals[1];
  options->printInterval = reals[2];
  options->maxStep = reals[3];
  options->tolerance = reals[4];
  options->simReal6 = reals[5];
  // Saturating truncation, e.g. 3.9 gives 3 and 1e12 gives the int maximum.
  options->simReal7 = TruncateToInt(reals[6]);
  options->laPeriod = reals[7];

  options->errorType = ints[0];
  options->outputMode = ints[1];
  options->discontinuityPrintout = ints[2];
  options->statistics = ints[3];
  options->runType = ints[4];
  // Two bits of the run type are also kept as separate flags: 0x20 set and 0x40 clear.
  options->simRunTypeBit20 = (ints[4] & 0x20) != 0;
  options->simRunTypeBit40Clear = (ints[4] & 0x40) == 0;
  options->cautious = ints[5];
  options->stabilizingOptions = ints[6];
  options->minDisHan = ints[7];
  options->printBits = ints[8];
  options->laMode = ints[9];
  return 1;
}
