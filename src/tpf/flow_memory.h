// The flow paths as warm-start memories of the model's evaluations (see
// runtime/evaluation_memory.h): every path's mass flux, the flux that starts
// its next Newton solve and its last friction factors.
#ifndef QOR_TPF_FLOW_MEMORY_H
#define QOR_TPF_FLOW_MEMORY_H

namespace tpf {

// Registers the flow paths' keeper (once per process; later calls do
// nothing).
void KeepFlowPathMemories();

}  // namespace tpf

#endif
