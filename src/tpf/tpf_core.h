/* The two-phase flow library core: registry, property table, flow module and
 * the module records of the core. C linkage for every name the submodels and
 * engines call; include this one header. */
#ifndef QOR_TPF_CORE_H
#define QOR_TPF_CORE_H

#include "flow_record.h"
#include "property_table.h"
#include "registry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The fluid-properties module (front end and user slots). */
typedef struct TPF_fluidprops TPF_fluidprops;
TPF_fluidprops *InitGlobalTPFFluidprops(void);
void FreeTPF_FLUIDPROPS(int status, TPF_fluidprops *record);
int start_tpffluidprops_(void);

#ifdef __cplusplus
}
#endif
#endif
