// Strict number reading for table and data files (see number_reader.h).
#include "runtime/text/number_reader.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <locale.h>

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsSpace(int c) { return c != EOF && std::isspace(static_cast<unsigned char>(c)) != 0; }

// Length of the longest real number prefix of text[0..n), 0 when there is none.
size_t RealPrefixLength(const char *text, size_t n) {
  size_t i = 0;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    size_t j = i + 1;
    size_t fraction = 0;
    while (j < n && IsDigit(text[j])) ++j, ++fraction;
    // "1." is a number (as every C runtime reads it); a lone "." is not.
    if (digits + fraction > 0) i = j, digits += fraction;
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

size_t IntPrefixLength(const char *text, size_t n) {
  size_t i = 0;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t start = i;
  while (i < n && IsDigit(text[i])) ++i;
  return i == start ? 0 : i;
}

// Converts a text of the strict real form. from_chars is exact and
// independent of the locale; out of range it gives no value, and strtod in
// the C locale then gives what it gives for such texts (+-HUGE_VAL, 0 or a
// subnormal).
double ConvertReal(const char *text, size_t n) {
  const char *first = text;
  if (*first == '+') ++first;
  double value = 0.0;
  const auto result = std::from_chars(first, text + n, value, std::chars_format::general);
  if (result.ec == std::errc()) return value;
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string copy(text, n);
  return strtod_l(copy.c_str(), nullptr, cLocale);
}

int ConvertInt(const char *text, size_t n) {
  const char *first = text;
  if (*first == '+') ++first;
  long long value = 0;
  const auto result = std::from_chars(first, text + n, value);
  if (result.ec == std::errc::result_out_of_range) return *text == '-' ? INT_MIN : INT_MAX;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Collects from the stream the characters that can begin a number of the
// strict forms, after white space. Whatever follows the longest valid prefix
// is given back to the stream. Returns EOF at the end of the stream before
// any non-white character, else the prefix length (0 when there is none).
int ScanNumberText(FILE *f, bool real, std::string &text) {
  int c = std::getc(f);
  while (IsSpace(c)) c = std::getc(f);
  if (c == EOF) return EOF;
  // A candidate holds at most: sign, digits, '.', digits, 'e', sign, digits.
  // Only the characters that can continue one of those forms are taken.
  text.assign(1, static_cast<char>(c));
  bool seenDot = false;
  bool seenExp = false;
  for (;;) {
    c = std::getc(f);
    if (c == EOF) break;
    const char last = text.back();
    bool take = false;
    if (IsDigit(c)) {
      take = true;
    } else if (!real) {
      take = false;
    } else if (c == '.' && !seenDot && !seenExp) {
      take = true, seenDot = true;
    } else if ((c == 'e' || c == 'E') && !seenExp) {
      take = true, seenExp = true;
    } else if ((c == '+' || c == '-') && (last == 'e' || last == 'E')) {
      take = true;
    }
    if (!take) break;
    text.push_back(static_cast<char>(c));
  }
  const size_t n = real ? RealPrefixLength(text.data(), text.size())
                        : IntPrefixLength(text.data(), text.size());
  // Give back every character read beyond the prefix, the one that ended
  // the scan included. One character goes back through ungetc; more (a
  // dangling exponent such as "1e+") by seeking back, which table files,
  // being regular files, allow; else through repeated ungetc.
  const size_t extra = text.size() - n;
  if (extra == 0) {
    if (c != EOF) std::ungetc(c, f);
  } else {
    const long back = static_cast<long>(extra) + (c != EOF ? 1 : 0);
    if (std::fseek(f, -back, SEEK_CUR) != 0) {
      if (c != EOF) std::ungetc(c, f);
      for (size_t k = text.size(); k > n; --k) std::ungetc(text[k - 1], f);
    }
  }
  text.resize(n);
  return static_cast<int>(n);
}

// Reads one number of the strict real or integer form from the stream into
// *value through convert: EOF at the end of the stream, 0 when no number
// stands there, else 1.
template <class T>
int ReadNumber(FILE *f, bool real, T (*convert)(const char *, size_t), T *value) {
  std::string text;
  const int n = ScanNumberText(f, real, text);
  if (n == EOF) return EOF;
  if (n == 0) return 0;
  *value = convert(text.data(), text.size());
  return 1;
}

// Parses the number of the form prefixLength accepts at the start of text,
// after white space, into *value through convert. *end (when asked for) is
// left just past the number, or at text when there is none.
template <class T>
int ParseNumber(const char *text, size_t (*prefixLength)(const char *, size_t),
                T (*convert)(const char *, size_t), T *value, const char **end) {
  if (end != nullptr) *end = text;
  if (text == nullptr) return 0;
  const char *p = text;
  while (IsSpace(static_cast<unsigned char>(*p))) ++p;
  const size_t n = prefixLength(p, std::char_traits<char>::length(p));
  if (n == 0) return 0;
  *value = convert(p, n);
  if (end != nullptr) *end = p + n;
  return 1;
}

}  // namespace

extern "C" {

int QorReadReal(FILE *f, double *value) { return ReadNumber(f, true, ConvertReal, value); }

int QorReadInt(FILE *f, int *value) { return ReadNumber(f, false, ConvertInt, value); }

int QorParseReal(const char *text, double *value, const char **end) {
  return ParseNumber(text, RealPrefixLength, ConvertReal, value, end);
}

int QorParseInt(const char *text, int *value, const char **end) {
  return ParseNumber(text, IntPrefixLength, ConvertInt, value, end);
}

}  // extern "C"
