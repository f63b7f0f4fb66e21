// Nothing in this library makes the process a co-simulation child.
#include "later_subsystems.h"

extern "C" int IsSlaveSystem(void) { return 0; }
