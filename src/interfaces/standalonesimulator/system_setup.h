/* The host interface's model instance: the record made for the registered
 * circuit with the results writer the host's exports expect. */
#ifndef QOR_SYSTEM_SETUP_H
#define QOR_SYSTEM_SETUP_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* setupQorSystem, then the results-output record, the dispatcher's writer when
 * a results dispatcher is installed, and the exit function. */
GlobalSystem *SASsetupsystem(void);

#ifdef __cplusplus
}
#endif
#endif
