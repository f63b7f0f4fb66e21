// Factor and offset expressions and unit expressions are evaluated by the
// expression store; each is created, evaluated once and freed.
#include <cmath>
#include <string>
#include <vector>

#include "expressions/units/units_internal.h"
#include "runtime/standins/expression_seam.h"

namespace qor::units {

bool EvaluateOver(const std::string &text, const std::vector<std::string> &names,
                  const std::vector<double> &values, double *value) {
  std::vector<std::string> copies(names);
  std::vector<char *> pointers;
  for (std::string &name : copies) pointers.push_back(name.data());
  std::vector<double> variables(values);

  int id = CheckExpression(text.c_str(), static_cast<int>(pointers.size()), pointers.data());
  if (id < 0) return false;
  const double result = EvaluateExpression(id, variables.data());
  expfree_(&id);
  if (!std::isfinite(result)) return false;
  *value = result;
  return true;
}

}  // namespace qor::units
