// The flow paths as warm-start memories of the model's evaluations (see
// runtime/evaluation_memory.h): every path's mass flux, the flux that starts
// its next Newton solve and its last friction factors.
#ifndef QOR_TPF_FLOW_MEMORY_H
#define QOR_TPF_FLOW_MEMORY_H

#include "tpf/written_records.h"

namespace tpf {

// Registers the flow paths' keeper (once per process; later calls do
// nothing).
void KeepFlowPathMemories();

namespace detail {
extern WrittenRecords writtenPaths;
}
// Every hand-out of a path record for writing notes it here; the keeper puts
// back only the noted records.
inline void NotePathWritten(int index) { detail::writtenPaths.Note(index); }
inline void NoteAllPathsWritten() { detail::writtenPaths.NoteAll(); }

}  // namespace tpf

#endif
