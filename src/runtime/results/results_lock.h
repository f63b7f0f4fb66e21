// A run's hold on its results file: from before the file is read or written
// at the start-up until the file is closed, no other run (in this process or
// another) may open it for writing. The hold is an advisory lock kept beside
// the results-writer record, so it ends with the process however it ends.
#ifndef QOR_RESULTS_LOCK_H
#define QOR_RESULTS_LOCK_H

#include "runtime/results/results_output.h"

namespace qor::results {

// Takes the hold of `output` on the file `name` unless it has one, and returns
// the held descriptor: the run's one open of the path, through which the old
// file is read and the file emptied and written (each owner a duplicate of
// it), so that a path swapped after the lock cannot lead the run to a file it
// does not hold. Without `create` a missing file is left missing, no hold is
// taken and -1 returned. A file held by another run ends this one (fatal)
// with a message naming the file and, where the system can tell, the process
// holding it, before anything is read or written. Other failures to open
// return -1 with the open's errno.
int HoldResultsFile(const ResultsOutput *output, const char *name, bool create);
bool HoldsResultsFile(const ResultsOutput *output);
// A new descriptor of the held file (not inherited by a started child), for
// an owner that closes its own; -1 without a hold or when none is left.
int DuplicateHeldFile(const ResultsOutput *output);
// Ends the hold of `output`, if any.
void ReleaseResultsFile(const ResultsOutput *output);

}  // namespace qor::results
#endif
