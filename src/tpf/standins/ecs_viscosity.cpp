// Stand-in owned by X8a, the corresponding-states viscosity: the engine's operation, until that
// issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_transport.h"

extern "C" {

double mu_ecs_(const double *, const double *, const int *, const int *) { return 0; }

}  // extern "C"
