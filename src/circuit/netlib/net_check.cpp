/*
 * Compares a built network and its evaluation list with plain-text fact files kept in one
 * directory, printing each failing, waived or out-of-range fact and a closing summary. CheckFacts
 * reads each known file through ReadFacts and passes the lines to a matching Check function. That
 * function turns each line into a fact id, an owner, an expected string and a generated string.
 * All of them feed one Checker, which holds the waivers and the running counts. Owner -1 marks a
 * fact checked whatever the limits; other owners are global numbers compared with the upto limit
 * and the network's wired limit. A malformed line throws NetDataError and stops the run, while a
 * query's NetQueryError becomes generated text.
 */
#include "circuit/netlib/net_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "circuit/netlib/net_error.h"
#include "circuit/netlib/net_queries.h"

namespace qornet {
namespace {

// The position keeps the file path and the 1-based line number, so every NetDataError points back
// to the fact line it came from.
struct FactLine {
  SourcePos pos;
  std::string text;  // comment stripped, trimmed
};

// Strips spaces, tabs and carriage returns at both ends; a string of nothing else becomes empty,
// e.g. "  a b \r" gives "a b".
std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The lines of a fact file, or nothing when the file does not exist.
std::vector<FactLine> ReadFacts(const std::filesystem::path &path) {
  std::vector<FactLine> lines;
  std::ifstream in(path);
  // A missing or unreadable file gives no lines, so its Check function loops over nothing and that
  // group adds no facts.
  if (!in) return lines;
  std::string text;
  // Text from the first '#' on is dropped before trimming. A comment-only line is skipped but
  // still counted, so later line numbers stay true to the file.
  for (int n = 1; std::getline(in, text); ++n) {
    size_t hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    text = Trim(text);
    if (!text.empty()) lines.push_back({{path.string(), n}, text});
  }
  return lines;
}

std::vector<std::string> Words(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Only 1 to 9 plain digits pass, so stoi cannot overflow an int (at most 999999999). A sign, a
// space or an exponent such as "-3" or "1e3" throws with the line's position.
int ToInt(const FactLine &line, const std::string &word) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    throw NetDataError(line.pos, "expected a number, found \"" + word + "\"");
  return std::stoi(word);
}

class Checker {
 public:
  // Waivers are loaded when the checker is built, so a malformed waiver file throws before any
  // fact is compared.
  Checker(const BuiltNetwork &b, int upto, std::ostream &out) : b_(b), upto_(upto), out_(out) {
    if (!b.net->waiversFile.empty()) readWaivers(b.net->waiversFile);
  }

  // owner < 0: an instance-level fact, checked whatever the limits.
  void fact(const std::string &id, int owner, const std::string &expected,
            const std::string &generated) {
    // An owner past upto is skipped silently and counted nowhere. Otherwise, an owner past the
    // wired limit is printed and counted as out of range. With upto=5 and wired=8, owner 7 is
    // skipped; with upto=-1, owner 9 is out of range.
    if (owner >= 0 && upto_ >= 0 && owner > upto_) return;  // beyond the range asked for
    if (owner >= 0 && b_.net->wired >= 0 && owner > b_.net->wired) {
      out_ << "out of range " << id << " (" << ownerText(owner) << ", beyond the wired region)\n";
      ++summary_.outOfRange;
      return;
    }
    // Exact string equality, so "007" never matches "7".
    if (expected == generated) {
      ++summary_.passed;
      return;
    }
    // A waiver is consulted only on a mismatch, and only by the full fact id, e.g. "size reals" or
    // "order of evaluation, step 4".
    auto w = waivers_.find(id);
    if (w != waivers_.end()) {
      out_ << "waived " << id << ": " << w->second << "\n";
      ++summary_.waived;
      return;
    }
    out_ << "FAIL " << id << ": expected " << expected << ", generated " << generated;
    if (owner >= 0) out_ << " (" << ownerText(owner) << ")";
    out_ << "\n";
    ++summary_.failed;
  }

  std::string ownerText(int g) const {
    // Owners at or past the instance count come from SlotOwner or an unknown instance; they get
    // text here instead of reaching instanceName.
    if (g >= int(b_.net->instances.size())) return "beyond the last instance";
    return b_.instanceName(g) + ", n=" + std::to_string(g);
  }

  CheckSummary summary() const { return summary_; }

