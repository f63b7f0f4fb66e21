/*
 * Routes all library printing through one replaceable print function. When the alias table has
 * entries, it rewrites a "name instance n" phrase in the format to its alias before printing.
 * AddBL and blacklistsub_ fill the table, FindBL searches it following alias chains, and
 * FreeAllBL, the end-of-run hook or ResetMessageState empties it. Every public print wrapper and
 * MemoryError go through localqorfprintf.
 */
#include "runtime/messages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/exit.h"

namespace {

// The alias table: instance `instance` of submodel `name` is shown as
// `aliasName` instance `aliasInstance`. Entries are plain records because FindBL
// hands them out by address.
class AliasTable {
 public:
  ~AliasTable() { Clear(); }
  // Both names are copied, and a null name is stored as an empty string.
  void Add(const char *aliasName, int aliasInstance, const char *name, int instance) {
    entries_.push_back(BlacklistEntry{Dup(aliasName), Dup(name), aliasInstance, instance});
  }
  // Exact match on name and instance, without following any chain.
  BlacklistEntry *FindDirect(const char *name, int instance) {
    if (name == nullptr) return nullptr;
    for (auto &e : entries_)
      if (e.instance == instance && e.name && std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
  }
  // Follows alias links. With entries A 1 → B 2 and B 2 → C 3, Find("A", 1) returns the B 2 → C 3
  // entry, so A 1 is shown as C instance 3.
  BlacklistEntry *Find(const char *name, int instance) {
    BlacklistEntry *found = FindDirect(name, instance);
    // Follow the chain to its deepest entry; the step bound keeps a cyclic
    // chain from looping forever.
    for (size_t steps = 0; found != nullptr && steps < entries_.size(); ++steps) {
      BlacklistEntry *next = FindDirect(found->aliasName, found->aliasInstance);
      if (next == nullptr) break;
      found = next;
    }
    return found;
  }
  bool Empty() const { return entries_.empty(); }
  void Clear() {
    for (auto &e : entries_) {
      std::free(e.aliasName);
      std::free(e.name);
    }
    entries_.clear();
  }

 private:
  // A failed copy ends the run through MemoryError, reported under AddBL.
  static char *Dup(const char *s) {
    if (s == nullptr) s = "";
    char *copy = strdup(s);
    if (copy == nullptr) MemoryError("AddBL");
    return copy;
  }
  std::vector<BlacklistEntry> entries_;
};

// Process-wide message state. print starts as vfprintf, so output goes straight to the given
// stream.
struct MessageState {
  QorPrintFunction print = &vfprintf;
  AliasTable aliases;
};

// Built on first use, so its construction order relative to other globals does not matter.
MessageState &State() {
  static MessageState state;
  return state;
}

// Doubles each percent sign so the text stays literal inside a format: "50%" becomes "50%%".
std::string EscapePercent(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    out += *p;
    if (*p == '%') out += '%';
  }
  return out;
}

// At-end hook that empties the alias table; both arguments are ignored.
void FreeAllBLAtEnd(int /*status*/, int /*unused*/) { FreeAllBL(); }

}  // namespace

namespace qor {
void ResetMessageState() {
  State().print = &vfprintf;
  State().aliases.Clear();
}
}  // namespace qor

// With a null function all output is dropped, because localqorfprintf then returns 0.
extern "C" void qorInstallFprintf(QorPrintFunction fn) { State().print = fn; }
extern "C" QorPrintFunction qorGetInstalledFprintf(void) { return State().print; }

