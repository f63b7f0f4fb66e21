/*
 * Deciphers "@#$" hidden values as model text is read. qorhydgetval returns any other text
 * unchanged; otherwise it deciphers into one static buffer that every call reuses. QorReadLine3_
 * reads a line, trims it, and replaces it in the caller's buffer with either the trimmed text or
 * the deciphered value, growing that buffer when the value needs more room.
 */
#include "expressions/hidden/hidden_values.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "expressions/hidden/hidden_cipher.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/text/strings.h"

namespace {

// The one buffer of deciphered hidden values, reused by every call.
struct HiddenValueBuffer {
  char *data = nullptr;
  unsigned capacity = 0;
};

}  // namespace

extern "C" const char *qorhydgetval(const char *text) {
  if (text == nullptr || std::strncmp(text, "@#$", 3) != 0) return text;
  static HiddenValueBuffer hidden;
  if (hidden.data == nullptr) {
    constexpr unsigned kInitial = 256;
    hidden.data = static_cast<char *>(std::calloc(kInitial + 1, 1));
    if (hidden.data == nullptr) return text;
    hidden.capacity = kInitial;
  }
  // The envelope starts at the '$'.
  char *value = qorhydfdts(hidden.data, &hidden.capacity, text + 2);
  // A refused envelope leaves the text exactly as read.
  if (value == nullptr) return text;
  hidden.data = value;
  return value;
}

extern "C" int QorReadLine3_(FILE *f, char **buf, unsigned *size) {
  if (qorfgets(f, buf, size) == nullptr) return 0;
  const char *trimmed = StripAllWhite(*buf);
  const char *value = qorhydgetval(trimmed);
  const size_t length = std::strlen(value);
  if (value == trimmed) {
    // memmove because the trimmed text can lie inside *buf itself.
    std::memmove(*buf, trimmed, length + 1);
    return 1;
  }
  // A deciphered value is placed whole: the buffer grows rather than cutting it.
  if (length + 1 > *size) {
    char *grown = (length + 1 <= UINT_MAX)
                      ? static_cast<char *>(std::realloc(*buf, length + 1))
                      : nullptr;
    if (grown == nullptr) MemoryError("QorReadLine3_");
    *buf = grown;
    *size = static_cast<unsigned>(length + 1);
  }
  // Copies out of the shared buffer before another qorhydgetval call reuses it.
  std::memcpy(*buf, value, length + 1);
  return 1;
}
