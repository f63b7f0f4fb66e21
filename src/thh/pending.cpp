// Parts of the liquid library that this build does not have yet. Each ends
// the run with a clear message; the water of the moist-air library (format 2,
// no cavitation, no Tait law) reaches none of them.
#include "runtime/qorutils.h"
#include "thh/thhprops.h"

namespace {

[[noreturn]] void NotAvailable(const char *name) {
  qorfprintf(stderr, "\n%s is not available in this build.\n", name);
  QorExit(1);
  qor::RaiseExit(1);
}

}  // namespace

extern "C" {

double tfrhopti_(double *, double *, int *) { NotAvailable("tfrhopti_"); }
int thh_reset_pvap_(double *, int *) { NotAvailable("thh_reset_pvap_"); }
double tfbdrhonode_(ThhNode *) { NotAvailable("tfbdrhonode_"); }

}  // extern "C"
