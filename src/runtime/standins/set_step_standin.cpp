// Step-size recording, until the run statistics own it: nothing is recorded.
#include "later_subsystems.h"

extern "C" void SetStep(GlobalSystem * /*system*/, double /*h*/) {}
