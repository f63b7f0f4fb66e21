// Reads the parameter source line by line. Words are separated by blanks; a
// word in double quotes may hold blanks; '#' outside quotes starts the reason.
#include "param_source.h"

#include <cctype>
#include <fstream>

#include "circuit/netlib/net_error.h"

namespace qorparam {
namespace {

using qornet::NetDataError;

// One source line after splitting: quoted is parallel to words and tells whether each word was
// written in double quotes, and comment is the trimmed text after the first '#' outside quotes,
// empty when the line has none.
struct Line {
  SourcePos pos;
  std::vector<std::string> words;
  std::vector<bool> quoted;
  std::string comment;
};

// Strips blanks, tabs and carriage returns from both ends; a string of only those gives "".
std::string Trim(const std::string &s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Scans left to right: blanks are skipped, an unquoted word runs to the next blank or '#', and a
// quoted word runs to the next quote, so it may hold blanks and '#'. For example, real g S 1e-3 #
// leak gives the words real, g, S and 1e-3 with the comment "leak". A pair of quotes with nothing
// between them gives an empty word marked as quoted.
Line SplitLine(const std::string &text, const SourcePos &pos) {
  Line line;
  line.pos = pos;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      line.comment = Trim(text.substr(i + 1));
      break;
    } else if (c == '"') {
      const size_t close = text.find('"', i + 1);
      // A quoted word cannot run past the end of its line.
      if (close == std::string::npos) throw NetDataError(pos, "unterminated quoted word");
      line.words.push_back(text.substr(i + 1, close - i - 1));
      line.quoted.push_back(true);
      i = close + 1;
    } else {
      size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' &&
             text[end] != '#')
        ++end;
      line.words.push_back(text.substr(i, end - i));
      line.quoted.push_back(false);
      i = end;
    }
  }
  return line;
}

// Digits only, so a sign, blank or dash is refused. At most nine digits keeps std::stoi inside int
// range (999999999). Leading zeros pass, so "007" gives 7.
bool ParseNumber(const std::string &s, int *value) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *value = std::stoi(s);
  return true;
}

// "1-3,7" -> 1 2 3 7.
std::vector<int> ParseNumbers(const std::string &list, const SourcePos &pos) {
  std::vector<int> numbers;
  size_t start = 0;
  // The condition is <= so that the item after the last comma is read as well. A trailing comma or
  // an empty list leaves an empty item, which ParseNumber refuses. Duplicates are kept: "2,2"
  // gives 2 twice.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    const size_t dash = item.find('-');
    int first = 0, last = 0;
    // A single number fills both first and last. "1-3" splits at the dash; in "1-2-3" the second
    // half "2-3" holds a dash and fails.
    const bool ok = dash == std::string::npos
                        ? ParseNumber(item, &first) && ParseNumber(item, &last)
                        : ParseNumber(item.substr(0, dash), &first) &&
                              ParseNumber(item.substr(dash + 1), &last);
    // Zero and reversed ranges such as "3-1" are refused.
    if (!ok || first < 1 || last < first)
      throw NetDataError(pos, "bad instance numbers \"" + list + "\"");
    for (int k = first; k <= last; ++k) numbers.push_back(k);
    start = comma + 1;
  }
  return numbers;
}

// Every value must carry text after '#', which holds its unit and reason. The value keeps the
// line's position for later error messages.
Value TakeValue(const Line &line, size_t word) {
  if (line.comment.empty())
    throw NetDataError(line.pos, "the value of \"" + line.words[1] +
                                     "\" needs its unit and reason after '#'");
  return {line.words[word], line.comment, line.pos};
}

// Maps the five kind words; any other word returns false and leaves *kind unchanged.
bool KindFromWord(const std::string &w, Kind *kind) {
  static const std::pair<const char *, Kind> kWords[] = {
      {"int", Kind::Integer}, {"real", Kind::Real}, {"text", Kind::Text},
      {"fixed", Kind::Fixed}, {"state", Kind::State}};
  for (const auto &[word, k] : kWords)
    if (w == word) {
      *kind = k;
      return true;
    }
  return false;
}

// "KIND NAME UNIT VALUE # reason"
Declaration ParseDeclaration(const Line &line) {
  Declaration d;
  // Exactly four words: kind, name, unit and value.
  if (line.words.size() != 4 || !KindFromWord(line.words[0], &d.kind))
    throw NetDataError(line.pos, "expected \"int|real|text|fixed|state NAME UNIT VALUE # reason\"");
  d.name = line.words[1];
  d.unit = line.words[2];
  d.value = TakeValue(line, 3);
  return d;
}

