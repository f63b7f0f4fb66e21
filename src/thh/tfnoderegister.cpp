// Registered nodes: a submodel's registration with its checks, the node of a
// caller without registration, the re-attachment of a node to its owner's
// variables at each evaluation, and the cache of the four most used
// properties, refilled only when an attach operation sees the state change.
#include <algorithm>
#include <cstring>

#include "runtime/qorutils.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

constexpr int kStatusWarning = 1;
constexpr int kStatusError = 2;

// Status only rises, so a later warning cannot hide an earlier error: max(2, 1) stays 2.
void RaiseStatus(int *status, int value) { *status = std::max(*status, value); }

// Appends a node; the array may move, so callers use the returned node only
// until the next append.
ThhNode &AppendNode(int &index) {
  ThhNode *node = nullptr;
  tfcreatethhnode_(&node, &index);
  return *node;
}

void CopyOwnerName(ThhNode &node, const char *owner) {
  // A null owner becomes an empty name, which the error printers read as a node without a
  // submodel.
  const char *text = owner != nullptr ? owner : "";
  const size_t length = std::min(std::strlen(text), sizeof node.name - 1);  // longer names are cut
  std::memcpy(node.name, text, length);
  node.name[length] = '\0';
}

[[noreturn]] void ExitNotPropagated(const ThhNode &node) {
  if (node.name[0] == '\0')
    qorfprintf(stderr,
               "Your fluid properties settings were not properly propagated.\nPlease recompile "
               "your system.\n");
  else
    qorfprintf(stderr,
               "Your fluid properties settings were not properly propagated to submodel %s "
               "instance %d.\n Please recompile your system.\n",
               node.name, node.instance);
  // qor::RaiseExit follows QorExit so that control cannot leave this [[noreturn]] function.
  QorExit(1);
  qor::RaiseExit(1);
}

[[noreturn]] void ExitInvalidGasOption(const ThhNode &node) {
  qorfprintf(stderr,
             "tfregisternode2 has been called with an invalid value of aeropt\nthis should not "
             "happen.");
  qorfprintf(stderr, "\nFatal error in submodel %s instance %d.\n", node.name, node.instance);
  qorfprintf(stderr, "Terminating the program.\n");
  QorExit(1);
  qor::RaiseExit(1);
}

bool TotalGasOutOfRange(double xg) {
  // The fraction is checked as a 0..1 mass fraction: 1e-3 passes, while 1.5 or NaN fails, since
  // NaN fails both comparisons.
  if (xg >= 0.0 && xg <= 1.0) return false;
  qorfprintf(stderr, "\nTotal gas mass fraction must be in range [0; 1e+6] mg/kg.\n");
  return true;
}

bool UndissolvedGasInvalid(double xu, double xg) {
  if (!(xu >= 0.0 && xu <= 1.0)) {
    qorfprintf(stderr,
               "\nInitial undissolved gas mass fraction must be in range [0; 1e+6] mg/kg.\n");
    return true;
  }
  // An undissolved fraction equal to the total is accepted; only a larger one is refused.
  if (xu > xg) {
    qorfprintf(stderr,
               "\nInitial undissolved gas mass fraction cannot be greater than total gas mass "
               "fraction.\n");
    return true;
  }
  return false;
}

// Ties the node's gas fractions to the fluid's gas option (step 4 of the
// registration); false when a fraction is refused (status 2).
bool AttachGasFractions(ThhNode &node, double *xg, double *xu, int kind, int xuInit) {
  const ThFluidProp &f = *node.fluid;
  // With option 1 the node owns both fractions, taking the total from the fluid default. With
  // option 2 the total is the owner's variable and the undissolved fraction stays in the node.
  // With option 3 both are the owner's variables.
  switch (f.aeropt) {
    case 1:
      node.xgLocal = f.xgDefault;
      node.xg = &node.xgLocal;
      node.xu = &node.xuLocal;
      node.xuLocal = tfxueq_(&node);
      return true;
    case 2:
      if (TotalGasOutOfRange(*xg)) return false;
      node.xg = xg;
      node.xu = &node.xuLocal;
      node.xuLocal = tfxueq_(&node);
      if (kind == 0) EnforceErrorMode_(xg, QOR_ERROR_RELATIVE);
      return true;
    case 3:
      if (TotalGasOutOfRange(*xg)) return false;
      node.xg = xg;
      // During initialization with xuInit 1, the owner's undissolved fraction is overwritten by
      // the equilibrium value. With xuInit 2 the owner's own value is validated instead.
      if (initnec_() && xuInit == 1) *xu = tfxueq_(&node);
      if (xuInit == 2 && UndissolvedGasInvalid(*xu, *xg)) return false;
      node.xu = xu;
      node.xuInitOption = xuInit;
      if (kind == 0) {
        EnforceErrorMode_(xg, QOR_ERROR_RELATIVE);
        EnforceErrorMode_(xu, QOR_ERROR_RELATIVE);
      }
      return true;
    default:
      // ExitInvalidGasOption never returns, so no value is needed after the switch.
      ExitInvalidGasOption(node);
  }
}

