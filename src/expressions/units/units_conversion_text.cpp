// Conversion texts of the units file ("*1e5", "/4", "+273.15", "*1e-3+5"),
// and the text helpers that go with them.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

#include "expressions/units/units.h"
#include "expressions/units/units_internal.h"
#include "runtime/messages.h"

namespace {

constexpr std::string::size_type kNone = std::string::npos;

// Position of the first `op` that is an operator: the sign of the first
// exponent written "e-" (or "e+") is not one when it is the first `op` of the
// text, and the next `op` after it counts instead.
std::string::size_type FirstOperator(const std::string &text, char op) {
  const std::string::size_type first = text.find(op);
  const std::string::size_type exponent = text.find(std::string{'e', op});
  if (first != kNone && exponent != kNone && first == exponent + 1)
    return text.find(op, first + 1);
  return first;
}

std::string::size_type Earlier(std::string::size_type a, std::string::size_type b) {
  return a < b ? a : b;
}

// The value of a factor or offset expression, with π bound to "M_PI".
bool Evaluate(const std::string &expression, double *value) {
  if (qor::units::EvaluateOver(expression, {"M_PI"}, {std::numbers::pi}, value)) return true;
  qorfprintf(stderr, "\nUnable to evaluate expression '%s'", expression.c_str());
  return false;
}

int NotValid(const char *text) {
  qorfprintf(stderr, "'%s' is not a valid unit convertion factor. Check your units file.", text);
  return -1;
}

}  // namespace

extern "C" int ExtractConvFact(const char *text, double *factor, double *offset) {
  if (text == nullptr || factor == nullptr || offset == nullptr) {
    qorfprintf(stderr, "Cannot extract conversion factor and offset, bad arguments.");
    return -1;
  }
  if (text[0] != '\0' && std::strchr(text + 1, '(') != nullptr) {
    qorfprintf(stderr, "Sorry, parenthesis are not supported in unit conversion expression.");
    return -1;
  }
  std::string t;
  for (const char *c = text; *c != '\0'; ++c)
    if (*c != ' ') t += *c;

  const auto multiplicative = Earlier(t.find('*'), t.find('/'));
  const auto additive = Earlier(FirstOperator(t, '+'), FirstOperator(t, '-'));
  const bool hasMul = multiplicative != kNone;
  const bool hasAdd = additive != kNone;
  if (!hasMul && !hasAdd) return NotValid(text);
  if (hasMul && hasAdd && additive < multiplicative) return NotValid(text);
  if (hasMul && !hasAdd && multiplicative != 0) return NotValid(text);
  if (hasAdd && !hasMul && additive != 0) return NotValid(text);

  double f = 1.0;
  double o = 0.0;
  if (hasMul) {
    // Everything before the additive operator scales: "*e" is e, "/e" is 1/e
    // (read as "1/e", so that "/2*3" is 1/2*3).
    const std::string scale = t.substr(0, hasAdd ? additive : kNone);
    const std::string expression = scale[0] == '/' ? "1" + scale : scale.substr(1);
    if (!Evaluate(expression, &f)) return -1;
  }
  if (hasAdd) {
    // The offset is the whole rest with its sign, so that "*2+3+4" offsets by
    // 7 and "*1e-3-1e-2" by -0.01.
    std::string shift = t.substr(additive);
    if (shift[0] == '+') shift.erase(0, 1);
    if (!Evaluate(shift, &o)) return -1;
  }
  *factor = f;
  *offset = o;
  return f == 1.0 && o == 0.0 ? 0 : 1;
}

extern "C" int GetNextToken(const char *text, int *length) {
  int n = 0;
  if (text != nullptr) {
    for (; text[n] != '\0'; ++n) {
      const char c = text[n];
      if (c == '*' || c == '/' || c == '+') break;
      if (c == '-' && text[n + 1] != '>' && (n == 0 || text[n - 1] != 'e')) break;
    }
  }
  if (length != nullptr) *length = n;
  return n;
}

extern "C" int ExtractSeedFromExpression(const char *text, const char *pattern, char *out) {
  if (text == nullptr || pattern == nullptr || out == nullptr) return 0;
  const std::string_view p(pattern);
  const auto hash = p.find('#');
  if (hash == std::string_view::npos) return 0;
  const std::string_view prefix = p.substr(0, hash);
  const std::string_view suffix = p.substr(hash + 1);
  const std::string_view t(text);
  if (!t.starts_with(prefix)) return 0;

  const std::string_view rest = t.substr(prefix.size());
  const auto end = suffix.empty() ? rest.size() : rest.rfind(suffix);
  if (end == std::string_view::npos) return 0;
  std::memcpy(out, rest.data(), end);
  out[end] = '\0';
  return 1;
}
