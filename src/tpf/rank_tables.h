// The fixed rank tables of the built-in engines: a rank outside its table ends
// the run rather than reading beyond the table.
#ifndef QOR_TPF_RANK_TABLES_H
#define QOR_TPF_RANK_TABLES_H

#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"

namespace tpf {

inline void CheckRankInTables(int rank, int ranks) {
  if (rank >= 0 && rank < ranks) return;
  qorfprintf(stderr, "\nRank %d is outside the tables of this model.\n", rank);
  QorExit(1);
  qor::RaiseExit(1);
}

}  // namespace tpf

#endif
