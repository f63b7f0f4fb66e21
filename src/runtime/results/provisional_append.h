// A continuation's records stand only once its first host step succeeds: a
// start-up or first step that fails gives the old results file back byte for
// byte. From the open of the old file until then the writer keeps the old
// length, R and write position, and keeps every old byte before writing over
// it (a subset file's trailing full record, the part of a record a killed run
// left), so that undoing is exact and costs only what was written over.
#ifndef QOR_RESULTS_PROVISIONAL_APPEND_H
#define QOR_RESULTS_PROVISIONAL_APPEND_H

#include <cstddef>
#include <cstdint>

#include "runtime/results/results_output.h"

namespace qor::results {

// The records `output` appends from its current position on are provisional;
// `size` is the old file's length.
void BeginProvisionalAppend(const ResultsOutput *output, int64_t size);
bool IsProvisional(const ResultsOutput *output);
// Keeps the old bytes that a write of `bytes` at `offset` through `fd` is
// about to replace. False when they could not be read.
bool KeepOldBytes(const ResultsOutput *output, int fd, int64_t offset, size_t bytes);
// The appended records stand; nothing is kept any longer.
void SettleAppend(const ResultsOutput *output);
// Gives the file its old length, R and the bytes written over, and puts the
// writer back at the old end; what it appends next is provisional again.
// False when the file could not be restored (a message says so). Without a
// provisional append it does nothing.
bool UndoAppend(ResultsOutput *output);

}  // namespace qor::results
#endif
