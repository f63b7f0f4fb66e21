#include "value_readers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exit.h"
#include "line_readers.h"
#include "messages.h"
#include "number_reader.h"
#include "paths.h"
#include "platform/platform.h"
#include "runtime/heap_copy.h"
#include "expressions/gp_store.h"
#include "expressions/expressions.h"
#include "tables/spline_services.h"
#include "strings.h"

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

// The integer part of a value, when it has one that fits an int.
bool Truncate(double x, int *out) {
  if (!(x > static_cast<double>(INT_MIN) - 1.0 && x < static_cast<double>(INT_MAX) + 1.0))
    return false;
  *out = static_cast<int>(x);
  return true;
}

// Evaluates one value text (line end removed, hidden value deciphered) into
// reals or ints; false when it does not evaluate.
bool InterpretValue(const char *text, int index, double *reals, int n, int *ints) {
  if (text == nullptr) return false;
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  double value = 0.0;
  if (!GetRealExpressionValue(qorhydgetval(line.c_str()), &value)) return false;
  if (index < n) {
    reals[index] = value;
    return true;
  }
  return Truncate(value, &ints[index - n]);
}

// Replaces *slot by the text's expansion over the text global parameters (the
// text itself when there is none), freeing the old one.
void StoreTextValue(char **slot, const char *line) {
  const char *value = qorhydgetval(line);
  char *expanded = GetTextGlobalParam(value);
  if (expanded == nullptr) expanded = HeapCopyOrFail(value, "GetAndInterpretTextValues");
  std::free(*slot);
  *slot = expanded;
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

extern "C" int GetAndInterpretValues(FILE *f, double *reals, int n, int *ints, int m,
                                     const char *msg) {
  qor::LineBuffer line;
  for (int i = 0; i < n + m; ++i) {
    if (line.Read(f) == nullptr) return Fail(msg);
    if (!InterpretValue(line.data, i, reals, n, ints)) return Fail(msg);
  }
  return 1;
}

extern "C" int GetAndInterpretTextValues(FILE *f, char **texts, int n, const char *msg) {
  qor::LineBuffer line;
  for (int i = 0; i < n; ++i) {
    if (qorfgetsclean(f, &line.data, &line.size, 0) == nullptr) return Fail(msg);
    StoreTextValue(&texts[i], line.data);
  }
  return 1;
}

extern "C" int qorGetAndInterpretValuesFromCharArray(char **texts, int *next, double *reals,
                                                     int n, int *ints, int m, const char *msg) {
  if (texts == nullptr || next == nullptr) return Fail(msg);
  int result = 1;
  for (int i = 0; i < n + m; ++i) {
    const char *text = texts[(*next)++];
    if (!InterpretValue(text, i, reals, n, ints)) result = Fail(msg);
  }
  return result;
}

extern "C" int qorGetAndInterpretTextValuesFromCharArray(char **texts, int *next, char **values,
                                                         int m) {
  if (texts == nullptr || next == nullptr) return 0;
  for (int i = 0; i < m; ++i) {
    const char *text = texts[(*next)++];
    if (text == nullptr) {
      std::free(values[i]);
      values[i] = nullptr;
      continue;
    }
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                   : line.find_first_not_of(' '));
    StoreTextValue(&values[i], line.c_str());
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

extern "C" int processdata_(int *ndim, int *counts, double *axes, double *values, char **pre,
                            const char *post, char **names) {
  if (ndim == nullptr || *ndim < 1 || counts == nullptr || axes == nullptr ||
      values == nullptr || names == nullptr)
    return 0;
  const int axesCount = *ndim;

  // The axis values lie one axis after the other.
  std::vector<double *> axis(static_cast<size_t>(axesCount));
  size_t points = 1;
  {
    double *start = axes;
    for (int d = 0; d < axesCount; ++d) {
      if (counts[d] < 1) return 0;
      axis[static_cast<size_t>(d)] = start;
      start += counts[d];
      points *= static_cast<size_t>(counts[d]);
    }
  }

  for (int d = 0; pre != nullptr && d < axesCount; ++d) {
    if (pre[d] == nullptr) continue;  // no pre-expression for this axis
    int id = CheckExpression(pre[d], 1, &names[d]);
    if (id < 0) {
      qorfprintf(stderr, "Please check the input data:\n");
      qorfprintf(stderr, "The pre-expression is '%s' for axis %d.\n", pre[d], d + 1);
      qorfprintf(stderr, "It is associated with variable name '%s'", names[d] ? names[d] : "");
      continue;
    }
    for (int i = 0; i < counts[d]; ++i) {
      double x = axis[static_cast<size_t>(d)][i];
      axis[static_cast<size_t>(d)][i] = EvaluateExpression(id, &x);
    }
    expfree_(&id);
  }

  if (post == nullptr) return 1;
  int id = CheckExpression(post, axesCount + 1, names);
  if (id < 0) {
    qorfprintf(stderr, "Please check the post-expression string.\n");
    return 0;
  }
  std::vector<int> index(static_cast<size_t>(axesCount), 0);
  std::vector<double> vars(static_cast<size_t>(axesCount) + 1);
  for (size_t p = 0; p < points; ++p) {
    for (int d = 0; d < axesCount; ++d)
      vars[static_cast<size_t>(d)] = axis[static_cast<size_t>(d)][index[static_cast<size_t>(d)]];
    const int at = getndrank_(index.data(), counts, axesCount);
    vars[static_cast<size_t>(axesCount)] = values[at];
    values[at] = EvaluateExpression(id, vars.data());
    // Next grid point, first axis fastest.
    for (int d = 0; d < axesCount; ++d) {
      if (++index[static_cast<size_t>(d)] < counts[d]) break;
      index[static_cast<size_t>(d)] = 0;
    }
  }
  expfree_(&id);
  return 1;
}
