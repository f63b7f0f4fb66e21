// Parts of instance stores that are warm-start memories of the model's
// evaluations (see runtime/evaluation_memory.h): a solve that starts from the
// answer it kept in its instance's real store.
#ifndef QOR_CIRCUIT_STORE_MEMORY_H
#define QOR_CIRCUIT_STORE_MEMORY_H

namespace qorcircuit {

// Keeps `count` doubles from `block` with the evaluation memories (a block
// already kept is not added again). Stores live as long as their network's
// tables, which outlive every run.
void KeepStoreMemory(double *block, int count);

}  // namespace qorcircuit

#endif
