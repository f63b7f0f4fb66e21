// Fixture of the flow tests: water volumes (see component_fixture.h) with the
// states a flow element connects, and the flow record and its paths.
//
//   const double rho = LiquidDensity(2e5, 300.0);   // liquid water at (p, T)
//   const double rho2 = MixtureDensity(1e5, 0.5);   // saturated mixture at (p, x)
//   Evaluation(First);                              // flags and first_call of an evaluation
//   Flow().paths[path].G_start;
#ifndef QOR_TEST_TPF_FLOW_FIXTURE_H
#define QOR_TEST_TPF_FLOW_FIXTURE_H

#include "component_fixture.h"

namespace qortest {

class WaterFlow : public WaterVolumes {
 protected:
  enum Kind { First, Free, Locked, Checking };

  // Liquid water at (p, T) from the equation of state.
  double LiquidDensity(double p, double T) const {
    int phase = 0, warning = 0;
    return 1.0 / tpf_pt_to_v_(&p, &T, &phase, &warning, &fluid);
  }

  // The saturated mixture at p with vapour fraction x.
  double MixtureDensity(double p, double x) const {
    double rho_v, rho_l, Tsat;
    tpf_dpdtsat_2_(&p, &rho_v, &rho_l, &Tsat, &fluid);
    return 1.0 / (x / rho_v + (1.0 - x) / rho_l);
  }

  // The discontinuity flags of an evaluation, and the flow module's
  // first-call flag as the fluid-properties bookkeeping refreshes it.
  void Evaluation(Kind kind) {
    switch (kind) {
      case First: tpf.run.firstCall(); break;
      case Free: tpf.run.free(); break;
      case Locked: tpf.run.locked(); break;
      case Checking: tpf.run.checking(); break;
    }
    maz_flow_();
  }

  static TPF_flow &Flow() { return *tpf::FlowRecord(); }
  static TpfFlowPath &PathAt(int path) { return Flow().paths[path]; }
};

}  // namespace qortest
#endif