// Fills the cache when an attach operation finds the state changed.
void RefreshCache(ThhNode &node) {
  if (NodeStateChanged(node)) tfcompfp_(&node);
}

}  // namespace

extern "C" {

void tfcompfp_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  // In a user mode the cache is neither cleared nor refilled.
  if (f.userMode != 0) return;
  node->rhoValid = node->thetaValid = node->hValid = node->muValid = 0;
  // Each value may use those cached before it.
  node->rhoCached = tfrhonode_(node);
  node->rhoValid = 1;
  node->thetaCached = tftheta_(node);
  node->thetaValid = 1;
  node->hCached = tfhnode_(node);
  node->hValid = 1;
  node->muCached = tfmunode_(node);
  node->muValid = 1;
  // Keys are stored only for gas options 1 to 3. For any other option NodeStateChanged reports no
  // change, so attaches never refill the cache.
  if (f.aeropt >= 1 && f.aeropt <= 3) {
    node->pKey = *node->p;
    node->TKey = *node->T;
    node->xgKey = *node->xg;
    node->xuKey = *node->xu;
  }
}

ThhNode *tfregisternode_(double *p, double *T, int *n) {
  // Outside the first call nothing is appended and null is returned.
  if (!firstc_()) return nullptr;
  int index = 0;
  ThhNode &node = AppendNode(index);
  return tfnodepti_(&node, p, T, n);
}

void tfregisternode2_(double *p, double *T, double *xg, double *xu, int *n, int kind, double *id,
                      int *expected, int *xuInit, int *status, const char *owner, int instance) {
  int index = 0;
  ThhNode &node = AppendNode(index);
  *id = index;
  thcheckfluid_(n);
  node.fi = *n;
  node.fluid = &FluidOrExit(*n);
  // pinit and tinit keep the starting values, while p and T keep the owner's addresses for later
  // evaluations.
  node.pinit = *p;
  node.tinit = *T;
  node.p = p;
  node.T = T;
  node.kind = kind;
  CopyOwnerName(node, owner);
  node.instance = instance;
  const ThFluidProp &f = *node.fluid;
  // An expected option of -1 skips the check; any other value must equal the fluid's gas option.
  if (*expected != -1 && *expected != f.aeropt) ExitNotPropagated(node);
  // On refusal the node stays appended, but temperature setup and caching are skipped.
  if (!AttachGasFractions(node, xg, xu, kind, *xuInit)) {
    RaiseStatus(status, kStatusError);
    return;
  }
  if (*expected == 2 || *expected == 3) {
    // Gas volume fraction at the reference state.
    const double x = *node.xg;
    // Example: x = 0.01, rhoRef = 1000 and gasDensity = 1.2 give y = 10 / (10 + 1.188) ≈ 0.89.
    // That is above 0.1, so a warning is raised.
    const double y = x * f.rhoRef / (x * f.rhoRef + (1.0 - x) * f.gasDensity);
    if (y > 0.1) {
      qorfprintf(stderr, "\nInitial total gas mass fraction is very high.\n");
      RaiseStatus(status, kStatusWarning);
    }
  }
  // The isentropic temperature data are built for kind 1 nodes, and for kind 0 nodes only during
  // initialization; their result raises the status.
  const bool fromParameters = kind == 1 || (kind == 0 && initnec_());
  if (fromParameters) RaiseStatus(status, tfcreate_isentropic_temp_node_(&node));
  // In mode 1 temperature is an enabled state. Modes 2 to 5 compute it, so the state is disabled,
  // optionally after resetting it to the ambient value. Any other mode is an error.
  if (f.tempMode == 1) {
    if (kind == 0) (void)tfenableState_(T);
  } else if (f.tempMode >= 2 && f.tempMode <= 5) {
    if (f.initTempOption == 1) *T = f.ambientTemperature;
    if (kind == 0) (void)tfdisableState_(T);
  } else {
    RaiseStatus(status, kStatusError);
    return;
  }
  // Runs after the isentropic data are built, since mode 2 reads them.
  if (fromParameters) tftnode_(&node);
  if (f.userMode == 0) tfcompfp_(&node);
}

