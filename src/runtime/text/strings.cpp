/*
 * Heap-string helpers, in-place edits of caller-owned line buffers, and substring search and
 * replace, all exported to C callers. Copies come from HeapCopy or HeapCopyOrFail. CopyString and
 * ExtractMultipleTokens check for a null copy themselves, while the other allocating functions
 * hand failures to HeapCopyOrFail or MemoryError. The in-place editors rewrite only within the
 * given buffer. RemoveLeadingBlanks is FindFirstNonBlank fed into ShiftString. Both replace
 * functions find a position with Match or MatchCase and splice it through
 * LocalReplaceWordInString, which swaps *s for a new heap string.
 */
#include "runtime/text/strings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/messages.h"
#include "runtime/heap_copy.h"

namespace {

using qor::HeapCopy;
using qor::HeapCopyOrFail;

// The '\0' test is needed because strchr also finds the terminator; without it the leading-skip
// loop in StripAllWhite would treat the end of the string as white and walk past it.
bool IsWhite(char c) { return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr; }

// Each byte goes to tolower as unsigned char, since a negative char is undefined there; lengths
// are kept, so an index found in the lowered copy is valid in the original.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// ---------------------------------------------------------------- heap strings

extern "C" int CopyString(char **dst, const char *text) {
  if (dst == nullptr) {
    qorfprintf(stderr, "CopyString error : destination string is NULL.\n");
    return 0;
  }
  if (text == nullptr) {
    *dst = nullptr;
    return 1;
  }
  *dst = HeapCopy(text);
  if (*dst == nullptr) {
    qorfprintf(stderr, "CopyString error : unable to allocate memory.\n");
    return 0;
  }
  return 1;
}

extern "C" void ResetNewString(char **s, const char *text) {
  if (s == nullptr) return;
  // Copy before freeing: the new text may be the old string itself.
  char *copy = (text != nullptr) ? HeapCopyOrFail(text, "ResetNewString") : nullptr;
  std::free(*s);
  *s = copy;
}

extern "C" char *DynamicStrCat(char **s, const char *text) {
  if (s == nullptr) return nullptr;
  if (text == nullptr) return *s;
  if (*s == nullptr) {
    *s = HeapCopyOrFail(text, "DynamicStrCat");
    return *s;
  }
  const size_t oldLength = std::strlen(*s);
  const size_t addLength = std::strlen(text);
  // text may point into *s, so it is copied before the reallocation moves it.
  const std::string addition(text, addLength);
  // Room for both texts plus one terminator: "ab" + "cd" asks for 2 + 2 + 1 = 5 bytes, and the
  // memcpy of addLength + 1 bytes brings the terminator along.
  char *grown = static_cast<char *>(std::realloc(*s, oldLength + addLength + 1));
  if (grown == nullptr) MemoryError("DynamicStrCat");
  std::memcpy(grown + oldLength, addition.c_str(), addLength + 1);
  *s = grown;
  return *s;
}

extern "C" int DynamicStrCmp(const char *a, const char *b) {
  if (a == nullptr && b == nullptr) return 0;
  if (a == nullptr || b == nullptr) return 1;
  return std::strcmp(a, b);
}

extern "C" void FreeStringList(char **list, int n) {
  if (list == nullptr) return;
  for (int i = 0; i < n; ++i) std::free(list[i]);
  std::free(list);
}

extern "C" char **CopyCharArray(char ***dst, char **texts, int n) {
  char **copy = nullptr;
  // A NULL list or n = 0 leaves copy NULL, and *dst is set to NULL as well.
  if (texts != nullptr && n != 0) {
    const bool terminated = n < 0;
    size_t count = 0;
    if (terminated) {
      while (texts[count] != nullptr) ++count;
    } else {
      count = static_cast<size_t>(n);
    }
    // With n = -1 and {"a", "b", NULL}, count is 2 and slots is 3; calloc zeroes every slot, so
    // the terminator and any NULL entries need no explicit write.
    const size_t slots = count + (terminated ? 1 : 0);
    copy = static_cast<char **>(std::calloc(slots, sizeof(char *)));
    if (copy == nullptr) MemoryError("CopyCharArray");
    for (size_t i = 0; i < count; ++i) {
      if (texts[i] != nullptr) copy[i] = HeapCopyOrFail(texts[i], "CopyCharArray");
    }
  }
  if (dst != nullptr) *dst = copy;
  return copy;
}

extern "C" char **ExtractMultipleTokens(const char *text, const char *separators, int *count) {
  int ignored = 0;
  // pieces refers either to *count or to a local, so the code below writes the count the same way
  // whether or not the caller asked for it.
  int &pieces = (count != nullptr) ? *count : ignored;
  pieces = 0;
  if (text == nullptr) return nullptr;
  const std::string_view seps = (separators != nullptr) ? separators : "";
  const auto isSeparator = [&](char c) { return seps.find(c) != std::string_view::npos; };

  // Each separator adds one piece: "a,,b" split at "," gives 3 pieces, "a", "" and "b", and "a,"
  // gives 2, "a" and "".
  int expected = 1;
  for (const char *p = text; *p; ++p) {
    if (isSeparator(*p)) ++expected;
  }
  char **list = static_cast<char **>(std::calloc(static_cast<size_t>(expected), sizeof(char *)));
  // On a failed allocation of the array, NULL is returned with the count still 0.
  if (list == nullptr) return nullptr;

  // Every separator ends a piece, so the text always yields `expected` pieces,
  // empty ones included; a piece may be of any length.
  const char *start = text;
  for (int stored = 0; stored < expected; ++stored) {
    const char *end = start;
    while (*end && !isSeparator(*end)) ++end;
    list[stored] = HeapCopy(std::string_view(start, static_cast<size_t>(end - start)));
    // If one piece cannot be copied, the list so far is returned with the count set to the pieces
    // stored; calloc left the later slots NULL.
    if (list[stored] == nullptr) {
      pieces = stored;
      return list;
    }
    // After the last piece, end is on the terminator, so start stays there instead of stepping
    // past it.
    start = (*end) ? end + 1 : end;
  }
  pieces = expected;
  return list;
}

// ----------------------------------------------------------- in-place editing

extern "C" void ShiftString(char *s, int n) {
  // Drops the first n characters. For "hello" with n = 2, 4 bytes are moved and give "llo"; when n
  // is at least the length, the result is "".
  if (s == nullptr || n <= 0 || *s == '\0') return;
  const size_t length = std::strlen(s);
  const size_t shift = static_cast<size_t>(n);
  if (shift >= length) {
    s[0] = '\0';
    return;
  }
  std::memmove(s, s + shift, length - shift + 1);
}

extern "C" void StripReturn(char *s) {
  if (s == nullptr) return;
  size_t length = std::strlen(s);
  while (length > 0 && (s[length - 1] == '\n' || s[length - 1] == '\r')) s[--length] = '\0';
}

// Counts spaces only, not tabs; the returned index, 0 for no leading blanks, is the shift that
// RemoveLeadingBlanks passes to ShiftString, which ignores 0.
extern "C" int FindFirstNonBlank(const char *s) {
  if (s == nullptr) return -1;
  int i = 0;
  while (s[i] == ' ') ++i;
  return i;
}

extern "C" void RemoveLeadingBlanks(char *s) {
  if (s == nullptr) return;
  ShiftString(s, FindFirstNonBlank(s));
}

extern "C" void RemoveTrailingBlanks(char *s) {
  if (s == nullptr) return;
  size_t length = std::strlen(s);
  while (length > 0 && s[length - 1] == ' ') s[--length] = '\0';
}

extern "C" void RemoveBlanks(char *s) {
  if (s == nullptr) return;
  char *out = s;
  for (const char *in = s; *in; ++in) {
    if (*in != ' ') *out++ = *in;
  }
  *out = '\0';
}

extern "C" void MergeSpaces(char *s) {
  if (s == nullptr) return;
  char *out = s;
  for (const char *in = s; *in; ++in) {
    // A space is dropped when the last character written is already a space, so "a   b" becomes "a
    // b" and a leading run shrinks to one space.
    if (*in == ' ' && out > s && out[-1] == ' ') continue;
    *out++ = *in;
  }
  *out = '\0';
}

// Skips leading blanks, then the first field, then the blanks after it: "  ab  cd" becomes "cd",
// and a text with a single field becomes "".
extern "C" void RemoveFirstField(char *s) {
  if (s == nullptr) return;
  size_t i = static_cast<size_t>(FindFirstNonBlank(s));
  while (s[i] != '\0' && s[i] != ' ') ++i;
  while (s[i] == ' ') ++i;
  std::memmove(s, s + i, std::strlen(s + i) + 1);
}

// The result can point past the start of s, so the buffer must still be released through s itself.
extern "C" char *StripAllWhite(char *s) {
  if (s == nullptr) return nullptr;
  size_t length = std::strlen(s);
  while (length > 0 && IsWhite(s[length - 1])) s[--length] = '\0';
  while (IsWhite(*s)) ++s;
  return s;
}

extern "C" void LowerString(char *s) {
  if (s == nullptr) return;
  for (; *s; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

extern "C" int SubstituteChars(char *s, char from, char to) {
  if (s == nullptr || from == '\0') return 0;
  int replaced = 0;
  for (; *s; ++s) {
    if (*s == from) {
      *s = to;
      ++replaced;
    }
  }
  return replaced;
}

extern "C" char *SetString(char *dst, const char *s, int i, int j) {
  if (dst == nullptr) return nullptr;
  dst[0] = '\0';
  if (s == nullptr || i < 0) return dst;
  const int length = static_cast<int>(std::strlen(s));
  if (i >= length) return dst;
  // j is clamped to the last index: "abcdef" with i = 2 and j = 10 gives j = 5, n = 4 and "cdef".
  // memmove lets dst overlap s.
  if (j >= length) j = length - 1;
  if (j < i) return dst;
  const size_t n = static_cast<size_t>(j - i + 1);
  std::memmove(dst, s + i, n);
  dst[n] = '\0';
  return dst;
}

extern "C" char *InsertString(char *s, int i, int j, const char *text) {
  if (s == nullptr) return nullptr;
  const int length = static_cast<int>(std::strlen(s));
  if (i < 0 || i > length) return s;
  if (j >= length) j = length - 1;
  if (j < i - 1) j = i - 1;  // nothing replaced: a plain insertion at i
  // The result is built in a separate string first, so text may point into s. For "abcdef" with i
  // = 2, j = 3 and "XY", it is "ab" + "XY" + "ef"; i equal to the length appends.
  std::string result(s, static_cast<size_t>(i));
  result += (text != nullptr) ? text : "";
  result += s + j + 1;
  std::memcpy(s, result.c_str(), result.size() + 1);
  return s;
}

extern "C" char *InitializeLine(char *dst, const char *s) {
  if (dst == nullptr || s == nullptr) return dst;
  // memmove keeps the copy correct when dst and s overlap.
  std::memmove(dst, s, std::strlen(s) + 1);
  return dst;
}

extern "C" char *InsertSubmodelNameInLower(char *buf, const char *name) {
  if (buf == nullptr) return nullptr;
  if (name == nullptr) {
    *buf = '\0';
    return buf;
  }
  char *out = buf;
  for (const char *in = name; *in; ++in)
    *out++ = static_cast<char>(std::tolower(static_cast<unsigned char>(*in)));
  *out = '\0';
  return out;
}

extern "C" int RemoveExtension(char *s) {
  if (s == nullptr) return -1;
  const int length = static_cast<int>(std::strlen(s));
  // The scan stops before index 0, so a name such as ".profile" has no extension. "a.txt" gives 5
  // - 1 - 1 = 3, and "dir.d/file" meets '/' first and gives -1.
  for (int i = length - 1; i > 0; --i) {
    if (s[i] == '/') return -1;  // the last dot is in a directory name
    if (s[i] == '.') {
      s[i] = '\0';
      return length - i - 1;
    }
  }
  return -1;
}

// ----------------------------------------------------------- search, replace

extern "C" int Match(const char *s, const char *pattern) {
  if (s == nullptr || pattern == nullptr) return -1;
  const char *found = std::strstr(s, pattern);
  return found ? static_cast<int>(found - s) : -1;
}

extern "C" int RevMatch(const char *s, const char *pattern) {
  if (s == nullptr || pattern == nullptr) return -1;
  // Returns the start of the last occurrence; an empty pattern gives the length of s.
  const size_t at = std::string_view(s).rfind(pattern);
  return (at == std::string_view::npos) ? -1 : static_cast<int>(at);
}

extern "C" int MatchCase(const char *s, const char *pattern) {
  if (s == nullptr || pattern == nullptr) return -1;
  const size_t at = Lower(s).find(Lower(pattern));
  return (at == std::string::npos) ? -1 : static_cast<int>(at);
}

extern "C" int IsTextContain(const char *s, const char *pattern, int *pos) {
  if (s == nullptr || pattern == nullptr) return 0;
  const int at = Match(s, pattern);
  // When the pattern is absent, *pos is the index of the terminator.
  if (pos != nullptr) *pos = (at >= 0) ? at : static_cast<int>(std::strlen(s));
  return (at >= 0) ? 1 : 0;
}

extern "C" int LocalReplaceWordInString(char **s, const char *pattern, const char *replacement,
                                        int pos) {
  if (s == nullptr || *s == nullptr || pattern == nullptr || pos < 0) return 0;
  const std::string_view text(*s);
  const size_t patternLength = std::strlen(pattern);
  const size_t at = static_cast<size_t>(pos);
  // The check is written as a subtraction so that at + patternLength cannot overflow; a position
  // past the end or a pattern that does not fit leaves *s unchanged.
  if (at > text.size() || patternLength > text.size() - at) return 0;
  // The characters at pos are not compared with pattern; patternLength of them are replaced, which
  // after MatchCase removes the whole case-insensitive match.
  std::string result(text.substr(0, at));
  result += (replacement != nullptr) ? replacement : "";
  result += text.substr(at + patternLength);
  // The new string exists before the old one is freed, so replacement may point into *s.
  char *copy = HeapCopyOrFail(result, "LocalReplaceWordInString");
  std::free(*s);
  *s = copy;
  return 1;
}

extern "C" int ReplaceWordInString(char **s, const char *pattern, const char *replacement) {
  if (s == nullptr || *s == nullptr) return 0;
  // Only the first occurrence is replaced; a NULL pattern makes Match return -1, so nothing
  // changes.
  const int at = Match(*s, pattern);
  if (at < 0) return 0;
  return LocalReplaceWordInString(s, pattern, replacement, at);
}

extern "C" int ReplaceCaseWordInString(char **s, const char *pattern, const char *replacement) {
  if (s == nullptr || *s == nullptr) return 0;
  const int at = MatchCase(*s, pattern);
  if (at < 0) return 0;
  return LocalReplaceWordInString(s, pattern, replacement, at);
}

extern "C" int GetStringIndexInCharArray(const char *s, char **texts, int n) {
  if (s == nullptr || texts == nullptr) return -1;
  for (int i = 0; i < n; ++i) {
    // NULL entries are skipped; the first equal entry wins.
    if (texts[i] != nullptr && std::strcmp(texts[i], s) == 0) return i;
  }
  return -1;
}

extern "C" int ValuesAreTheSame(char **texts, int n) {
  if (texts == nullptr || n <= 0) return 0;
  double first = 0.0;
  // A NULL first entry leaves the reference at 0.0. The values are compared as doubles, so "1" and
  // "1.0" are equal, while a non-numeric entry makes the result 0.
  if (texts[0] != nullptr && std::sscanf(texts[0], "%lf", &first) != 1) return 0;
  for (int i = 1; i < n; ++i) {
    if (texts[i] == nullptr) continue;
    double value = 0.0;
    if (std::sscanf(texts[i], "%lf", &value) != 1 || value != first) return 0;
  }
  return 1;
}
