// Liquid-only specific volume and density: the polynomial volume of the
// characteristic (or the Tait density), without hooks, callbacks, cache or
// cavitation. A volume that reaches zero ends the run; in a held evaluation
// the limiter reports the crossing first so the integrator can locate it.
#include "runtime/qorutils.h"
#include "thh/tfpolylaws.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

extern "C" {

double tfvspurenode_(ThhNode *node) {
  (void)thcheckptnode_(node);
  ThFluidProp &f = *node->fluid;
  const double v = PolyVolume(f, *node->p, *node->T);
  return LowerLimitOrExit(*node, v, f.vLimitState, LiquidQuantity::Volume);
}

double tfrholiqonlynode_(ThhNode *node) {
  if (node->fluid->taitModel > 0) return tfbdrhonode_(node);
  return 1.0 / tfvspurenode_(node);
}

double tfrholiqonlypti_(double *p, double *T, int *n) {
  ThhNode node;
  return tfrholiqonlynode_(tfnodepti_(&node, p, T, n));
}

}  // extern "C"
