// The members and fractions at a registered node named by its index, held
// as a real.
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

template <double (*Member)(ThhNode *)>
double AtNode(double *id) {
  return Member(&NodeOrExit(*id));
}

}  // namespace

extern "C" {

#define THH_DEFINE_ID_FORM(X) \
  double tf##X##id_(double *id) { return AtNode<tf##X##node_>(id); }
THH_DEFINE_ID_FORM(vs)
THH_DEFINE_ID_FORM(rho)
THH_DEFINE_ID_FORM(mu)
THH_DEFINE_ID_FORM(nu)
THH_DEFINE_ID_FORM(cp)
THH_DEFINE_ID_FORM(lam)
THH_DEFINE_ID_FORM(bm)
THH_DEFINE_ID_FORM(bm2)
THH_DEFINE_ID_FORM(bms)
THH_DEFINE_ID_FORM(bms2)
THH_DEFINE_ID_FORM(gamma)
THH_DEFINE_ID_FORM(alpha)
THH_DEFINE_ID_FORM(alpha2)
THH_DEFINE_ID_FORM(h)
THH_DEFINE_ID_FORM(s)
#undef THH_DEFINE_ID_FORM

double tfthetaid_(double *id) { return AtNode<tftheta_>(id); }
double tfdthetadpid_(double *id) { return AtNode<tfdthetadp_>(id); }

}  // extern "C"