// "NAME = VALUE # reason"
Setting ParseSetting(const Line &line) {
  // The name must be unquoted. The value may be quoted.
  if (line.words.size() != 3 || line.words[1] != "=" || line.quoted[0])
    throw NetDataError(line.pos, "expected \"NAME = VALUE # reason\"");
  return {line.words[0], TakeValue(line, 2)};
}

// One Reader serves every file in turn, so sim.present carries across files; block_ must be back
// to None at the end of each file, so a block cannot continue into the next file. open_ keeps the
// position of the latest block opener for that error.
class Reader {
 public:
  explicit Reader(ParamSource *out) : out_(out) {}

  void Read(const std::string &file) {
    std::ifstream in(file);
    if (!in) throw NetDataError(file + ":0: cannot open the file");
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      // Lines count from 1. A blank or comment-only line has no words and is skipped, so it
      // neither opens nor closes a block.
      Line line = SplitLine(text, {file, ++number});
      if (!line.words.empty()) Take(line);
    }
    if (block_ != Block::None) throw NetDataError(open_, "block not closed by \"end\"");
  }

 private:
  enum class Block { None, Type, Role, Instance, Steady, Sim };

  // Outside a block, each line must open one. Inside, only a bare "end" closes it: "end x" is
  // parsed as an entry and fails. Other lines go to the block that Open pushed last.
  void Take(const Line &line) {
    const std::string &w = line.words[0];
    if (block_ == Block::None) return Open(line);
    if (w == "end" && line.words.size() == 1) {
      block_ = Block::None;
      return;
    }
    switch (block_) {
      case Block::Type: out_->types.back().decls.push_back(ParseDeclaration(line)); break;
      case Block::Role: out_->roles.back().sets.push_back(ParseSetting(line)); break;
      case Block::Instance: out_->instances.back().sets.push_back(ParseSetting(line)); break;
      case Block::Steady: out_->steady.back().sets.push_back(ParseSetting(line)); break;
      // Run settings are split by kind, keeping file order within reals and within integers.
      case Block::Sim: {
        Declaration d = ParseDeclaration(line);
        if (d.kind == Kind::Real) out_->sim.reals.push_back(d);
        else if (d.kind == Kind::Integer) out_->sim.integers.push_back(d);
        else throw NetDataError(line.pos, "the run settings hold only int and real values");
        break;
      }
      case Block::None: break;
    }
  }

  // open_ is recorded before the checks. A role needs its text quoted and not empty. Instance
  // numbers are parsed here, so a bad list fails at the opening line.
  void Open(const Line &line) {
    const std::string &w = line.words[0];
    open_ = line.pos;
    if (w == "type" && line.words.size() == 2) {
      out_->types.push_back({line.words[1], {}, line.pos});
      block_ = Block::Type;
    } else if (w == "role" && line.words.size() == 3 && line.quoted[2] && !line.words[2].empty()) {
      out_->roles.push_back({line.words[1], line.words[2], {}, line.pos});
      block_ = Block::Role;
    } else if (w == "inst" && line.words.size() == 3) {
      out_->instances.push_back({line.words[1], ParseNumbers(line.words[2], line.pos), {}, line.pos});
      block_ = Block::Instance;
    } else if (w == "steady" && line.words.size() == 3) {
      out_->steady.push_back({line.words[1], ParseNumbers(line.words[2], line.pos), {}, line.pos});
      block_ = Block::Steady;
    } else if (w == "sim" && line.words.size() == 1) {
      // sim.present is kept across files, so there can be only one sim block in the whole source.
      if (out_->sim.present) throw NetDataError(line.pos, "second \"sim\" block");
      out_->sim.present = true;
      out_->sim.pos = line.pos;
      block_ = Block::Sim;
    } else {
      throw NetDataError(line.pos, "expected \"type TYPE\", \"role TYPE \\\"text\\\"\", "
                                   "\"inst TYPE NUMBERS\", \"steady TYPE NUMBERS\" or \"sim\"");
    }
  }

  ParamSource *out_;
  Block block_ = Block::None;
  SourcePos open_;
};

}  // namespace

const char *KindWord(Kind kind) {
  switch (kind) {
    case Kind::Integer: return "int";
    case Kind::Real: return "real";
    case Kind::Text: return "text";
    case Kind::Fixed: return "fixed";
    case Kind::State: return "state";
  }
  // Reached only for a value outside the enum.
  return "?";
}

ParamSource ReadParamSource(const std::vector<std::string> &files) {
  ParamSource source;
  Reader reader(&source);
  for (const std::string &file : files) reader.Read(file);
  return source;
}

}  // namespace qorparam
