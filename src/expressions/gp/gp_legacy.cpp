// The legacy global-parameter files: line-oriented Latin-1 text in three
// sections (integer, real, text), one parameter per line as blank-separated
// words. The ".gp" file holds the model's parameters, the ".gp2" file the
// scope-local ones.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expressions/gp/gp_support.h"
#include "runtime/messages.h"

namespace {

enum class Section { kInteger, kReal, kText };

constexpr std::string_view kIntegerHeader = "integer parameters";
constexpr std::string_view kRealHeader = "real parameters";
constexpr std::string_view kTextHeader = "text parameters";
constexpr std::string_view kScopeKey = "Param_Id=";
constexpr std::string_view kDataPathKey = "Data_Path=";
// The longest line the format allows, line end not counted.
constexpr size_t kMaxLineLength = QORGP_LEGACY_LINE_BUFFER - 1;

// Where each word of a parameter line goes, and the longest word its field holds.
struct WordField {
  char *QORGP_GP::*field;
  const char *what;
  size_t limit;
};

constexpr WordField kName{&QORGP_GP::name, "name", QORGP_NAME_BUFFER - 1};
constexpr WordField kTitle{&QORGP_GP::title, "title", QORGP_TITLE_BUFFER - 1};
constexpr WordField kValue{&QORGP_GP::value, "value", QORGP_VALUE_BUFFER - 1};
constexpr WordField kMinimum{&QORGP_GP::minValue, "minimum", QORGP_MINMAX_BUFFER - 1};
constexpr WordField kMaximum{&QORGP_GP::maxValue, "maximum", QORGP_MINMAX_BUFFER - 1};
constexpr WordField kDefault{&QORGP_GP::defaultValue, "default", QORGP_DEFAULT_BUFFER - 1};
constexpr WordField kUnit{&QORGP_GP::unit, "unit", QORGP_UNIT_BUFFER - 1};
constexpr WordField kScopeId{&QORGP_GP::circuitScopeId, "circuit scope id",
                             QORGP_SCOPE_ID_BUFFER - 1};
constexpr WordField kDataPath{&QORGP_GP::dataPath, "data path", QORGP_DATA_PATH_BUFFER - 1};

const std::vector<WordField> &WordsOf(Section section) {
  static const std::vector<WordField> integer{kName, kTitle, kValue, kMinimum, kMaximum, kDefault};
  static const std::vector<WordField> real{kName,    kTitle,   kValue, kMinimum,
                                           kMaximum, kDefault, kUnit};
  static const std::vector<WordField> text{kName, kTitle, kValue, kDefault};
  return section == Section::kInteger ? integer : section == Section::kReal ? real : text;
}

int TypeOf(Section section) {
  return section == Section::kInteger ? QORGP_TYPE_INT
         : section == Section::kReal  ? QORGP_TYPE_REAL
                                      : QORGP_TYPE_TEXT;
}

bool Contains(std::string_view line, std::string_view phrase) {
  return line.find(phrase) != std::string_view::npos;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The text after key when word is key followed by at least one character.
std::optional<std::string_view> Keyed(const std::vector<std::string_view> &words, size_t i,
                                      std::string_view key) {
  if (i >= words.size() || words[i].size() <= key.size() || words[i].substr(0, key.size()) != key)
    return std::nullopt;
  return words[i].substr(key.size());
}

struct ParsedLine {
  bool accepted = false;
  // Set when the line was refused because a word exceeds its field.
  const WordField *overLong = nullptr;
};

// Reads one parameter line into gp. The words come first; after them an
// optional "Param_Id=<id>", then an optional "Data_Path=<path>"; a data path
// alone is taken too. Anything after that is ignored.
ParsedLine ParseLine(Section section, std::string_view line, QORGP_GP *gp, int *lineNumber) {
  ParsedLine parsed;
  ++*lineNumber;
  const std::vector<WordField> &fields = WordsOf(section);
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.size() < fields.size()) return parsed;

  std::optional<std::string_view> scopeId = Keyed(words, fields.size(), kScopeKey);
  std::optional<std::string_view> dataPath =
      Keyed(words, fields.size() + (scopeId ? 1 : 0), kDataPathKey);

  for (size_t i = 0; i < fields.size(); ++i) {
    if (words[i].size() > fields[i].limit) {
      parsed.overLong = &fields[i];
      return parsed;
    }
  }
  if (scopeId && scopeId->size() > kScopeId.limit) {
    parsed.overLong = &kScopeId;
    return parsed;
  }
  if (dataPath && dataPath->size() > kDataPath.limit) {
    parsed.overLong = &kDataPath;
    return parsed;
  }

  // Fields the section does not have, and absent keyed words, stay unset.
  QORGPPrivate_GP_DeallocateMembers(gp);
  for (size_t i = 0; i < fields.size(); ++i)
    gp->*fields[i].field = qorgp::Duplicate(std::string(words[i]), "QORGPPrivate_IO_ReadGPFromLegacyLine");
  if (scopeId)
    gp->circuitScopeId = qorgp::Duplicate(std::string(*scopeId), "QORGPPrivate_IO_ReadGPFromLegacyLine");
  if (dataPath)
    gp->dataPath = qorgp::Duplicate(std::string(*dataPath), "QORGPPrivate_IO_ReadGPFromLegacyLine");
  // Titles are single words in this format: '_' stands for a blank.
  QORGPPrivate_String_SubstituteChars(gp->title, '_', ' ');
  gp->evalOrder = *lineNumber;
  gp->type = TypeOf(section);
  parsed.accepted = true;
  return parsed;
}

int ReadLine(Section section, const char *line, QORGP_GP *gp, int *lineNumber) {
  if (line == nullptr || gp == nullptr || lineNumber == nullptr) {
    if (lineNumber != nullptr) ++*lineNumber;
    return -1;
  }
  return ParseLine(section, line, gp, lineNumber).accepted ? 0 : -1;
}

// Reads one line without its line end; false at the end of the file. Only the
// first kMaxLineLength + 1 characters are kept: enough to tell that a line is
// too long without holding an arbitrarily long one in memory.
bool NextLine(FILE *file, std::string &line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(file)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line.size() <= kMaxLineLength) line += static_cast<char>(c);
  }
  return any;
}

