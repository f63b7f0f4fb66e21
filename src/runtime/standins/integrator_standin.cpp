// Records of the automatic linear analysis, until its own subsystem owns them.
#include <cstdlib>

#include "later_subsystems.h"
#include "solvers/automatic_linear_analysis.h"

extern "C" ALA_STUDY *new_ALA_STUDY(void) {
  return static_cast<ALA_STUDY *>(std::calloc(1, sizeof(ALA_STUDY)));
}
extern "C" void free_ALA_STUDY(ALA_STUDY *study) { std::free(study); }
// Nothing prepares or summarises the analysis yet, so the performance log gets
// neither "LA;" lines nor a footer.
extern "C" void ALA_Init(double /*t0*/, double /*finalTime*/) {}
extern "C" void ALA_Finalize(void) {}
