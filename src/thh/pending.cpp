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

// Tait liquid law.
double tfbdrhonode_(ThhNode *) { NotAvailable("tfbdrhonode_"); }
double tfbdvsnode_(ThhNode *) { NotAvailable("tfbdvsnode_"); }
double tfbdbmnode_(ThhNode *) { NotAvailable("tfbdbmnode_"); }
double tfbdcpnode_(ThhNode *) { NotAvailable("tfbdcpnode_"); }
double tfbdalphanode_(ThhNode *) { NotAvailable("tfbdalphanode_"); }
double tfbdgammanode_(ThhNode *) { NotAvailable("tfbdgammanode_"); }
double tfbdhnode_(ThhNode *) { NotAvailable("tfbdhnode_"); }
double tfbdsnode_(ThhNode *) { NotAvailable("tfbdsnode_"); }
double tfbdviscnode_(ThhNode *) { NotAvailable("tfbdviscnode_"); }
double tfbdlamnode_(ThhNode *) { NotAvailable("tfbdlamnode_"); }

}  // extern "C"
