// Reading the units file: where it is, its domain headers, and the unit
// lines with their fields.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "expressions/units/units.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/settings/paths.h"
#include "runtime/text/strings.h"

namespace {

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The next non-empty line without its line end and leading blanks, of any
// length (a unit line over its limit is refused later, never split).
char *NextLine(FILE *f, qor::LineBuffer &buffer) {
  while (char *line = buffer.Read(f)) {
    StripReturn(line);
    RemoveLeadingBlanks(line);
    if (line[0] != '\0') return line;
  }
  return nullptr;
}

// The current directory first, then the manager's directory with its leading
// environment variable expanded. *tried = the last path tried.
File OpenUnitsFile(const UnitsManager &manager, std::string *tried) {
  *tried = std::string("./") + manager.fileName;
  if (FILE *f = std::fopen(tried->c_str(), "r")) return File(f);

  *tried = std::string(manager.directory) + "/" + manager.fileName;
  char *expanded = nullptr;
  if (CheckEnvVar(tried->c_str(), &expanded) && expanded != nullptr) *tried = expanded;
  std::free(expanded);
  return File(std::fopen(tried->c_str(), "r"));
}

int RefuseLine(const char *line) {
  qorfprintf(stderr, "Warning in ExtractUnitsFields.\nError in units file line is: '%s'", line);
  return -1;
}

// One line split into its fields, with the line's own refusal messages.
class UnitLine {
 public:
  explicit UnitLine(const char *line) : line_(line) {
    count_ = HowManyFields(line, starts_, ends_, &bracket_);
  }
  int count() const { return count_; }
  int bracket() const { return bracket_; }
  std::string_view field(int i) const {
    return std::string_view(line_ + starts_[i], static_cast<size_t>(ends_[i] - starts_[i] + 1));
  }
  bool HasEmptyField() const {
    for (int i = 0; i < count_; ++i)
      if (field(i).empty()) return true;
    return false;
  }
  // A separator field is taken when it has two characters or begins with the
  // expected separator.
  bool IsSeparator(int i, std::string_view separator) const {
    return field(i).size() == 2 || field(i).starts_with(separator);
  }
  int Refuse() const { return RefuseLine(line_); }

 private:
  const char *line_;
  int starts_[QOR_UNITS_MAX_FIELDS] = {};
  int ends_[QOR_UNITS_MAX_FIELDS] = {};
  int bracket_ = 0;
  int count_ = 0;
};

// The fields of a unit as the line gives them.
struct UnitFields {
  std::string name;
  std::string conversion;
  std::string preferred;
  std::string bridge;
  double factor = 1.0;
  double offset = 0.0;
  double bridgeFactor = 1.0;
  double bridgeOffset = 0.0;
};

bool WithinLimits(const UnitFields &u) {
  return u.name.size() <= QOR_UNITS_MAX_NAME && u.preferred.size() <= QOR_UNITS_MAX_NAME &&
         u.bridge.size() <= QOR_UNITS_MAX_NAME && u.conversion.size() <= QOR_UNITS_MAX_CONVERSION;
}

// Base line: 1 field (name), 3 (name, any, preferred), 4 (name, any, bridge,
// conversion) or 6 (the same, "=>", preferred). -1 refuses the line.
int ReadBaseLine(const UnitLine &line, UnitFields &u) {
  const int n = line.count();
  if (n == 2 || n == 5) return -1;
  if (n == 1) u.preferred = u.name;
  if (n == 3) u.preferred = line.field(2);
  if (n == 4 || n == 6) {
    u.bridge = line.field(2);
    u.conversion = line.field(3);
  }
  if (n == 6) u.preferred = line.field(5);
  if (!WithinLimits(u)) return line.Refuse();
  if (n == 4 || n == 6) {
    if (ExtractConvFact(u.conversion.c_str(), &u.bridgeFactor, &u.bridgeOffset) < 0) return -1;
    if (n == 6 && !line.IsSeparator(4, "=>")) return -1;
  }
  return 0;
}

// Other line: 4 fields (name, "->", any, conversion) or 6 (the same, "=>",
// preferred); any other count gives a unit of factor 1.
int ReadOtherLine(const UnitLine &line, const char *text, UnitFields &u) {
  const int n = line.count();
  if (n != 4 && n != 6) return WithinLimits(u) ? 0 : line.Refuse();
  u.conversion = line.field(3);
  u.preferred = n == 6 ? std::string(line.field(5)) : u.name;
  if (!WithinLimits(u)) return line.Refuse();
  if (!line.IsSeparator(1, "->")) {
    qorfprintf(stderr, "Warning in ExtractUnitsFieldsError.\nError in units file line is: %s", text);
    return -1;
  }
  if (ExtractConvFact(u.conversion.c_str(), &u.factor, &u.offset) < 0) return -1;
  if (n == 6 && !line.IsSeparator(4, "=>")) {
    qorfprintf(stderr, "Warning in ExtractUnitsFields.\nError in units file line is: %s", text);
    return -1;
  }
  return 0;
}

}  // namespace

