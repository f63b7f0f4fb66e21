// Water volumes for the two-phase submodels called directly: the two-phase
// library's flow fixture (water as fluid 1, components, flow paths and the
// evaluation flags), a volume as a submodel's port sees it (bar, kg/m3 and
// the component index as a real), and the check template's lines.
#ifndef QOR_TEST_CIRCUIT_TWOPHASE_ELEMENTS_H
#define QOR_TEST_CIRCUIT_TWOPHASE_ELEMENTS_H

#include <string>

#include "../../tpf/support/flow_fixture.h"
#include "submodel_run.h"

namespace qortest {

// A volume's port variables: pressure (bar), density, component index.
struct Port {
  double P = 0, D = 0, C = 0;
};

class TwoPhaseElements : public WaterFlow {
 protected:
  // A new component of `of` holding liquid water at (bar, K), or the
  // saturated mixture at (bar, x).
  Port Liquid(double bar, double T, int of = 1) {
    return {bar, LiquidDensity(bar * 1e5, T), static_cast<double>(NewComponent(of))};
  }
  Port Mixture(double bar, double x, int of = 1) {
    return {bar, MixtureDensity(bar * 1e5, x), static_cast<double>(NewComponent(of))};
  }
  // The state the library caches for a port's component once it was asked.
  static const TpfComponent &StateOf(const Port &port) { return Record(static_cast<int>(port.C)); }

  // The first evaluation of a run, or a later one of the kind given, as the
  // fluid definition opens it: its flag, the flow module's first call.
  void Open(Kind kind) {
    Evaluation(kind);
    const int flag = kind == Locked ? 1 : (kind == Checking ? 2 : 0);
    Bookkeep(flag);
  }
  const std::string &err() const { return tpf.messages.err(); }
  void ClearMessages() { tpf.messages.clear(); }
};

}  // namespace qortest
#endif
