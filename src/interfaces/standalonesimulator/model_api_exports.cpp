// The model API: run control on the current model instance, sizes and the
// unload. A fatal error ends each export with its failure value (0).
#include <cstdio>

#include "model/circuit_descriptor.h"
#include "finite_argument.h"
#include "instance_check.h"
#include "quentorix_.h"
#include "runtime/at_end.h"
#include "runtime/exit.h"
#include "runtime/circuit_binding.h"
#include "model/lifecycle.h"
#include "model/parameters.h"
#include "runtime/discontinuities/state_locks.h"

namespace {

// Runs body on the model instance, or reports that there is none.
template <class Body>
int WithInstance(const char *exportName, Body &&body) {
  return qor::GuardValue(exportName, 0, [&] {
    GlobalSystem *system = qor::ExistingInstance(exportName);
    if (system == nullptr) return 0;
    return body(system);
  });
}

int ReportSizes(const char *exportName, int *inputs, int *outputs, int *explicitStates,
                int *implicitVariables) {
  return qor::GuardValue(exportName, 0, [&] {
    const QorCircuitDescriptor *circuit = QorRequireCircuit(exportName);
    if (inputs != nullptr) *inputs = circuit->numInputs;
    if (outputs != nullptr) *outputs = circuit->numOutputs;
    if (explicitStates != nullptr) *explicitStates = circuit->numExplicit;
    if (implicitVariables != nullptr)
      *implicitVariables = circuit->numUnknowns - circuit->numExplicit;
    return 1;
  });
}

}  // namespace

extern "C" int QORInitializeConditions(double t0, int outputCount, double * /*outputs*/) {
  return WithInstance("QORInitializeConditions", [&](GlobalSystem *system) {
    if (!qor::FiniteArgument("QORInitializeConditions", "start time", t0)) return 0;
    SetGlobalSystem(system);
    return qorInitializeConditions(system, t0, outputCount);
  });
}

extern "C" int QORInputs(int count, double * /*inputs*/) {
  return WithInstance("QORInputs", [&](GlobalSystem *system) { return qorInputs(system, count); });
}

extern "C" int QOROutputs(double t, int count, double * /*outputs*/) {
  return WithInstance("QOROutputs", [&](GlobalSystem *system) {
    if (!qor::FiniteArgument("QOROutputs", "output time", t)) return 0;
    return qorOutputs(system, t, count);
  });
}

// The model is implicit: there are no explicit derivatives to compute.
extern "C" int QORDerivatives(void) { return 1; }

extern "C" int QORdoAStep(double t, int inCount, int outCount, double *inputs, double *outputs) {
  return WithInstance("QORdoAStep", [&](GlobalSystem *system) {
    if (!qor::FiniteArgument("QORdoAStep", "output time", t)) return 0;
    return qordoAStep(system, t, inCount, outCount, inputs, outputs);
  });
}

extern "C" int QORdoAStep2(double t, int inCount, int outCount, double *inputs, double *outputs) {
  return WithInstance("QORdoAStep2", [&](GlobalSystem *system) {
    if (!qor::FiniteArgument("QORdoAStep2", "output time", t)) return 0;
    return qorDoAStep2(system, t, inCount, outCount, inputs, outputs);
  });
}

extern "C" int QORTerminate(void) {
  return WithInstance("QORTerminate", [&](GlobalSystem *system) {
    qorTerminate(system);
    return 1;
  });
}

extern "C" int QORInitSizes(int *inputs, int *outputs, int *explicitStates,
                            int *implicitVariables) {
  return ReportSizes("QORInitSizes", inputs, outputs, explicitStates, implicitVariables);
}

extern "C" int QORGetSizes(int *inputs, int *outputs, int *explicitStates,
                           int *implicitVariables) {
  return ReportSizes("QORGetSizes", inputs, outputs, explicitStates, implicitVariables);
}

extern "C" int QORGetTemplateVersion(void) { return 100; }

extern "C" int QORRequestSimulationInterupt(void) {
  return WithInstance("QORRequestSimulationInterupt", [&](GlobalSystem *system) {
    system->stopRequest = 1;
    return 1;
  });
}

extern "C" int QORSignalModelUnload(void) {
  return WithInstance("QORSignalModelUnload", [&](GlobalSystem *system) {
    QorSignalModelUnload();
    // Released at the end of a run; a host may unload without terminating.
    FreeStateStatus();
    // The parameter texts live on the heap behind the library's own tables,
    // which go with the library: released here, or they would leak.
    FreeParameterTexts(QorBoundModelData());
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    return 1;
  });
}
