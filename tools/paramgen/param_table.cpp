/*
 * Turns the network's parameter entries into concrete values. Resolver first checks each type
 * block against the network's type definition and rejects missing, extra or miscounted
 * declarations. It then collects role, exception and steady settings into three maps keyed by
 * instance and name. Finally it maps every network entry to its declaration and takes the value by
 * precedence: steady over exception, exception over role, role over the type default. The table
 * keeps both inputs through shared pointers, because its entries point into them. The other
 * functions render the table or check and render the run settings.
 */
#include "param_table.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "circuit/netlib/net_error.h"

namespace qorparam {
namespace {

using qornet::BuiltNetwork;
using qornet::NetDataError;
using qornet::TypeDef;

// The run-settings file: eight reals, then ten integers; the automatic linear
// analysis takes its period from the 8th real and its mode from the 10th
// integer.
constexpr size_t kSimReals = 8;
constexpr size_t kSimInts = 10;
// Zero-based indexes: 7 is the 8th real and 9 is the 10th integer.
constexpr size_t kSimLaPeriod = 7;
constexpr size_t kSimLaMode = 9;

// The parameter file's values go through the runtime's expression reader;
// the source keeps to plain numbers so that the file says what it means.
void CheckValue(Kind kind, const Value &v) {
  // Text is never checked. Integer values need the whole text to parse in base 10 within
  // ±2147483647, so -2147483648 is refused. Every other kind (real, fixed, state) must parse whole
  // as a finite double: "nan", "inf" and "1e999", which overflows to infinity, are refused.
  if (kind == Kind::Text) return;
  const char *begin = v.text.c_str();
  char *end = nullptr;
  if (kind == Kind::Integer) {
    const long x = std::strtol(begin, &end, 10);
    if (v.text.empty() || *end != '\0' || x < -2147483647L || x > 2147483647L)
      throw NetDataError(v.pos, "\"" + v.text + "\" is not an integer");
    return;
  }
  const double x = std::strtod(begin, &end);
  if (v.text.empty() || *end != '\0' || !std::isfinite(x))
    throw NetDataError(v.pos, "\"" + v.text + "\" is not a number");
}

int CountOf(const TypeDef &t, Kind kind) {
  switch (kind) {
    case Kind::Integer: return t.integers;
    case Kind::Real: return t.reals;
    case Kind::Text: return t.texts;
    // Fixed variables and states are matched by name, not by count, so they give 0.
    default: return 0;
  }
}

// The declarations of one type, by kind and array position or variable name.
struct TypeParams {
  const TypeBlock *block = nullptr;
  // Integer, real and text declarations in source order, which is their array position within the
  // type.
  std::map<Kind, std::vector<const Declaration *>> byPosition;
  // Every declaration of the block, of any kind, so a name may be used only once per type.
  std::map<std::string, const Declaration *> byName;
};

// Keys are "fixed NAME" and "state NAME", so a fixed declaration cannot stand in for a state. For
// example, a type with 2 reals and a block that declares 3 fails with "has 2 real parameters, the
// source declares 3". Each declared fixed variable or state must exist in the type, and each one
// the type has must be declared.
TypeParams CheckTypeBlock(const TypeBlock &block, const TypeDef &t) {
  TypeParams p;
  p.block = &block;
  std::set<std::string> wantedVars;
  for (size_t v = 0; v < t.vars.size(); ++v)
    if (t.vars[v].fixed) wantedVars.insert("fixed " + t.varName(int(v)));
  for (int v : t.states) wantedVars.insert("state " + t.varName(v));
  std::set<std::string> givenVars;
  for (const Declaration &d : block.decls) {
    if (!p.byName.emplace(d.name, &d).second)
      throw NetDataError(d.value.pos, "\"" + d.name + "\" declared twice for " + t.name);
    CheckValue(d.kind, d.value);
    if (d.kind == Kind::Fixed || d.kind == Kind::State) {
      const std::string key = std::string(KindWord(d.kind)) + " " + d.name;
      if (!wantedVars.count(key))
        throw NetDataError(d.value.pos, t.name + " has no " + key);
      givenVars.insert(key);
    } else {
      p.byPosition[d.kind].push_back(&d);
    }
  }
  for (Kind k : {Kind::Integer, Kind::Real, Kind::Text}) {
    // operator[] creates an empty list for any kind the block leaves out, so later .at() lookups
    // in DeclarationOf find all three kinds.
    const size_t n = p.byPosition[k].size();
    if (int(n) != CountOf(t, k))
      throw NetDataError(block.pos, t.name + " has " + std::to_string(CountOf(t, k)) + " " +
                                        KindWord(k) + " parameters, the source declares " +
                                        std::to_string(n));
  }
  for (const std::string &key : wantedVars)
    if (!givenVars.count(key)) throw NetDataError(block.pos, t.name + " lacks its " + key);
  return p;
}

// A type with any array parameter, state or fixed variable needs a type block.
bool TypeHasEntries(const TypeDef &t) {
  if (t.integers > 0 || t.reals > 0 || t.texts > 0 || !t.states.empty()) return true;
  for (const auto &v : t.vars)
    if (v.fixed) return true;
  return false;
}

class Resolver {
 public:
  Resolver(const BuiltNetwork &net, const ParamSource &source) : net_(net), source_(source) {}

