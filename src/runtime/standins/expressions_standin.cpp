// The global-parameter store, until the expression subsystem owns it.
#include <cstdlib>

#include "later_subsystems.h"

struct QORGlobalParams {
  int loaded;
};

extern "C" QORGlobalParams *CreateQORGlobalParams(void) {
  return static_cast<QORGlobalParams *>(std::calloc(1, sizeof(QORGlobalParams)));
}
extern "C" void FreeQORGlobalParams(QORGlobalParams *params) { std::free(params); }
