// Slot numbering: instances in increasing global number, each instance's
// variables in declared order (port by port, then internals); a variable not
// yet numbered takes the next free slot; linked port variables of the same
// quantity share one slot. States are numbered by increasing slot, the
// implicit variable comes last.
#include "circuit/netlib/net_build.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "circuit/netlib/net_error.h"

namespace qornet {
namespace {

// Union-find over (instance, variable) pairs, flattened to one index.
class Groups {
 public:
  // Every flattened index starts as its own group: an entry equal to its index marks a root.
  explicit Groups(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  // Path halving: each step points x at its grandparent before moving there, so later searches are
  // shorter. For parents 0→1, 1→2, 2→2, find(0) sets parent 0 to 2 and returns 2.
  size_t find(size_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  // Puts a's root under b's root; joining two members of one group only rewrites the root onto
  // itself.
  void join(size_t a, size_t b) { parent_[find(a)] = find(b); }

 private:
  // Indexed by the flattened (instance, variable) position that numberSlots builds from its base
  // offsets.
  std::vector<size_t> parent_;
};

// The variables of a type in declared order: port by port, then internals.
std::vector<int> DeclaredOrder(const TypeDef &type) {
  // This order decides slot numbering: variables listed on ports come first, port by port; then
  // those whose port is negative. A port variable is therefore not repeated among the internals.
  std::vector<int> order;
  for (const PortDef &port : type.ports) order.insert(order.end(), port.vars.begin(), port.vars.end());
  for (size_t v = 0; v < type.vars.size(); ++v)
    if (type.vars[v].port < 0) order.push_back(static_cast<int>(v));
  return order;
}

// The -1 defaults mark a port with no link; partnerVar then returns -1.
struct Partner {
  int instance = -1, port = -1;
};

// Resolves argument words to what an evaluator points at: a w: pair becomes
// scratch doubles when a step of the residual writes it.
std::vector<Arg> ResolveArgs(const BuiltNetwork &b, int g, const std::vector<ArgToken> &tokens) {
  // Number tokens produce no Arg, so the result can be shorter than the token list. A Var,
  // VarOrScratch, State or Deriv token whose variable has no slot or unknown keeps the
  // default-constructed Arg, with only its role set.
  std::vector<Arg> args;
  for (const ArgToken &t : tokens) {
    Arg a;
    a.role = t.role;
    // Both stay -1 when the token names no variable (var < 0).
    int slot = t.var >= 0 ? b.slots[g][t.var] : -1;
    int unknown = t.var >= 0 ? b.unknownOf[g][t.var] : -1;
    switch (t.kind) {
      // The instance number is not part of the argument list.
      case ArgToken::Number: continue;
      case ArgToken::RealParams: a.kind = Arg::RealParams; break;
      case ArgToken::IntParams: a.kind = Arg::IntParams; break;
      case ArgToken::TextParams: a.kind = Arg::TextParams; break;
      case ArgToken::RealStore: a.kind = Arg::RealStore; break;
      case ArgToken::IntStore: a.kind = Arg::IntStore; break;
      case ArgToken::Flag: a.kind = Arg::Flag; break;
      case ArgToken::Null: a.kind = Arg::Null; break;
      case ArgToken::Scratch: a.kind = Arg::Scratch; break;
      case ArgToken::Var:
        if (slot >= 0) a = {Arg::Variable, slot, t.role};
        break;
      case ArgToken::VarOrScratch:
        // A slot some residual step writes becomes a scratch double, so this call's write does not
        // land in the shared slot. An unwritten slot is passed as the variable itself.
        if (slot >= 0) a = {b.written[slot] ? Arg::Scratch : Arg::Variable, slot, t.role};
        // A scratch has no slot, so its value is reset to 0.
        if (a.kind == Arg::Scratch) a.value = 0;
        break;
      case ArgToken::State:
        if (unknown >= 0) a = {Arg::State, unknown, t.role};
        break;
      case ArgToken::Deriv:
        if (unknown >= 0) a = {Arg::Derivative, unknown, t.role};
        break;
    }
    args.push_back(a);
  }
  return args;
}

class Builder {
 public:
  // net_ refers into the Network while out_.net holds the shared pointer that keeps it alive for
  // as long as the result exists.
  explicit Builder(std::shared_ptr<const Network> net) : net_(*net) { out_.net = std::move(net); }

  // The order is required. Conditional existence needs partners; slots need existence; unknowns
  // need slots; parameter entries need unknowns; and argument resolution reads the written marks.
  BuiltNetwork run() {
    findPartners();
    decideExistence();
    numberSlots();
    numberUnknowns();
    collectFixedAndEntries();
    markWritten();
    resolveCalls();
    return std::move(out_);
  }

 private:
  const TypeDef &type(int g) const { return net_.types[net_.instances[g].typeIndex]; }

  // Each link is recorded from both ends. A port named by two links keeps the later link's
  // partner.
  void findPartners() {
    partners_.resize(net_.instances.size());
    for (size_t g = 0; g < net_.instances.size(); ++g) partners_[g].resize(type(int(g)).ports.size());
    for (const Link &link : net_.links) {
      partners_[link.a.instance][link.a.portIndex] = {link.b.instance, link.b.portIndex};
      partners_[link.b.instance][link.b.portIndex] = {link.a.instance, link.a.portIndex};
    }
  }

  // Matches by variable name within the partner's port. Returns -1 when the port is unlinked or
  // the partner has no variable of that name.
  int partnerVar(int g, const VarDef &v) const {
    const Partner &p = partners_[g][v.port];
    if (p.instance < 0) return -1;
    const TypeDef &pt = type(p.instance);
    for (int pv : pt.ports[p.port].vars)
      if (pt.vars[pv].name == v.name) return pv;
    return -1;
  }

  // Optional variables exist where the instance asks for them; a conditional
  // two-phase variable exists where the partner port has it on every link.
  void decideExistence() {
    exists_.resize(net_.instances.size());
    for (size_t g = 0; g < net_.instances.size(); ++g) {
      const TypeDef &t = type(int(g));
      const Instance &inst = net_.instances[g];
      exists_[g].assign(t.vars.size(), true);
      for (size_t v = 0; v < t.vars.size(); ++v) {
        const VarDef &var = t.vars[v];
        // An optional variable exists only when its name is listed in the instance's with list.
        if (var.optional)
          exists_[g][v] = std::find(inst.with.begin(), inst.with.end(), t.varName(int(v))) !=
                          inst.with.end();
        // This test overrides any optional result. The variable exists only when the partner port
        // has a same-named variable that is itself not conditional, so two conditional sides give
        // neither.
        if (var.conditional) {
          int pv = partnerVar(int(g), var);
          const Partner &p = partners_[g][var.port];
          exists_[g][v] = pv >= 0 && !type(p.instance).vars[pv].conditional;
        }
      }
    }
  }

  void numberSlots() {
    // base holds prefix sums of variable counts. With 3 variables in instance 0 and 2 in instance
    // 1, base is {0, 3, 5}, and variable 1 of instance 1 is index 4.
    std::vector<size_t> base(net_.instances.size() + 1, 0);
    for (size_t g = 0; g < net_.instances.size(); ++g) base[g + 1] = base[g] + type(int(g)).vars.size();
    Groups groups(base.back());
    for (const Link &link : net_.links) {
      const TypeDef &ta = type(link.a.instance);
      for (int va : ta.ports[link.a.portIndex].vars) {
        int vb = partnerVar(link.a.instance, ta.vars[va]);
        // A pair is joined only when both ends exist, so a missing variable never pulls its
        // partner into a group.
        if (vb < 0 || !exists_[link.a.instance][va] || !exists_[link.b.instance][vb]) continue;
        groups.join(base[link.a.instance] + va, base[link.b.instance] + vb);
      }
    }
    std::vector<int> groupSlot(base.back(), -1);
    out_.slots.resize(net_.instances.size());
    for (size_t g = 0; g < net_.instances.size(); ++g) {
      const TypeDef &t = type(int(g));
      out_.slots[g].assign(t.vars.size(), -1);
      // The first member of a group reached in this walk takes the next free slot; every later
      // member reuses it.
      for (int v : DeclaredOrder(t)) {
        if (!exists_[g][v]) continue;
        size_t root = groups.find(base[g] + v);
        if (groupSlot[root] < 0) {
          groupSlot[root] = out_.numVariables++;
          // Owner and name come from that first member.
          out_.slotOwner.push_back(int(g));
          out_.slotName.push_back(out_.instanceName(int(g)) + " " + t.varName(v));
        }
        out_.slots[g][v] = groupSlot[root];
      }
    }
  }

  // Unknown k is the state with the k-th lowest slot, whatever instance declared it.
  void numberUnknowns() {
    struct StateVar {
      int slot, g, v;
    };
    std::vector<StateVar> states;
    for (size_t g = 0; g < net_.instances.size(); ++g)
      for (int v : type(int(g)).states)
        if (out_.slots[g][v] >= 0) states.push_back({out_.slots[g][v], int(g), v});
    std::sort(states.begin(), states.end(), [](const StateVar &a, const StateVar &b) {
      return a.slot < b.slot;
    });
    out_.unknownOf.resize(net_.instances.size());
    for (size_t g = 0; g < net_.instances.size(); ++g)
      out_.unknownOf[g].assign(type(int(g)).vars.size(), -1);
    for (size_t k = 0; k < states.size(); ++k) {
      const StateVar &s = states[k];
      // After sorting, two states sharing a slot through a link sit side by side, so comparing
      // neighbours finds every such clash.
      if (k > 0 && states[k - 1].slot == s.slot)
        throw NetDataError(net_.instances[s.g].pos,
                           "slot " + std::to_string(s.slot) + " is a state of both " +
                               out_.instanceName(states[k - 1].g) + " and " + out_.instanceName(s.g));
      out_.stateMap.push_back(s.slot);
      out_.unknownOwner.push_back(s.g);
      out_.unknownOf[s.g][s.v] = int(k);
    }
    out_.numExplicit = int(states.size());
    // The implicit unknown is appended at index numExplicit, so numUnknowns is numExplicit + 1
    // when one exists.
    if (net_.implicitOwner) {
      int g = net_.implicitOwner->instance;
      int v = type(g).findVar(net_.implicitVar);
      if (out_.slots[g][v] < 0)
        throw NetDataError(net_.implicitPos, "the implicit unknown " + net_.implicitVar + " of " +
                                                 out_.instanceName(g) + " does not exist");
      if (out_.unknownOf[g][v] >= 0)
        throw NetDataError(net_.implicitPos, "the implicit unknown is already a state");
      out_.unknownOf[g][v] = out_.numExplicit;
      out_.stateMap.push_back(out_.slots[g][v]);
      out_.unknownOwner.push_back(g);
    }
    out_.numUnknowns = int(out_.stateMap.size());
  }

  // Parameter table, instance by instance: integers, reals, texts, then the
  // fixed variables by increasing slot, then the state initial values by
  // increasing unknown.
  void collectFixedAndEntries() {
    // Records which instance fixed each slot, so a slot fixed by two instances is caught. A second
    // fixed variable of the same instance that shares a slot is caught too.
    std::vector<int> fixedBy(out_.numVariables, -1);
    out_.slices.resize(net_.instances.size());
    for (size_t g = 0; g < net_.instances.size(); ++g) {
      const TypeDef &t = type(int(g));
      Slices &s = out_.slices[g];
      int owner = int(g);
      if (t.hasIntegers) {
        s.integer = out_.integers;
        // The first entry field counts 0 to 4 through integers, reals, texts, fixed variables and
        // states, in collection order. The running totals give each entry its position, and the
        // slice records where this instance's run starts.
        for (int i = 0; i < t.integers; ++i) out_.entries.push_back({0, out_.integers++, -1, 0, owner});
      }
      if (t.hasReals) {
        s.real = out_.reals;
        for (int i = 0; i < t.reals; ++i) out_.entries.push_back({1, out_.reals++, -1, 0, owner});
      }
      if (t.hasTexts) {
        s.text = out_.texts;
        for (int i = 0; i < t.texts; ++i) out_.entries.push_back({2, out_.texts++, -1, 0, owner});
      }
      if (t.hasRealStore) {
        // Store offsets accumulate over instances in global order.
        s.realStore = t.realStore;
        s.realStoreOffset = out_.realStores;
        out_.realStores += t.realStore;
      }
      if (t.hasIntStore) {
        s.intStore = t.intStore;
        s.intStoreOffset = out_.intStores;
        out_.intStores += t.intStore;
      }
      std::vector<int> fixedSlots;
      for (size_t v = 0; v < t.vars.size(); ++v) {
        int slot = out_.slots[g][v];
        if (!t.vars[v].fixed || slot < 0) continue;
        if (fixedBy[slot] >= 0)
          throw NetDataError(net_.instances[g].pos,
                             "slot " + std::to_string(slot) + " is a fixed variable of both " +
                                 out_.instanceName(fixedBy[slot]) + " and " + out_.instanceName(int(g)));
        fixedBy[slot] = int(g);
        fixedSlots.push_back(slot);
      }
      std::sort(fixedSlots.begin(), fixedSlots.end());
      for (int slot : fixedSlots) {
        out_.fixed.push_back(slot);
        out_.entries.push_back({3, slot, slot, 2, owner});
      }
      std::vector<int> unknowns;
      for (int v : t.states)
        if (out_.unknownOf[g][v] >= 0) unknowns.push_back(out_.unknownOf[g][v]);
      std::sort(unknowns.begin(), unknowns.end());
      // A state entry carries its unknown and that unknown's slot in stateMap.
      for (int k : unknowns) out_.entries.push_back({4, k, out_.stateMap[k], 1, owner});
    }
  }

  // An equation counts only when its target and every source exist in this instance.
  bool allExist(int g, const EquationDef &eq) const {
    if (!exists_[g][eq.target]) return false;
    for (int s : eq.sources)
      if (!exists_[g][s]) return false;
    return true;
  }

  // A slot is written by the residual when a run call outputs it, a macro
  // piece returns into it, or an inline equation targets it.
  void markWritten() {
    // Only Var tokens with an Out or OptOut role count as run-call writes; mark ignores absent
    // variables and negative indices.
    out_.written.assign(out_.numVariables, false);
    for (size_t g = 0; g < net_.instances.size(); ++g) {
      const TypeDef &t = type(int(g));
      auto mark = [&](int v) {
        if (v >= 0 && out_.slots[g][v] >= 0) out_.written[out_.slots[g][v]] = true;
      };
      if (t.run)
        for (const ArgToken &a : *t.run)
          if (a.kind == ArgToken::Var && (a.role == Role::Out || a.role == Role::OptOut)) mark(a.var);
      for (const MacroDef &m : t.macros) mark(m.result);
      for (const EquationDef &eq : t.equations)
        if (allExist(int(g), eq)) mark(eq.target);
    }
    // A negation link marks the first variable of its b port as written.
    for (const Link &n : net_.negations)
      out_.written[out_.slots[n.b.instance][type(n.b.instance).ports[n.b.portIndex].vars[0]]] = true;
  }

  void resolveCalls() {
    // Without an explicit order, instances initialise in global order. The same order also gives
    // the run calls, which only types with a run function receive.
    if (net_.initOrder.empty()) {
      for (size_t g = 0; g < net_.instances.size(); ++g) out_.initOrder.push_back(int(g));
    } else {
      for (const InstanceRef &ref : net_.initOrder) out_.initOrder.push_back(ref.instance);
    }
    for (int g : out_.initOrder) {
      const TypeDef &t = type(g);
      out_.initCalls.push_back({g, -1, -1, ResolveArgs(out_, g, t.init)});
      if (t.run) out_.runCalls.push_back({g, -1, -1, ResolveArgs(out_, g, *t.run)});
    }
    // Stores the instance's global number.
    if (net_.firstCall) out_.firstCall = net_.firstCall->instance;
  }

  const Network &net_;
  BuiltNetwork out_;
  std::vector<std::vector<Partner>> partners_;
  std::vector<std::vector<bool>> exists_;
};

}  // namespace

const TypeDef &BuiltNetwork::typeOf(int global) const {
  return net->types[net->instances[global].typeIndex];
}

std::string BuiltNetwork::instanceName(int global) const {
  const Instance &inst = net->instances[global];
  // For example "THC000 3": type name, a space and the per-type number.
  return inst.type + " " + std::to_string(inst.number);
}

int BuiltNetwork::findInstance(const std::string &type, int number) const {
  // A linear search; -1 when no instance matches.
  for (const Instance &inst : net->instances)
    if (inst.type == type && inst.number == number) return inst.global;
  return -1;
}

Call BuiltNetwork::macroCall(int global, int macro) const {
  // at() throws std::out_of_range for a macro index the type does not have.
  const MacroDef &m = typeOf(global).macros.at(macro);
  return {global, macro, slots[global][m.result], ResolveArgs(*this, global, m.args)};
}

BuiltNetwork BuildNetwork(std::shared_ptr<const Network> net) {
  // A null pointer is rejected before anything is built.
  if (!net) throw std::invalid_argument("BuildNetwork: no network");
  return Builder(std::move(net)).run();
}

BuiltNetwork BuildNetwork(Network net) {
  // Moves the network into shared ownership so the result can keep it alive.
  return BuildNetwork(std::make_shared<const Network>(std::move(net)));
}

}  // namespace qornet
