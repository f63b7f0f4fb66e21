// Conversion between units: a unit or unit expression to its base value, and
// one unit to another, across a bridge between domains where one exists.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "expressions/units/units.h"
#include "expressions/units/units_internal.h"
#include "runtime/messages.h"

namespace {

// The unit text with every token replaced by the name of its variable
// ("u0", "u1", ...): the expression language matches variable names without
// regard to case, so "Mm/mm" over the tokens themselves would read both as
// the first one. Signed powers are bracketed ("m**-3" as "u0**(-3)"), since
// the language takes no sign straight after an operator.
std::string WithVariableNames(const char *unit, char **tokens, int count) {
  std::string text;
  const char *rest = unit;
  while (true) {
    const int at = GetFirstDelimiterPosition(rest, "*/()");
    const std::string piece(rest, static_cast<size_t>(at));
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i)
      if (piece == tokens[i]) index = i;
    if (index >= 0)
      text.append("u").append(std::to_string(index));
    else if (!piece.empty() && (piece[0] == '-' || piece[0] == '+'))
      text += "(" + piece + ")";
    else
      text += piece;
    if (rest[at] == '\0') break;
    text += rest[at];
    rest += at + 1;
  }
  return text;
}

// Tokens of one unit text, freed with the object.
struct Tokens {
  int count = 0;
  char **list = nullptr;
  explicit Tokens(const char *unit) : list(GetNameTokens(unit, &count)) {}
  ~Tokens() { FreeTokenStorage(list, count); }
  Tokens(const Tokens &) = delete;
  Tokens &operator=(const Tokens &) = delete;
};

// The unit that a bridge leads to, or nullptr when the domain has no base
// unit or its base unit names no bridge.
const QORUnit *BridgeOf(const QORUnit *unit) {
  const QORUnit *base = unit->base ? unit : unit->domain->baseUnit;
  if (base == nullptr || base->bridgeName[0] == '\0') return nullptr;
  return base;
}

// From u1 to u2, both units of the database in different domains.
int ConvertAcrossBridge(UnitsManager *manager, const QORUnit *from, const QORUnit *to,
                        double *factor, double *offset) {
  const QORUnit *base = BridgeOf(from);
  QORUnitDomain *target =
      base != nullptr ? qor::units::DomainHoldingBoth(manager, base->bridgeName, to->name) : nullptr;
  if (target == nullptr) {
    qorfprintf(stderr, "No bridge from domains '%s' to '%s'\n", from->domain->name,
               to->domain->name);
    return 0;
  }
  // A value x of u1 is x*f1 + o1 in its base unit, c*(x*f1 + o1) + b in the
  // bridge unit B, fB*(...) + oB in the target's base unit, and from there
  // (... - o2)/f2 in u2. The bridge need not name a base unit.
  const QORUnit *bridge = GetDomainUnit(target, base->bridgeName);
  const QORUnit *u2 = GetDomainUnit(target, to->name);
  if (u2->factor == 0.0) {
    qorfprintf(stderr, "\nNull scale factor to convert unit '%s' to SI units.\n", u2->name);
    return 0;
  }
  const double c = base->bridgeFactor;
  const double b = base->bridgeOffset;
  *factor = c * from->factor * bridge->factor / u2->factor;
  *offset = (bridge->factor * (c * from->offset + b) + bridge->offset - u2->offset) / u2->factor;
  return 1;
}

}  // namespace

extern "C" int AreUnitsHomogeneous(const char *u1, const char *u2) {
  if (u1 == nullptr || u2 == nullptr) return 0;
  UnitsManager *manager = InitUnitsManager("$QOR");
  if (std::strcmp(u1, u2) == 0) return 1;
  return qor::units::DomainHoldingBoth(manager, u1, u2) != nullptr ? 1 : 0;
}

extern "C" int GetConvFact(const char *unit, double *factor, double *offset) {
  if (unit == nullptr || factor == nullptr || offset == nullptr) return 0;
  UnitsManager *manager = InitUnitsManager("$QOR");
  if (const QORUnit *known = GetUnit(manager, unit)) {
    *factor = known->factor;
    *offset = known->offset;
    return 1;
  }

  const Tokens tokens(unit);
  if (tokens.count == 0) {
    qorfprintf(stderr, "\nUnable to extract any token from '%s'", unit);
    return 0;
  }
  for (int i = 0; i < tokens.count; ++i) {
    if (!CheckTokenIsAlphabetic(tokens.list[i])) {
      qorfprintf(stderr, "\nToken '%s' is invalid in expression: '%s'", tokens.list[i], unit);
      return 0;
    }
  }
  std::vector<double> factors;
  std::vector<std::string> names;
  try {
    factors.resize(static_cast<size_t>(tokens.count));
  } catch (const std::bad_alloc &) {
    qorfprintf(stderr, "\nMemory error in GetConvFact.\n");
    return 0;
  }
  for (int i = 0; i < tokens.count; ++i) {
    if (!GetConvFactForToken(tokens.list[i], &factors[static_cast<size_t>(i)])) {
      qorfprintf(stderr, "\nUnable to find conversion factor for token '%s'", tokens.list[i]);
      return 0;
    }
    names.push_back(std::string("u").append(std::to_string(i)));
  }

  double value = 0.0;
  if (!qor::units::EvaluateOver(WithVariableNames(unit, tokens.list, tokens.count), names,
                                factors, &value)) {
    qorfprintf(stderr, "\nUnable to evaluate expression '%s'", unit);
    return 0;
  }
  *factor = value;
  *offset = 0.0;
  return 1;
}

extern "C" int GetConvFactFromU1toU2(const char *u1, const char *u2, double *factor,
                                     double *offset) {
  if (u1 == nullptr || u2 == nullptr || factor == nullptr || offset == nullptr) return 0;
  UnitsManager *manager = InitUnitsManager("$QOR");
  const QORUnit *from = GetUnit(manager, u1);
  const QORUnit *to = GetUnit(manager, u2);
  if (from != nullptr && to != nullptr && !AreUnitsHomogeneous(u1, u2))
    return ConvertAcrossBridge(manager, from, to, factor, offset);

  double f1 = 0.0, o1 = 0.0, f2 = 0.0, o2 = 0.0;
  const int first = GetConvFact(u1, &f1, &o1);
  const int second = GetConvFact(u2, &f2, &o2);
  if (!first || !second) {
    qorfprintf(stderr, "\nUnable to convert from unit '%s' to unit '%s'\n", u1, u2);
    return 0;
  }
  if (f2 == 0.0) {
    qorfprintf(stderr, "\nNull scale factor to convert unit '%s' to SI units.\n", u2);
    return 0;
  }
  *factor = f1 / f2;
  *offset = (o1 - o2) / f2;
  return 1;
}
