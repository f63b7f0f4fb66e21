// What every front-end operation resolves before it calls an engine: the
// property slot, the slot's equation of state and the rank of its ideal-gas
// part; and the pieces of an energy that the thermodynamic, saturation and
// inversion front ends share, so that they add them in one order and agree to
// the bit.
#ifndef QOR_TPF_FRONTEND_SLOT_H
#define QOR_TPF_FRONTEND_SLOT_H

#include "tpf/property_table.h"

namespace tpf::frontend {

// The state as the caller holds it: a specific volume or a density. The
// other one is formed as 1/x in double precision, and only where an engine
// needs it.
struct StateVariable {
  double value;
  bool is_volume;
  double volume() const { return is_volume ? value : 1.0 / value; }
  double density() const { return is_volume ? 1.0 / value : value; }
};
constexpr StateVariable Volume(const double *v) { return {*v, true}; }
constexpr StateVariable Density(const double *rho) { return {*rho, false}; }

struct Slot {
  int slot;
  TpfModelPair eos;
  int cp_rank;
  bool has_ideal_part;  // a slot without a molar mass has no ideal-gas data
};

// The slot as the property table holds it now.
Slot ResolveSlot(int slot);
// The slot of a registered fluid.
Slot FluidSlot(int fluid);

// True for the codes that have an engine (MBWR, simple model, Helmholtz,
// Peng-Robinson).
bool HasEngine(const Slot &s);

// Ideal-gas internal energy of the slot's heat-capacity rank; 0 for a slot
// without ideal-gas data.
double IdealU(const Slot &s, double T);
// The engine's residual internal energy at a density (the simple model is
// handed 1/rho) or at a specific volume (the other engines are handed 1/v);
// 0 for a code without an engine.
double ResidualUAtDensity(const Slot &s, double rho, double T);
double ResidualUAtVolume(const Slot &s, double v, double T);

}  // namespace tpf::frontend

#endif
