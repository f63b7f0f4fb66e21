// Short names for the cases of parameterised tests: test names may hold
// letters, digits and underscores only.
#ifndef QOR_TEST_CASE_LABEL_H
#define QOR_TEST_CASE_LABEL_H

#include <cctype>
#include <string>

namespace qortest {

// The first 40 characters of text, each sign spelled by a letter so that
// texts differing only in signs keep different names.
inline std::string CaseLabel(const char *text) {
  if (text == nullptr) return "none";
  std::string label;
  for (const char *p = text; *p != '\0' && label.size() < 40; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) label += static_cast<char>(c);
    else if (c == '-') label += 'm';
    else if (c == '+') label += 'p';
    else if (c == '.') label += 'd';
    else label += '_';
  }
  return label.empty() ? "empty" : label;
}

}  // namespace qortest
#endif
