// Temporary definitions of the run-configuration queries used by the
// discontinuity protocol, until the run configuration provides them: the
// default final time and a run that is not stabilising.
#include "run_config_pending.h"

extern "C" double getfinaltime_(void) { return 100.0; }
extern "C" int isstabrun_(void) { return 0; }