  // Fills the entries of a table that already holds net_ and source_.
  void Run(ParamTable &table) {
    // The order matters: Put looks names up in types_, and Resolve reads all four maps.
    TakeTypes();
    TakeOverrides();
    for (const qornet::ParamEntry &e : net_.entries) table.entries.push_back(Resolve(e));
  }

 private:
  const TypeDef &Type(const std::string &name, const SourcePos &pos) const {
    auto it = net_.net->typeIndex.find(name);
    if (it == net_.net->typeIndex.end()) throw NetDataError(pos, "no type " + name);
    return net_.net->types[it->second];
  }

  void TakeTypes() {
    for (const TypeBlock &block : source_.types) {
      const TypeDef &t = Type(block.type, block.pos);
      // A second block for one type is refused even when it comes from another file.
      if (types_.count(t.name)) throw NetDataError(block.pos, "second block for type " + t.name);
      types_[t.name] = CheckTypeBlock(block, t);
    }
    // Every type that has entries in this network needs its declarations.
    for (const qornet::Instance &inst : net_.net->instances) {
      const TypeDef &t = net_.typeOf(inst.global);
      if (TypeHasEntries(t) && !types_.count(t.name))
        throw NetDataError(source_.types.empty() ? SourcePos{"parameter source", 0}
                                                 : source_.types.front().pos,
                           "no block for type " + t.name);
    }
  }

  // Stores one setting for one instance; a second value from the same level
  // (two roles, or two exceptions) is refused rather than silently ordered.
  void Put(std::map<std::pair<int, std::string>, const Value *> &level, int global,
           const Setting &s, const std::string &what) {
    // The name must be declared by the instance's type, and the value is checked against that
    // declaration's kind, so "2.5" for an int parameter is refused. Each level has its own map, so
    // a role and an exception may both set one name.
    const TypeDef &t = net_.typeOf(global);
    if (!types_.at(t.name).byName.count(s.name))
      throw NetDataError(s.value.pos, t.name + " declares no \"" + s.name + "\"");
    const Declaration *d = types_.at(t.name).byName.at(s.name);
    CheckValue(d->kind, s.value);
    auto [it, fresh] = level.emplace(std::make_pair(global, s.name), &s.value);
    // For example, two role texts that both occur in one instance's role and set the same name
    // meet here, and the second is refused with the first's position.
    if (!fresh)
      throw NetDataError(s.value.pos, "\"" + s.name + "\" of " + net_.instanceName(global) +
                                          " already set by the " + what + " at " +
                                          it->second->pos.where());
  }

  // Roles match by substring of the instance's role within the named type. A role block that
  // matches no instance is an error.
  void TakeOverrides() {
    for (const RoleBlock &role : source_.roles) {
      const TypeDef &t = Type(role.type, role.pos);
      if (!types_.count(t.name)) throw NetDataError(role.pos, "type " + t.name + " has no block");
      int matched = 0;
      for (const qornet::Instance &inst : net_.net->instances) {
        if (inst.type != t.name || inst.role.find(role.match) == std::string::npos) continue;
        ++matched;
        for (const Setting &s : role.sets) Put(roleValues_, inst.global, s, "role");
      }
      if (matched == 0)
        throw NetDataError(role.pos, "no " + t.name + " has a role containing \"" + role.match + "\"");
    }
    TakeInstanceBlocks(source_.instances, instanceValues_, "exception");
    TakeInstanceBlocks(source_.steady, steadyValues_, "steady value");
  }

