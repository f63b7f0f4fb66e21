// The global-parameter store and the expression store's record, until the
// expression subsystem owns them.
#include <cstdlib>

#include "later_subsystems.h"

struct QORGlobalParams {
  int loaded;
};

extern "C" QORGlobalParams *CreateQORGlobalParams(void) {
  return static_cast<QORGlobalParams *>(std::calloc(1, sizeof(QORGlobalParams)));
}
extern "C" void FreeQORGlobalParams(QORGlobalParams *params) { std::free(params); }
extern "C" void FreeExpressionStoreRecord(void *forest) { std::free(forest); }
