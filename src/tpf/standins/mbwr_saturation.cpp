// Stand-in owned by W9a and W9b, the MBWR saturation tables, states and
// inversions: the saturation set-up of a rank, until those issues replace this
// file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

extern "C" {

void mbwrx_init_(const int *, const int *) {}

}  // extern "C"
