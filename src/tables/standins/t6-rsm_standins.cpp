// Temporary stand-in for the strict number reader, until its real definition
// lands in src/runtime/number_reader.cpp. It follows the same grammar.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <string>

#include "runtime/number_reader.h"

// Needs at least one digit before or after an optional point after skipping spaces and an optional
// sign. Otherwise *end is set to text and 0 is returned with *value unchanged. An exponent is
// taken only when digits follow it, so for "2e+" parsing stops before the 'e'.
extern "C" int QorParseReal(const char *text, double *value, const char **end) {
  const char *p = text;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) ++p;
  const char *start = p;
  if (*p == '+' || *p == '-') ++p;
  const char *digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p)) != 0) ++p;
  bool any = p != digits;
  if (*p == '.') {
    const char *fraction = ++p;
    while (std::isdigit(static_cast<unsigned char>(*p)) != 0) ++p;
    any = any || p != fraction;
  }
  if (!any) {
    if (end != nullptr) *end = text;
    return 0;
  }
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q)) != 0) {
      while (std::isdigit(static_cast<unsigned char>(*q)) != 0) ++q;
      p = q;
    }
  }
  std::string number(start, p);
  // std::from_chars does not accept a leading '+', so it is dropped here while '-' is kept.
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  double v = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), v);
  *value = v;
  if (end != nullptr) *end = p;
  return 1;
}

