#include "expressions/interpreted_values.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "expressions/expressions.h"
#include "expressions/gp/gp_store.h"
#include "expressions/hidden/hidden_values.h"
#include "runtime/exit.h"
#include "runtime/heap_copy.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"

namespace {

using qor::HeapCopyOrFail;

// Reports a failed read: the caller's message ends the run; without one the
// reader returns its failure result.
int Fail(const char *msg) {
  if (msg != nullptr) DisplayMessage(msg);
  return 0;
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

}  // namespace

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