 private:
  void readWaivers(const std::string &file) {
    for (const FactLine &line : ReadFacts(file)) {
      // The separator is the first " -- " with both spaces. Key and reason are trimmed, and a
      // repeated key keeps the later reason.
      size_t sep = line.text.find(" -- ");
      if (sep == std::string::npos)
        throw NetDataError(line.pos, "a waiver is \"FACT -- REASON\"");
      waivers_[Trim(line.text.substr(0, sep))] = Trim(line.text.substr(sep + 4));
    }
  }

  const BuiltNetwork &b_;
  int upto_;
  std::ostream &out_;
  std::map<std::string, std::string> waivers_;
  CheckSummary summary_;
};

// The instance that numbers a slot in the generated network; a slot the
// generated network does not reach belongs beyond the last instance.
int SlotOwner(const BuiltNetwork &b, int slot) {
  // A slot number the generated network lacks is owned by the instance count, one past the last
  // global. It is therefore checked only when upto is -1 and the wired limit is -1 or at least
  // that count.
  if (slot >= 0 && slot < b.numVariables) return b.slotOwner[slot];
  return int(b.net->instances.size());
}


void CheckSizes(const BuiltNetwork &b, const EvalList &e, Checker &c, const std::vector<FactLine> &lines) {
  // Counts steps over every column. Run and Macro steps both count as calls, and Row and
  // ImplicitRow both count as rows.
  int columnCalls = 0, columnEquations = 0, columnResets = 0, columnRows = 0;
  for (const std::vector<Step> &column : e.columns)
    for (const Step &step : column) {
      columnCalls += step.kind == Step::Run || step.kind == Step::Macro;
      columnEquations += step.kind == Step::Eq;
      columnResets += step.kind == Step::ImplicitReset;
      columnRows += step.kind == Step::Row || step.kind == Step::ImplicitRow;
    }
  int owners = 0, realStores = 0, intStores = 0;
  for (size_t g = 0; g < b.net->instances.size(); ++g) {
    const Slices &s = b.slices[g];
    // An instance counts as an owner if it has any slice or store. Stores are counted per instance
    // holding one, not by size.
    if (s.real >= 0 || s.integer >= 0 || s.text >= 0 || s.realStore >= 0 || s.intStore >= 0) ++owners;
    realStores += s.realStore >= 0;
    intStores += s.intStore >= 0;
  }
  // The keys accepted in sizes.txt; "steps" is run calls plus macro pieces.
  const std::map<std::string, int> generated = {
      {"explicit", b.numExplicit},       {"unknowns", b.numUnknowns},
      {"variables", b.numVariables},     {"integers", b.integers},
      {"reals", b.reals},                {"texts", b.texts},
      {"fixed", int(b.fixed.size())},    {"entries", int(b.entries.size())},
      {"instances", int(b.net->instances.size())}, {"types", int(b.net->types.size())},
      {"realstores", realStores},        {"intstores", intStores},
      {"owners", owners},                {"initcalls", int(b.initCalls.size())},
      {"runcalls", int(b.runCalls.size())}, {"macros", int(e.macros.size())},
      {"steps", int(b.runCalls.size() + e.macros.size())}, {"equations", int(e.equations.size())},
      {"columncalls", columnCalls}, {"columnequations", columnEquations},
      {"columnresets", columnResets}, {"columnrows", columnRows}};
  // Everything derived from the evaluation list depends on the whole wiring.
  const std::set<std::string> wholeWiring = {"variables", "equations", "columncalls",
                                             "columnequations", "columnresets", "columnrows"};
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    // Exactly two words with a known key; the value stays text and is compared with to_string, so
    // leading zeros fail.
    if (w.size() != 2 || !generated.count(w[0]))
      throw NetDataError(line.pos, "expected \"KEY VALUE\" with a known size key");
    // The variable count depends on every link; the others on the instances alone.
    int owner = wholeWiring.count(w[0]) ? int(b.net->instances.size()) - 1 : -1;
    c.fact("size " + w[0], owner, w[1], std::to_string(generated.at(w[0])));
  }
}

void CheckTypes(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    // The generated string is laid out like the expected one: the instance count, then five sizes
    // with "-" for a part the type lacks. An unknown type yields "absent", which can only fail or
    // be waived.
    if (w.size() != 7) throw NetDataError(line.pos, "expected \"TYPE COUNT REALS INTEGERS TEXTS RSTORE ISTORE\"");
    auto it = b.net->typeIndex.find(w[0]);
    std::string generated = "absent";
    if (it != b.net->typeIndex.end()) {
      const TypeDef &t = b.net->types[it->second];
      int count = 0;
      for (const Instance &inst : b.net->instances) count += inst.type == t.name;
      generated = std::to_string(count) + " " + (t.hasReals ? std::to_string(t.reals) : "-") + " " +
                  (t.hasIntegers ? std::to_string(t.integers) : "-") + " " +
                  (t.hasTexts ? std::to_string(t.texts) : "-") + " " +
                  (t.hasRealStore ? std::to_string(t.realStore) : "-") + " " +
                  (t.hasIntStore ? std::to_string(t.intStore) : "-");
    }
    c.fact("type " + w[0], -1, w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " " + w[5] + " " + w[6],
           generated);
  }
}

