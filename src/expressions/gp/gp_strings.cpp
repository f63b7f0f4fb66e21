// Text routines of the global-parameter library: heap copies, the UTF-8 and
// Latin-1 converters (records hold UTF-8, legacy files Latin-1), XML escaping,
// blank removal, number reading and arrays of strings.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "expressions/gp/gp_support.h"
#include "runtime/heap_copy.h"
#include "runtime/messages.h"

namespace qorgp {

char *Duplicate(const std::string &text, const char *operation) {
  // The result is a heap string that callers release with free, as Replace and QORGP_String_Free
  // do.
  return qor::HeapCopyOrFail(text, operation);
}

char *DuplicateOrNull(const char *text, const char *operation) {
  // A null text gives null instead of a copy.
  return text == nullptr ? nullptr : Duplicate(std::string(text), operation);
}

}  // namespace qorgp

namespace {

constexpr unsigned char kNoLead = 0;

// Every Latin-1 character is one or two UTF-8 bytes with lead C2 or C3; any
// other character is reduced to one '?', and a lead left without its
// continuation byte vanishes.
std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  unsigned char lead = kNoLead;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // Worked example: "é" is C3 A9, and A9 + 0x40 gives E9. For "€", E2 82 AC, E2 gives one '?',
    // and 82 and AC are dropped because no C2 or C3 lead precedes them.
    if (byte < 0x80) {
      out += ch;
      lead = kNoLead;
    } else if (byte <= 0xBF) {
      if (lead == 0xC2) out += static_cast<char>(byte);
      else if (lead == 0xC3) out += static_cast<char>(byte + 0x40);
      lead = kNoLead;
    } else if (byte == 0xC2 || byte == 0xC3) {
      lead = byte;
    } else {
      out += '?';
      lead = kNoLead;
    }
  }
  return out;
}

// The C1 control range 0x80-0x9F has no use in a parameter file and is dropped.
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  // Each input byte becomes at most two bytes of output.
  out.reserve(text.size() * 2);
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out += ch;
    } else if (byte >= 0xA0 && byte <= 0xBF) {
      out += static_cast<char>(0xC2);
      out += ch;
    } else if (byte >= 0xC0) {
      // Worked example: E9 becomes C3 followed by E9 - 0x40 = A9.
      out += static_cast<char>(0xC3);
      out += static_cast<char>(byte - 0x40);
    }
  }
  return out;
}

std::string ReplaceAll(std::string_view text, char c, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    if (ch == c) out += replacement;
    else out += ch;
  }
  return out;
}

void Replace(char **p, const std::string &text, const char *operation) {
  // The new copy is made before the old string is freed.
  char *copy = qorgp::Duplicate(text, operation);
  std::free(*p);
  *p = copy;
}

}  // namespace

