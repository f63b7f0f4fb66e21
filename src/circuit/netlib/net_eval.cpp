#include "circuit/netlib/net_eval.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "circuit/netlib/net_error.h"

namespace qornet {
namespace {

bool IsInputRole(Role r) {
  return r == Role::In || r == Role::InConverted || r == Role::InFirst || r == Role::InUnread;
}
bool IsOutputRole(Role r) { return r == Role::Out || r == Role::OptOut; }

bool Writes(const std::vector<int> &slots, int slot) {
  return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

std::vector<int> CallReads(const Call &call) {
  std::vector<int> slots;
  for (const Arg &a : call.args)
    if (a.kind == Arg::Variable && (call.macro >= 0 || IsInputRole(a.role))) slots.push_back(a.value);
  return slots;
}

std::vector<int> CallWrites(const Call &call) {
  std::vector<int> slots;
  if (call.macro >= 0) return {call.result};
  for (const Arg &a : call.args)
    if (a.kind == Arg::Variable && IsOutputRole(a.role)) slots.push_back(a.value);
  return slots;
}

class EvalBuilder {
 public:
  explicit EvalBuilder(const BuiltNetwork &b) : b_(b) {
    implicitSlot_ = b.numUnknowns > b.numExplicit ? b.stateMap.back() : -1;
    implicitOwner_ = b.numUnknowns > b.numExplicit ? b.unknownOwner.back() : -1;
  }

  EvalList run() {
    collect();
    findProducers();
    placeSteps();
    validate();
    for (int c = 0; c < b_.numUnknowns; ++c) out_.columns.push_back(column(c));
    return std::move(out_);
  }

 private:
  struct StepRef {
    Step::Kind kind;
    int index;
    bool operator<(const StepRef &o) const { return kind != o.kind ? kind < o.kind : index < o.index; }
  };

  void collect() {
    const Network &net = *b_.net;
    for (const Call &c : b_.runCalls) hasRun_.insert(c.instance);
    for (size_t g = 0; g < net.instances.size(); ++g) {
      if (b_.typeOf(int(g)).macros.empty()) continue;
      blockOwners_.insert(int(g));
      if (!hasRun_.count(int(g))) sensors_.insert(int(g));
    }
    for (size_t g = 0; g < net.instances.size(); ++g) {
      const TypeDef &t = b_.typeOf(int(g));
      for (size_t k = 0; k < t.macros.size(); ++k) out_.macros.push_back(b_.macroCall(int(g), int(k)));
      for (const EquationDef &def : t.equations) {
        Equation eq;
        eq.form = def.form;
        eq.target = b_.slots[g][def.target];
        eq.var = def.target;
        eq.params = def.params;
        eq.instance = int(g);
        eq.pos = def.pos;
        if (!hasRun_.count(int(g))) deferred_.insert(int(out_.equations.size()));
        bool complete = eq.target >= 0;
        for (int v : def.sources) {
          eq.sources.push_back(b_.slots[g][v]);
          complete = complete && eq.sources.back() >= 0;
        }
        // An equation over a variable the instance lacks does not exist here.
        if (complete) out_.equations.push_back(std::move(eq));
      }
    }
    for (const Link &n : net.negations) {
      auto slotOf = [&](const PortRef &end) {
        return b_.slots[end.instance][b_.typeOf(end.instance).ports[end.portIndex].vars[0]];
      };
      Equation eq;
      eq.form = "neg";
      eq.target = slotOf(n.b);
      eq.sources = {slotOf(n.a)};
      eq.instance = n.a.instance;
      eq.pos = n.pos;
      out_.equations.push_back(std::move(eq));
    }
  }

  bool producesImplicit(const Call &call) const {
    return call.macro < 0 && call.instance == implicitOwner_ && Writes(CallWrites(call), implicitSlot_);
  }

  std::string describe(const StepRef &s) const { return StepText(b_, out_, {s.kind, s.index}); }

  void setProducer(int slot, StepRef who, const SourcePos &pos) {
    auto [it, fresh] = producer_.insert({slot, who});
    if (!fresh)
      throw NetDataError(pos, "slot " + std::to_string(slot) + " (" + b_.slotName[slot] +
                                  ") is written by two steps: " + describe(it->second) + " and " +
                                  describe(who));
  }

  SourcePos callPos(const Call &c) const { return b_.net->instances[c.instance].pos; }

  void findProducers() {
    for (size_t i = 0; i < b_.runCalls.size(); ++i)
      for (int s : CallWrites(b_.runCalls[i])) setProducer(s, {Step::Run, int(i)}, callPos(b_.runCalls[i]));
    for (size_t i = 0; i < out_.macros.size(); ++i)
      setProducer(out_.macros[i].result, {Step::Macro, int(i)}, callPos(out_.macros[i]));
    for (size_t i = 0; i < out_.equations.size(); ++i)
      setProducer(out_.equations[i].target, {Step::Eq, int(i)}, out_.equations[i].pos);
  }

  bool ready(int slot) const {
    auto it = producer_.find(slot);
    return slot == implicitSlot_ || it == producer_.end() || emitted_.count(it->second);
  }

  // A slot whose producer is a macro piece not yet placed, with its inputs
  // ready: the piece is placed now, right before its first reader.
  bool pullable(int slot) const {
    auto it = producer_.find(slot);
    if (it == producer_.end() || it->second.kind != Step::Macro) return false;
    for (int s : CallReads(out_.macros[it->second.index]))
      if (!ready(s)) return false;
    return true;
  }

  void emit(StepRef s) {
    emitted_.insert(s);
    out_.steps.push_back({s.kind, s.index});
    if (s.kind == Step::Run && producesImplicit(b_.runCalls[s.index])) {
      out_.steps.push_back({Step::ImplicitRow, b_.numUnknowns - 1});
      out_.steps.push_back({Step::ImplicitReset, b_.numUnknowns - 1});
    }
  }

  // A component with macro pieces evaluates its pieces and its own
  // equations as one block, in the order of the variables they set: the
  // block first has every producer it reads evaluated, then emits each of
  // its steps whose inputs are written. What its run call (or flows not yet
  // computed) must come first stays for later.
  void evaluateBlock(int instance) {
    if (blocksOpen_.count(instance)) return;
    blocksOpen_.insert(instance);
    std::vector<std::pair<int, StepRef>> items;  // (variable index, step)
    const TypeDef &t = b_.typeOf(instance);
    for (size_t i = 0; i < out_.macros.size(); ++i)
      if (out_.macros[i].instance == instance && !emitted_.count({Step::Macro, int(i)}))
        items.push_back({t.macros[size_t(out_.macros[i].macro)].result, {Step::Macro, int(i)}});
    for (size_t i = 0; i < out_.equations.size(); ++i)
      if (out_.equations[i].instance == instance && out_.equations[i].var >= 0 && !placed_.count(int(i)) &&
          !emitted_.count({Step::Eq, int(i)}))
        items.push_back({out_.equations[i].var, {Step::Eq, int(i)}});
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<StepRef> candidates;
    for (const auto &[var, ref] : items) {
      const std::vector<int> in = inputsOf(ref);
      if (std::all_of(in.begin(), in.end(), [&](int s) { return satisfiable(s); })) candidates.push_back(ref);
    }
    for (const StepRef &ref : candidates) {
      pullEquationsFor(inputsOf(ref));
      pullFor(inputsOf(ref));
    }
    for (const StepRef &ref : candidates) {
      const std::vector<int> in = inputsOf(ref);
      if (!emitted_.count(ref) && std::all_of(in.begin(), in.end(), [&](int s) { return ready(s); })) emit(ref);
    }
    blocksDone_.insert(instance);
    blocksOpen_.erase(instance);
  }

  std::vector<int> inputsOf(const StepRef &ref) const {
    return ref.kind == Step::Eq ? out_.equations[size_t(ref.index)].sources : CallReads(out_.macros[size_t(ref.index)]);
  }

  // The owner of a block that produces the slot and still has to run.
  int blockProducing(int slot) const {
    auto it = producer_.find(slot);
    if (it == producer_.end() || emitted_.count(it->second)) return -1;
    int owner = -1;
    if (it->second.kind == Step::Macro) owner = out_.macros[size_t(it->second.index)].instance;
    if (it->second.kind == Step::Eq && !placed_.count(it->second.index))
      owner = out_.equations[size_t(it->second.index)].instance;
    return blockOwners_.count(owner) ? owner : -1;
  }

  // A read macro piece (or an equation of a component with pieces) brings
  // its component's block.
  void pullFor(const std::vector<int> &slots) {
    for (int s : slots) {
      const int owner = blockProducing(s);
      if (owner >= 0 && !ready(s) && satisfiable(s)) evaluateBlock(owner);
    }
  }

  // A slot that macro pieces and equations can produce now, from slots
  // already written.
  bool satisfiable(int slot) const {
    if (ready(slot)) return true;
    auto it = producer_.find(slot);
    if (it->second.kind == Step::Run) return false;
    if (it->second.kind == Step::Eq && placed_.count(it->second.index)) return false;
    const std::vector<int> in = it->second.kind == Step::Eq ? out_.equations[it->second.index].sources
                                                            : CallReads(out_.macros[it->second.index]);
    return std::all_of(in.begin(), in.end(), [&](int s) { return satisfiable(s); });
  }

  // A run call ahead of a component's turn takes the component's equations
  // it reads, and the equations and macro pieces those read, with it.
  void pullEquationsFor(const std::vector<int> &slots) {
    for (int s : slots) {
      auto it = producer_.find(s);
      if (ready(s) || it == producer_.end() || it->second.kind == Step::Run) continue;
      if (blockProducing(s) >= 0) {
        pullFor({s});
        continue;
      }
      if (it->second.kind == Step::Eq) {
        if (placed_.count(it->second.index)) continue;
        const Equation &eq = out_.equations[it->second.index];
        pullEquationsFor(eq.sources);
        pullFor(eq.sources);
        if (std::all_of(eq.sources.begin(), eq.sources.end(), [&](int v) { return ready(v); })) emit(it->second);
      } else {
        pullEquationsFor(CallReads(out_.macros[it->second.index]));
        pullFor({s});
      }
    }
  }

  // An in-line sensor without a run function evaluates its piece as soon
  // as the piece's inputs are written, right after its own pass-through
  // copies that are ready then.
  void fireSensors() {
    for (size_t i = 0; i < out_.macros.size(); ++i) {
      const Call &m = out_.macros[i];
      if (!sensors_.count(m.instance) || emitted_.count({Step::Macro, int(i)})) continue;
      std::vector<int> in = CallReads(m);
      if (!std::all_of(in.begin(), in.end(), [&](int s) { return ready(s); })) continue;
      // The piece follows the sensor's own copies that the data places
      // (those that could stand now).
      bool held = false;
      for (const auto &[e, where] : placed_) {
        const Equation &eq = out_.equations[size_t(e)];
        held = held || (eq.instance == m.instance && !emitted_.count({Step::Eq, e}) &&
                        std::all_of(eq.sources.begin(), eq.sources.end(), [&](int s) { return ready(s); }));
      }
      if (held) continue;
      blocksDone_.insert(m.instance);
      for (size_t e = 0; e < out_.equations.size(); ++e) {
        const Equation &eq = out_.equations[e];
        if (eq.instance != m.instance || !deferred_.count(int(e)) || emitted_.count({Step::Eq, int(e)}) ||
            placed_.count(int(e)))
          continue;
        if (std::all_of(eq.sources.begin(), eq.sources.end(), [&](int s) { return ready(s); }))
          emit({Step::Eq, int(e)});
      }
      emit({Step::Macro, int(i)});
    }
  }

  void placeReadyEquations() {
    fireSensors();
    for (bool progress = true; progress;) {
      progress = false;
      for (size_t i = 0; i < out_.equations.size(); ++i) {
        StepRef ref{Step::Eq, int(i)};
        if (emitted_.count(ref) || placed_.count(int(i))) continue;
        const Equation &eq = out_.equations[i];
        // A component with pieces publishes its values with its block.
        if (blockOwners_.count(eq.instance) && !blocksDone_.count(eq.instance)) continue;
        if (deferred_.count(int(i)) && eq.form != "copy" && !blockOwners_.count(eq.instance) &&
            !reached_.count(eq.instance))
          continue;
        // An equation stands as soon as its sources are written; a
        // component's own equation at its turn pulls the pieces it reads.
        const bool pulls = deferred_.count(int(i)) > 0 && reached_.count(eq.instance) > 0;
        bool ok = std::all_of(eq.sources.begin(), eq.sources.end(),
                              [&](int s) { return ready(s) || (pulls && satisfiable(s)); });
        if (!ok) continue;
        pullEquationsFor(eq.sources);
        emit(ref);
        fireSensors();
        progress = true;
      }
    }
  }

  // Equations the data places itself, keyed by the run call they stand next to.
  void readPlacements() {
    for (const Placement &p : b_.net->placements) {
      int eq = -1;
      // The equation is named by the variable it sets: one of the instance's
      // own, or a variable that a negated value from elsewhere sets.
      const int target = b_.slots[p.instance][b_.typeOf(p.instance).findVar(p.var)];
      for (size_t i = 0; i < out_.equations.size(); ++i)
        if (target >= 0 && out_.equations[i].target == target) eq = int(i);
      if (eq < 0)
        throw NetDataError(p.pos, "no inline equation sets " + p.var + " of " + b_.instanceName(p.instance));
      int call = -1;
      for (size_t i = 0; i < b_.runCalls.size(); ++i)
        if (b_.runCalls[i].instance == p.anchor) call = int(i);
      if (p.mode != Placement::First && call < 0)
        throw NetDataError(p.pos, b_.instanceName(p.anchor) + " has no run call to place an equation next to");
      placed_[eq] = {p.mode, call, p.pos};
    }
  }

  // A placed equation brings the macro pieces it reads with it, as a call does.
  // Equations placed at one spot stand in the order of their components'
  // global numbers, each after the others it reads.
  void emitPlaced(Placement::Mode mode, int call) {
    std::vector<int> due;
    for (const auto &[eq, where] : placed_)
      if (where.mode == mode && where.call == call) due.push_back(eq);
    for (bool progress = true; progress && !due.empty();) {
      progress = false;
      for (auto it = due.begin(); it != due.end();) {
        const std::vector<int> &in = out_.equations[size_t(*it)].sources;
        pullFor(in);
        const bool waits = std::any_of(in.begin(), in.end(), [&](int s) {
          auto p = producer_.find(s);
          return !ready(s) && p != producer_.end() && p->second.kind == Step::Eq &&
                 std::find(due.begin(), due.end(), p->second.index) != due.end();
        });
        if (waits) {
          ++it;
          continue;
        }
        emit({Step::Eq, *it});
        it = due.erase(it);
        fireSensors();
        progress = true;
      }
    }
    for (int eq : due) emit({Step::Eq, eq});
  }

  void placeSteps() {
    readPlacements();
    emitPlaced(Placement::First, -1);
    size_t next = 0;
    // The call every column takes first opens the residual too.
    if (b_.firstCall >= 0 && !b_.runCalls.empty() && b_.runCalls[0].instance == b_.firstCall) {
      emitPlaced(Placement::Before, 0);
      emit({Step::Run, 0});
      emitPlaced(Placement::After, 0);
      next = 1;
    }
    placeReadyEquations();
    // The walk follows the order of initialisation: a run call at its
    // instance; a component without one may pull the macro pieces its
    // equations read once the walk has reached it.
    std::map<int, int> runOf;
    for (size_t i = 0; i < b_.runCalls.size(); ++i) runOf[b_.runCalls[i].instance] = int(i);
    for (int g : b_.initOrder) {
      reached_.insert(g);
      auto it = runOf.find(g);
      if (it != runOf.end() && it->second >= int(next)) {
        const int i = it->second;
        emitPlaced(Placement::Before, i);
        pullEquationsFor(CallReads(b_.runCalls[i]));
        pullFor(CallReads(b_.runCalls[i]));
        emit({Step::Run, i});
        emitPlaced(Placement::After, i);
      }
      placeReadyEquations();
    }
    for (size_t g = 0; g < b_.net->instances.size(); ++g) reached_.insert(int(g));
    for (size_t i = 0; i < out_.macros.size(); ++i)
      if (!emitted_.count({Step::Macro, int(i)})) emit({Step::Macro, int(i)});
    placeReadyEquations();
    for (size_t i = 0; i < out_.equations.size(); ++i)
      if (!emitted_.count({Step::Eq, int(i)})) {
        const Equation &eq = out_.equations[i];
        for (int s : eq.sources)
          if (!ready(s))
            throw NetDataError(eq.pos, "equation " + describe({Step::Eq, int(i)}) + " of " +
                                           b_.instanceName(eq.instance) + " reads slot " +
                                           std::to_string(s) + ", which no step writes before it");
      }
  }

  std::vector<int> reads(const Step &s) const {
    switch (s.kind) {
      case Step::Run: return CallReads(b_.runCalls[s.index]);
      case Step::Macro: return CallReads(out_.macros[s.index]);
      case Step::Eq: return out_.equations[s.index].sources;
      default: return {};
    }
  }

  // Every variable is written before any step reads it, the implicit slot
  // excepted (its copies see the integrator's value from the scatter).
  void validate() {
    std::set<StepRef> done;
    for (const Step &s : out_.steps) {
      for (int slot : reads(s)) {
        auto it = producer_.find(slot);
        if (slot == implicitSlot_ || it == producer_.end() || done.count(it->second)) continue;
        SourcePos pos = s.kind == Step::Eq    ? out_.equations[s.index].pos
                        : s.kind == Step::Run ? callPos(b_.runCalls[s.index])
                                              : callPos(out_.macros[s.index]);
        if (s.kind == Step::Eq && placed_.count(s.index)) pos = placed_.at(s.index).pos;
        std::string who = describe({s.kind, s.index});
        if (s.kind == Step::Eq) who = "equation " + who + " of " + b_.instanceName(out_.equations[s.index].instance);
        throw NetDataError(pos, who + " reads slot " + std::to_string(slot) + " before its producer " +
                                    describe(it->second));
      }
      if (s.kind == Step::Run || s.kind == Step::Macro || s.kind == Step::Eq) done.insert({s.kind, s.index});
    }
  }

  // The column rule: the state store, the first call, then every step of
  // the residual that one of its inputs in the changed set makes necessary.
  // In the implicit unknown's own column its producer is taken whatever it
  // reads: the implicit row compares the producer's output with the
  // perturbed unknown, and without the call the slot would still hold the
  // unknown itself, giving a zero instead of -1 on the diagonal.
  std::vector<Step> column(int c) const {
    std::vector<Step> list{{Step::StateStore, c}};
    std::set<int> changed{b_.stateMap[c]};
    auto takeCall = [&](const Call &call, Step step) {
      list.push_back(step);
      for (int s : CallWrites(call)) changed.insert(s);
      if (producesImplicit(call)) {
        list.push_back({Step::ImplicitRow, b_.numUnknowns - 1});
        list.push_back({Step::ImplicitReset, b_.numUnknowns - 1});
        if (c != b_.numUnknowns - 1) changed.erase(implicitSlot_);
      }
      for (const Arg &a : call.args)
        if (a.kind == Arg::Derivative) list.push_back({Step::Row, a.value});
    };
    int first = -1;
    for (size_t i = 0; i < b_.runCalls.size(); ++i)
      if (b_.runCalls[i].instance == b_.firstCall) first = int(i);
    if (first >= 0) takeCall(b_.runCalls[first], {Step::Run, first});
    for (const Step &s : out_.steps) {
      if (s.kind == Step::Eq) {
        const Equation &eq = out_.equations[s.index];
        if (std::any_of(eq.sources.begin(), eq.sources.end(), [&](int v) { return changed.count(v); })) {
          list.push_back(s);
          changed.insert(eq.target);
        }
      } else if ((s.kind == Step::Run && s.index != first) || s.kind == Step::Macro) {
        const Call &call = s.kind == Step::Run ? b_.runCalls[s.index] : out_.macros[s.index];
        std::vector<int> in = CallReads(call);
        const bool ownImplicit = c == b_.numUnknowns - 1 && s.kind == Step::Run && producesImplicit(call);
        if (ownImplicit || std::any_of(in.begin(), in.end(), [&](int v) { return changed.count(v); }))
          takeCall(call, s);
      }
    }
    return list;
  }

  struct Where {
    Placement::Mode mode;
    int call;
    SourcePos pos;
  };

  const BuiltNetwork &b_;
  EvalList out_;
  int implicitSlot_ = -1, implicitOwner_ = -1;
  std::map<int, StepRef> producer_;
  std::set<StepRef> emitted_;
  std::map<int, Where> placed_;
  std::set<int> hasRun_;     // instances with a run call
  std::set<int> deferred_;   // own equations of components without a run call
  std::set<int> reached_;    // instances the walk has passed
  std::set<int> sensors_;    // instances with macro pieces and no run call
  std::set<int> blockOwners_;  // instances with macro pieces
  std::set<int> blocksOpen_, blocksDone_;
};

std::string V(int slot) { return "V" + std::to_string(slot); }

std::string UnitSum(const Equation &eq, const char *k) {
  std::string sum = "(" + V(eq.sources[0]) + "*" + k + "+" + V(eq.sources[1]) + "*" + k + ")";
  if (eq.sources.size() == 3) sum = "(" + sum + "+" + V(eq.sources[2]) + "*" + k + ")";
  return sum + "/" + k;
}

std::string EquationText(const Equation &eq) {
  const std::vector<int> &s = eq.sources;
  std::string rhs;
  if (eq.form == "copy") rhs = V(s[0]);
  else if (eq.form == "neg") rhs = "-" + V(s[0]);
  else if (eq.form == "sum" && s.size() == 2) rhs = V(s[0]) + "+" + V(s[1]);
  else if (eq.form == "sum") rhs = "(" + V(s[0]) + "+" + V(s[1]) + ")+" + V(s[2]);
  else if (eq.form == "diff") rhs = V(s[0]) + "-" + V(s[1]);
  else if (eq.form == "const") rhs = "p" + std::to_string(eq.params[0]);
  else if (eq.form == "gain") rhs = "p" + std::to_string(eq.params[0]) + "*" + V(s[0]);
  else if (eq.form == "offsetgain")
    rhs = "(" + V(s[0]) + "-p" + std::to_string(eq.params[0]) + ")*p" + std::to_string(eq.params[1]);
  else if (eq.form == "vsum") rhs = UnitSum(eq, "1e-06");
  else if (eq.form == "rsum") rhs = UnitSum(eq, "1.66666666666667e-05");
  return V(eq.target) + ":=" + rhs;
}

std::string CallStepText(const BuiltNetwork &b, const Call &call) {
  const TypeDef &t = b.typeOf(call.instance);
  int number = b.net->instances[call.instance].number;
  if (call.macro < 0) return t.runFunction() + " " + std::to_string(number);
  return t.macroFunction(call.macro) + " " + std::to_string(number) + " -> " + V(call.result);
}

}  // namespace

EvalList BuildEvalList(const BuiltNetwork &b) { return EvalBuilder(b).run(); }

std::string StepText(const BuiltNetwork &b, const EvalList &e, const Step &step) {
  switch (step.kind) {
    case Step::Run: return CallStepText(b, b.runCalls[step.index]);
    case Step::Macro: return CallStepText(b, e.macros[step.index]);
    case Step::Eq: return EquationText(e.equations[step.index]);
    case Step::ImplicitRow:
    case Step::Row: return "row " + std::to_string(step.index);
    case Step::ImplicitReset:
    case Step::StateStore: return V(b.stateMap[step.index]) + ":=y" + std::to_string(step.index);
  }
  return "?";
}

std::string EvalOrderText(const BuiltNetwork &b, const EvalList &e) {
  std::string out;
  for (const Step &s : e.steps) out += StepText(b, e, s) + "\n";
  return out;
}

std::string ColumnText(const BuiltNetwork &b, const EvalList &e, int c) {
  std::string out;
  for (const Step &s : e.columns.at(c)) out += (out.empty() ? "" : "; ") + StepText(b, e, s);
  return out;
}

std::string ColumnsText(const BuiltNetwork &b, const EvalList &e) {
  std::string out;
  for (size_t c = 0; c < e.columns.size(); ++c)
    out += std::to_string(c) + ": " + ColumnText(b, e, int(c)) + "\n";
  return out;
}

}  // namespace qornet
