// The process-wide store of response-surface models, as the evaluators see it.
#ifndef QOR_TABLES_RSM_STORE_H
#define QOR_TABLES_RSM_STORE_H

#include "tables/response_surfaces/rsm.h"

namespace qor::tables {

// The live model of an id, or nullptr for an id out of range or a free entry.
RsmSpace *FindRsm(int id);

}  // namespace qor::tables
#endif
