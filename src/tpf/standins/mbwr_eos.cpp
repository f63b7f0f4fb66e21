// Stand-in owned by W8, the MBWR engine: the engine's module record, until that issue replaces
// this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

TPF_STANDIN_MODULE(TPF_mbwr, "TPF_mbwr", InitGlobalTPFMbwr, FreeTPF_MBWR, start_mbwr_, int)
