// Factor and offset expressions and unit expressions are evaluated by the
// expression store; each is created, evaluated once and freed.
#include <cmath>
#include <string>
#include <vector>

#include "expressions/expressions.h"
#include "expressions/units/units_internal.h"

namespace {

bool BracketsBalance(const std::string &text) {
  long depth = 0;
  for (const char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

}  // namespace

namespace qor::units {

bool EvaluateOver(const std::string &text, const std::vector<std::string> &names,
                  const std::vector<double> &values, double *value) {
  // The parser reports these two faults even when asked to be quiet.
  if (text.find_first_not_of(' ') == std::string::npos || !BracketsBalance(text)) return false;

  std::vector<std::string> copies(names);
  std::vector<char *> pointers;
  for (std::string &name : copies) pointers.push_back(name.data());
  std::vector<double> variables(values);

  // Quietly: the caller reports the failure in the words of its own text.
  int id = CheckExpressionQuietly(nullptr, text.c_str(), static_cast<int>(pointers.size()),
                                  pointers.data(), 1);
  if (id < 0) return false;
  double result = 0.0;
  const int ok = expeval_(&id, variables.data(), &result);
  expfree_(&id);
  if (!ok || !std::isfinite(result)) return false;
  *value = result;
  return true;
}

}  // namespace qor::units
