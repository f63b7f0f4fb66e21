// The components' records as warm-start memories of the model's evaluations
// (see runtime/evaluation_memory.h): the cached state of every volume, its
// last temperature, its last isentropic outlet and its last (p, h)
// inversion.
#ifndef QOR_TPF_COMPONENT_MEMORY_H
#define QOR_TPF_COMPONENT_MEMORY_H

#include "tpf/written_records.h"

namespace tpf {

// Registers the component records' keeper (once per process; later calls do
// nothing).
void KeepComponentMemories();

namespace detail {
extern WrittenRecords writtenComponents;
}
// Every hand-out of a component record for writing notes it here; the
// keeper puts back only the noted records.
inline void NoteComponentWritten(int index) { detail::writtenComponents.Note(index); }
inline void NoteAllComponentsWritten() { detail::writtenComponents.NoteAll(); }

}  // namespace tpf

#endif
