// Expansion of "${name}" references in texts over the text global parameters.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "expressions/gp/gp_store.h"
#include "runtime/heap_copy.h"
#include "runtime/messages.h"

namespace {

// A cycle between host values (A = "${B}", B = "${A}") would otherwise
// substitute forever.
constexpr int kMaxReplacements = 1000;

// Returns the first index where pattern matches regardless of case, or npos, e.g. "${Gain}" is
// found in "x${GAIN}" at 1.
size_t FindNoCase(const std::string &text, const std::string &pattern) {
  if (pattern.size() > text.size()) return std::string::npos;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, pattern.c_str(), pattern.size()) == 0) return i;
  return std::string::npos;
}

char *HeapCopy(std::string_view text) { return qor::HeapCopyOrFail(text, "EvaluateText"); }

}  // namespace

// Each pass replaces at most one reference, the first listed name found, then restarts from the
// first name; the loop ends when a pass replaces nothing or no "${" is left.
extern "C" char *ReplaceTokenNamesByValues(const char *text, char **names, char **values,
                                           int count) {
  if (text == nullptr) return nullptr;
  std::string copy(text);
  int replacements = 0;
  bool replaced = true;
  while (replaced && copy.find("${") != std::string::npos) {
    replaced = false;
    for (int i = 0; i < count && !replaced; ++i) {
      if (names[i] == nullptr) continue;
      const std::string reference = std::string("${") + names[i] + "}";
      // A NULL value counts as empty text, so its references are simply removed.
      const char *value = values[i] != nullptr ? values[i] : "";
      // A value holding its own reference would grow without end.
      if (std::strstr(value, reference.c_str()) != nullptr) continue;
      const size_t at = FindNoCase(copy, reference);
      if (at == std::string::npos) continue;
      // When 1000 replacements are done and another reference still matches, the text is returned
      // as expanded so far, after a message quoting the original text.
      if (replacements == kMaxReplacements) {
        qorfprintf(stderr,
                   "\nThe references in the text '%s' do not resolve after %d replacements "
                   "(global parameters that refer to each other); the text is kept as it "
                   "stands.\n",
                   text, kMaxReplacements);
        return HeapCopy(copy);
      }
      copy.replace(at, reference.size(), value);
      ++replacements;
      replaced = true;
    }
  }
  return HeapCopy(copy);
}

extern "C" char *EvaluateText(const char *text, char **names, char **values, int count,
                              int depth) {
  if (text == nullptr) return nullptr;
  // Without a usable name table the result is a plain heap copy of text.
  if (names == nullptr || values == nullptr || count <= 0) return HeapCopy(text);
  char *result = ReplaceTokenNamesByValues(text, names, values, count);
  // Only the outer call (depth 0) goes on: when the whole expanded text equals a parameter name,
  // ignoring case, that parameter's value is expanded instead at depth 1, so this indirection is
  // followed once at most.
  if (depth != 0) return result;
  for (int i = 0; i < count; ++i) {
    if (names[i] != nullptr && strcasecmp(names[i], result) == 0) {
      std::free(result);
      return EvaluateText(values[i] != nullptr ? values[i] : "", names, values, count, 1);
    }
  }
  return result;
}
