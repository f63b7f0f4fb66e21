// The steam network held at one state of a run on its example inputs (t =
// 0.3 s, reached by host steps of 0.1 s), with its unknowns, their
// derivatives and the residual there, for the benchmarks that form Jacobians
// and iteration matrices at that state. One per process (see network_run.h).
#ifndef QOR_BENCH_NETWORK_STATE_H
#define QOR_BENCH_NETWORK_STATE_H

#include <vector>

#include "network_run.h"
#include "quentorix_circuit.h"

namespace qorbench {

struct NetworkState {
  const QorCircuitDescriptor *circuit = quentorix_circuit();
  double t = 0.3;
  NetworkRun run{circuit, 0.1, t};
  std::vector<double> y, yp, base;
  bool ok = false;

  NetworkState() {
    if (!run.StepTo(t)) return;
    const GlobalSystem *s = GetGlobalSystem();
    y.assign(s->y, s->y + s->numUnknowns);
    yp.assign(s->yp, s->yp + s->numUnknowns);
    base.resize(y.size());
    Residual(y.data(), yp.data(), base.data());
    ok = true;
  }
  void Residual(double *yv, double *ypv, double *rows) const {
    int ires = 1;
    circuit->res(GetGlobalSystem(), t, yv, ypv, rows, &ires);
  }
};

inline NetworkState &HeldNetworkState() {
  static NetworkState state;
  return state;
}

}  // namespace qorbench
#endif
