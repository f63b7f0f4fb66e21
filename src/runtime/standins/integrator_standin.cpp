// Records of the implicit integrator, the wall clock and the automatic linear
// analysis, until the integrator owns them.
#include <cstdlib>

#include "later_subsystems.h"
#include "solvers/automatic_linear_analysis.h"

struct WallClockSyncHandling {
  int enabled;
};

extern "C" WallClockSyncHandling *InitWallClockSyncHandling(GlobalSystem *system) {
  if (system->wallClock != nullptr) {
    *system->wallClock = WallClockSyncHandling{};
    return system->wallClock;
  }
  return static_cast<WallClockSyncHandling *>(std::calloc(1, sizeof(WallClockSyncHandling)));
}
extern "C" void FreeWallClockSyncHandling(WallClockSyncHandling *record) { std::free(record); }
extern "C" ALA_STUDY *new_ALA_STUDY(void) {
  return static_cast<ALA_STUDY *>(std::calloc(1, sizeof(ALA_STUDY)));
}
extern "C" void free_ALA_STUDY(ALA_STUDY *study) { std::free(study); }
// Nothing prepares or summarises the analysis yet, so the performance log gets
// neither "LA;" lines nor a footer.
extern "C" void ALA_Init(double /*t0*/, double /*finalTime*/) {}
extern "C" void ALA_Finalize(void) {}
