// Conversion of table values from the units a file declares into the units
// the caller expects.
#include <cstdio>
#include <string>

#include "expressions/units/units.h"
#include "runtime/messages.h"
#include "tables/table_files.h"

extern "C" int ConvertTableValues(const char *fileUnit, const char *expectedUnit, double *values,
                                  int count, const char *what) {
  if (fileUnit == nullptr || expectedUnit == nullptr || fileUnit[0] == '\0' ||
      expectedUnit[0] == '\0' || count == 0)
    return 0;
  if (count < 0) {
    qorfprintf(stderr, "\nNegative array size.\n");
    return -1;
  }
  // "<unit> is_difference" asks for differences of values: the offset of the
  // conversion (degC to K, say) does not apply to them.
  std::string target(expectedUnit);
  const size_t mark = target.find(" is_difference");
  const bool difference = mark != std::string::npos;
  if (difference) target.resize(mark);
  if (target == fileUnit || target == "null" || std::string_view(fileUnit) == "null") return 0;

  double factor = 1.0;
  double offset = 0.0;
  if (GetConvFactFromU1toU2(fileUnit, target.c_str(), &factor, &offset) != 1) {
    if (what != nullptr)
      qorfprintf(stderr, "\nUnable to convert %s values from '%s' to '%s'\n", what, fileUnit,
                 expectedUnit);
    else
      qorfprintf(stderr, "\nUnable to convert values from '%s' to '%s'\n", fileUnit, expectedUnit);
    return -1;
  }
  if (factor == 1.0 && offset == 0.0) return 0;
  for (int i = 0; i < count; ++i)
    values[i] = difference ? values[i] * factor : values[i] * factor + offset;
  if (what != nullptr)
    qorprintf("\nConverted %s values from '%s' to '%s'\n", what, fileUnit, expectedUnit);
  else
    qorprintf("\nConverted values from '%s' to '%s'\n", fileUnit, expectedUnit);
  return 1;
}
