/* The results dispatcher a host installs with _setProviderHookC: while one is
 * installed, the record's results writer hands every output record to it. */
#ifndef QOR_RESULTS_DISPATCHER_H
#define QOR_RESULTS_DISPATCHER_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ResultsDispatcher ResultsDispatcher;
/* The writer slot used while a dispatcher is installed. */
void OutputResultsStandaloneSimulator(GlobalSystem *system, double t);
/* The installed dispatcher, NULL when none. */
ResultsDispatcher *GetResultsDispatcher(void);

#ifdef __cplusplus
}
#endif
#endif