void ReportLongLine(const char *path, int lineNumber) {
  qorfprintf(stderr,
             "Global parameter file '%s': parameter line %d is longer than %zu characters and "
             "is skipped\n",
             path, lineNumber, kMaxLineLength);
}

void ReportLongWord(const char *path, int lineNumber, const WordField &field) {
  qorfprintf(stderr,
             "Global parameter file '%s': parameter line %d is skipped: its %s is longer than "
             "%zu characters\n",
             path, lineNumber, field.what, field.limit);
}

// Walks the parameter lines of a legacy file. Returns false when the file does
// not open or its first line is not the integer header.
template <class OnLine>
bool ForEachParameterLine(const char *path, OnLine &&onLine) {
  qorgp::OpenedFile file(path ? path : "", "r");
  if (!file.IsOpen()) return false;
  std::string line;
  if (!NextLine(*file.Handle(), line) || !Contains(line, kIntegerHeader)) return false;
  Section section = Section::kInteger;
  while (NextLine(*file.Handle(), line)) {
    if (Contains(line, kRealHeader)) {
      section = Section::kReal;
    } else if (Contains(line, kTextHeader)) {
      section = Section::kText;
    } else {
      onLine(section, line);
    }
  }
  return true;
}

// Destroys a record that was not handed on.
struct RecordGuard {
  QORGP_GP *&gp;
  ~RecordGuard() { QORGPPrivate_GP_Destroy(&gp); }
};

// ---- Writing ----

bool HasBlank(std::string_view word) {
  for (const char c : word)
    if (IsBlank(c)) return true;
  return false;
}

bool UsableWord(std::string_view word) { return !word.empty() && !HasBlank(word); }

std::optional<std::string> BlanksRemoved(const char *text) {
  if (text == nullptr) return std::nullopt;
  std::string kept;
  for (const char *p = text; *p != '\0'; ++p)
    if (*p != ' ') kept += *p;
  return kept;
}

// "key=value" when the value is set and not empty; empty otherwise.
std::string KeyedPart(const char *key, const char *value) {
  if (value == nullptr || value[0] == '\0') return std::string();
  return std::string(key) + "=" + value;
}

