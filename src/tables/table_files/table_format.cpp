// Table format codes and words.
#include "tables/table_files/table_format.h"

#include <cstring>
#include <iterator>

#include "runtime/messages.h"

namespace {

// Pairs a header word with its format code.
struct FormatWord {
  const char *word;
  int code;
};

// Compared in this order, each word as a prefix of the header word read.
constexpr FormatWord kWords[] = {
    {"1D", 0},  {"2D", 1},   {"3D", 2},  {"4D", 3},  {"5D", 4},         {"6D", 5}, {"7D", 6},
    {"8D", 7},  {"T1D", 8},  {"0D", 10}, {"T3D", 11}, {"XY", 9}, {"MULTILINES", 13},
};

}  // namespace

extern "C" {

// The first entry whose word is a prefix of the given word wins, so "XY_extra" gives 9; a null
// word gives -1.
int TableFormatFromName(const char *word) {
  if (word == nullptr) return TABLE_FORMAT_UNKNOWN;
  for (const FormatWord &w : kWords)
    if (std::strncmp(word, w.word, std::strlen(w.word)) == 0) return w.code;
  return TABLE_FORMAT_UNKNOWN;
}

// Copies the first word whose code matches; code 12 has no word, so it gives "unknown" and returns
// 0.
int TableFormatName(char *text, int code) {
  for (const FormatWord &w : kWords) {
    if (w.code == code) {
      std::strcpy(text, w.word);
      return 1;
    }
  }
  std::strcpy(text, "unknown");
  return 0;
}

// The 1D to 8D codes run 0 to 7, so a dimension of 3 gives code 2.
int DimToTableFormat_(int *dim) {
  if (dim == nullptr || *dim < 1 || *dim > 8) return TABLE_FORMAT_UNKNOWN;
  return *dim - 1;
}

// A null header counts as unknown, and an unknown code or any code without its own case gives 1
// axis.
int TableFormatToDim_(TableHeader *header) {
  const int code = header != nullptr ? header->format : TABLE_FORMAT_UNKNOWN;
  if (code >= TABLE_FORMAT_1D && code <= TABLE_FORMAT_8D) return code + 1;
  switch (code) {
    case TABLE_FORMAT_T1D:
    case TABLE_FORMAT_XY:
      return 2;
    case TABLE_FORMAT_0D:
      return 0;
    case TABLE_FORMAT_T3D:
      return 3;
    default:
      return 1;
  }
}

// A file with no format line passes every check, whatever format the reader expects.
int CheckTableFormat(const char *name, int expected, int found) {
  if (found == TABLE_FORMAT_UNKNOWN || found == expected) return 1;
  if (name == nullptr) name = "";
  char foundWord[QOR_TABLE_FORMAT_NAME_SIZE];
  char expectedWord[QOR_TABLE_FORMAT_NAME_SIZE];
  TableFormatName(foundWord, found);
  TableFormatName(expectedWord, expected);
  qorfprintf(stderr, "\nThe file '%s' seems to be a '%s' table whereas '%s' is expected.\n",
             name, foundWord, expectedWord);
  return 0;
}

}  // extern "C"
