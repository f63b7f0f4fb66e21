// Reader of response-surface files.
//
// The file is read line by line: type lines give the order, section lines
// ("<n> factor(s):", "<n> response variable(s):", "<n> unused input(s):")
// introduce names, and each line beginning with START opens the coefficient
// block of the next response, one line per row. Everything read is kept in
// C++ containers and handed to the caller as C arrays only when the whole
// file is good, so a refused file leaves nothing behind.
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/file_handle.h"
#include "runtime/text/line_readers.h"
#include "runtime/text/number_reader.h"
#include "runtime/qorutils.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/response_surfaces/rsm_shape.h"

namespace {

using qor::tables::RsmBlockShape;
using qor::tables::RsmShape;

constexpr const char *kFactorSection = "factor(s):";
constexpr const char *kResponseSection = "response variable(s):";
constexpr const char *kUnusedSection = "unused input(s):";

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimTrailing(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first run of non-blank characters, after leading blanks.
std::string_view FirstWord(std::string_view s) {
  s = SkipBlanks(s);
  std::size_t n = 0;
  while (n < s.size() && !IsBlank(s[n])) ++n;
  return s.substr(0, n);
}

// An integer as "%d" reads it (blanks, sign, digits), clamped to the int
// range so that absurd values are refused by the range checks that follow.
bool ScanInt(std::string_view &s, int &value) {
  std::string_view rest = SkipBlanks(s);
  std::size_t n = 0;
  bool negative = false;
  if (n < rest.size() && (rest[n] == '+' || rest[n] == '-')) negative = rest[n++] == '-';
  const std::size_t digitsStart = n;
  long long magnitude = 0;
  while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n])) != 0) {
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (rest[n] - '0');
    ++n;
  }
  if (n == digitsStart) return false;
  long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX) signedValue = INT_MAX;
  if (signedValue < INT_MIN) signedValue = INT_MIN;
  value = static_cast<int>(signedValue);
  s = rest.substr(n);
  return true;
}

