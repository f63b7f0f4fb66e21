/*
 * Numbers the types file and the steam network once and answers lookups by instance type, per-type
 * number and variable name through the built network's slot tables. A symmetric map of linked
 * ports lets the code move from any port to its neighbour. Controllers and filter states find a
 * setpoint by following the controller's err port to its junction, then the junction's inputs to a
 * constant or a gain. BoundaryFlows walks outward from each constant-state source through elements
 * without states until it meets a flow element, and adds each flow source's p1.M.
 */
#include "steam_wiring.h"

#include <algorithm>

namespace qortest {

namespace {

// The flow elements whose flows the boundary of the plant is drawn through.
bool IsFlowElement(const std::string &type) { return type == "TPFMGR00" || type == "TPFRFL000"; }

}  // namespace

const SteamWiring &SteamWiring::Get() {
  static const SteamWiring wiring;
  return wiring;
}

// Each link is stored in both directions, so a walk can leave from either end.
SteamWiring::SteamWiring() : numbered_(nettest::Number({nettest::TypesFile(), nettest::SteamFile()})) {
  for (const qornet::Link &link : numbered_->net.links) {
    const Port a{link.a.instance, link.a.portIndex}, b{link.b.instance, link.b.portIndex};
    partner_[a] = b;
    partner_[b] = a;
  }
}

int SteamWiring::Slot(const std::string &type, int number, const std::string &var) const {
  const qornet::BuiltNetwork &b = numbered_->built;
  const int g = b.findInstance(type, number);
  if (g < 0) return -1;
  const int v = b.typeOf(g).findVar(var);
  return v < 0 ? -1 : b.slots[size_t(g)][size_t(v)];
}

// The numbers are sorted ascending, so Slots and Controllers list instances in number order
// whatever the network's instance order.
std::vector<int> SteamWiring::Numbers(const std::string &type) const {
  std::vector<int> numbers;
  for (const qornet::Instance &i : numbered_->net.instances)
    if (i.type == type) numbers.push_back(i.number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<int> SteamWiring::Slots(const std::string &type, const std::string &var) const {
  std::vector<int> slots;
  for (int k : Numbers(type)) slots.push_back(Slot(type, k, var));
  return slots;
}

// For each explicit unknown, its owner's variables mapped to that unknown decide whether it is a
// temperature; the last such variable on a port decides. Only a PID001 whose filter variable is
// that unknown gets a setpoint.
std::vector<SteamWiring::State> SteamWiring::States() const {
  const qornet::BuiltNetwork &b = numbered_->built;
  std::vector<State> states;
  for (int u = 0; u < b.numExplicit; ++u) {
    const int g = b.unknownOwner[size_t(u)];
    const qornet::TypeDef &t = b.typeOf(g);
    bool temperature = false;
    for (size_t v = 0; v < t.vars.size(); ++v)
      if (b.unknownOf[size_t(g)][v] == u && t.vars[v].port >= 0)
        temperature = t.ports[size_t(t.vars[v].port)].kind == qornet::PortKind::Thermal;
    const int slot = b.stateMap[size_t(u)];
    const bool filter = t.name == "PID001" && b.unknownOf[size_t(g)][size_t(t.findVar("filter"))] == u;
    states.push_back({slot, b.slotName[size_t(slot)], temperature, filter ? SetpointOf(g) : -1});
  }
  return states;
}

// The variable's name joins the port's name and var, for example port p1 with var M looks up
// "p1.M".
int SteamWiring::PortVar(int global, int port, const std::string &var) const {
  const qornet::TypeDef &t = numbered_->built.typeOf(global);
  const int v = t.findVar(t.ports[size_t(port)].name + "." + var);
  return v < 0 ? -1 : numbered_->built.slots[size_t(global)][size_t(v)];
}

// A controller's error comes from a junction; its setpoint is the input
// that a constant or a gain on a constant feeds.
int SteamWiring::SetpointOf(int controller) const {
  const qornet::BuiltNetwork &b = numbered_->built;
  const auto junction = partner_.find({controller, b.typeOf(controller).findPort("err")});
  if (junction == partner_.end()) return -1;
  const int j = junction->second.first;
  for (const char *input : {"in1", "in2"}) {
    const auto source = partner_.find({j, b.typeOf(j).findPort(input)});
    if (source == partner_.end()) continue;
    const std::string &type = b.typeOf(source->second.first).name;
    if (type == "CONS00" || type == "GA00") return PortVar(j, source->first.second, "x");
  }
  return -1;
}

std::vector<SteamWiring::Controller> SteamWiring::Controllers() const {
  const qornet::BuiltNetwork &b = numbered_->built;
  std::vector<Controller> controllers;
  for (int k : Numbers("PID001")) {
    const int g = b.findInstance("PID001", k);
    controllers.push_back({b.instanceName(g), Slot("PID001", k, "err.x"), SetpointOf(g)});
  }
  return controllers;
}

std::vector<int> SteamWiring::TwoPhasePorts(int global) const {
  const qornet::TypeDef &t = numbered_->built.typeOf(global);
  std::vector<int> ports;
  for (size_t p = 0; p < t.ports.size(); ++p)
    if (t.ports[p].kind == qornet::PortKind::TwoPhase) ports.push_back(int(p));
  return ports;
}

// From a port towards its partner: a flow element ends the walk with its
// flow at its other port; an element without states (a node, a sensor)
// passes the walk on through its other two-phase ports.
void SteamWiring::Walk(Port from, std::vector<bool> &seen, Boundary &boundary) const {
  const auto link = partner_.find(from);
  if (link == partner_.end()) return;
  const auto [g, entered] = link->second;
  if (seen[size_t(g)]) return;
  seen[size_t(g)] = true;
  const qornet::BuiltNetwork &b = numbered_->built;
  const qornet::TypeDef &t = b.typeOf(g);
  if (IsFlowElement(t.name)) {
    for (int p : TwoPhasePorts(g))
      if (p != entered) boundary.flows.push_back({b.instanceName(g), PortVar(g, p, "M")});
  } else if (t.states.empty()) {
    for (int p : TwoPhasePorts(g))
      if (p != entered) Walk({g, p}, seen, boundary);
  } else {
    // An element with states stops the walk and is listed as unresolved.
    boundary.unresolved.push_back(b.instanceName(g));
  }
}

SteamWiring::Boundary SteamWiring::BoundaryFlows() const {
  const qornet::BuiltNetwork &b = numbered_->built;
  Boundary boundary;
  std::vector<bool> seen(numbered_->net.instances.size(), false);
  for (int k : Numbers("TPFCPHS000")) {
    const int g = b.findInstance("TPFCPHS000", k);
    // Each source is marked seen before its walks, so a path that loops back to it stops there.
    seen[size_t(g)] = true;
    for (int p : TwoPhasePorts(g)) Walk({g, p}, seen, boundary);
  }
  // Flow-source flows come after all walked flows, in number order.
  for (int k : Numbers("TPFMDMHS00"))
    boundary.flows.push_back({"TPFMDMHS00 " + std::to_string(k), Slot("TPFMDMHS00", k, "p1.M")});
  return boundary;
}

// Collects the T slots in instance order, taking only instances that have both a T and at least
// one two-phase port.
std::vector<int> SteamWiring::FluidTemperatures() const {
  const qornet::BuiltNetwork &b = numbered_->built;
  std::vector<int> slots;
  for (const qornet::Instance &i : numbered_->net.instances) {
    const qornet::TypeDef &t = b.typeOf(i.global);
    const int v = t.findVar("T");
    if (v >= 0 && !TwoPhasePorts(i.global).empty()) slots.push_back(b.slots[size_t(i.global)][size_t(v)]);
  }
  return slots;
}

}  // namespace qortest
