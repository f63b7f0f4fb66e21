/*
 * Gives the model's enums printable names and derives a type's generated function names and
 * qualified variable names; each lookup by name scans in order and returns the first matching
 * index, or -1.
 */
#include "circuit/netlib/net_model.h"

#include <cctype>

namespace qornet {

const char *PortKindName(PortKind kind) {
  switch (kind) {
    case PortKind::Signal: return "signal";
    case PortKind::Thermal: return "thermal";
    case PortKind::TwoPhase: return "twophase";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

const char *RoleName(Role role) {
  switch (role) {
    case Role::None: return "none";
    case Role::In: return "in";
    case Role::InConverted: return "conv";
    case Role::InFirst: return "first";
    // InUnread and FlagUnread both print "unread", so the text alone does not tell them apart.
    case Role::InUnread: return "unread";
    case Role::Out: return "out";
    case Role::OptOut: return "opt";
    case Role::Deriv: return "d";
    case Role::FlagRead: return "read";
    case Role::FlagUnread: return "unread";
  }
  return "?";
}

bool TypeDef::takesFlag() const {
  // A type without a run token list takes no flag.
  if (!run) return false;
  for (const ArgToken &t : *run)
    if (t.kind == ArgToken::Flag) return true;
  return false;
}

static std::string Lower(const std::string &s) {
  std::string out = s;
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Type "Pump" gives "pumpin_", "pump_" and, for k = 2, "pump_macro2_".
std::string TypeDef::initFunction() const { return Lower(name) + "in_"; }
std::string TypeDef::runFunction() const { return Lower(name) + "_"; }
std::string TypeDef::macroFunction(int k) const {
  return Lower(name) + "_macro" + std::to_string(k) + "_";
}

int TypeDef::findPort(const std::string &portName) const {
  for (size_t i = 0; i < ports.size(); ++i)
    if (ports[i].name == portName) return static_cast<int>(i);
  return -1;
}

std::string TypeDef::varName(int var) const {
  const VarDef &v = vars[var];
  // A port variable reads "port.name"; port -1 keeps the bare name.
  return v.port >= 0 ? ports[v.port].name + "." + v.name : v.name;
}

int TypeDef::findVar(const std::string &q) const {
  // Matches the qualified form, so a port variable is found only as "port.name".
  for (size_t i = 0; i < vars.size(); ++i)
    if (varName(static_cast<int>(i)) == q) return static_cast<int>(i);
  return -1;
}

std::string PortRef::text() const { return type + " " + std::to_string(number) + " " + port; }

}  // namespace qornet
