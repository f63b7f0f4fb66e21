// Creation of the model instance, until the model lifecycle and the circuit
// seam exist: there is no circuit to create it from, so the creating exports
// end with a clear message instead.
#include <cstdio>

#include "../exit.h"
#include "../messages.h"
#include "later_subsystems.h"

extern "C" GlobalSystem *SASsetupsystem(void) {
  qorfprintf(stderr, "No circuit is available to create the model instance.\n");
  QorExit(1);
  return nullptr;
}