void CheckOwners(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() < 2) throw NetDataError(line.pos, "expected \"TYPE GLOBAL...\"");
    std::string expected, generated;
    // Expected numbers are normalised through ToInt. The generated ones follow the instance list
    // order, so the file must list globals in that order.
    for (size_t i = 1; i < w.size(); ++i) expected += (i > 1 ? " " : "") + std::to_string(ToInt(line, w[i]));
    for (const Instance &inst : b.net->instances)
      if (inst.type == w[0]) generated += (generated.empty() ? "" : " ") + std::to_string(inst.global);
    c.fact("global numbers " + w[0], -1, expected, generated);
  }
}

// An order as the network documentation writes it: "TYPE K" or "TYPE A-B" items (TYPE may be
// "TYPE(macroM)") separated by commas, over any number of lines.
std::vector<std::string> ExpandOrder(const std::vector<FactLine> &lines) {
  std::vector<std::string> expected;
  for (const FactLine &line : lines) {
    std::stringstream items(line.text);
    // Items are split on commas, and empty items from trailing commas are skipped. "THC000 1-3,
    // THC000 5" expands to four entries, "THC000 1" through "THC000 3" and then "THC000 5".
    for (std::string item; std::getline(items, item, ',');) {
      std::vector<std::string> w = Words(item);
      if (w.empty()) continue;
      if (w.size() != 2) throw NetDataError(line.pos, "expected \"TYPE K\" or \"TYPE A-B\", found \"" + Trim(item) + "\"");
      size_t dash = w[1].find('-');
      int first = ToInt(line, w[1].substr(0, dash));
      // With no dash the item is a single number. A reversed range such as "5-2" adds nothing, and
      // spans over 100000 are refused.
      int last = dash == std::string::npos ? first : ToInt(line, w[1].substr(dash + 1));
      if (last - first > 100000) throw NetDataError(line.pos, "range too long");
      for (int k = first; k <= last; ++k) expected.push_back(w[0] + " " + std::to_string(k));
    }
  }
  return expected;
}

// One fact for a whole order: passing, or its first diverging step.
void CompareOrder(Checker &c, const std::string &what, int owner, const std::vector<std::string> &expected,
                  const std::vector<std::string> &generated) {
  // An empty expected order, from a missing or blank file, records no fact at all.
  if (expected.empty()) return;
  size_t i = 0;
  while (i < expected.size() && i < generated.size() && expected[i] == generated[i]) ++i;
  if (i == expected.size() && i == generated.size()) {
    // A match is recorded as an equal pair of empty strings, so it counts as passed under the bare
    // id.
    c.fact(what, owner, "", "");
    return;
  }
  c.fact(what + ", step " + std::to_string(i), owner, i < expected.size() ? expected[i] : "the end",
         i < generated.size() ? generated[i] : "the end");
}

void CheckInitOrder(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  std::vector<std::string> generated;
  for (int g : b.initOrder) generated.push_back(b.instanceName(g));
  CompareOrder(c, "order of initialisation", -1, ExpandOrder(lines), generated);
}

// The submodel steps of the residual in order; they depend on the links.
void CheckEvalOrder(const BuiltNetwork &b, const EvalList &e, Checker &c, const std::vector<FactLine> &lines) {
  std::vector<std::string> generated;
  // Only Run and Macro steps are named. A macro piece is written "TYPE(macroM) K", matching the
  // TYPE token that ExpandOrder keeps whole.
  for (const Step &s : e.steps) {
    if (s.kind == Step::Run) generated.push_back(b.instanceName(b.runCalls[s.index].instance));
    if (s.kind != Step::Macro) continue;
    const Call &m = e.macros[s.index];
    const Instance &inst = b.net->instances[m.instance];
    generated.push_back(inst.type + "(macro" + std::to_string(m.macro) + ") " + std::to_string(inst.number));
  }
  CompareOrder(c, "order of evaluation", int(b.net->instances.size()) - 1, ExpandOrder(lines), generated);
}

