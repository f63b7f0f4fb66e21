// Stand-in owned by W5a, the component transport caches: the cached
// single-phase viscosity of a component, until that issue replaces this file.
// Without component records there is no fluid to evaluate, so it answers 0.
#include "tpf/tpf_core.h"

extern "C" double tpf_mu_1p_(const double *, const double *, const int *) { return 0.0; }
