// Stand-ins for the parts of the gas library that are not built yet: the
// cubic equations of state (volume solve and residual parts) and the
// properties of a gas defined on a two-phase-library fluid. Gases with
// temperature laws or constant properties (code 0) reach none of them.
#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/gas_internal.h"

namespace {

[[noreturn]] void NotAvailable(const char *name) {
  qorfprintf(stderr, "\n%s is not available in this build.\n", name);
  qor::gas::EndRun(1);
}

}  // namespace

extern "C" void v_pti_(double *, const double *, const double *, int *) { NotAvailable("v_pti_"); }
extern "C" double Cpres_(const double *, const double *, const double *, int *) {
  NotAvailable("Cpres_");
}
extern "C" double hres_(const double *, const double *, const double *, int *) {
  NotAvailable("hres_");
}
extern "C" double sres_(const double *, const double *, const double *, int *) {
  NotAvailable("sres_");
}

namespace qor::gas {

double TwoPhaseGasProperty(TwoPhaseProperty, const double *, const double *, GasStruct &) {
  NotAvailable("TwoPhaseGasProperty");
}

}  // namespace qor::gas
