/*
 * Turns a built network into fixed text lines: sizes, state map, per-instance slices, parameter
 * entries, initialisation order and call arguments, plus a wiring report. Call and init queries
 * parse a "TYPE K" or "TYPE(macroM) K" spec, find the instance's global number, then format the
 * matching call's arguments. Every failure throws NetQueryError. The functions only read the
 * BuiltNetwork, so they can be called in any order.
 */
#include "circuit/netlib/net_queries.h"

#include <sstream>
#include <stdexcept>

namespace qornet {
namespace {

// A negative offset prints as "-" instead of a number.
std::string Dash(int value) { return value < 0 ? "-" : std::to_string(value); }

struct CallSpec {
  std::string type;
  // Stays -1 when the spec has no "(macroM)" part; CallQuery uses that to pick the run call
  // instead of a macro piece.
  int macro = -1;
  int number = 0;
};

CallSpec ParseSpec(const std::string &spec) {
  std::istringstream in(spec);
  std::string head, number, extra;
  in >> head >> number;
  // Exactly two whitespace-separated words are required, so a third word read into extra makes the
  // spec invalid.
  if (head.empty() || number.empty() || (in >> extra))
    throw NetQueryError("bad query \"" + spec + "\": expected \"TYPE K\" or \"TYPE(macroM) K\"");
  CallSpec out;
  size_t open = head.find('(');
  if (open != std::string::npos) {
    const std::string tail = head.substr(open);
    // The tail must be "(macro", at least one character and ")", hence the minimum size 8;
    // "(macro2)" is exactly 8.
    if (tail.size() < 8 || tail.rfind("(macro", 0) != 0 || tail.back() != ')')
      throw NetQueryError("bad query \"" + spec + "\": expected \"TYPE(macroM) K\"");
    // Drops the 6-character "(macro" and the closing ")": for "(macro12)", of size 9, substr(6, 2)
    // gives "12".
    std::string m = tail.substr(6, tail.size() - 7);
    // Only digits, at most three, so stoi sees no sign and cannot overflow.
    if (m.empty() || m.find_first_not_of("0123456789") != std::string::npos || m.size() > 3)
      throw NetQueryError("bad query \"" + spec + "\": bad macro number");
    out.macro = std::stoi(m);
    // The type is everything before "(", so "TPFFS00(macro1) 3" yields type TPFFS00, macro 1 and
    // number 3.
    head.resize(open);
  }
  // At most six digits keeps stoi within int; an empty number was already rejected above.
  if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
    throw NetQueryError("bad query \"" + spec + "\": bad instance number");
  out.type = head;
  out.number = std::stoi(number);
  return out;
}

int FindSpec(const BuiltNetwork &b, const CallSpec &spec, const std::string &text) {
  // A negative result means no instance has this type and per-type number.
  int g = b.findInstance(spec.type, spec.number);
  if (g < 0) throw NetQueryError("no instance " + spec.type + " " + std::to_string(spec.number) +
                                 " (query \"" + text + "\")");
  return g;
}

std::string Join(const std::vector<std::string> &items, const char *sep) {
  std::string out;
  // The separator goes before every item but the first: {"a","b"} with ", " gives "a, b", and an
  // empty list gives "".
  for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

}  // namespace

std::string SizesLine(const BuiltNetwork &b) {
  std::ostringstream out;
  out << "explicit " << b.numExplicit << " unknowns " << b.numUnknowns << " variables "
      << b.numVariables << " integers " << b.integers << " reals " << b.reals << " texts "
      << b.texts << " fixed " << b.fixed.size() << " entries " << b.entries.size()
      << " instances " << b.net->instances.size();
  return out.str();
}

std::string StateMapLine(const BuiltNetwork &b) {
  std::vector<std::string> items;
  for (size_t k = 0; k < b.stateMap.size(); ++k)
    items.push_back(std::to_string(k) + ":" + std::to_string(b.stateMap[k]));
  return Join(items, " ");
}

std::string InstanceLine(const BuiltNetwork &b, int g) {
  const Slices &s = b.slices[g];
  std::ostringstream out;
  out << g << " " << b.instanceName(g) << " RP " << Dash(s.real) << " IP " << Dash(s.integer)
      << " TP " << Dash(s.text) << " RS " << Dash(s.realStore) << " IS " << Dash(s.intStore);
  return out.str();
}

std::string InstancesText(const BuiltNetwork &b) {
  std::string out;
  // One line per instance in global numbering, each ending in a newline.
  for (size_t g = 0; g < b.net->instances.size(); ++g) out += InstanceLine(b, int(g)) + "\n";
  return out;
}

std::string EntryLine(const BuiltNetwork &b, int e) {
  const ParamEntry &p = b.entries[e];
  std::ostringstream out;
  out << e << " " << p.kind << " " << p.index << " " << p.variableIndex << " " << p.category
      << " " << p.owner;
  return out.str();
}

std::string EntriesText(const BuiltNetwork &b) {
  std::string out;
  for (size_t e = 0; e < b.entries.size(); ++e) out += EntryLine(b, int(e)) + "\n";
  return out;
}

std::string InitOrderText(const BuiltNetwork &b) {
  std::string out;
  // Names follow initOrder, not the global numbering.
  for (int g : b.initOrder) out += b.instanceName(g) + "\n";
  return out;
}

std::string FormatArgs(const Call &call) {
  std::vector<std::string> items;
  for (const Arg &a : call.args) {
    switch (a.kind) {
      case Arg::Variable: items.push_back(std::to_string(a.value)); break;
      case Arg::Derivative: items.push_back("d" + std::to_string(a.value)); break;
      case Arg::State: items.push_back("y" + std::to_string(a.value)); break;
      case Arg::Null: items.push_back("0"); break;
      case Arg::Scratch: items.push_back("s"); break;
      // Kinds without a case add no item, so a variable 5, a derivative of 5 and a null print "5,
      // d5, 0".
      default: break;  // parameter and store pointers, the flag
    }
  }
  std::string out = Join(items, ", ");
  // Only a macro piece (macro >= 0) carries a result slot, appended as " -> " and the slot.
  if (call.macro >= 0) out += " -> " + std::to_string(call.result);
  return out;
}

std::string CallQuery(const BuiltNetwork &b, const std::string &text) {
  CallSpec spec = ParseSpec(text);
  int g = FindSpec(b, spec, text);
  const TypeDef &t = b.typeOf(g);
  if (spec.macro >= 0) {
    // The macro number is checked against the type's macro count before macroCall is asked for the
    // piece.
    if (spec.macro >= int(t.macros.size()))
      throw NetQueryError(t.name + " has no macro piece " + std::to_string(spec.macro));
    return FormatArgs(b.macroCall(g, spec.macro));
  }
  // The first run call owned by instance g is used; if there is none, the error below is thrown.
  for (const Call &c : b.runCalls)
    if (c.instance == g) return FormatArgs(c);
  throw NetQueryError(t.name + " has no run function (query \"" + text + "\")");
}

std::string InitQuery(const BuiltNetwork &b, const std::string &text) {
  CallSpec spec = ParseSpec(text);
  // This is rejected before the instance lookup, so an init query with a macro part fails even for
  // an instance that does not exist.
  if (spec.macro >= 0) throw NetQueryError("an initialisation has no macro piece (\"" + text + "\")");
  int g = FindSpec(b, spec, text);
  // The first initialisation call of g is used; an instance absent from initCalls is reported as
  // missing from the order.
  for (const Call &c : b.initCalls)
    if (c.instance == g) return FormatArgs(c);
  throw NetQueryError(b.instanceName(g) + " is not in the order of initialisation");
}

// Every instance with its type, per-type number, global number, role, and
// each port's partner and slots, so that a reviewer can follow the network.
std::string ReportText(const BuiltNetwork &b) {
  const Network &net = *b.net;
  // partner[g][p] holds the far end of port p of instance g; it stays empty for an unlinked port.
  std::vector<std::vector<std::string>> partner(net.instances.size());
  for (size_t g = 0; g < net.instances.size(); ++g) partner[g].resize(b.typeOf(int(g)).ports.size());
  // Each link fills both of its ends, so a port named in two links keeps the later link's partner.
  for (const Link &link : net.links) {
    partner[link.a.instance][link.a.portIndex] =
        link.b.text() + " (n=" + std::to_string(link.b.instance) + ")";
    partner[link.b.instance][link.b.portIndex] =
        link.a.text() + " (n=" + std::to_string(link.a.instance) + ")";
  }
  // Inverts stateMap: unknownAt[slot] is the unknown index held in that slot, or -1. Every
  // stateMap value must lie below numVariables.
  std::vector<int> unknownAt(b.numVariables, -1);
  for (size_t k = 0; k < b.stateMap.size(); ++k) unknownAt[b.stateMap[k]] = int(k);
  std::ostringstream out;
  out << "# Wiring report of " << net.name << ": " << SizesLine(b) << "\n";
  for (size_t g = 0; g < net.instances.size(); ++g) {
    const Instance &inst = net.instances[g];
    const TypeDef &t = b.typeOf(int(g));
    out << "\n" << b.instanceName(int(g)) << "  n=" << g;
    if (!inst.role.empty()) out << "  -- " << inst.role;
    out << "\n";
    // Prints a variable's name and its slot, or "-" when the slot is negative, tagging unknowns as
    // in "p=12(unknown 3)".
    auto slotText = [&](int v) {
      int s = b.slots[g][v];
      std::string text = t.vars[v].name + "=" + (s < 0 ? std::string("-") : std::to_string(s));
      if (s >= 0 && unknownAt[s] >= 0) text += "(unknown " + std::to_string(unknownAt[s]) + ")";
      return text;
    };
    for (size_t p = 0; p < t.ports.size(); ++p) {
      std::vector<std::string> items;
      for (int v : t.ports[p].vars) items.push_back(slotText(v));
      out << "  port " << t.ports[p].name << " (" << PortKindName(t.ports[p].kind) << ") "
          << Join(items, " ") << "  <-> "
          << (partner[g][p].empty() ? std::string("unlinked") : partner[g][p]) << "\n";
    }
    std::vector<std::string> internals;
    // Variables with a negative port index belong to no port; they are listed on an "internal"
    // line only when there are any.
    for (size_t v = 0; v < t.vars.size(); ++v)
      if (t.vars[v].port < 0) internals.push_back(slotText(int(v)));
    if (!internals.empty()) out << "  internal " << Join(internals, " ") << "\n";
  }
  return out.str();
}

}  // namespace qornet
