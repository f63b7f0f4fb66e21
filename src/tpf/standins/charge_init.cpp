// Stand-in owned by W5b, the charge initialisation: spreading a fluid's charge over its
// volumes, until that issue replaces this file.
// It does nothing: p0, rho_mean and level_mass keep what the fluid holds.
#include "tpf/tpf_core.h"

extern "C" void tpf_charge_init_(const int * /*fluid*/) {}
