// Aeration dynamics of the standard mixture: the rate of the undissolved gas
// fraction, which relaxes towards its equilibrium with the aeration time
// constant when gas is released and the cavitation one when it dissolves; and
// the node-index forms of the mixture operations a submodel calls by id.
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {
// Dissolved gas in excess of the liquid left leaves it at once: 1e-4 s.
constexpr double kExcessReleaseRate = 10000.0;
}  // namespace

extern "C" {

double tfdxunode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_XU_RATE]) return hook(node);
  const double xg = *node->xg;
  const double xu = *node->xu;
  const double d = tfxueq_(node) - xu;  // resets the vapour pressures of model 3
  if (*node->p < node->fluid->pvaph && d != 0.0) {
    const double liquid = (1.0 - tfphivap_(node)) * (1.0 - xg);
    if (xg - xu > liquid) return (xg - liquid - xu) * kExcessReleaseRate;
  }
  if (d > 0.0) return d / f.aerationTimeConstant;
  if (d < 0.0) return d / f.cavitationTimeConstant;
  return 0.0;
}

double tfvoidcontentid_(double *id) { return tfvoidcontentnode_(&NodeOrExit(*id)); }
double tfdxuid_(double *id) { return tfdxunode_(&NodeOrExit(*id)); }
double tfdrhodxid_(double *id) { return tfdrhodx_(&NodeOrExit(*id)); }
double tfdhdxid_(double *id) { return tfdhdx_(&NodeOrExit(*id)); }

}  // extern "C"