// The sums split by their number of terms (sum2, sum3, unitsum2, unitsum3,
// the last two counting the volume and volume-rate sums together).
std::string FormName(const Equation &q) {
  // A sum of 2 sources becomes "sum2"; vsum and rsum of 3 sources both become "unitsum3".
  if (q.form == "sum") return q.form + std::to_string(q.sources.size());
  if (q.form == "vsum" || q.form == "rsum") return "unitsum" + std::to_string(q.sources.size());
  return q.form;
}

// Inline equations per form, "FORM COUNT", or per owning type and form,
// "TYPE FORM COUNT" (which submodel publishes which duplicates).
void CheckEquationCounts(const BuiltNetwork &b, const EvalList &e, Checker &c,
                         const std::vector<FactLine> &lines) {
  std::map<std::string, int> counts;
  for (const Equation &q : e.equations) {
    // Each equation is counted under its form and under "TYPE FORM", so both kinds of line share
    // one map. Keys that never occur read as 0.
    ++counts[FormName(q)];
    ++counts[b.net->instances[q.instance].type + " " + FormName(q)];
  }
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() != 2 && w.size() != 3) throw NetDataError(line.pos, "expected \"[TYPE] FORM COUNT\"");
    std::string key = w.size() == 2 ? w[0] : w[0] + " " + w[1];
    c.fact("equations of " + key, int(b.net->instances.size()) - 1, w.back(), std::to_string(counts[key]));
  }
}

// "callspercolumn N:COLUMNS ..." and "calls FUNCTION COUNT" over all columns.
void CheckColumnSignatures(const BuiltNetwork &b, const EvalList &e, Checker &c,
                           const std::vector<FactLine> &lines) {
  // Maps a per-column call count to the number of columns with that count; columns without calls
  // fall under 0.
  std::map<int, int> perColumn;
  std::map<std::string, int> perFunction;
  for (const std::vector<Step> &column : e.columns) {
    int calls = 0;
    for (const Step &step : column) {
      if (step.kind != Step::Run && step.kind != Step::Macro) continue;
      ++calls;
      const Call &call = step.kind == Step::Run ? b.runCalls[step.index] : e.macros[step.index];
      const TypeDef &t = b.typeOf(call.instance);
      // A run call (macro < 0) is named by its type's run function, and a macro piece by that
      // piece's function.
      ++perFunction[call.macro < 0 ? t.runFunction() : t.macroFunction(call.macro)];
    }
    ++perColumn[calls];
  }
  int owner = int(b.net->instances.size()) - 1;
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() >= 2 && w[0] == "callspercolumn") {
      std::string expected, generated;
      // Expected pairs are joined as written. The generated list is in ascending call count from
      // the map, so columns with 2, 2 and 0 calls give "0:1 2:2".
      for (size_t i = 1; i < w.size(); ++i) expected += (i > 1 ? " " : "") + w[i];
      for (const auto &[calls, columns] : perColumn)
        generated += (generated.empty() ? "" : " ") + std::to_string(calls) + ":" + std::to_string(columns);
      c.fact("calls per column", owner, expected, generated);
    } else if (w.size() == 3 && w[0] == "calls") {
      // A function that never appears counts 0.
      c.fact("column calls of " + w[1], owner, w[2], std::to_string(perFunction[w[1]]));
    } else {
      throw NetDataError(line.pos, "expected \"callspercolumn N:COLUMNS...\" or \"calls FUNCTION COUNT\"");
    }
  }
}

// "c: list" lines in the step notation, compared whole.
void CheckColumns(const BuiltNetwork &b, const EvalList &e, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    size_t colon = line.text.find(':');
    if (colon == std::string::npos) throw NetDataError(line.pos, "expected \"COLUMN: STEPS\"");
    // The column number is whatever precedes the first colon. The generated text comes from
    // ColumnText only for an existing column.
    int col = ToInt(line, Trim(line.text.substr(0, colon)));
    std::string generated = col < int(e.columns.size()) ? ColumnText(b, e, col) : "no such column";
    c.fact("column " + std::to_string(col), int(b.net->instances.size()) - 1,
           Trim(line.text.substr(colon + 1)), generated);
  }
}