void tfregisternode2f_(double *p, double *T, double *xg, double *xu, int *n, int *kind, double *id,
                       int *expected, int *xuInit, int *status) {
  // Takes kind by address and registers the node with no owner name and instance 0.
  tfregisternode2_(p, T, xg, xu, n, *kind, id, expected, xuInit, status, nullptr, 0);
}

void tfnodeupdate_(double *p, double *T, int *n, double *idIn, double *idOut) {
  ThFluidProp *f = &FluidOrExit(*n);
  ThhNode *node = nullptr;
  // A given id reuses its node. An id of -1 appends a node on the first call, and later calls find
  // that node through the id left in idOut.
  if (*idIn != -1.0) {
    node = &NodeOrExit(*idIn);
    node->p = p;  // the temperature address stays as it was
    node->fluid = &FluidOrExit(node->fi);
    *idOut = *idIn;
  } else {
    if (firstc_()) {
      int index = 0;
      node = &AppendNode(index);
      *idOut = index;
      tfnodepti_(node, p, T, n);
      f = &FluidOrExit(*n);
    } else {
      node = &NodeOrExit(*idOut);
      node->p = p;
      node->T = T;
      node->fluid = f;
    }
    if (node->kind == 2) node->xuLocal = tfxueq_(node);
  }
  // The hook is looked up on the fluid of n, and the cache is not refreshed.
  if (node->fluid->userMode != 0) {
    if (ThNodeHook hook = f->nodeHooks[THH_HOOK_NODE_UPDATE])
      HookAs<ThNodeUpdateHook>(hook)(p, T, n, idIn, idOut);
    return;
  }
  RefreshCache(*node);
}

double tfexportnode_(double *p, double *T, double *xg, double *xu, double *id) {
  ThhNode &node = NodeOrExit(*id);
  if (firstc_() && !initnec_() && node.kind == 0) {
    // A continuation starts from the values it was given.
    node.pinit = *p;
    node.tinit = *T;
    (void)tfcreate_isentropic_temp_node_(&node);
  }
  node.p = p;
  node.T = T;
  node.fluid = &FluidOrExit(node.fi);
  const ThFluidProp &f = *node.fluid;
  if (f.aeropt == 2 || f.aeropt == 3) node.xg = xg;
  if (f.aeropt == 3) {
    if (node.kind == 1) {
      if (node.xuInitOption == 1) *xu = tfxueq_(&node);
      if (f.cavModel == 3) (void)thh_reset_pvap_(T, &node.fi);
      // Example: xg = 0.1, xu = 0.02 and a fraction of 0.5 give xu = 0.02 + 0.5 × 0.08 = 0.06.
      if (*xg > *xu && f.pvaph > *p) *xu += tfphivap_(&node) * (*xg - *xu);
    }
    node.xu = xu;
  }
  tftnode_(&node);
  if (f.userMode == 0) {
    RefreshCache(node);
    // The equilibrium value is recomputed after the refresh.
    if (f.aeropt == 3 && node.kind == 1 && node.xuInitOption == 1) *xu = tfxueq_(&node);
  }
  if (f.aeropt != 3) node.xuLocal = tfxueq_(&node);
  return *id;
}

void tfsetnodeadd_(double *id, double *p, double *T, double *xg, double *xu, double *dp,
                   double *dT, double *dxg, double *dxu) {
  ThhNode &node = NodeOrExit(*id);
  node.p = p;
  // The derivative addresses are kept so that tfnode_set_dp_ and the related setters have
  // somewhere to write.
  node.dp = dp;
  node.T = T;
  node.dT = dT;
  node.fluid = &FluidOrExit(node.fi);
  const ThFluidProp &f = *node.fluid;
  if (f.aeropt == 2 || f.aeropt == 3) {
    node.xg = xg;
    node.dxg = dxg;
  }
  if (f.aeropt == 3) {
    node.xu = xu;
    node.dxu = dxu;
  }
  if (f.userMode == 0) RefreshCache(node);
}

}  // extern "C"
