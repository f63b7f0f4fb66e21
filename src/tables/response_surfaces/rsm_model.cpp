// The store of response-surface models: creation (reusing free entries),
// initialisation from read blocks, release of one entry and of the store.
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/response_surfaces/rsm_shape.h"
#include "tables/response_surfaces/rsm_store.h"
#include "tables/splines/run_scoped_store.h"

namespace {

using RsmStore = qor::tables::RunScopedStore<RsmSpace, &FreeAllRSM>;

// Process-wide store of models; an entry's id is its position, and entries are only emptied (never
// removed) until FreeAllRSM, so ids stay stable.
RsmStore rsmList;

// A null list gives no names; a null entry becomes an empty text, so the copy always has count
// names.
std::vector<std::string> CopyNames(char **names, int count) {
  std::vector<std::string> copies;
  if (names == nullptr) return copies;
  copies.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) copies.emplace_back(names[i] != nullptr ? names[i] : "");
  return copies;
}

// Frees what an entry holds; the entry stays in the store, free.
void Release(RsmSpace &model) {
  const int id = model.id;
  // Resetting every field empties the blocks, which is what marks the entry free; the id is put
  // back so it still matches the position.
  model = RsmSpace{};
  model.id = id;
}

// The entry a creation takes: the first free one, else a new one at the end.
RsmSpace &TakeEntry() {
  // Reusing the first free entry keeps its old id, so a released id can name a later model.
  for (RsmSpace &model : rsmList.splines) {
    if (model.IsFree()) return model;
  }
  // Registers the store's release for the end of the run before the first entry is appended.
  rsmList.RegisterAtEndOnce();
  rsmList.splines.emplace_back();
  RsmSpace &model = rsmList.splines.back();
  model.id = rsmList.count() - 1;
  return model;
}

}  // namespace

namespace qor::tables {

RsmSpace *FindRsm(int id) {
  if (id < 0 || id >= rsmList.count()) return nullptr;
  RsmSpace &model = rsmList.splines[static_cast<std::size_t>(id)];
  return model.IsFree() ? nullptr : &model;
}

}  // namespace qor::tables

extern "C" RsmSpace *CreateRsmSpace(int order, int nf, int nr, char **factorNames,
                                    char **responseNames) {
  qor::tables::RsmShape shape;
  // Counts are checked before any entry is taken, so a rejected shape leaves the store unchanged.
  if (nr < 1 || nr > qor::tables::kRsmSizeLimit || !qor::tables::RsmBlockShape(order, nf, shape)) {
    return nullptr;
  }
  try {
    RsmSpace &model = TakeEntry();
    model.order = order;
    model.factorCount = nf;
    model.responseCount = nr;
    model.rows = shape.rows;
    model.columns = shape.columns;
    const std::size_t cells =
        static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns);
    // With nr of at least 1 the blocks are non-empty, which marks the entry in use from here on.
    model.blocks.assign(static_cast<std::size_t>(nr), std::vector<double>(cells, 0.0));
    model.work.assign(static_cast<std::size_t>(shape.rows), 0.0);
    // Only polynomial orders need exponents; the quadratic forms leave them empty.
    if (order >= qor::tables::kRsmPolynomialOrder) {
      model.exponents.assign(static_cast<std::size_t>(nf),
                             std::vector<int>(static_cast<std::size_t>(shape.rows), 0));
    }
    model.factorNames = CopyNames(factorNames, nf);
    model.responseNames = CopyNames(responseNames, nr);
    return &model;
  } catch (const std::bad_alloc &) {
    MemoryError("CreateRsmSpace");
  }
  return nullptr;
}

extern "C" int rsminit_(const int *order, const int *nf, const int *nr, double ***blocks,
                        char **factorNames, char **responseNames) {
  RsmSpace *model = nullptr;
  if (order != nullptr && nf != nullptr && nr != nullptr && blocks != nullptr) {
    model = CreateRsmSpace(*order, *nf, *nr, factorNames, responseNames);
  }
  // Every response needs a block of every row; a model built from fewer
  // would evaluate coefficients that were never read.
  bool complete = model != nullptr;
  // With complete false the test stops before reading *nr, so a skipped creation never
  // dereferences it.
  for (int r = 0; complete && r < *nr; ++r) {
    double **block = blocks[r];
    if (block == nullptr) complete = false;
    for (int i = 0; complete && i < model->rows; ++i) {
      if (block[i] == nullptr) complete = false;
    }
  }
  if (!complete) {
    // The incomplete model is emptied so its entry is free for the next creation.
    if (model != nullptr) Release(*model);
    qorfprintf(stderr, "\nUnable to initialize response surface.\n");
    return -1;
  }
  const std::size_t columns = static_cast<std::size_t>(model->columns);
  for (int r = 0; r < *nr; ++r) {
    std::vector<double> &target = model->blocks[static_cast<std::size_t>(r)];
    for (int i = 0; i < model->rows; ++i) {
      for (std::size_t j = 0; j < columns; ++j) {
        // Rows are laid out one after another: with 3 columns, row 1, column 2 lands at index 5.
        target[static_cast<std::size_t>(i) * columns + j] = blocks[r][i][j];
      }
    }
  }
  GetFactorPower(model);
  return model->id;
}

extern "C" void rsmfree_(const int *id) {
  // A null id is treated as -1 and reported like any out-of-range index.
  const int index = id != nullptr ? *id : -1;
  if (index < 0 || index >= rsmList.count()) {
    qorfprintf(stderr, "\n\nCall to rsmfree with invalid index %d\n", index);
    return;
  }
  Release(rsmList.splines[static_cast<std::size_t>(index)]);
}

// Empties the whole store; ids given out before are no longer valid.
extern "C" void FreeAllRSM(void) { rsmList.Reset(); }