// Rewrites the first "<word> instance %d" of the format when aliases exist. Example: the format
// "Fault in %s instance %d at %g" with "Pump", 3, and an alias Pump 3 → Valve 1, is printed as
// "Fault in Valve instance 1 at %g" with only the time argument left. The two directives that were
// consumed are gone from the format, so the remaining arguments still line up.
extern "C" int localqorfprintf(FILE *stream, const char *format, va_list arguments) {
  MessageState &state = State();
  if (state.print == nullptr) return 0;
  static const char kMarker[] = " instance %d";
  const char *marker = (format != nullptr) ? std::strstr(format, kMarker) : nullptr;
  // Without aliases, or without the marker in the format, the call passes straight through.
  if (state.aliases.Empty() || marker == nullptr) return state.print(stream, format, arguments);

  std::string copy(format);
  const size_t markerPos = static_cast<size_t>(marker - format);
  // The word in front of the marker starts just after the nearest blank.
  size_t wordStart = copy.rfind(' ', markerPos == 0 ? 0 : markerPos - 1);
  wordStart = (wordStart == std::string::npos || markerPos == 0) ? 0 : wordStart + 1;
  if (markerPos == 0) wordStart = 0;
  // A directive in front of the word would need arguments we cannot skip.
  if (copy.find('%') < wordStart) return state.print(stream, copy.c_str(), arguments);

  // Read the word: leading white space skipped, ends at the next white space.
  size_t p = wordStart;
  while (p < markerPos && std::strchr(" \t\n\r\f\v", copy[p])) ++p;
  // The word must be a single token directly before the marker, otherwise the message is printed
  // unchanged.
  std::string word = copy.substr(p, markerPos - p);
  if (word.empty() || word.find_first_of(" \t\n\r\f\v") != std::string::npos)
    return state.print(stream, copy.c_str(), arguments);

  std::string name, pattern;
  // "%s" takes the name from the arguments, and the pattern that is replaced includes that
  // directive.
  if (word == "%s") {
    const char *arg = va_arg(arguments, const char *);
    name = arg ? arg : "";
    pattern = "%s instance %d";
  } else {
    // Only "%s" may consume an argument; any other directive in the word
    // leaves the message as it is.
    if (word.find('%') != std::string::npos) return state.print(stream, copy.c_str(), arguments);
    // A literal word, as in "Pump instance %d", is itself the name.
    name = word;
    pattern = word + kMarker;
  }
  // In both cases the instance is the next int argument.
  const int instance = va_arg(arguments, int);

  const BlacklistEntry *alias = state.aliases.Find(name.c_str(), instance);
  const std::string shownName = alias ? alias->aliasName : name;
  const int shownInstance = alias ? alias->aliasInstance : instance;
  // The shown name is printed literally, never used as a format.
  const std::string replacement =
      EscapePercent(shownName.c_str()) + " instance " + std::to_string(shownInstance);
  // Only the first occurrence of the pattern is replaced.
  const size_t at = copy.find(pattern);
  if (at != std::string::npos) copy.replace(at, pattern.size(), replacement);
  // arguments has already advanced past the consumed name and instance, which matches the
  // directives removed from the format.
  return state.print(stream, copy.c_str(), arguments);
}

extern "C" int qorvfprintf(FILE *stream, const char *format, va_list arguments) {
  return localqorfprintf(stream, format, arguments);
}

extern "C" int qorfprintf(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = localqorfprintf(stream, format, args);
  va_end(args);
  return n;
}

// qorprintf and qormessage write to stdout and qorwarning writes to stderr, all through the same
// rewriting path.
extern "C" int qorprintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = localqorfprintf(stdout, format, args);
  va_end(args);
  return n;
}

extern "C" int qormessage(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = localqorfprintf(stdout, format, args);
  va_end(args);
  return n;
}

extern "C" int qorwarning(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = localqorfprintf(stderr, format, args);
  va_end(args);
  return n;
}

// The at-end hook is registered once, on the first entry added while a record exists, so the table
// is emptied when that run ends.
extern "C" void AddBL(const char *aliasName, int aliasInstance, const char *name, int instance) {
  MessageState &state = State();
  const bool first = state.aliases.Empty();
  state.aliases.Add(aliasName, aliasInstance, name, instance);
  if (first && GetGlobalSystem() != nullptr) QorInstallAtEnd(&FreeAllBLAtEnd, 0);
}

extern "C" BlacklistEntry *FindBL(const char *name, int instance) {
  return State().aliases.Find(name, instance);
}

// Takes the instances by pointer and returns early if either pointer is null. The alias is added
// only when FindBL, following chains, finds no entry for name and instance.
extern "C" void blacklistsub_(const char *aliasName, int *aliasInstance, const char *name,
                              int *instance) {
  if (aliasInstance == nullptr || instance == nullptr) return;
  if (FindBL(name, *instance) == nullptr) AddBL(aliasName, *aliasInstance, name, *instance);
}

extern "C" void FreeAllBL(void) { State().aliases.Clear(); }

// Prints to stderr through the installed function, then ends the run with status 1.
extern "C" void MemoryError(const char *name) {
  qorfprintf(stderr, "\n\nCould not allocate storage in %s\n", name ? name : "");
  qorfprintf(stderr, "Terminating program\n");
  QorExit(1);
}