void CheckStateMap(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines)
    for (const std::string &item : Words(line.text)) {
      size_t colon = item.find(':');
      if (colon == std::string::npos) throw NetDataError(line.pos, "expected k:s, found \"" + item + "\"");
      int k = ToInt(line, item.substr(0, colon));
      int s = ToInt(line, item.substr(colon + 1));
      std::string generated =
          k < int(b.stateMap.size()) ? "slot " + std::to_string(b.stateMap[k]) : "no such unknown";
      c.fact("StateMap " + std::to_string(k), SlotOwner(b, s), "slot " + std::to_string(s), generated);
    }
}

// "TYPE K: arguments" lines, answered by a query of the same form.
void CheckQueries(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines,
                  const char *what,
                  const std::function<std::string(const BuiltNetwork &, const std::string &)> &query) {
  for (const FactLine &line : lines) {
    size_t colon = line.text.find(':');
    if (colon == std::string::npos) throw NetDataError(line.pos, "expected \"TYPE K: ARGUMENTS\"");
    std::string spec = Trim(line.text.substr(0, colon));
    std::string expected = Trim(line.text.substr(colon + 1));
    std::vector<std::string> w = Words(spec);
    if (w.size() != 2) throw NetDataError(line.pos, "expected \"TYPE K: ARGUMENTS\"");
    // The instance is found by the type before any '(', so "TYPE(macro2) 3" locates TYPE 3 while
    // the whole spec still goes to the query.
    std::string type = w[0].substr(0, w[0].find('('));
    int g = b.findInstance(type, ToInt(line, w[1]));
    std::string generated;
    // A NetQueryError message becomes the generated text, so an expected refusal can itself be
    // stated as a fact.
    try {
      generated = query(b, spec);
    } catch (const NetQueryError &e) {
      generated = e.what();
    }
    // An instance that is not found makes the fact owned one past the last global.
    c.fact(std::string(what) + " " + spec, g < 0 ? int(b.net->instances.size()) : g, expected, generated);
  }
}

void CheckNumbered(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() != 2) throw NetDataError(line.pos, "expected \"G[-H] FROM-TO\"");
    // "G" or "G-H", returned as the inclusive pair (G, G) or (G, H).
    auto range = [&](const std::string &text) {
      size_t dash = text.find('-');
      int a = ToInt(line, text.substr(0, dash));
      return std::pair<int, int>{a, dash == std::string::npos ? a : ToInt(line, text.substr(dash + 1))};
    };
    auto [g0, g1] = range(w[0]);
    int first = -1, last = -1, count = 0;
    // Collects the slots numbered by globals g0..g1. If count equals last-first+1 they are
    // contiguous: slots 4,5,6 give "4-6", while 4 and 6 give "2 slots between 4 and 6".
    for (int s = 0; s < b.numVariables; ++s)
      if (b.slotOwner[s] >= g0 && b.slotOwner[s] <= g1) {
        if (first < 0) first = s;
        last = s;
        ++count;
      }
    std::string generated = count == 0 ? "none"
                            : count == last - first + 1
                                ? std::to_string(first) + "-" + std::to_string(last)
                                : std::to_string(count) + " slots between " + std::to_string(first) +
                                      " and " + std::to_string(last);
    // Owned by the highest global of the range.
    c.fact("slots numbered by n=" + w[0], g1, w[1], generated);
  }
}

// "TYPE K VAR SLOT" lines: the slot of one variable of one instance (a port
// variable as "p1.T", an internal one by its name). Such a fact depends on
// the links up to the instance and up to the one that numbers the slot, so it
// is owned by the later of the two.
void CheckSlots(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() != 4) throw NetDataError(line.pos, "expected \"TYPE K VAR SLOT\"");
    int g = b.findInstance(w[0], ToInt(line, w[1]));
    // An unknown instance or variable is a data error that throws, not a failing fact.
    if (g < 0) throw NetDataError(line.pos, "no instance " + w[0] + " " + w[1]);
    int v = b.typeOf(g).findVar(w[2]);
    if (v < 0) throw NetDataError(line.pos, w[0] + " has no variable " + w[2]);
    int s = ToInt(line, w[3]);
    int slot = b.slots[g][v];
    std::string generated = slot < 0 ? "absent" : "slot " + std::to_string(slot);
    // Owned by the later of the instance and the instance numbering the expected slot.
    c.fact("slot " + w[0] + " " + w[1] + " " + w[2], std::max(g, SlotOwner(b, s)),
           "slot " + std::to_string(s), generated);
  }
}