extern "C" int HowManyFields(const char *line, int *starts, int *ends, int *bracket) {
  int ownStarts[QOR_UNITS_MAX_FIELDS];
  int ownEnds[QOR_UNITS_MAX_FIELDS];
  int ownBracket = 0;
  if (starts == nullptr) starts = ownStarts;
  if (ends == nullptr) ends = ownEnds;
  if (bracket == nullptr) bracket = &ownBracket;
  *bracket = 0;
  if (line == nullptr) return 0;

  // Every blank ends a field, so a blank at the end or two in a row make an
  // empty field that counts.
  int count = 0;
  int start = 0;
  for (int i = 0;; ++i) {
    if (line[i] != '\0' && line[i] != ' ') continue;
    if (count < QOR_UNITS_MAX_FIELDS) {
      starts[count] = start;
      ends[count] = i - 1;
    }
    ++count;
    start = i + 1;
    if (line[i] == '\0') break;
  }

  const int first = starts[0];
  const int last = ends[0];
  if (last - first >= 1 && line[first] == '<' && line[last] == '>') {
    if (last - first == 1) return 0;  // brackets around nothing
    ++starts[0];
    --ends[0];
    *bracket = 1;
  }
  return count;
}

extern "C" int ExtractUnitsFields(QORUnitDomain *domain, char *line, int baseLine) {
  if (domain == nullptr || line == nullptr) return -1;
  if (std::strlen(line) > QOR_UNITS_MAX_LINE) return RefuseLine(line);
  const UnitLine fields(line);
  if (fields.count() < 1 || fields.count() > QOR_UNITS_MAX_FIELDS) return fields.Refuse();
  // The line is read as written, but a stray blank silently changes what it
  // means (a trailing blank turns a 4-field line into a unit of factor 1).
  if (fields.HasEmptyField())
    qorfprintf(stderr, "\nWarning in ExtractUnitsFields.\nEmpty field in units file line: '%s'\n",
               line);

  UnitFields u;
  u.name = fields.field(0);
  const int read = baseLine ? ReadBaseLine(fields, u) : ReadOtherLine(fields, line, u);
  if (read != 0) return -1;

  QORUnit *unit = GetUnitPtr(u.name.c_str(), u.conversion.c_str(), u.factor, u.offset,
                             fields.bracket(), baseLine ? 1 : 0, u.preferred.c_str(),
                             u.bridge.c_str(), u.bridgeFactor, u.bridgeOffset);
  if (AddUnit(domain, unit) != 0) {
    FreeQORUnit(unit);  // a second unit of the same name is dropped
    return -1;
  }
  return 0;
}

extern "C" int ReadUnitsFile(UnitsManager *manager) {
  if (manager == nullptr || manager->fileName == nullptr || manager->directory == nullptr)
    return -1;
  std::string path;
  const File file = OpenUnitsFile(*manager, &path);
  if (!file) {
    qorfprintf(stderr, "Can't open file '%s'", path.c_str());
    return -1;
  }
  qor::LineBuffer buffer;
  char *line = NextLine(file.get(), buffer);
  if (line == nullptr || line[0] != '#') {
    qorfprintf(stderr, "Can't read file '%s'", path.c_str());
    return -1;
  }

  // Lines under a header whose domain is already known (or could not be
  // created) are lost with it.
  QORUnitDomain *domain = nullptr;
  bool baseLine = false;
  for (; line != nullptr; line = NextLine(file.get(), buffer)) {
    if (line[0] == '#') {
      domain = GetUnitDomainPtr(line + 1);
      if (domain != nullptr && AddDomain(manager, domain) != 0) {
        FreeQORUnitDomain(domain);
        domain = nullptr;
      }
      baseLine = true;
      continue;
    }
    if (domain != nullptr) ExtractUnitsFields(domain, line, baseLine ? 1 : 0);
    baseLine = false;
  }
  return 0;
}
