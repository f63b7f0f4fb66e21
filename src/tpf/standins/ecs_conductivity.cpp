// Stand-in owned by X8b, the corresponding-states thermal conductivity: the engine's operations,
// until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_transport.h"

extern "C" {

double lam_ecs_(const double *, const double *, const int *, const int *, const int *) { return 0; }
double lam_ecs_2_(const int *, const double *, const double *, const int *, const int *,
                  const int *) {
  return 0;
}

}  // extern "C"
