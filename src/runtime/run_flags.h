/* Run-type and phase flags. */
#ifndef QOR_RUN_FLAGS_H
#define QOR_RUN_FLAGS_H

#include "global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Plain C layout shared across the extern "C" boundary; runType is its only field. */
struct RunFlagsStruct {
  int runType;
};
void FreeRunFlags(RunFlagsStruct *flags);
int isprint_(void);

#ifdef __cplusplus
}
#endif
#endif
