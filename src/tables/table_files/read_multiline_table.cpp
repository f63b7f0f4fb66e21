#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "runtime/text/file_handle.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "tables/table_files.h"
#include "tables/table_files/xy_multiline_readers.h"

namespace {

bool IsComment(const std::string &line) { return !line.empty() && line[0] == '#'; }

// Every non-empty line of the stream, line end and leading blanks removed,
// read whole whatever its length.
std::vector<std::string> NonEmptyLines(FILE *f) {
  std::vector<std::string> lines;
  qor::LineBuffer line;
  while (qorfgetsclean(f, &line.data, &line.size, 1) != nullptr) lines.emplace_back(line.data);
  return lines;
}

// A list of the table's lines from the store (origin), filtered by skip;
// NULL with *count -1 when there is no such entry.
char **TakeFromStore(const char *name, int *count, int skip, int origin) {
  int skipLines = skip;
  return rtableml_from_memory(name, count, &skipLines, origin);
}

char **ReadLines(const char *name, int *count, int skipComments) {
  char **cached = TakeFromStore(name, count, skipComments, TABLE_ORIGIN_FILE);
  if (*count >= 0) return cached;

  qor::FileHandle file(CommonFopen(name, "r"));
  if (!file) {
    char **given = TakeFromStore(name, count, skipComments, TABLE_ORIGIN_GIVEN);
    if (*count >= 0) return given;
    qorfprintf(stderr, "Impossible to open file '%s'.", name);
    *count = -1;
    return nullptr;
  }

  const std::vector<std::string> lines = NonEmptyLines(file.get());
  file.reset();
  size_t kept = 0;
  for (const std::string &line : lines) {
    if (!(skipComments && IsComment(line))) ++kept;
  }
  if (kept == 0) {
    qorfprintf(stderr, "The file '%s' is empty.", name);
    *count = 0;
    return nullptr;
  }

  // The cache keeps every line of the file, "#" lines included, so that a
  // later read asking for them still gets them; each read filters its own copy.
  std::vector<char *> list;
  list.reserve(lines.size());
  for (const std::string &line : lines) list.push_back(const_cast<char *>(line.c_str()));
  const int total = static_cast<int>(list.size());
  rtable_multi_line_add2(name, list.data(), total, TABLE_ORIGIN_FILE);
  return CopyStringList(list.data(), total, count, skipComments);
}

}  // namespace

extern "C" char **rtableml_(const char *name, int *count, int *skip) {
  if (count == nullptr) return nullptr;
  *count = -1;
  if (name == nullptr) return nullptr;
  const int skipComments = (skip != nullptr && *skip != 0) ? 1 : 0;
  try {
    return ReadLines(name, count, skipComments);
  } catch (const std::bad_alloc &) {
    MemoryError("rtableml_");  // ends the run
    return nullptr;
  }
}
