// Parts of instance stores that are warm-start memories of the model's
// evaluations (see runtime/evaluation_memory.h): a solve that starts from the
// answer it kept in its instance's real store.
#ifndef QOR_CIRCUIT_STORE_MEMORY_H
#define QOR_CIRCUIT_STORE_MEMORY_H

namespace qorcircuit {

// Keeps `count` doubles from `block` with the evaluation memories (a block
// already kept is not added again) until the end of the run, or until the
// next network initialisation when there is no run to end.
void KeepStoreMemory(double *block, int count);
// Forgets every kept block.
void ForgetStoreMemories();

}  // namespace qorcircuit

#endif
