// Stand-in owned by W3a, the fluid-properties module and the simple water/steam model: the two
// module records, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

TPF_STANDIN_MODULE(TPF_fluidprops, "TPF_fluidprops", InitGlobalTPFFluidprops, FreeTPF_FLUIDPROPS,
                   start_tpffluidprops_, int)
TPF_STANDIN_MODULE(TPF_simplef, "TPF_simplef", InitGlobalTPFSimplef, FreeTPF_SIMPLEF,
                   start_tpfsimplefluid_, int)
