// Stand-ins for the parts of the gas library that are not built yet: the
// properties and derivatives of a gas defined on a two-phase-library fluid.
// Gases with temperature laws, constant properties or a cubic equation of
// state reach none of them.
#include "runtime/qorutils.h"
#include "th/gas_internal.h"

namespace {

[[noreturn]] void NotAvailable(const char *name) {
  qorfprintf(stderr, "\n%s is not available in this build.\n", name);
  qor::gas::EndRun(1);
}

}  // namespace

namespace qor::gas {

double TwoPhaseGasProperty(TwoPhaseProperty, const double *, const double *, GasStruct &) {
  NotAvailable("TwoPhaseGasProperty");
}

double TwoPhaseGasAtVolume(TwoPhaseAtVolume quantity, double, double, const GasStruct &) {
  static const char *const kNames[] = {"tpf_dpdv_", "tpf_dpdt_", "tpf_sound_"};
  NotAvailable(kNames[static_cast<int>(quantity)]);
}

}  // namespace qor::gas