  void TakeInstanceBlocks(const std::vector<InstanceBlock> &blocks,
                          std::map<std::pair<int, std::string>, const Value *> &level,
                          const std::string &what) {
    for (const InstanceBlock &block : blocks) {
      const TypeDef &t = Type(block.type, block.pos);
      if (!types_.count(t.name)) throw NetDataError(block.pos, "type " + t.name + " has no block");
      for (int k : block.numbers) {
        // Numbers count within the type; a negative result means there is no such instance. A
        // number listed twice repeats every setting and is refused by Put.
        const int global = net_.findInstance(t.name, k);
        if (global < 0) throw NetDataError(block.pos, "no " + t.name + " " + std::to_string(k));
        for (const Setting &s : block.sets) Put(level, global, s, what);
      }
    }
  }

  // Array kinds 0, 1 and 2 subtract the owner's slice start from the global index. For example,
  // real index 17 with a slice start of 15 gives the third real declaration (position 2). Kind 3
  // is a fixed variable and any other kind a state: these search the type's variables for the one
  // whose slot or unknown matches and whose fixed flag agrees.
  const Declaration *DeclarationOf(const qornet::ParamEntry &e, const TypeDef &t,
                                   Kind *kind) const {
    const TypeParams &p = types_.at(t.name);
    const qornet::Slices &s = net_.slices[e.owner];
    switch (e.kind) {
      case 0: *kind = Kind::Integer; return p.byPosition.at(Kind::Integer).at(e.index - s.integer);
      case 1: *kind = Kind::Real; return p.byPosition.at(Kind::Real).at(e.index - s.real);
      case 2: *kind = Kind::Text; return p.byPosition.at(Kind::Text).at(e.index - s.text);
      default: break;
    }
    *kind = e.kind == 3 ? Kind::Fixed : Kind::State;
    for (size_t v = 0; v < t.vars.size(); ++v) {
      const bool match = *kind == Kind::Fixed ? net_.slots[e.owner][v] == e.variableIndex
                                              : net_.unknownOf[e.owner][v] == e.index;
      if (match && t.vars[v].fixed == (*kind == Kind::Fixed))
        return p.byName.at(t.varName(int(v)));
    }
    throw NetDataError("paramgen: entry of " + net_.instanceName(e.owner) +
                       " matches no variable of its type");
  }

  // Later levels overwrite earlier ones: default, role, exception, steady. Only a steady value
  // records what it replaced. For example, default 1.0, exception 2.0 and steady 2.5 give value
  // 2.5 with overridden 2.0.
  ResolvedEntry Resolve(const qornet::ParamEntry &e) const {
    const TypeDef &t = net_.typeOf(e.owner);
    ResolvedEntry r;
    r.owner = e.owner;
    r.decl = DeclarationOf(e, t, &r.kind);
    r.value = &r.decl->value;
    const auto key = std::make_pair(e.owner, r.decl->name);
    if (auto it = roleValues_.find(key); it != roleValues_.end()) r.value = it->second;
    if (auto it = instanceValues_.find(key); it != instanceValues_.end()) r.value = it->second;
    if (auto it = steadyValues_.find(key); it != steadyValues_.end()) {
      r.overridden = r.value;
      r.value = it->second;
    }
    return r;
  }

