// Stand-ins for the liquid-library properties a gas carrying a liquid mixes
// in, until the liquid library provides them.
#include "runtime/qorutils.h"
#include "th/gas_internal.h"
#include "th/standins/liquid_pending.h"

namespace {

[[noreturn]] double NotAvailable(const char *name) {
  qorfprintf(stderr, "\n%s is not available in this build.\n", name);
  qor::gas::EndRun(1);
}

}  // namespace

extern "C" double tfvspti_(double *, double *, int *) { NotAvailable("tfvspti_"); }
extern "C" double tfcppti_(double *, double *, int *) { NotAvailable("tfcppti_"); }
extern "C" double tfhpti_(double *, double *, int *) { NotAvailable("tfhpti_"); }
extern "C" double tfspti_(double *, double *, int *) { NotAvailable("tfspti_"); }
extern "C" double tfmupti_(double *, double *, int *) { NotAvailable("tfmupti_"); }
extern "C" double tflampti_(double *, double *, int *) { NotAvailable("tflampti_"); }
