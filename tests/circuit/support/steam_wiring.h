// The steam network's wiring as netgen numbers it, read once per process:
// where a run's records hold the variables that the checks over a whole run
// read (states, controller errors and setpoints, the flows through the
// plant's boundary, fluid and wall temperatures), found by instance and
// variable name rather than by slot number.
#ifndef QOR_TESTS_CIRCUIT_STEAM_WIRING_H
#define QOR_TESTS_CIRCUIT_STEAM_WIRING_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../net_test_support.h"

namespace qortest {

class SteamWiring {
 public:
  static const SteamWiring &Get();

  // The slot of variable `var` ("p1.T", "mass") of instance TYPE number;
  // -1 when there is no such instance or variable.
  int Slot(const std::string &type, int number, const std::string &var) const;
  // The per-type numbers of the instances of a type.
  std::vector<int> Numbers(const std::string &type) const;
  // The slots of one variable over every instance of a type.
  std::vector<int> Slots(const std::string &type, const std::string &var) const;

  // An explicit state: its slot, its name ("THC000 1 p1.T"), whether it is
  // a temperature (a thermal port's), and for a controller's derivative
  // filter, which holds the filtered error, the controller's setpoint slot
  // (else -1).
  struct State {
    int slot;
    std::string name;
    bool temperature;
    int filteredErrorSetpoint;
  };
  std::vector<State> States() const;

  // A controller: its error, and the setpoint its error junction takes from
  // a constant (directly or through a gain).
  struct Controller {
    std::string name;
    int error;
    int setpoint;
  };
  std::vector<Controller> Controllers() const;

  // A flow into the plant through its boundary: the flow element next to a
  // constant-state source (reached through nodes and sensors, which hold no
  // fluid) at its port on the plant's side, or a flow source's flow. Each
  // port's flow leaves the element through that port, so each slot is
  // positive into the plant.
  struct BoundaryFlow {
    std::string element;
    int slot;
  };
  struct Boundary {
    std::vector<BoundaryFlow> flows;
    // Volumes met next to a source, whose inflow no element computes.
    std::vector<std::string> unresolved;
  };
  Boundary BoundaryFlows() const;

  // Every published fluid temperature of the plant's volumes, pipes and
  // constant-state sources (the instances with a two-phase port and a "T").
  std::vector<int> FluidTemperatures() const;

 private:
  SteamWiring();
  using Port = std::pair<int, int>;  // global number, port index
  int SetpointOf(int controller) const;
  void Walk(Port from, std::vector<bool> &seen, Boundary &boundary) const;
  int PortVar(int global, int port, const std::string &var) const;
  std::vector<int> TwoPhasePorts(int global) const;

  std::unique_ptr<nettest::Numbered> numbered_;
  std::map<Port, Port> partner_;
};

}  // namespace qortest

#endif