// Matches a scanf literal: a blank in the pattern stands for any run of
// white space, possibly empty; other characters must match exactly.
bool ScanLiteral(std::string_view &s, std::string_view pattern) {
  std::string_view rest = s;
  for (char c : pattern) {
    if (IsBlank(c)) {
      rest = SkipBlanks(rest);
    } else {
      if (rest.empty() || rest.front() != c) return false;
      rest.remove_prefix(1);
    }
  }
  s = rest;
  return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The model order a type line gives, or false for a line that gives none.
bool TypeLineOrder(std::string_view line, int &order) {
  if (StartsWith(line, "Type of RSM: First Order Response Surface")) {
    order = 0;
  } else if (StartsWith(line, "Type of RSM: First Order Mix response Surface")) {
    order = 1;
  } else if (StartsWith(line, "Type of RSM: Second Order Response Surface")) {
    order = 2;
  } else {
    std::string_view rest = line;
    return ScanLiteral(rest, "Type of RSM: order : ") && ScanInt(rest, order);
  }
  return true;
}

// A line of the form "<n> <text>": false for lines that do not scan so.
bool SectionLine(std::string_view line, int &count, std::string_view &title) {
  std::string_view rest = line;
  if (!ScanInt(rest, count)) return false;
  rest = SkipBlanks(rest);
  if (rest.empty()) return false;
  title = TrimTrailing(rest);
  return true;
}

// A line of the form "name = value", each a word.
bool NameValueLine(std::string_view line, std::string_view &name, std::string_view &value) {
  std::string_view rest = SkipBlanks(line);
  name = FirstWord(rest);
  if (name.empty()) return false;
  rest.remove_prefix(name.size());
  if (!ScanLiteral(rest, " = ")) return false;
  value = FirstWord(rest);
  return !value.empty();
}

// One row of a block: `columns` numbers, each followed by an optional ";".
bool ScanRow(std::string_view line, std::size_t columns, std::vector<double> &row) {
  const std::string text(line);
  const char *p = text.c_str();
  for (std::size_t j = 0; j < columns; ++j) {
    double value = 0.0;
    const char *end = p;
    if (QorParseReal(p, &value, &end) != 1) return false;
    row.push_back(value);
    p = end;
    while (*p != '\0' && IsBlank(*p)) ++p;
    if (*p == ';') ++p;
  }
  return true;
}

// The lines of the file, without their line ends.
class LineSource {
 public:
  explicit LineSource(FILE *file) : file_(file) {}
  bool Next(std::string &line) {
    const char *text = buffer_.Read(file_);
    if (text == nullptr) return false;
    line.assign(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
  }

 private:
  FILE *file_;
  qor::LineBuffer buffer_;
};

// What a file holds, as read so far.
struct RsmFile {
  int order = -1;
  int nf = 0;
  int nr = 0;
  bool shapeFixed = false;  // by a factor section or a first block
  RsmShape shape;
  std::vector<std::string> factorNames;
  bool responsesRead = false;
  std::vector<std::string> responseNames;
  std::vector<std::vector<double>> blocks;  // one per response read so far
  bool unusedRead = false;
  std::vector<std::string> unusedNames;
  std::vector<std::string> unusedValues;
  int unusedCount = 0;
};

class RsmReader {
 public:
  RsmReader(const char *name, FILE *file, int nf, int nr) : name_(name), lines_(file) {
    data_.nf = nf;
    data_.nr = nr;
  }

  // Reads the whole file: true when it gave a complete model.
  bool Read() {
    std::string line;
    while (lines_.Next(line)) {
      if (!HandleLine(line)) return false;
    }
    if (!data_.responsesRead || data_.nr < 1 || static_cast<int>(data_.blocks.size()) < data_.nr) {
      qorfprintf(stderr, "\nFile '%s' holds %d coefficient block(s) for %d response(s).\n", name_,
                 static_cast<int>(data_.blocks.size()), data_.nr);
      return false;
    }
    return true;
  }

  RsmFile &data() { return data_; }

 private:
  bool HandleLine(const std::string &line) {
    const std::string_view text(line);
    if (text.find("Type of RSM:") != std::string_view::npos) {
      int order = 0;
      return !TypeLineOrder(text, order) || SetOrder(order);
    }
    if (StartsWith(text, "START")) return ReadBlock();
    int count = 0;
    std::string_view title;
    if (!SectionLine(text, count, title)) return true;
    return ReadSection(count, title);
  }

  bool SetOrder(int order) {
    if (data_.shapeFixed) {
      RsmShape shape;
      if (!RsmBlockShape(order, data_.nf, shape) || shape.rows != data_.shape.rows ||
          shape.columns != data_.shape.columns) {
        qorfprintf(stderr,
                   "\nThe order of the response surface must be given before its factors in "
                   "'%s'.\n",
                   name_);
        return false;
      }
    }
    data_.order = order;
    return true;
  }

  bool ReadSection(int count, std::string_view title) {
    const bool factors = title == kFactorSection;
    const bool responses = title == kResponseSection;
    const bool unused = title == kUnusedSection;
    if (!factors && !responses && !unused) {
      qorfprintf(stderr, "\nread_error.\n");
      return false;
    }
    const std::string titleText(title);
    if (count < 0) {
      qorfprintf(stderr, "\nNegative count in section '%s' of '%s'.\n", titleText.c_str(), name_);
      return false;
    }
    if (count > qor::tables::kRsmSizeLimit) {
      qorfprintf(stderr, "\nToo many entries (%d) in section '%s' of '%s'.\n", count,
                 titleText.c_str(), name_);
      return false;
    }
    if (factors) return ReadFactors(count);
    if (responses) return ReadResponses(count);
    return ReadUnused(count);
  }

  // Fixes the block shape for nf factors at the current order; false after
  // a message when the model would be too large or clash with blocks read.
  bool FixShape(int nf) {
    RsmShape shape;
    if (!RsmBlockShape(data_.order, nf, shape)) {
      qorfprintf(stderr, "\nThe response surface in '%s' is too large (%d factor(s), order %d).\n",
                 name_, nf, data_.order);
      return false;
    }
    if (!data_.blocks.empty() &&
        (shape.rows != data_.shape.rows || shape.columns != data_.shape.columns)) {
      qorfprintf(stderr,
                 "\nThe factors of the response surface must be given before its coefficient "
                 "blocks in '%s'.\n",
                 name_);
      return false;
    }
    data_.shape = shape;
    data_.shapeFixed = true;
    return true;
  }

  // The first words of the next `count` lines that hold one.
  bool ReadNames(int count, std::vector<std::string> &names, const char *failure) {
    names.clear();
    std::string line;
    while (static_cast<int>(names.size()) < count) {
      if (!lines_.Next(line)) {
        qorfprintf(stderr, "%s", failure);
        return false;
      }
      const std::string_view word = FirstWord(line);
      if (!word.empty()) names.emplace_back(word);
    }
    return true;
  }

  bool ReadFactors(int count) {
    if (!FixShape(count)) return false;
    data_.nf = count;
    return ReadNames(count, data_.factorNames, "\nError occured while reading factor names.\n");
  }

  bool ReadResponses(int count) {
    if (data_.responsesRead) {
      qorfprintf(stderr, "Multi definition of Responses.");
      return false;
    }
    data_.responsesRead = true;
    data_.nr = count;
    return ReadNames(count, data_.responseNames, "\nError occured while reading response names.\n");
  }

  // Up to `count` name = value lines; a factor section line ends the list
  // early and is read as what it is.
  bool ReadUnused(int count) {
    data_.unusedRead = true;
    data_.unusedCount = count;
    data_.unusedNames.clear();
    data_.unusedValues.clear();
    std::string line;
    while (static_cast<int>(data_.unusedNames.size()) < count) {
      if (!lines_.Next(line)) {
        qorfprintf(stderr, "\nError occured while reading unused input names.\n");
        return false;
      }
      if (line.find(kFactorSection) != std::string::npos) return HandleLine(line);
      std::string_view name;
      std::string_view value;
      if (NameValueLine(line, name, value)) {
        data_.unusedNames.emplace_back(name);
        data_.unusedValues.emplace_back(value);
      }
    }
    return true;
  }

  bool ReadBlock() {
    if (static_cast<int>(data_.blocks.size()) >= data_.nr) {
      qorfprintf(stderr, "\nResponses undefined or more matrices than responses.\n");
      return false;
    }
    if (!data_.shapeFixed && !FixShape(data_.nf)) return false;
    const std::size_t columns = static_cast<std::size_t>(data_.shape.columns);
    // The block grows with the rows read: its declared shape grows with the
    // square of the factor count and is no proof that the file holds it.
    std::vector<double> block;
    std::string line;
    for (int i = 0; i < data_.shape.rows; ++i) {
      if (!lines_.Next(line)) {
        qorfprintf(stderr, "\nAn error occurs while reading quadratic matrix in '%s'.\n", name_);
        return false;
      }
      if (!ScanRow(line, columns, block)) {
        qorfprintf(stderr, "Bad number format for quadratic matrix.\n");
        return false;
      }
    }
    if (!data_.responsesRead) {
      qorfprintf(stderr, "\nquadratic_mat_list not initalised.\n");
      return false;
    }
    data_.blocks.push_back(std::move(block));
    return true;
  }

  const char *name_;
  LineSource lines_;
  RsmFile data_;
};

// ---- C arrays handed to the caller ---------------------------------------

template <class T>
T *AllocateArray(std::size_t count) {
  void *memory = std::calloc(count > 0 ? count : 1, sizeof(T));
  if (memory == nullptr) MemoryError("rsmread");
  return static_cast<T *>(memory);
}

char *HeapText(const std::string &text) {
  char *copy = AllocateArray<char>(text.size() + 1);
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A list of `slots` texts, the given ones first and NULL after them.
char **TextList(const std::vector<std::string> &texts, std::size_t slots) {
  char **list = AllocateArray<char *>(slots);
  for (std::size_t i = 0; i < texts.size() && i < slots; ++i) list[i] = HeapText(texts[i]);
  return list;
}

double ***BlockList(const RsmFile &data) {
  const std::size_t rows = static_cast<std::size_t>(data.shape.rows);
  const std::size_t columns = static_cast<std::size_t>(data.shape.columns);
  double ***list = AllocateArray<double **>(data.blocks.size());
  for (std::size_t r = 0; r < data.blocks.size(); ++r) {
    list[r] = AllocateArray<double *>(rows);
    for (std::size_t i = 0; i < rows; ++i) {
      list[r][i] = AllocateArray<double>(columns);
      std::memcpy(list[r][i], data.blocks[r].data() + i * columns, columns * sizeof(double));
    }
  }
  return list;
}

}  // namespace

extern "C" int rsmread_(const char *name, int *nf, int *nr, char ***factorNames,
                        char ***responseNames, double ****blocks, char ***unusedNames,
                        char ***unusedValues, int *order) {
  *order = -1;
  *blocks = nullptr;
  for (char ***list : {factorNames, responseNames, unusedNames, unusedValues}) {
    if (list != nullptr) *list = nullptr;
  }
  qor::FileHandle file = qor::OpenFile(name, "r");
  if (!file) {
    qorfprintf(stderr, "\nUnable to open '%s'.\n", name != nullptr ? name : "");
    return 0;
  }
  RsmReader reader(name, file.get(), *nf, *nr);
  const bool complete = reader.Read();
  file.reset();
  RsmFile &data = reader.data();
  *order = data.order;
  *nf = data.nf;
  *nr = data.nr;
  if (!complete) return 0;

  *blocks = BlockList(data);
  if (factorNames != nullptr && !data.factorNames.empty()) {
    *factorNames = TextList(data.factorNames, data.factorNames.size());
  }
  if (responseNames != nullptr && !data.responseNames.empty()) {
    *responseNames = TextList(data.responseNames, data.responseNames.size());
  }
  if (data.unusedRead) {
    const std::size_t slots = static_cast<std::size_t>(data.unusedCount) + 1;
    if (unusedNames != nullptr) *unusedNames = TextList(data.unusedNames, slots);
    if (unusedValues != nullptr) *unusedValues = TextList(data.unusedValues, slots);
  }
  qorprintf("\nData read from file '%s' : %d factor(s) and %d response(s).\n", name, data.nf,
            data.nr);
  return 1;
}

extern "C" void rsmfreelist_(const int *order, const int *nf, const int *nr, double ***blocks) {
  if (blocks == nullptr) return;
  qor::tables::RsmShape shape;
  const int rows = RsmBlockShape(*order, *nf, shape) ? shape.rows : 0;
  for (int r = 0; r < *nr; ++r) {
    if (blocks[r] == nullptr) continue;
    for (int i = 0; i < rows; ++i) std::free(blocks[r][i]);
    std::free(blocks[r]);
  }
  std::free(blocks);
}
