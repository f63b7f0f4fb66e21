// The entry points of a generated network behind the circuit seam, and its
// descriptor. The runtime reaches them only through the descriptor, so they
// are not global C symbols: each network's generated code instantiates them
// over its own evaluator, and only <name>circuit() has C linkage.
#ifndef QOR_CIRCUIT_ENTRY_H
#define QOR_CIRCUIT_ENTRY_H

#include "model/circuit_descriptor.h"
#include "circuit/engine/evaluator.h"
#include "circuit/engine/jres.h"

namespace qorcircuit {

// The hooks every network shares: no effect before initialisation and at the
// end of a run, and no input or output ports.
void PreInitialize(GlobalSystem *system, double *y);
void EndOfSimulation(GlobalSystem *system);
void getPortNames(int *inputCount, int *outputCount, char ***inputNames, char ***outputNames);

// Net returns the network's one evaluator.
template <Evaluator &(*Net)()>
struct NetworkEntries {
  static void Input(GlobalSystem *system, double *) { Net().Input(system); }
  static void Initialize(GlobalSystem *system, double *y) { Net().Initialize(system, y); }
  static void SetInitValues(GlobalSystem *system) { Net().SetInitValues(system); }
  static void reset_real_integer_stores() { Net().ResetStores(); }
  static void res(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *ires) {
    Net().Residual(system, t, y, yp, delta, ires);
  }
};

template <Evaluator &(*Net)()>
QorCircuitDescriptor NetworkDescriptor() {
  const QorNetworkTables &t = Net().tables();
  using E = NetworkEntries<Net>;
  QorCircuitDescriptor d{};
  d.name = t.name;
  d.numExplicit = t.numExplicit;
  d.numUnknowns = t.numUnknowns;
  d.numVariables = t.numVariables;
  d.numExtraReals = 0;
  d.numInputs = 0;
  d.numOutputs = 0;
  d.modelData = t.modelData;
  d.num_fixed = t.num_fixed;
  d.FIXED = t.FIXED;
  d.is_constraint = t.is_constraint;
  d.Input = &E::Input;
  d.PreInitialize = &PreInitialize;
  d.Initialize = &E::Initialize;
  d.SetInitValues = &E::SetInitValues;
  d.res = &E::res;
  d.Jres = &Jres<Net>;
  d.EndOfSimulation = &EndOfSimulation;
  d.getPortNames = &getPortNames;
  d.reset_real_integer_stores = &E::reset_real_integer_stores;
  static const QorColumnRows rows = Net().ColumnRows(&Jres<Net>);
  d.columnRows = rows.column != nullptr ? &rows : nullptr;
  return d;
}

}  // namespace qorcircuit

#endif
