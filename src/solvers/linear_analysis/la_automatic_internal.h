// What the files of the automatic linear analysis share behind its C
// interface.
#ifndef QOR_SOLVERS_ALA_INTERNAL_H
#define QOR_SOLVERS_ALA_INTERNAL_H

#include <cstddef>

#include "solvers/linear_analysis/la_automatic.h"

namespace qor::ala {

// The study of the current global system, NULL without one.
ALA_STUDY *CurrentStudy();
// Releases the job and every job after it in its list.
void ReleaseJobList(ALA_JOB *job);
// Releases every job of the study and empties its list.
void ReleaseJobs(ALA_STUDY *study);
// Zeroed storage of count elements of size bytes through the installed
// allocator; NULL on failure (also when count * size overflows).
void *Allocate(std::size_t count, std::size_t size);
// "Malloc failed in <routine>" on standard output, then the run ends.
[[noreturn]] void AllocationFailed(const char *routine);

}  // namespace qor::ala

#endif
