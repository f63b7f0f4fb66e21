#include "runtime/text/value_readers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/exit.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/text/number_reader.h"
#include "runtime/settings/paths.h"
#include "platform/platform.h"
#include "runtime/heap_copy.h"
#include "runtime/text/strings.h"

namespace {

using qor::HeapCopyOrFail;

// Reports a failed read: the caller's message ends the run; without one the
// reader returns its failure result.
int Fail(const char *msg) {
  if (msg != nullptr) DisplayMessage(msg);
  return 0;
}

// "%d" with the range checked: a number that does not fit an int is a failed
// read, not a wrapped value.
bool ScanInt(FILE *f, int *out) {
  long long value = 0;
  if (std::fscanf(f, "%lld", &value) != 1) return false;
  if (value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

void DiscardRestOfLine(FILE *f) {
  int c = 0;
  while ((c = std::getc(f)) != '\n' && c != EOF) {
  }
}

[[noreturn]] void InvalidData(const char *path) {
  qorfprintf(stderr, "Invalid data in file %s.\n", path ? path : "");
  QorExit(1);
  qor::RaiseExit(1);
}

}  // namespace

extern "C" int GetValues(FILE *f, double *reals, int n, int *ints, int m, const char *msg) {
  if (f == nullptr) return Fail(msg);
  // Reals go through the strict reader: the data files were written for a
  // runtime whose scanf stops at "inf", "nan" and hexadecimal text.
  for (int i = 0; i < n; ++i) {
    if (QorReadReal(f, &reals[i]) != 1) return Fail(msg);
  }
  for (int i = 0; i < m; ++i) {
    if (!ScanInt(f, &ints[i])) return Fail(msg);
  }
  return 1;
}

extern "C" int GetIntValues(FILE *f, int n, int *ints) {
  if (f == nullptr) return 0;
  int read = 0;
  while (read < n && ScanInt(f, &ints[read])) ++read;
  return read;
}

extern "C" int GetTextValues(FILE *f, char **texts, int n, const char *msg) {
  qor::LineBuffer line;
  for (int i = 0; i < n; ++i) {
    if (qorfgetsclean(f, &line.data, &line.size, 1) == nullptr) return Fail(msg);
    char *copy = HeapCopyOrFail(line.data, "GetTextValues");
    std::free(texts[i]);
    texts[i] = copy;
  }
  return 1;
}

extern "C" int GetAsciiInteger(FILE *f, int min, int max, const char *path) {
  int value = 0;
  if (f == nullptr || !ScanInt(f, &value) || value < min || value > max) InvalidData(path);
  DiscardRestOfLine(f);
  return value;
}

extern "C" double GetAsciiReal(FILE *f, double min, double max, const char *path) {
  double value = 0.0;
  // Written so that a NaN fails the range test too.
  if (f == nullptr || std::fscanf(f, "%le", &value) != 1 || !(value >= min && value <= max))
    InvalidData(path);
  DiscardRestOfLine(f);
  return value;
}

extern "C" char *GetFileNameFromText(FILE *f) {
  qor::LineBuffer line;
  if (line.Read(f) == nullptr) return nullptr;
  StripReturn(line.data);
  std::string name(line.data);
  if (name[0] == '$' || name[0] == '%') {
    char *expanded = nullptr;
    if (CheckEnvVar(name.c_str(), &expanded)) {
      name = expanded;
      std::free(expanded);
    }
  }
  // A name relative to the run directory's parent is found there too.
  if (qor_file_access(name.c_str(), 0) != 0) {
    const std::string parent = "../" + name;
    if (qor_file_access(parent.c_str(), 0) == 0) name = parent;
  }
  return HeapCopyOrFail(name, "GetFileNameFromText");
}
