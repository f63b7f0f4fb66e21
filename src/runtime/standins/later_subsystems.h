/* Records that the global system owns on behalf of the integrator, the
 * expression store, the global parameters, the wall clock, the automatic linear
 * analysis and the alternative integrators. */
#ifndef QOR_LATER_SUBSYSTEMS_H
#define QOR_LATER_SUBSYSTEMS_H

#include "../global_system.h"
#include "../lifecycle.h" /* SASsetupsystem */
#include "solvers/fixed_step.h" /* isintermstep_ */

#ifdef __cplusplus
extern "C" {
#endif

/* Integrator state records. */
void FreeImplicitSolverMember(GlobalSystem *system);

/* Wall-clock synchronisation. */
WallClockSyncHandling *InitWallClockSyncHandling(GlobalSystem *system);
void FreeWallClockSyncHandling(WallClockSyncHandling *record);

/* Global-parameter store. */
QORGlobalParams *CreateQORGlobalParams(void);
void FreeQORGlobalParams(QORGlobalParams *params);
/* The numeric global parameters as the expression parser reads them: their
 * names and their values, with the count of each. */
char **GetGlobalParamTokens(int *count);
double *GetGlobalParamValues(int *count);

/* The expression store's own record, kept in the BINARYTREE property slot. */
void FreeExpressionStoreRecord(void *forest);

/* Global parameters set by name; add 1 appends a missing name. */
int ChangeOrAddRealGlobalParamValue(const char *name, double value, int add);
int ChangeOrAddIntGlobalParamValue(const char *name, int value, int add);
int ChangeOrAddTextGlobalParamValue(const char *name, const char *text, int add);

#ifdef __cplusplus
}
#endif
#endif
