// The line format: '#' starts a comment, every record is one line of blank-
// separated words. A type is a block from "type NAME" to "end"; everything
// else is a record of the network itself. See src/circuit/network/README.md.
#include "circuit/netlib/net_parser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "circuit/netlib/net_error.h"

namespace qornet {
namespace {

// One non-blank line of a data file, split into words at blanks and tabs. ReadLines keeps only
// lines that have at least one word, so every caller can read words[0] without a check;
// ReadNetwork and ParseType rely on that.
struct Line {
  SourcePos pos;
  std::vector<std::string> words;
  std::string comment;  // text after '#', trimmed
};

// Strips spaces, tabs and carriage returns from both ends, so a file with CRLF line ends yields
// the same words and comments; a string of blanks only gives "".
std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<Line> ReadLines(const std::string &file) {
  std::ifstream in(file);
  if (!in) throw NetDataError(file + ":0: cannot open the file");
  std::vector<Line> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    Line line;
    line.pos = {file, number};
    size_t hash = text.find('#');
    if (hash != std::string::npos) {
      line.comment = Trim(text.substr(hash + 1));
      text.resize(hash);
    }
    std::istringstream words(text);
    for (std::string w; words >> w;) line.words.push_back(w);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// A whole number written in decimal, without sign unless allowed.
bool ParseInt(const std::string &s, int *value, bool allowNegative = false) {
  // At most nine characters keeps std::stoi inside int range: the largest accepted value is
  // 999999999, and with a sign only eight digits remain. Leading zeros pass ("007" gives 7); "+5",
  // "1e3" and a lone "-" are refused.
  if (s.empty() || s.size() > 9) return false;
  size_t i = 0;
  if (allowNegative && s[0] == '-') i = 1;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  *value = std::stoi(s);
  return true;
}

// The caller must already have checked, through NeedWords, that word number at exists; this
// indexes without a bound check. Negative numbers are refused.
int NeedInt(const Line &line, size_t at, const char *what) {
  int value = 0;
  if (!ParseInt(line.words[at], &value))
    throw NetDataError(line.pos, std::string("expected ") + what + ", found \"" +
                                     line.words[at] + "\"");
  return value;
}

// Guards every later fixed-position read of words on the line; shape is the usage pattern quoted
// in the message.
void NeedWords(const Line &line, size_t count, const char *shape) {
  if (line.words.size() < count)
    throw NetDataError(line.pos, std::string("line cut short: expected \"") + shape + "\"");
}

// Names the first surplus word, words[count], so the message points at where the line goes wrong.
void NoMoreWords(const Line &line, size_t count, const char *shape) {
  if (line.words.size() > count)
    throw NetDataError(line.pos, std::string("unexpected \"") + line.words[count] +
                                     "\" after \"" + shape + "\"");
}

// ---- types -------------------------------------------------------------

PortKind ParseKind(const Line &line, const std::string &word) {
  // The three port kinds are written in lower case; any other word, capitalised forms included, is
  // an error.
  if (word == "signal") return PortKind::Signal;
  if (word == "thermal") return PortKind::Thermal;
  if (word == "twophase") return PortKind::TwoPhase;
  throw NetDataError(line.pos, "unknown port kind \"" + word +
                                   "\" (signal, thermal or twophase)");
}

void AddVar(TypeDef &type, const Line &line, const std::string &word, int port) {
  size_t colon = word.find(':');
  if (colon == std::string::npos || colon == 0)
    throw NetDataError(line.pos, "variable \"" + word + "\" needs a direction (NAME:in or NAME:out)");
  VarDef v;
  v.name = word.substr(0, colon);
  std::string dir = word.substr(colon + 1);
  if (!dir.empty() && dir.back() == '?') {
    if (port < 0 || type.ports[port].kind != PortKind::TwoPhase)
      throw NetDataError(line.pos, "only a two-phase port variable can exist on some links only (\"" +
                                       word + "\")");
    v.conditional = true;
    dir.pop_back();
  }
  if (dir == "in") v.dir = Direction::In;
  else if (dir == "out") v.dir = Direction::Out;
  else throw NetDataError(line.pos, "direction of \"" + word + "\" must be in or out");
  v.port = port;
  std::string full = port >= 0 ? type.ports[port].name + "." + v.name : v.name;
  if (type.findVar(full) >= 0)
    throw NetDataError(line.pos, "variable \"" + full + "\" declared twice in " + type.name);
  type.vars.push_back(v);
  if (port >= 0) type.ports[port].vars.push_back(static_cast<int>(type.vars.size()) - 1);
}

// Lookup by the name as written: "p1.T" for a port variable, the bare name for an internal one.
// Only variables declared on earlier lines of the type can be found.
int NeedVar(const TypeDef &type, const Line &line, const std::string &name) {
  int v = type.findVar(name);
  if (v < 0) throw NetDataError(line.pos, type.name + " has no variable \"" + name + "\"");
  return v;
}

// Only the six roles that can be written after '=' are accepted here; Deriv and the two flag roles
// are set by ParseArg from the argument's own form, and None means no role was written.
Role ParseRole(const Line &line, const std::string &word) {
  static const std::pair<const char *, Role> roles[] = {
      {"in", Role::In},         {"conv", Role::InConverted}, {"first", Role::InFirst},
      {"unread", Role::InUnread}, {"out", Role::Out},        {"opt", Role::OptOut}};
  for (const auto &[name, role] : roles)
    if (word == name) return role;
  throw NetDataError(line.pos, "unknown argument role \"" + word +
                                   "\" (in, conv, first, unread, out, opt)");
}

// Argument words: n RP IP TP RS IS flag[:read|:unread] 0 s v:VAR[=ROLE]
// y:VAR d:VAR w:VAR.
ArgToken ParseArg(const TypeDef &type, const Line &line, const std::string &word,
                  bool roles) {
  // Fixed words are matched first, so "0" is the null argument and "s" scratch. Otherwise a
  // one-letter prefix and a colon select the kind: "v:p1.T=in" gives Var on p1.T with role In,
  // "d:mass" gives Deriv with role Deriv. The variable is looked up before the prefix is checked,
  // so an unknown prefix naming an unknown variable is reported as a missing variable. The size
  // test refuses a bare "v:".
  ArgToken t;
  static const std::pair<const char *, ArgToken::Kind> plain[] = {
      {"n", ArgToken::Number},     {"RP", ArgToken::RealParams}, {"IP", ArgToken::IntParams},
      {"TP", ArgToken::TextParams}, {"RS", ArgToken::RealStore}, {"IS", ArgToken::IntStore},
      {"0", ArgToken::Null},       {"s", ArgToken::Scratch}};
  for (const auto &[name, kind] : plain)
    if (word == name) {
      t.kind = kind;
      return t;
    }
  if (word == "flag" || word == "flag:read" || word == "flag:unread") {
    t.kind = ArgToken::Flag;
    t.role = word == "flag:unread" ? Role::FlagUnread : Role::FlagRead;
    return t;
  }
  if (word.size() > 2 && word[1] == ':') {
    std::string rest = word.substr(2);
    std::string role;
    size_t eq = rest.find('=');
    if (eq != std::string::npos) {
      role = rest.substr(eq + 1);
      rest.resize(eq);
    }
    t.var = NeedVar(type, line, rest);
    switch (word[0]) {
      case 'v': t.kind = ArgToken::Var; break;
      case 'y': t.kind = ArgToken::State; break;
      case 'd': t.kind = ArgToken::Deriv; t.role = Role::Deriv; break;
      case 'w': t.kind = ArgToken::VarOrScratch; break;
      default: throw NetDataError(line.pos, "unknown argument \"" + word + "\"");
    }
    if (t.kind == ArgToken::Var) {
      if (roles && role.empty())
        throw NetDataError(line.pos, "run argument \"" + word + "\" needs a role (v:VAR=ROLE)");
      // Without a role (initialisation and macro arguments) nothing is
      // known: the call may write the variable.
      t.role = role.empty() ? Role::None : ParseRole(line, role);
    } else if (!role.empty()) {
      throw NetDataError(line.pos, "only a v: argument takes a role (\"" + word + "\")");
    }
    // y: and d: need a variable already listed on a "state" line, so the state lines must come
    // before the argument lists that use them.
    if ((t.kind == ArgToken::State || t.kind == ArgToken::Deriv) &&
        std::find(type.states.begin(), type.states.end(), t.var) == type.states.end())
      throw NetDataError(line.pos, "\"" + rest + "\" is not a state of " + type.name);
    return t;
  }
  throw NetDataError(line.pos, "unknown argument \"" + word + "\"");
}

// Every list must open with n; for a macro the list starts after the macro number and result, so
// "macro 0 Q n v:T" parses from "n".
std::vector<ArgToken> ParseArgs(const TypeDef &type, const Line &line, size_t from, bool roles) {
  std::vector<ArgToken> args;
  for (size_t i = from; i < line.words.size(); ++i)
    args.push_back(ParseArg(type, line, line.words[i], roles));
  if (args.empty() || args[0].kind != ArgToken::Number)
    throw NetDataError(line.pos, "an argument list starts with the instance number n");
  return args;
}

// Equation forms and their operands: variables, or p<k> for real parameter k.
struct FormShape {
  const char *name;
  int minVars, maxVars, params;
};
// For example gain takes one variable and one parameter, sum two or three variables, and const no
// variable and one parameter.
constexpr FormShape kForms[] = {
    {"copy", 1, 1, 0},  {"neg", 1, 1, 0},  {"sum", 2, 3, 0},   {"diff", 2, 2, 0},
    {"const", 0, 0, 1}, {"gain", 1, 1, 1}, {"offsetgain", 1, 1, 2}, {"vsum", 2, 3, 0},
    {"rsum", 2, 3, 0}};

// The operand words are sorted into variables and parameters, keeping their written order within
// each group. "eq Q gain T p2" gives target Q, sources [T] and params [2], and is accepted only if
// the params line already declared at least two reals. A word p followed by a positive number is
// always taken as a parameter; "p0" falls through to the variable lookup.
EquationDef ParseEquation(const TypeDef &type, const Line &line) {
  NeedWords(line, 4, "eq TARGET FORM OPERANDS...");
  EquationDef eq;
  eq.pos = line.pos;
  eq.target = NeedVar(type, line, line.words[1]);
  eq.form = line.words[2];
  const FormShape *shape = nullptr;
  for (const FormShape &f : kForms)
    if (eq.form == f.name) shape = &f;
  if (!shape) throw NetDataError(line.pos, "unknown equation form \"" + eq.form + "\"");
  for (size_t i = 3; i < line.words.size(); ++i) {
    const std::string &w = line.words[i];
    int k = 0;
    if (w.size() > 1 && w[0] == 'p' && ParseInt(w.substr(1), &k) && k >= 1) {
      if (k > type.reals)
        throw NetDataError(line.pos, type.name + " has no real parameter " + std::to_string(k));
      eq.params.push_back(k);
    } else {
      eq.sources.push_back(NeedVar(type, line, w));
    }
  }
  int nv = static_cast<int>(eq.sources.size());
  if (nv < shape->minVars || nv > shape->maxVars ||
      static_cast<int>(eq.params.size()) != shape->params)
    throw NetDataError(line.pos, "wrong operands for equation form \"" + eq.form + "\"");
  return eq;
}

// Upper bound for every count on a params or stores line.
constexpr int kMaxCount = 10000;

// Counts written as a number, or '-' for a type without that record.
int ParseCount(const Line &line, size_t at, bool *has) {
  if (line.words[at] == "-") {
    *has = false;
    return 0;
  }
  *has = true;
  int count = NeedInt(line, at, "a count or -");
  // Counts size the parameter arrays and stores of every instance: a count
  // no submodel could have is refused before anything is allocated for it.
  if (count > kMaxCount)
    throw NetDataError(line.pos, "count " + std::to_string(count) + " exceeds " +
                                     std::to_string(kMaxCount));
  return count;
}

// Returns the index of the closing "end" line, so the caller's loop increment resumes on the line
// after it. The lines come from one file, so a type cannot span files. The type enters typeIndex
// only after all its records and checks have passed, so a failed type leaves no entry behind.
// Records inside a block are read in order and may refer only to what earlier records declared.
size_t ParseType(Network &net, const std::vector<Line> &lines, size_t at) {
  const Line &head = lines[at];
  NeedWords(head, 2, "type NAME");
  NoMoreWords(head, 2, "type NAME");
  TypeDef type;
  type.name = head.words[1];
  type.pos = head.pos;
  if (net.typeIndex.count(type.name))
    throw NetDataError(head.pos, "type " + type.name + " declared twice");
  size_t i = at + 1;
  for (; i < lines.size(); ++i) {
    const Line &line = lines[i];
    const std::string &key = line.words[0];
    if (key == "end") break;
    if (key == "port") {
      NeedWords(line, 3, "port NAME KIND VARIABLES...");
      if (type.findPort(line.words[1]) >= 0)
        throw NetDataError(line.pos, "port " + line.words[1] + " declared twice in " + type.name);
      type.ports.push_back({line.words[1], ParseKind(line, line.words[2]), {}});
      int port = static_cast<int>(type.ports.size()) - 1;
      for (size_t w = 3; w < line.words.size(); ++w) AddVar(type, line, line.words[w], port);
      if (type.ports[port].vars.empty())
        throw NetDataError(line.pos, "line cut short: port " + line.words[1] + " has no variable");
    } else if (key == "internal") {
      NeedWords(line, 2, "internal VARIABLES...");
      for (size_t w = 1; w < line.words.size(); ++w) AddVar(type, line, line.words[w], -1);
    } else if (key == "state" || key == "fixed" || key == "optional") {
      NeedWords(line, 2, "state|fixed|optional VARIABLES...");
      for (size_t w = 1; w < line.words.size(); ++w) {
        int v = NeedVar(type, line, line.words[w]);
        if (key == "state") type.states.push_back(v);
        else if (key == "fixed") type.vars[v].fixed = true;
        else type.vars[v].optional = true;
      }
    } else if (key == "params") {
      NeedWords(line, 4, "params REALS INTEGERS TEXTS");
      NoMoreWords(line, 4, "params REALS INTEGERS TEXTS");
      type.reals = ParseCount(line, 1, &type.hasReals);
      type.integers = ParseCount(line, 2, &type.hasIntegers);
      type.texts = ParseCount(line, 3, &type.hasTexts);
    } else if (key == "stores") {
      NeedWords(line, 3, "stores REAL INTEGER");
      NoMoreWords(line, 3, "stores REAL INTEGER");
      type.realStore = ParseCount(line, 1, &type.hasRealStore);
      type.intStore = ParseCount(line, 2, &type.hasIntStore);
    } else if (key == "init") {
      NeedWords(line, 2, "init n ARGUMENTS...");
      type.init = ParseArgs(type, line, 1, false);
    } else if (key == "run") {
      NeedWords(line, 2, "run n ARGUMENTS...");
      type.run = ParseArgs(type, line, 1, true);
    } else if (key == "macro") {
      NeedWords(line, 4, "macro K RESULT n ARGUMENTS...");
      MacroDef m;
      m.pos = line.pos;
      m.index = NeedInt(line, 1, "a macro number");
      if (m.index != static_cast<int>(type.macros.size()))
        throw NetDataError(line.pos, "macro pieces of " + type.name + " are numbered 0, 1, ... in order");
      m.result = NeedVar(type, line, line.words[2]);
      m.args = ParseArgs(type, line, 3, false);
      type.macros.push_back(std::move(m));
    } else if (key == "eq") {
      type.equations.push_back(ParseEquation(type, line));
    } else if (key == "type") {
      throw NetDataError(line.pos, "type " + type.name + " is not closed by \"end\"");
    } else {
      throw NetDataError(line.pos, "unknown record \"" + key + "\" in type " + type.name);
    }
  }
  // Reaching the end of the file's lines without "end" is reported at the "type" line, where the
  // block started.
  if (i == lines.size())
    throw NetDataError(head.pos, "type " + type.name + " is not closed by \"end\"");
  // Parameters and stores named by argument lists must exist.
  auto check = [&](const std::vector<ArgToken> &args, const SourcePos &pos) {
    for (const ArgToken &t : args) {
      bool ok = true;
      switch (t.kind) {
        case ArgToken::RealParams: ok = type.hasReals; break;
        case ArgToken::IntParams: ok = type.hasIntegers; break;
        case ArgToken::TextParams: ok = type.hasTexts; break;
        case ArgToken::RealStore: ok = type.hasRealStore; break;
        case ArgToken::IntStore: ok = type.hasIntStore; break;
        default: break;
      }
      if (!ok)
        throw NetDataError(pos, "an argument list of " + type.name +
                                    " passes a parameter or store record the type does not have");
    }
  };
  check(type.init, type.pos);
  if (type.run) check(*type.run, type.pos);
  for (const MacroDef &m : type.macros) check(m.args, m.pos);
  // The index is taken before the push, so it equals the new type's position in net.types.
  net.typeIndex[type.name] = static_cast<int>(net.types.size());
  net.types.push_back(std::move(type));
  return i;
}

// ---- network records ----------------------------------------------------

void ParseInstance(Network &net, const Line &line) {
  // The type name and the with= list are only stored here; types may be declared after their
  // instances, so the checks wait for ResolveAll.
  NeedWords(line, 4, "inst GLOBAL TYPE NUMBER [with=VARIABLES]");
  Instance inst;
  inst.pos = line.pos;
  inst.global = NeedInt(line, 1, "a global number");
  inst.type = line.words[2];
  inst.number = NeedInt(line, 3, "a per-type number");
  for (size_t w = 4; w < line.words.size(); ++w) {
    const std::string &word = line.words[w];
    if (word.rfind("with=", 0) != 0)
      throw NetDataError(line.pos, "unexpected \"" + word + "\" in an instance record");
    // One with= word holds a comma-separated list; empty items from doubled or trailing commas are
    // skipped, and several with= words add up.
    std::stringstream list(word.substr(5));
    for (std::string name; std::getline(list, name, ',');)
      if (!name.empty()) inst.with.push_back(name);
  }
  inst.role = line.comment;
  // Global numbers must run 0, 1, 2, ... in the order the inst lines are read across all files, so
  // each instance's global number equals its position in net.instances.
  if (inst.global != static_cast<int>(net.instances.size()))
    throw NetDataError(line.pos, "instance number out of sequence: expected global number " +
                                     std::to_string(net.instances.size()) + ", found " +
                                     std::to_string(inst.global));
  net.instances.push_back(std::move(inst));
}

// The reference is stored unresolved, with instance left at -1, until ResolveAll looks it up.
InstanceRef ParseRef(const Line &line, size_t at) {
  InstanceRef ref;
  ref.pos = line.pos;
  ref.type = line.words[at];
  ref.number = NeedInt(line, at + 1, "a per-type number");
  return ref;
}

void ParseInitRun(Network &net, const Line &line) {
  NeedWords(line, 3, "init TYPE FIRST[-LAST]");
  NoMoreWords(line, 3, "init TYPE FIRST[-LAST]");
  const std::string &range = line.words[2];
  size_t dash = range.find('-');
  int first = 0, last = 0;
  // "3" gives first = last = 3 through the comma expression; "2-5" gives 2 and 5. "-3" fails
  // because the part before the dash is empty, and "5-2" or "0" fail the bounds test.
  bool ok = dash == std::string::npos
                ? ParseInt(range, &first) && (last = first, true)
                : ParseInt(range.substr(0, dash), &first) && ParseInt(range.substr(dash + 1), &last);
  if (!ok || first < 1 || last < first)
    throw NetDataError(line.pos, "expected a per-type number or a range FIRST-LAST, found \"" +
                                     range + "\"");
  net.initRanges.push_back({line.words[1], first, last, line.pos});
}

// A "place" record as read; it may name instances that appear later, so the Placement with global
// numbers is built in ResolveAll.
struct PendingPlacement {
  InstanceRef owner, anchor;
  std::string var;
  Placement::Mode mode = Placement::First;
};

// "KEY TYPE NUMBER PORT TYPE NUMBER PORT": the two ports of a link or a negation.
Link ParsePortPair(const Line &line, const char *usage) {
  NeedWords(line, 7, usage);
  NoMoreWords(line, 7, usage);
  Link pair;
  pair.pos = line.pos;
  pair.a = {line.words[1], NeedInt(line, 2, "a per-type number"), line.words[3]};
  pair.b = {line.words[4], NeedInt(line, 5, "a per-type number"), line.words[6]};
  return pair;
}

// Records outside type blocks; they may appear in any order and in any of the files, since every
// cross-reference is checked only in ResolveAll.
void ParseNetworkLine(Network &net, const Line &line, const std::string &file,
                      std::vector<PendingPlacement> &pending) {
  const std::string &key = line.words[0];
  if (key == "network") {
    NeedWords(line, 2, "network NAME");
    NoMoreWords(line, 2, "network NAME");
    if (!net.name.empty()) throw NetDataError(line.pos, "the network is named twice");
    net.name = line.words[1];
    net.namePos = line.pos;
  } else if (key == "inst") {
    ParseInstance(net, line);
  } else if (key == "init") {
    ParseInitRun(net, line);
  } else if (key == "link") {
    net.links.push_back(ParsePortPair(line, "link TYPE NUMBER PORT TYPE NUMBER PORT"));
  } else if (key == "negate") {
    net.negations.push_back(ParsePortPair(line, "negate TYPE NUMBER PORT TYPE NUMBER PORT"));
  } else if (key == "implicit") {
    NeedWords(line, 4, "implicit TYPE NUMBER VARIABLE");
    NoMoreWords(line, 4, "implicit TYPE NUMBER VARIABLE");
    if (net.implicitOwner) throw NetDataError(line.pos, "a second implicit unknown");
    net.implicitOwner = ParseRef(line, 1);
    net.implicitVar = line.words[3];
    net.implicitPos = line.pos;
  } else if (key == "first") {
    // Either "first none" or one named call may be given, never both and never twice.
    NeedWords(line, 2, "first TYPE NUMBER | first none");
    if (net.firstCall || net.firstCallNone)
      throw NetDataError(line.pos, "the first column call is named twice");
    if (line.words[1] == "none") {
      NoMoreWords(line, 2, "first none");
      net.firstCallNone = true;
    } else {
      NeedWords(line, 3, "first TYPE NUMBER");
      NoMoreWords(line, 3, "first TYPE NUMBER");
      net.firstCall = ParseRef(line, 1);
    }
  } else if (key == "place") {
    NeedWords(line, 5, "place TYPE NUMBER VARIABLE first|before TYPE NUMBER|after TYPE NUMBER");
    PendingPlacement p;
    p.owner = ParseRef(line, 1);
    p.var = line.words[3];
    const std::string &mode = line.words[4];
    if (mode == "first") {
      NoMoreWords(line, 5, "place TYPE NUMBER VARIABLE first");
    } else if (mode == "before" || mode == "after") {
      NeedWords(line, 7, "place TYPE NUMBER VARIABLE before|after TYPE NUMBER");
      NoMoreWords(line, 7, "place TYPE NUMBER VARIABLE before|after TYPE NUMBER");
      p.anchor = ParseRef(line, 5);
    } else {
      throw NetDataError(line.pos, "expected first, before or after, found \"" + mode + "\"");
    }
    // mode has already been checked to be one of the three words, so this only maps it to the
    // enum.
    p.mode = mode == "first" ? Placement::First : mode == "before" ? Placement::Before : Placement::After;
    pending.push_back(p);
  } else if (key == "wired") {
    NeedWords(line, 2, "wired GLOBAL");
    NoMoreWords(line, 2, "wired GLOBAL");
    net.wired = NeedInt(line, 1, "a global number");
  } else if (key == "waivers") {
    NeedWords(line, 2, "waivers FILE");
    NoMoreWords(line, 2, "waivers FILE");
    // A waivers path is taken relative to the directory of the file that names it and normalised,
    // so "../w.txt" written in nets/a.net becomes "w.txt".
    net.waiversFile =
        (std::filesystem::path(file).parent_path() / line.words[1]).lexically_normal().string();
  } else if (key == "end") {
    // ParseType consumes its own "end", so any "end" reaching this point has no open type.
    throw NetDataError(line.pos, "\"end\" outside a type");
  } else {
    throw NetDataError(line.pos, "unknown record \"" + key + "\"");
  }
}

// ---- resolution ----------------------------------------------------------

const Instance &Resolve(const Network &net, std::map<std::pair<std::string, int>, int> &byName,
                        const std::string &type, int number, const SourcePos &pos) {
  // Checks the type before the instance, so a misspelt type gets its own message instead of "no
  // instance".
  if (!net.typeIndex.count(type)) throw NetDataError(pos, "unknown type \"" + type + "\"");
  auto it = byName.find({type, number});
  if (it == byName.end())
    throw NetDataError(pos, "no instance " + type + " " + std::to_string(number));
  return net.instances[it->second];
}

// Runs once, after every file has been read, and fills in the global numbers, port indices and
// derived lists that the parser left open.
void ResolveAll(Network &net, const std::vector<PendingPlacement> &pending) {
  std::map<std::pair<std::string, int>, int> byName;
  std::map<std::string, int> lastNumber;
  for (Instance &inst : net.instances) {
    auto t = net.typeIndex.find(inst.type);
    if (t == net.typeIndex.end())
      throw NetDataError(inst.pos, "unknown type \"" + inst.type + "\"");
    inst.typeIndex = t->second;
    // Per-type numbers must follow the global order as 1, 2, 3 for each type: pump 1, valve 1,
    // pump 2 passes, while pump 2 before pump 1 fails.
    int expected = lastNumber[inst.type] + 1;
    if (inst.number != expected)
      throw NetDataError(inst.pos, "instance number out of sequence: " + inst.type + " " +
                                       std::to_string(inst.number) + " where " + inst.type + " " +
                                       std::to_string(expected) + " comes next");
    lastNumber[inst.type] = inst.number;
    byName[{inst.type, inst.number}] = inst.global;
    const TypeDef &type = net.types[inst.typeIndex];
    // Each with= name must be a variable of the type declared on an "optional" line, written in
    // its qualified form.
    for (const std::string &name : inst.with) {
      int v = type.findVar(name);
      if (v < 0 || !type.vars[v].optional)
        throw NetDataError(inst.pos, inst.type + " has no optional variable \"" + name + "\"");
    }
  }
  // A range is expanded only once its last instance is known to exist, and
  // a repeated instance stops the expansion, so the order never outgrows the
  // instance list.
  std::set<int> initSeen;
  for (const InitRange &range : net.initRanges) {
    // Resolving the range's last member first rejects a range that runs past the existing
    // instances before any of it enters initOrder.
    Resolve(net, byName, range.type, range.last, range.pos);
    for (int k = range.first; k <= range.last; ++k) {
      InstanceRef ref;
      ref.pos = range.pos;
      ref.type = range.type;
      ref.number = k;
      ref.instance = Resolve(net, byName, ref.type, ref.number, ref.pos).global;
      if (!initSeen.insert(ref.instance).second)
        throw NetDataError(ref.pos, ref.type + " " + std::to_string(ref.number) +
                                        " appears twice in the order of initialisation");
      net.initOrder.push_back(ref);
    }
  }
  // The order is optional: with no init records initOrder stays empty and nothing is required.
  // With any init record, every instance must appear, and the first missing one is reported at its
  // own inst line.
  if (!net.initOrder.empty() && initSeen.size() != net.instances.size()) {
    for (const Instance &inst : net.instances)
      if (!initSeen.count(inst.global))
        throw NetDataError(inst.pos, inst.type + " " + std::to_string(inst.number) +
                                         " is missing from the order of initialisation");
  }
  // Keyed by (global number, port index), this map holds each port already used by a link, and
  // later each port that receives a negated value, with the record's position for the message.
  std::map<std::pair<int, int>, SourcePos> linked;
  for (Link &link : net.links) {
    for (PortRef *end : {&link.a, &link.b}) {
      const Instance &inst = Resolve(net, byName, end->type, end->number, link.pos);
      end->instance = inst.global;
      end->portIndex = net.types[inst.typeIndex].findPort(end->port);
      if (end->portIndex < 0)
        throw NetDataError(link.pos, end->type + " has no port \"" + end->port + "\"");
      auto [it, fresh] = linked.insert({{end->instance, end->portIndex}, link.pos});
      if (!fresh)
        throw NetDataError(link.pos, "port " + end->text() + " linked twice (first at " +
                                         it->second.where() + ")");
    }
    // Both ends are resolved at this point, so the instance and port indices here are valid.
    PortKind ka = net.types[net.instances[link.a.instance].typeIndex].ports[link.a.portIndex].kind;
    PortKind kb = net.types[net.instances[link.b.instance].typeIndex].ports[link.b.portIndex].kind;
    if (ka != kb)
      throw NetDataError(link.pos, std::string("link between ports of different kinds: ") +
                                       link.a.text() + " is " + PortKindName(ka) + ", " +
                                       link.b.text() + " is " + PortKindName(kb));
  }
  // Negations are checked after all links, so a receiving port is compared against every link
  // wherever it was written. Only end b is entered in linked: a port can feed several negations
  // and also be linked, but can receive at most one value.
  for (Link &negation : net.negations) {
    for (PortRef *end : {&negation.a, &negation.b}) {
      const Instance &inst = Resolve(net, byName, end->type, end->number, negation.pos);
      end->instance = inst.global;
      end->portIndex = net.types[inst.typeIndex].findPort(end->port);
      if (end->portIndex < 0)
        throw NetDataError(negation.pos, end->type + " has no port \"" + end->port + "\"");
      if (net.types[inst.typeIndex].ports[end->portIndex].kind != PortKind::Signal)
        throw NetDataError(negation.pos, "a negated value joins two signal ports; " + end->text() +
                                             " is not one");
    }
    // The receiving port gets its value from the negation alone.
    auto it = linked.find({negation.b.instance, negation.b.portIndex});
    if (it != linked.end())
      throw NetDataError(negation.pos, "port " + negation.b.text() + " receives a negated value and is linked (at " +
                                           it->second.where() + ")");
    linked.insert({{negation.b.instance, negation.b.portIndex}, negation.pos});
  }
  // The implicit unknown's variable is checked by its qualified name in the owner's type.
  if (net.implicitOwner) {
    InstanceRef &ref = *net.implicitOwner;
    ref.instance = Resolve(net, byName, ref.type, ref.number, ref.pos).global;
    const TypeDef &type = net.types[net.instances[ref.instance].typeIndex];
    if (type.findVar(net.implicitVar) < 0)
      throw NetDataError(ref.pos, type.name + " has no variable \"" + net.implicitVar + "\"");
  }
  // The placement takes the position of the place line; its anchor is resolved only for before and
  // after, and stays -1 for first.
  for (const PendingPlacement &p : pending) {
    Placement placement;
    placement.pos = p.owner.pos;
    placement.mode = p.mode;
    placement.var = p.var;
    placement.instance = Resolve(net, byName, p.owner.type, p.owner.number, p.owner.pos).global;
    if (net.types[net.instances[placement.instance].typeIndex].findVar(p.var) < 0)
      throw NetDataError(p.owner.pos, p.owner.type + " has no variable \"" + p.var + "\"");
    if (p.mode != Placement::First)
      placement.anchor = Resolve(net, byName, p.anchor.type, p.anchor.number, p.anchor.pos).global;
    net.placements.push_back(placement);
  }
  // The named first call must belong to a type that has a run list.
  if (net.firstCall) {
    InstanceRef &ref = *net.firstCall;
    ref.instance = Resolve(net, byName, ref.type, ref.number, ref.pos).global;
    if (!net.types[net.instances[ref.instance].typeIndex].run)
      throw NetDataError(ref.pos, ref.type + " has no run function to call first");
  }
}

}  // namespace

// Files are read in the order given. A type block is handed to ParseType, which returns the index
// of its "end" line so the loop increment steps past it. Pending placements collect across all
// files, and ResolveAll runs once at the end, so any record may refer forward and across files.
Network ReadNetwork(const std::vector<std::string> &files) {
  Network net;
  std::vector<PendingPlacement> pending;
  for (const std::string &file : files) {
    std::vector<Line> lines = ReadLines(file);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].words[0] == "type") i = ParseType(net, lines, i);
      else ParseNetworkLine(net, lines[i], file, pending);
    }
  }
  // Only data with no instances, no types and no name is refused as empty; files that declare
  // types alone are accepted.
  if (net.instances.empty()) {
    if (net.name.empty() && net.types.empty()) throw NetDataError("no network data given");
  }
  if (net.name.empty() && !net.instances.empty())
    throw NetDataError(net.instances.front().pos.file + ":0: the network has no \"network NAME\" record");
  ResolveAll(net, pending);
  return net;
}

}  // namespace qornet