  const BuiltNetwork &net_;
  const ParamSource &source_;
  std::map<std::string, TypeParams> types_;
  std::map<std::pair<int, std::string>, const Value *> roleValues_, instanceValues_, steadyValues_;
};

}  // namespace

ParamTable ResolveParams(std::shared_ptr<const BuiltNetwork> net,
                         std::shared_ptr<const ParamSource> source) {
  // Null inputs are refused before any lookup.
  if (!net || !source) throw std::invalid_argument("ResolveParams: no network or no source");
  ParamTable table;
  table.net = std::move(net);
  table.source = std::move(source);
  // The resolver reads the objects the table now holds, so every entry's pointers refer into the
  // table's own network and source.
  Resolver(*table.net, *table.source).Run(table);
  return table;
}

ParamTable ResolveParams(BuiltNetwork net, ParamSource source) {
  // Moves both inputs into new shared objects.
  return ResolveParams(std::make_shared<const BuiltNetwork>(std::move(net)),
                       std::make_shared<const ParamSource>(std::move(source)));
}

std::string DataText(const ParamTable &table) {
  std::string out;
  // One value per line, in the network's entry order, with the text exactly as written in the
  // source.
  for (const ResolvedEntry &e : table.entries) out += e.value->text + "\n";
  return out;
}

std::vector<std::string> SteadyOverrides(const ParamTable &table) {
  std::vector<std::string> lines;
  for (const ResolvedEntry &e : table.entries) {
    // Only entries that a steady value replaced are listed; each line is headed by the replaced
    // value's position.
    if (e.overridden == nullptr) continue;
    const qornet::Instance &inst = table.net->net->instances[e.owner];
    lines.push_back(e.overridden->pos.where() + ": " + inst.type + " " +
                    std::to_string(inst.number) + " " + e.decl->name + " = " +
                    e.overridden->text + " is overridden by the steady value " + e.value->text +
                    " at " + e.value->pos.where());
  }
  return lines;
}

std::string ListText(const ParamTable &table) {
  std::string out;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const ResolvedEntry &e = table.entries[i];
    const qornet::Instance &inst = table.net->net->instances[e.owner];
    // Columns: entry index, kind, instance type and number, name, unit, value.
    out += std::to_string(i) + " " + KindWord(e.kind) + " " + inst.type + " " +
           std::to_string(inst.number) + " " + e.decl->name + " " + e.decl->unit + " " +
           e.value->text + "\n";
  }
  return out;
}

void CheckRunSettings(const SimBlock &sim) {
  // The counts must be exact: eight reals and ten integers.
  if (sim.reals.size() != kSimReals || sim.integers.size() != kSimInts)
    throw NetDataError(sim.pos, "the run settings need " + std::to_string(kSimReals) +
                                    " reals and " + std::to_string(kSimInts) + " integers");
  for (const auto *list : {&sim.reals, &sim.integers})
    for (const Declaration &d : *list) CheckValue(d.kind, d.value);
  // The model's start-up ends the run on any other mode ("Invalid value for
  // Automatic Linear analysis mode"), after the results file has been opened.
  const Declaration &mode = sim.integers[kSimLaMode];
  // CheckValue has already accepted this text as a whole integer, so strtol reads all of it.
  const long modeValue = std::strtol(mode.value.text.c_str(), nullptr, 10);
  if (modeValue != 0 && modeValue != 1)
    throw NetDataError(mode.value.pos,
                       mode.name + " = " + mode.value.text +
                           ": the automatic linear analysis mode (10th integer of the run "
                           "settings) must be 0 (off) or 1 (on)");
  // The model takes any period below 1e-10 s for 0, an analysis at every
  // Jacobian evaluation: a negative one would switch that costly mode on.
  const Declaration &period = sim.reals[kSimLaPeriod];
  // Already known to be a finite number by CheckValue above.
  if (std::strtod(period.value.text.c_str(), nullptr) < 0.0)
    throw NetDataError(period.value.pos,
                       period.name + " = " + period.value.text +
                           ": the automatic linear analysis period (8th real of the run "
                           "settings) must be 0 (an analysis at every Jacobian) or positive");
}

// Writes two lines, the reals and then the integers, each joined by single spaces; for example,
// reals 0 and 10 with integer 1 give "0 10\n1\n". Values are checked again, but the counts are
// not, and an empty list gives a bare newline.
std::string SimText(const SimBlock &sim) {
  std::string out;
  for (const auto *list : {&sim.reals, &sim.integers}) {
    for (size_t i = 0; i < list->size(); ++i) {
      CheckValue((*list)[i].kind, (*list)[i].value);
      out += (i ? " " : "") + (*list)[i].value.text;
    }
    out += "\n";
  }
  return out;
}

}  // namespace qorparam