// The line that represents gp in its section, or nothing when the format
// cannot hold the record: a missing word, or a word left with white space
// (or empty) would shift or split the words the reader sees.
std::optional<std::string> LegacyLine(const QORGP_GP *gp) {
  if (gp == nullptr) return std::nullopt;
  const int type = gp->type;
  if (type != QORGP_TYPE_INT && type != QORGP_TYPE_REAL && type != QORGP_TYPE_TEXT)
    return std::nullopt;
  if (gp->name == nullptr || gp->title == nullptr) return std::nullopt;
  std::string title = gp->title;
  for (char &c : title)
    if (c == ' ') c = '_';
  std::vector<std::string> words{gp->name, title};
  const bool numeric = type != QORGP_TYPE_TEXT;
  std::vector<const char *> texts{gp->value};
  if (numeric) {
    texts.push_back(gp->minValue);
    texts.push_back(gp->maxValue);
  }
  texts.push_back(gp->defaultValue);
  for (const char *text : texts) {
    std::optional<std::string> word = BlanksRemoved(text);
    if (!word) return std::nullopt;
    words.push_back(*word);
  }
  if (type == QORGP_TYPE_REAL) {
    if (gp->unit == nullptr) return std::nullopt;
    words.emplace_back(gp->unit);
  }
  for (const std::string &word : words)
    if (!UsableWord(word)) return std::nullopt;
  const std::string scope = KeyedPart("Param_Id", gp->circuitScopeId);
  const std::string dataPath = KeyedPart("Data_Path", gp->dataPath);
  if (HasBlank(scope) || HasBlank(dataPath)) return std::nullopt;

  // Every word is followed by one blank, the two keyed parts included, so an
  // empty part still leaves its blank.
  std::string line;
  for (const std::string &word : words) line += word + " ";
  line += scope + " " + dataPath + "\n";
  return line;
}

int WriteLine(FILE **file, const QORGP_GP *gp, int type) {
  if (file == nullptr || *file == nullptr || gp == nullptr || gp->type != type) return -1;
  const std::optional<std::string> line = LegacyLine(gp);
  if (!line) return -1;
  return std::fputs(line->c_str(), *file) >= 0 ? 0 : -1;
}

}  // namespace