extern "C" {

int QORGPPrivate_String_ResetNew(char **p, const char *text) {
  // A null text leaves *p null after freeing, which is how QORGP_String_Free works.
  if (p == nullptr) return -1;
  char *copy = qorgp::DuplicateOrNull(text, "QORGPPrivate_String_ResetNew");
  std::free(*p);
  *p = copy;
  return 0;
}

int QORGPPrivate_String_ConvertFromUTF8ToLatin1(char **text) {
  if (text == nullptr) return -1;
  // A null or empty string is left as it is.
  if (*text == nullptr || **text == '\0') return 0;
  // Never longer than its input, so the buffer is reused in place.
  const std::string converted = Utf8ToLatin1(*text);
  std::memcpy(*text, converted.c_str(), converted.size() + 1);
  return 0;
}

int QORGPPrivate_String_ConvertFromLatin1ToUTF8(char **text) {
  if (text == nullptr) return -1;
  if (*text == nullptr || **text == '\0') return 0;
  Replace(text, Latin1ToUtf8(*text), "QORGPPrivate_String_ConvertFromLatin1ToUTF8");
  return 0;
}

int QORGPPrivate_String_CopyAndConvertFromUTF8ToLatin1(char **out, const char *text) {
  if (out == nullptr || text == nullptr) return -1;
  // Any earlier string in *out is freed and replaced. The same holds for the conversion below.
  Replace(out, Utf8ToLatin1(text), "QORGPPrivate_String_CopyAndConvertFromUTF8ToLatin1");
  return 0;
}

int QORGPPrivate_String_CopyAndConvertFromLatin1ToUTF8(char **out, const char *text) {
  if (out == nullptr || text == nullptr) return -1;
  Replace(out, Latin1ToUtf8(text), "QORGPPrivate_String_CopyAndConvertFromLatin1ToUTF8");
  return 0;
}

int QORGPPrivate_String_SubstituteChars(char *text, char a, char b) {
  if (text == nullptr) return 0;
  int replaced = 0;
  // The return value is the number of characters changed.
  for (char *p = text; *p != '\0'; ++p) {
    if (*p == a) {
      *p = b;
      ++replaced;
    }
  }
  return replaced;
}

int QORGPPrivate_String_RemoveSpace(const char *text, char **out) {
  if (text == nullptr || out == nullptr) return -1;
  std::string kept;
  for (const char *p = text; *p != '\0'; ++p)
    if (*p != ' ') kept += *p;
  Replace(out, kept, "QORGPPrivate_String_RemoveSpace");
  return 0;
}

int QORGPPrivate_String_ToDouble(const char *text, double *target) {
  if (text == nullptr || target == nullptr) return -1;
  // The result is 0 whether or not a number was read. If none was read, the target keeps its
  // earlier value. The same holds for the two readers below.
  std::sscanf(text, "%lf", target);
  return 0;
}

int QORGPPrivate_String_ToInt(const char *text, int *target) {
  if (text == nullptr || target == nullptr) return -1;
  std::sscanf(text, "%d", target);
  return 0;
}

int QORGPPrivate_String_ToUnsignedLong(const char *text, unsigned long *target) {
  if (text == nullptr || target == nullptr) return -1;
  std::sscanf(text, "%lu", target);
  return 0;
}

int QORGPPrivate_String_ReplaceChar(char **out, const char *text, char c,
                                    const char *replacement) {
  // *out must be null on entry, so an existing string is never overwritten. EscapeForXML keeps the
  // same rule.
  if (out == nullptr || *out != nullptr || text == nullptr || replacement == nullptr) return -1;
  *out = qorgp::Duplicate(ReplaceAll(text, c, replacement), "QORGPPrivate_String_ReplaceChar");
  return 0;
}

int QORGPPrivate_String_EscapeForXML(const char *text, char **out) {
  if (out == nullptr || *out != nullptr || text == nullptr) return -1;
  // The ampersand goes first, so that the entities added after it stay whole.
  std::string escaped = ReplaceAll(text, '&', "&amp;");
  escaped = ReplaceAll(escaped, '<', "&lt;");
  escaped = ReplaceAll(escaped, '>', "&gt;");
  escaped = ReplaceAll(escaped, '"', "&quot;");
  escaped = ReplaceAll(escaped, '\'', "&apos;");
  *out = qorgp::Duplicate(escaped, "QORGPPrivate_String_EscapeForXML");
  return 0;
}

int QORGPPrivate_StringList_Copy(char ***to, char **strings, int n) {
  // Bad input returns 0 and leaves *to untouched.
  if (to == nullptr || strings == nullptr || n <= 0) return 0;
  auto **copy = static_cast<char **>(std::calloc(static_cast<size_t>(n), sizeof(char *)));
  if (copy == nullptr) MemoryError("QORGPPrivate_StringList_Copy");
  for (int i = 0; i < n; ++i) {
    // A null entry stays null in the copy, so the copy has the same n slots.
    if (strings[i] == nullptr) continue;
    const size_t size = std::strlen(strings[i]) + 1;
    copy[i] = static_cast<char *>(std::malloc(size));
    if (copy[i] == nullptr) {
      QORGPPrivate_StringList_Free(&copy, static_cast<unsigned int>(n));
      MemoryError("QORGPPrivate_StringList_Copy");
    }
    std::memcpy(copy[i], strings[i], size);
  }
  *to = copy;
  return n;
}

int QORGPPrivate_StringList_Append(char ***list, int index, const char *text) {
  if (list == nullptr || text == nullptr || index < 0) return -1;
  // index is the list's current size. The list grows to index + 1 entries, so index 3 gives 4
  // entries and returns 4.
  auto **grown = static_cast<char **>(
      std::realloc(*list, (static_cast<size_t>(index) + 1) * sizeof(char *)));
  if (grown == nullptr) return -1;
  *list = grown;
  grown[index] = nullptr;
  grown[index] = qorgp::Duplicate(text, "QORGPPrivate_StringList_Append");
  return index + 1;
}

void QORGPPrivate_StringList_Free(char ***list, unsigned int n) {
  // Exactly n entries and then the array are freed, and *list is set to null.
  if (list == nullptr || *list == nullptr || n == 0) return;
  for (unsigned int i = 0; i < n; ++i) std::free((*list)[i]);
  std::free(*list);
  *list = nullptr;
}

int QORGP_String_ConvertFromUTF8ToLatin1(char **out, const char *text) {
  // A null out or text gives -1.
  return QORGPPrivate_String_CopyAndConvertFromUTF8ToLatin1(out, text);
}

int QORGP_String_ConvertFromLatin1ToUTF8(char **out, const char *text) {
  return QORGPPrivate_String_CopyAndConvertFromLatin1ToUTF8(out, text);
}

void QORGP_String_Free(char **text) { QORGPPrivate_String_ResetNew(text, nullptr); }

void QORGP_StringList_Free(char ***list, unsigned int n) { QORGPPrivate_StringList_Free(list, n); }

}  // extern "C"