void CheckInstanceRows(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.empty()) continue;
    int g = ToInt(line, w[0]);
    std::string expected;
    // The whole line, leading number included, is re-joined with single spaces, so spacing in the
    // file does not matter.
    for (const std::string &word : w) expected += (expected.empty() ? "" : " ") + word;
    std::string generated = g < int(b.net->instances.size()) ? InstanceLine(b, g) : "no such instance";
    c.fact("instance " + w[0], -1, expected, generated);
  }
}

void CheckEntries(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() != 6) throw NetDataError(line.pos, "expected \"e kind index variableIndex category n\"");
    int e = ToInt(line, w[0]);
    std::string expected;
    for (const std::string &word : w) expected += (expected.empty() ? "" : " ") + word;
    std::string generated = e < int(b.entries.size()) ? EntryLine(b, e) : "no such entry";
    // Entries of fixed variables and states carry slots and unknowns, which
    // depend on the links; the others only on the instances.
    int kind = ToInt(line, w[1]);
    // Kinds 3 and 4 are fixed variables and states. Their owner is the sixth word, n; other kinds
    // have owner -1.
    c.fact("entry " + w[0], kind >= 3 ? ToInt(line, w[5]) : -1, expected, generated);
  }
}

void CheckFixedMakeup(const BuiltNetwork &b, Checker &c, const std::vector<FactLine> &lines) {
  for (const FactLine &line : lines) {
    std::vector<std::string> w = Words(line.text);
    if (w.size() != 2) throw NetDataError(line.pos, "expected \"TYPE COUNT\"");
    int count = 0;
    for (const ParamEntry &e : b.entries)
      if (e.kind == 3 && b.net->instances[e.owner].type == w[0]) ++count;
    c.fact("fixed variables of " + w[0], -1, w[1], std::to_string(count));
  }
}

}  // namespace

CheckSummary CheckFacts(const BuiltNetwork &b, const EvalList &e, const std::string &dir, int upto,
                        std::ostream &out) {
  // A missing directory throws, but a missing file inside it only contributes nothing.
  if (!std::filesystem::is_directory(dir)) throw NetDataError(dir + ":0: no such fact directory");
  Checker c(b, upto, out);
  std::filesystem::path d(dir);
  // Groups run in this fixed order, which is the order of the printed lines. A malformed file
  // throws after earlier groups have already printed.
  CheckSizes(b, e, c, ReadFacts(d / "sizes.txt"));
  CheckTypes(b, c, ReadFacts(d / "types.txt"));
  CheckOwners(b, c, ReadFacts(d / "owners.txt"));
  CheckInitOrder(b, c, ReadFacts(d / "init_order.txt"));
  CheckInstanceRows(b, c, ReadFacts(d / "instance_rows.txt"));
  CheckFixedMakeup(b, c, ReadFacts(d / "fixed.txt"));
  CheckStateMap(b, c, ReadFacts(d / "statemap.txt"));
  CheckNumbered(b, c, ReadFacts(d / "numbered.txt"));
  CheckSlots(b, c, ReadFacts(d / "slots.txt"));
  CheckQueries(b, c, ReadFacts(d / "calls.txt"), "call", CallQuery);
  CheckQueries(b, c, ReadFacts(d / "inits.txt"), "init", InitQuery);
  CheckEntries(b, c, ReadFacts(d / "entries.txt"));
  CheckEvalOrder(b, e, c, ReadFacts(d / "eval_order.txt"));
  CheckEquationCounts(b, e, c, ReadFacts(d / "equation_forms.txt"));
  CheckColumns(b, e, c, ReadFacts(d / "columns.txt"));
  CheckColumnSignatures(b, e, c, ReadFacts(d / "column_signatures.txt"));
  // The counts cover every group. Facts past upto appear in none of them.
  CheckSummary s = c.summary();
  out << "check: " << s.passed << " passed, " << s.failed << " failed, " << s.waived << " waived, "
      << s.outOfRange << " out of range\n";
  return s;
}

}  // namespace qornet
