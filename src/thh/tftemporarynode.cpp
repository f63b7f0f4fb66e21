// Temporary nodes: an evaluation by pressure and temperature ties the fluid to
// the caller's variables through a node in the caller's own storage, for the
// duration of one call; and the equilibrium undissolved gas fraction of a
// node.
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

// Steps shared by both set-ups: the fluid, the state, and an empty cache.
void SetUpTemporary(ThhNode &node, double *p, double *T, int n) {
  node.fi = n;
  node.fluid = &FluidOrExit(n);
  node.pinit = *p;
  node.tinit = *T;
  node.p = p;
  node.T = T;
  node.kind = 2;
  node.isentropicSplineId = -1;
  node.name[0] = '\0';
  node.instance = -1;
  node.userptr = nullptr;
  node.pKey = node.TKey = node.xgKey = node.xuKey = -1.0;
  node.rhoValid = node.hValid = node.muValid = node.thetaValid = 0;
  // Not read by any evaluation, but the caller's storage is not blank.
  node.dp = node.dT = node.dxg = node.dxu = nullptr;
  node.xuInitOption = -1;
  node.rhoCached = node.muCached = node.hCached = node.thetaCached = 0.0;
}

}  // namespace

extern "C" {

ThhNode *tfnodepti_(ThhNode *node, double *p, double *T, int *n) {
  SetUpTemporary(*node, p, T, *n);
  node->xgLocal = node->fluid->xgDefault;
  node->xg = &node->xgLocal;
  node->xuLocal = 0.0;
  node->xu = &node->xuLocal;
  node->xuLocal = tfxueq_(node);
  return node;
}

ThhNode *tfnodeptix_(ThhNode *node, double *p, double *T, int *n, double *xg, double *xu) {
  SetUpTemporary(*node, p, T, *n);
  node->xgLocal = 0.0;
  node->xuLocal = 0.0;
  node->xg = xg;
  node->xu = xu;
  return node;
}

double tfxueq_(ThhNode *node) {
  ThFluidProp *f = node->fluid;
  if (ThNodeHook hook = f->nodeHooks[THH_HOOK_XUEQ]; hook != nullptr && node->userptr != nullptr)
    return hook(node);
  if (f->cavModel == 3) (void)thh_reset_pvap_(node->T, &node->fi);
  return tftheta_(node) * *node->xg;
}

}  // extern "C"
