// Minimal discontinuity record until the discontinuity protocol owns it.
#include <cstdlib>

#include "../at_end.h"
#include "../discontinuity.h"

namespace {
// At the end of the run, zeroes the flag of the record given at registration; a null record is
// skipped.
void ClearAtEnd(int /*status*/, void *record) {
  if (record) static_cast<DiscontinuityHandling *>(record)->flag = 0;
}
}  // namespace

// Reuses the system's existing record and resets only its flag, or allocates a zero-filled one and
// stores it on the system.
extern "C" DiscontinuityHandling *InitDiscontinuityHandling(GlobalSystem *system) {
  DiscontinuityHandling *record = system->discontinuities;
  if (record == nullptr) {
    record = static_cast<DiscontinuityHandling *>(std::calloc(1, sizeof(DiscontinuityHandling)));
    system->discontinuities = record;
  } else {
    record->flag = 0;
  }
  // Each call registers the end-of-run reset again for this record.
  QorInstallAtEndPtrEx(system, &ClearAtEnd, record);
  return record;
}
extern "C" void FreeDiscontinuityHandling(DiscontinuityHandling *record) { std::free(record); }
