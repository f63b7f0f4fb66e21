// A run's hold on its results file: from before the file is read or written
// at the start-up until the file is closed, no other run (in this process or
// another) may open it for writing. The hold is an advisory lock kept beside
// the results-writer record, so it ends with the process however it ends.
#ifndef QOR_RESULTS_LOCK_H
#define QOR_RESULTS_LOCK_H

#include "runtime/results/results_output.h"

namespace qor::results {

// Takes the hold of `output` on the file `name` unless it has one. Without
// `create` a missing file is left missing and no hold is taken. A file held
// by another run ends this one (fatal) with a message naming the file and,
// where the system can tell, the process holding it, before anything is read
// or written. Other failures to open are left to the caller's own open.
void HoldResultsFile(const ResultsOutput *output, const char *name, bool create);
bool HoldsResultsFile(const ResultsOutput *output);
// Ends the hold of `output`, if any.
void ReleaseResultsFile(const ResultsOutput *output);

}  // namespace qor::results
#endif
