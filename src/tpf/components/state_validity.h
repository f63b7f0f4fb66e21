// The validity checks of a solved component state: which limits of the
// fluid's equation the state has left, the notice a component prints once per
// run, and the stop of a run whose component carries the fatal flag.
#ifndef QOR_TPF_STATE_VALIDITY_H
#define QOR_TPF_STATE_VALIDITY_H

#include "tpf/components/components.h"
#include "tpf/frontend/fluids.h"

namespace tpf {

// The limits a state has left, in the order the notice reports them.
struct ValidityBreaches {
  bool too_hot = false;       // T >= Tmax
  bool too_high = false;      // p >= pmax
  bool too_dense = false;     // beyond the densest state of validity
  bool below_triple = false;  // below the triple-point temperature on the liquid side
  bool any() const { return too_hot || too_high || too_dense || below_triple; }
};

// The densities the density line prints: the state's and the limit.
struct DensityShown {
  double value, limit;
};

// Marks the component with the fluid's validity mode and prints, for each
// breach, its two lines on the error stream, then flushes it.
void NoticeValidity(TpfComponent &c, const TpfFluid &f, const ValidityBreaches &b, double T,
                    double p, DensityShown density);

// A component carrying the fatal flag in an evaluation that is not free ends
// the run.
void StopIfFatal(const TpfComponent &c, int fp_flag);

}  // namespace tpf

#endif
