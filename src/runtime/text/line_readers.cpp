#include "runtime/text/line_readers.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/messages.h"
#include "runtime/text/strings.h"

namespace qor {
LineBuffer::~LineBuffer() { std::free(data); }
}  // namespace qor

namespace {

// Chunks are read at most this many characters at a time.
constexpr int kChunk = 512;

bool IsLineEndOnly(const char *line) {
  return std::strcmp(line, "\n") == 0 || std::strcmp(line, "\r\n") == 0;
}

// Strips the line end and the leading blanks; true when the line is kept (not
// empty, or holding only its line end while empty lines are wanted).
bool CleanLine(char *line, bool skipEmpty) {
  const bool lineEndOnly = IsLineEndOnly(line);
  StripReturn(line);
  RemoveLeadingBlanks(line);
  return line[0] != '\0' || (!skipEmpty && lineEndOnly);
}

char *FixedBufferLine(char *buf, int size, FILE *f, int skipEmpty, int *lines) {
  int read = 0;
  char *result = nullptr;
  // Below two bytes no character fits, and the reading would never advance.
  if (buf != nullptr && f != nullptr && size >= 2) {
    while (std::fgets(buf, size, f) != nullptr) {
      ++read;
      if (CleanLine(buf, skipEmpty != 0)) {
        result = buf;
        break;
      }
    }
  }
  if (lines != nullptr) *lines = read;
  return result;
}

}  // namespace

extern "C" char *qorfgets(FILE *f, char **buf, unsigned *size) {
  if (f == nullptr || buf == nullptr || size == nullptr) return nullptr;
  char chunk[kChunk];
  size_t used = 0;
  bool readAny = false;
  while (std::fgets(chunk, kChunk, f) != nullptr) {
    const size_t n = std::strlen(chunk);
    const size_t need = used + n + 1;
    if (*buf == nullptr || *size < need) {
      char *grown = (need <= UINT_MAX) ? static_cast<char *>(std::realloc(*buf, need)) : nullptr;
      if (grown == nullptr) {
        *size = 0;
        return nullptr;
      }
      *buf = grown;
      *size = static_cast<unsigned>(need);
    }
    std::memcpy(*buf + used, chunk, n + 1);
    used += n;
    readAny = true;
    if (n > 0 && chunk[n - 1] == '\n') return *buf;
  }
  // A last line without a line feed is still a line; only a read that found
  // nothing at all is the end of the file.
  if (readAny) return *buf;
  if (*buf != nullptr && *size > 0) (*buf)[0] = '\0';
  return nullptr;
}

extern "C" char *qorfgetsclean(FILE *f, char **buf, unsigned *size, int skipEmpty) {
  while (qorfgets(f, buf, size) != nullptr) {
    if (CleanLine(*buf, skipEmpty != 0)) return *buf;
  }
  return nullptr;
}

extern "C" char *MyFgets4(char *buf, int size, FILE *f, int skipEmpty) {
  return FixedBufferLine(buf, size, f, skipEmpty, nullptr);
}

extern "C" char *MyFgets(char *buf, int size, FILE *f) {
  return FixedBufferLine(buf, size, f, 1, nullptr);
}

extern "C" char *MyFgets3(char *buf, int size, int *lines, FILE *f) {
  return FixedBufferLine(buf, size, f, 1, lines);
}

extern "C" char *MyFgets2(char *buf, int size, FILE *f) {
  if (buf == nullptr || f == nullptr || size < 2) return nullptr;
  if (std::fgets(buf, size, f) == nullptr) return nullptr;
  StripReturn(buf);
  if (buf[0] == '\0') std::strcpy(buf, " ");
  return buf;
}

extern "C" void IgnoreComment(FILE *f) {
  if (f == nullptr) return;
  for (;;) {
    int c = std::getc(f);
    if (c == EOF) return;
    if (c != '#') {
      std::ungetc(c, f);
      return;
    }
    // A comment line of any length is skipped whole.
    while (c != '\n' && c != EOF) c = std::getc(f);
  }
}

extern "C" void FlushLine(char *line, FILE *f, const char *next) {
  if (line == nullptr) return;
  if (f != nullptr) std::fprintf(f, "%s\n", line);
  if (next != nullptr) std::memmove(line, next, std::strlen(next) + 1);
}

extern "C" void StrCatAndFlushIfNecessary(char *line, const char *text, FILE *f, const char *next,
                                          int width) {
  if (line == nullptr) return;
  if (text != nullptr) std::memmove(line + std::strlen(line), text, std::strlen(text) + 1);
  if (width < 0 || std::strlen(line) > static_cast<size_t>(width)) FlushLine(line, f, next);
}