extern "C" {

int QORGPPrivate_IO_ReadIntGPFromLegacyLine(const char *line, QORGP_GP *gp, int *lineNumber) {
  return ReadLine(Section::kInteger, line, gp, lineNumber);
}

int QORGPPrivate_IO_ReadRealGPFromLegacyLine(const char *line, QORGP_GP *gp, int *lineNumber) {
  return ReadLine(Section::kReal, line, gp, lineNumber);
}

int QORGPPrivate_IO_ReadTextGPFromLegacyLine(const char *line, QORGP_GP *gp, int *lineNumber) {
  return ReadLine(Section::kText, line, gp, lineNumber);
}

int QORGPPrivate_IO_ReadGPsFromLegacyFile(const char *path, QORGP_GPList *list) {
  if (path == nullptr || list == nullptr) return -1;
  qorgp::Records records;
  int lineNumber = 0;
  const bool recognised = ForEachParameterLine(path, [&](Section section, const std::string &line) {
    if (line.size() > kMaxLineLength) {
      ++lineNumber;
      ReportLongLine(path, lineNumber);
      return;
    }
    QORGP_GP *gp = QORGPPrivate_GP_Create();
    RecordGuard guard{gp};
    QORGPPrivate_GP_AllocateMembers(gp);
    const ParsedLine parsed = ParseLine(section, line, gp, &lineNumber);
    if (parsed.accepted) {
      QORGPPrivate_GP_ConvertFromLatin1ToUTF8(gp);
      records.Add(std::exchange(gp, nullptr));
    } else if (parsed.overLong != nullptr) {
      ReportLongWord(path, lineNumber, *parsed.overLong);
    }
  });
  if (!recognised) return -1;
  records.HandTo(list);
  return 0;
}

int QORGPPrivate_IO_ReadGPsFromLegacyFiles(const char *name, const char *directory,
                                           const char *extension, QORGP_GPList *list) {
  if (name == nullptr || directory == nullptr || extension == nullptr || list == nullptr)
    return -1;
  const std::string model = qorgp::FilePath(name, directory, ".gp", extension);
  const std::string older = std::string(directory) + "/" + name + ".gp" + extension;
  const std::string scope = qorgp::FilePath(name, directory, ".gp2", extension);

  // Read into a scratch list: a failing pair hands over nothing.
  QORGP_GPList scratch{nullptr, 0};
  qorgp::Records records;
  int result = -1;
  if (qorgp::FileExists(model)) result = QORGPPrivate_IO_ReadGPsFromLegacyFile(model.c_str(), &scratch);
  else if (qorgp::FileExists(older)) result = QORGPPrivate_IO_ReadGPsFromLegacyFile(older.c_str(), &scratch);
  records.TakeAll(&scratch);
  if (qorgp::FileExists(scope)) {
    result = QORGPPrivate_IO_ReadGPsFromLegacyFile(scope.c_str(), &scratch);
    records.TakeAll(&scratch);
  }
  if (result == 0) records.HandTo(list);
  return result;
}

int QORGPPrivate_IO_ReadGPNamesFromLegacyFile(const char *path, int *count, char ***names) {
  if (path == nullptr || count == nullptr || names == nullptr) return -1;
  std::vector<std::string> read;
  int lineNumber = 0;
  const bool recognised = ForEachParameterLine(path, [&](Section, const std::string &line) {
    ++lineNumber;
    std::string name;
    if (line.size() > kMaxLineLength) {
      ReportLongLine(path, lineNumber);
    } else {
      const std::vector<std::string_view> words = SplitWords(line);
      if (!words.empty() && words[0].size() > kName.limit) ReportLongWord(path, lineNumber, kName);
      else if (!words.empty()) name = words[0];
    }
    char *utf8 = nullptr;
    QORGPPrivate_String_CopyAndConvertFromLatin1ToUTF8(&utf8, name.c_str());
    read.emplace_back(utf8);
    QORGPPrivate_String_ResetNew(&utf8, nullptr);
  });
  if (!recognised) return -1;
  qorgp::AppendNames(read, names, count, "QORGPPrivate_IO_ReadGPNamesFromLegacyFile");
  return 0;
}

int QORGPPrivate_IO_WriteIntGPToLegacyFile(FILE **file, const QORGP_GP *gp) {
  return WriteLine(file, gp, QORGP_TYPE_INT);
}

int QORGPPrivate_IO_WriteRealGPToLegacyFile(FILE **file, const QORGP_GP *gp) {
  return WriteLine(file, gp, QORGP_TYPE_REAL);
}

int QORGPPrivate_IO_WriteTextGPToLegacyFile(FILE **file, const QORGP_GP *gp) {
  return WriteLine(file, gp, QORGP_TYPE_TEXT);
}

int QORGPPrivate_IO_WriteGPsToLegacyFile(const char *path, const QORGP_GPList *list) {
  if (path == nullptr || list == nullptr) return -1;
  // Latin-1 copies, grouped by section in list order. Every record is checked
  // before the file is opened, so a refused list leaves an existing file as it was.
  qorgp::Records copies;
  std::vector<const QORGP_GP *> groups[3];
  for (unsigned int i = 0; i < list->count; ++i) {
    QORGP_GP *copy = QORGPPrivate_GP_Create();
    copies.Add(copy);
    if (QORGPPrivate_GP_Copy(list->items[i], copy) != 1) return -1;
    copy->evalOrder = -1;
    QORGPPrivate_GP_ConvertFromUTF8ToLatin1(copy);
    if (!LegacyLine(copy)) return -1;
    const int group = copy->type == QORGP_TYPE_INT ? 0 : copy->type == QORGP_TYPE_REAL ? 1 : 2;
    groups[group].push_back(copy);
  }

  qorgp::OpenedFile file(path, "w");
  if (!file.IsOpen()) return -1;
  FILE **out = file.Handle();
  bool ok = std::fputs("# integer parameters\n", *out) >= 0;
  for (const QORGP_GP *gp : groups[0]) ok = ok && QORGPPrivate_IO_WriteIntGPToLegacyFile(out, gp) == 0;
  ok = ok && std::fputs("# real parameters\n", *out) >= 0;
  for (const QORGP_GP *gp : groups[1]) ok = ok && QORGPPrivate_IO_WriteRealGPToLegacyFile(out, gp) == 0;
  ok = ok && std::fputs("# text parameters\n", *out) >= 0;
  for (const QORGP_GP *gp : groups[2]) ok = ok && QORGPPrivate_IO_WriteTextGPToLegacyFile(out, gp) == 0;
  const bool closed = file.Close();
  return ok && closed ? 0 : -1;
}

int QORGPPrivate_IO_WriteGPsToLegacyFiles(const char *name, const char *directory,
                                          const char *extension, const QORGP_GPList *list) {
  if (name == nullptr || directory == nullptr || extension == nullptr || list == nullptr)
    return -1;
  std::vector<QORGP_GP *> model;
  std::vector<QORGP_GP *> scope;
  for (unsigned int i = 0; i < list->count; ++i)
    (QORGPPrivate_GP_IsLocalToSC(list->items[i]) == 1 ? scope : model).push_back(list->items[i]);
  const QORGP_GPList modelList{model.data(), static_cast<unsigned int>(model.size())};
  const QORGP_GPList scopeList{scope.data(), static_cast<unsigned int>(scope.size())};
  const int written = QORGPPrivate_IO_WriteGPsToLegacyFile(
      qorgp::FilePath(name, directory, ".gp", extension).c_str(), &modelList);
  if (written != 0) return written;
  // Written even when empty, so that an old scope file does not outlive its records.
  return QORGPPrivate_IO_WriteGPsToLegacyFile(
      qorgp::FilePath(name, directory, ".gp2", extension).c_str(), &scopeList);
}

}  // extern "C"
