// The other forms of the node members: by pressure and temperature at a
// temporary node in this frame (default gas fractions, or given ones), the
// gas library's names for some of them, and the reference values at
// 101300 Pa and 20 degC.
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

// The node lives only for this call and is built from the caller's p, T and fluid index.
template <double (*Member)(ThhNode *)>
double AtPressureAndTemperature(double *p, double *T, int *n) {
  ThhNode node;
  return Member(tfnodepti_(&node, p, T, n));
}

template <double (*Member)(ThhNode *)>
double WithGasFractions(double *p, double *T, int *n, double *xg, double *xu) {
  ThhNode node;
  return Member(tfnodeptix_(&node, p, T, n, xg, xu));
}

// The constants are copied into locals because the forms take addresses.
template <double (*Member)(double *, double *, int *)>
double AtReferenceState(int *n) {
  double p = kPReference;
  double T = kTReference;
  return Member(&p, &T, n);
}

}  // namespace

extern "C" {

// Each use defines both forms of one member. For example, THH_DEFINE_FORMS(rho) gives tfrhopti_
// and tfrhoptix_ over tfrhonode_.
#define THH_DEFINE_FORMS(X)                                                   \
  double tf##X##pti_(double *p, double *T, int *n) {                          \
    return AtPressureAndTemperature<tf##X##node_>(p, T, n);                   \
  }                                                                           \
  double tf##X##ptix_(double *p, double *T, int *n, double *xg, double *xu) { \
    return WithGasFractions<tf##X##node_>(p, T, n, xg, xu);                   \
  }
THH_DEFINE_FORMS(vs)
THH_DEFINE_FORMS(rho)
THH_DEFINE_FORMS(mu)
THH_DEFINE_FORMS(nu)
THH_DEFINE_FORMS(cp)
THH_DEFINE_FORMS(lam)
THH_DEFINE_FORMS(bm)
THH_DEFINE_FORMS(bm2)
THH_DEFINE_FORMS(bms)
THH_DEFINE_FORMS(bms2)
THH_DEFINE_FORMS(gamma)
THH_DEFINE_FORMS(alpha)
THH_DEFINE_FORMS(alpha2)
THH_DEFINE_FORMS(h)
THH_DEFINE_FORMS(s)
#undef THH_DEFINE_FORMS

double cppti_(double *p, double *T, int *n) { return tfcppti_(p, T, n); }
// Each unprefixed name forwards to its tf form unchanged.
double lampti_(double *p, double *T, int *n) { return tflampti_(p, T, n); }
double alphapti_(double *p, double *T, int *n) { return tfalphapti_(p, T, n); }
double alpha2pti_(double *p, double *T, int *n) { return tfalpha2pti_(p, T, n); }
double hpti_(double *p, double *T, int *n) { return tfhpti_(p, T, n); }

// The liquid-only bulk modulus, with no gas term and cavitation model 0, is what tfbm0_ reports.
double tfbmliqonlypti_(double *p, double *T, int *n) {
  return AtPressureAndTemperature<tfbmliqonlynode_>(p, T, n);
}

// The reference density and viscosity go through every source and the mixture.
double tfrho0_(int *n) { return AtReferenceState<tfrhopti_>(n); }
double tfnu0_(int *n) { return AtReferenceState<tfnupti_>(n); }
double tfbm0_(int *n) { return AtReferenceState<tfbmliqonlypti_>(n); }

}  // extern "C"
