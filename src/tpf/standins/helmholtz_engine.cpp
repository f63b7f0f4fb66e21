// Stand-in owned by W2a, the Helmholtz engine at density and temperature: the engine's module
// record, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

TPF_STANDIN_MODULE(TPF_helmz, "TPF_helmz", InitGlobalTPFHelmz, FreeTPF_HELMZ, start_helmholtz_, int)
