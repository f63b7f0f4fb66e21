/* The discontinuity record of the running model. */
#ifndef QOR_DISCONTINUITY_H
#define QOR_DISCONTINUITY_H

#include "global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct DiscontinuityHandling {
  int flag;
};
DiscontinuityHandling *InitDiscontinuityHandling(GlobalSystem *system);
void FreeDiscontinuityHandling(DiscontinuityHandling *record);

#ifdef __cplusplus
}
#endif
#endif
