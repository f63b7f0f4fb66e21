// The expression store: creation (check, parse, simplify, keep), release, and
// the quiet level of evaluation messages. The store record hangs in the
// global system's "BINARYTREE" property slot and lives as long as the system;
// its entries live until expfree_ or the end of the run.
#include "expressions/expr_store.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "expressions/expressions.h"
#include "runtime/at_end.h"
#include "runtime/messages.h"
#include "runtime/system_members.h"

extern "C" {
// Shared by every system, since the index belongs to the property name; ForestOf fills it on its
// first call and later calls reuse it.
int FOREST_PROP_IDX = -1;
}

namespace {

// Finds the store record in the system's property slot and allocates it on first use. Null when
// there is no system or it has no slot array, so callers must check the result.
Forest *ForestOf(GlobalSystem *system) {
  if (system == nullptr || system->propertySlots == nullptr) return nullptr;
  if (FOREST_PROP_IDX < 0) FOREST_PROP_IDX = QorGetPropertyIndex("BINARYTREE");
  void *&slot = system->propertySlots[FOREST_PROP_IDX];
  if (slot == nullptr) {
    // Zero-filled, so a new record starts with count 0 and quiet level 0.
    slot = std::calloc(1, sizeof(Forest));
    if (slot == nullptr) MemoryError("GetForest");
  }
  return static_cast<Forest *>(slot);
}

// Frees count trees and then the array. A null array, as for derivatives never asked for, frees
// nothing.
void FreeTreeArray(BinaryTree **trees, long count) {
  if (trees == nullptr) return;
  for (long i = 0; i < count; ++i) DestroyTree(trees[i]);
  std::free(trees);
}

void PrintInvalidId(const char *caller, int id) {
  qorfprintf(stderr, "Call to %s with invalid index %d\n", caller, id);
  qorfprintf(stderr, "No binary tree created with this index\n");
}

// Heap copies of the caller's names, freed unless handed to an entry.
class NameCopies {
 public:
  // A null name stays a null slot. With n of 0 or less no array is made, so the entry's names
  // become null.
  NameCopies(int n, char **names) : n_(n) {
    if (n <= 0) return;
    copies_ = static_cast<char **>(std::calloc(static_cast<size_t>(n), sizeof(char *)));
    if (copies_ == nullptr) MemoryError("BuildTree");
    for (int i = 0; i < n; ++i) {
      if (names[i] == nullptr) continue;
      copies_[i] = strdup(names[i]);
      if (copies_[i] == nullptr) MemoryError("BuildTree");
    }
  }
  // Runs on every exit before release(), so an early return leaves no copy behind.
  ~NameCopies() {
    if (copies_ == nullptr) return;
    for (int i = 0; i < n_; ++i) std::free(copies_[i]);
    std::free(copies_);
  }
  NameCopies(const NameCopies &) = delete;
  NameCopies &operator=(const NameCopies &) = delete;
  // Hands the array over and leaves copies_ null, so the destructor then frees nothing.
  char **release() { return std::exchange(copies_, nullptr); }

 private:
  int n_;
  char **copies_ = nullptr;
};

// The text without its blanks (spaces only: a tab stays and is refused).
char *CopyWithoutBlanks(const char *text) {
  // The copy is never longer than the text, so strlen + 1 bytes suffice; "a + b" (5 chars) becomes
  // "a+b" in a 6-byte buffer.
  char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
  if (copy == nullptr) MemoryError("CheckExpression");
  char *out = copy;
  for (const char *in = text; *in != '\0'; ++in)
    if (*in != ' ') *out++ = *in;
  *out = '\0';
  return copy;
}

struct FreeDeleter {
  void operator()(void *p) const noexcept { std::free(p); }
};

// Parses and simplifies the text; null after the parser's messages.
qor::TreePtr ParseText(const char *text, int nvars, char **names, int quiet) {
  if (text == nullptr || text[0] == '\0') {
    qorfprintf(stderr, "\n\nThere is no string.\n\n");
    return nullptr;
  }
  const std::unique_ptr<char, FreeDeleter> compact(CopyWithoutBlanks(text));
  // A text of only spaces leaves an empty copy; the report quotes the original text at position 0.
  if (compact.get()[0] == '\0') {
    PrintErrorIndicator(quiet, "String contains only blank characters", text, 0);
    return nullptr;
  }
  // Short-circuit: brackets are checked only once every character is legal, and both checks read
  // the compact copy.
  if (!AllCharsLegal(quiet, compact.get()) || !BracketsOK(quiet, compact.get())) return nullptr;
  // Simplification runs only on a built tree; the TreePtr frees the tree if the caller drops it.
  qor::TreePtr tree(BuildTree(quiet, compact.get(), nvars, names));
  if (tree) LocalSimplifyTree(tree.get());
  return tree;
}

}  // namespace

extern "C" {

Forest *GetForest(void) { return ForestOf(GetGlobalSystem()); }

int CheckExpressionAndTokensQuietly(GlobalSystem *system, const char *text, int nvars,
                                    char **names, int checkNames, int quiet) {
  if (system == nullptr) system = GetGlobalSystem();
  if (system == nullptr) {
    qorfprintf(stderr,
               "\nCannot create the expression '%s': no model system exists yet.\n",
               text ? text : "(null)");
    return -1;
  }
  if (nvars < 0) {
    qorfprintf(stderr, "\nCannot create the expression '%s': %d variables given.\n",
               text ? text : "(null)", nvars);
    return -1;
  }
  // Names are required only when there are variables, so nvars 0 with null names is accepted.
  if (nvars > 0 && names == nullptr) {
    qorfprintf(stderr, "\n\nNull token detected.\n\n");
    return -1;
  }
  if (checkNames)
    for (int i = 0; i < nvars; ++i)
      if (!TokenOK(quiet, names[i])) return -1;

  // Parsing comes before any slot is taken, so a failed parse leaves the store unchanged.
  qor::TreePtr tree = ParseText(text, nvars, names, quiet);
  if (!tree) return -1;
  NameCopies copies(nvars, names);

  Forest *forest = ForestOf(system);
  // First fit: with entries 0, 1 and 2 and entry 1 freed, the new id is 1. With none empty, id
  // equals count and the array grows by one.
  int id = 0;
  while (id < forest->count && forest->entries[id].tree != nullptr) ++id;
  if (id == forest->count) {
    auto *grown = static_cast<MasterExp *>(
        std::realloc(forest->entries, (static_cast<size_t>(forest->count) + 1) * sizeof(MasterExp)));
    if (grown == nullptr) MemoryError("BuildTree");
    forest->entries = grown;
    grown[id] = MasterExp{};
    // The first entry of a run arranges for the run's end to free them all.
    if (forest->count == 0) QorInstallAtEndPtrEx(system, &DestroyAllBinaryTrees, forest);
    forest->count = id + 1;
  }
  // The entry takes ownership of the names and the tree, which their holders release; derivatives
  // stay null until the differentiator builds them.
  MasterExp &entry = forest->entries[id];
  entry.nvars = nvars;
  entry.names = copies.release();
  entry.tree = tree.release();
  entry.firstDerivatives = nullptr;
  entry.secondDerivatives = nullptr;
  return id;
}

int CheckExpressionAndTokens(const char *text, int nvars, char **names, int checkNames) {
  return CheckExpressionAndTokensQuietly(GetGlobalSystem(), text, nvars, names, checkNames, 0);
}

int CheckExpression(const char *text, int nvars, char **names) {
  return CheckExpressionAndTokensQuietly(GetGlobalSystem(), text, nvars, names, 1, 0);
}

int CheckExpressionQuietly(GlobalSystem *system, const char *text, int nvars, char **names,
                           int quiet) {
  return CheckExpressionAndTokensQuietly(system, text, nvars, names, 1, quiet);
}

// Null for an id out of range and for an emptied entry, whose tree is null.
MasterExp *GetMasterExp(int id) {
  Forest *forest = GetForest();
  if (forest == nullptr || id < 0 || id >= forest->count) return nullptr;
  MasterExp *entry = &forest->entries[id];
  return entry->tree != nullptr ? entry : nullptr;
}

int expfree_(int *id) {
  Forest *forest = GetForest();
  // A null pointer is treated as id -1 and reported as invalid.
  const int n = id ? *id : -1;
  if (forest == nullptr || n < 0 || n >= forest->count) {
    PrintInvalidId("expfree", n);
    return 0;
  }
  // An entry already emptied holds only nulls, so destroying it again changes nothing and still
  // gives 1.
  DestroyMasterExp(&forest->entries[n]);
  return 1;
}

void DestroyMasterExp(MasterExp *entry) {
  if (entry == nullptr) return;
  // A negative count is treated as 0. The second derivatives form a triangle: with n = 3 there are
  // 3·4/2 = 6 trees.
  const long n = entry->nvars > 0 ? entry->nvars : 0;
  FreeTreeArray(entry->firstDerivatives, n);
  FreeTreeArray(entry->secondDerivatives, n * (n + 1) / 2);
  if (entry->names != nullptr) {
    for (long i = 0; i < n; ++i) std::free(entry->names[i]);
    std::free(entry->names);
  }
  // Afterwards the entry is reset to zeros, so its tree is null and the id can be reused.
  DestroyTree(entry->tree);
  *entry = MasterExp{};
}

// The status argument is not used. Count drops to 0, so the next creation grows the store from
// scratch and registers this function again.
void DestroyAllBinaryTrees(int /*status*/, void *forest) {
  auto *f = static_cast<Forest *>(forest);
  if (f == nullptr) return;
  for (int i = 0; i < f->count; ++i) DestroyMasterExp(&f->entries[i]);
  std::free(f->entries);
  f->entries = nullptr;
  f->count = 0;
}

void FreeExpressionStoreRecord(void *forest) {
  DestroyAllBinaryTrees(0, forest);
  std::free(forest);
}

int expsetquieteval_(int *level) {
  // The level is checked before the store is looked up, and a null pointer is refused like an
  // out-of-range value.
  if (level == nullptr || *level < 0 || *level > 2) {
    qorfprintf(stderr, "Call to expsetquieteval requires flag value in range [0,2].\n");
    return 0;
  }
  Forest *forest = GetForest();
  if (forest == nullptr) {
    qorfprintf(stderr, "Call to expsetquieteval before the model system exists.\n");
    return 0;
  }
  forest->quietLevel = *level;
  return 1;
}

int expgetquieteval_(void) {
  const Forest *forest = GetForest();
  // Level 0 when no system exists.
  return forest != nullptr ? forest->quietLevel : 0;
}

}  // extern "C"

// The expression forest a record's property slot holds is released here.
namespace {
void ReleaseForestMember(GlobalSystem *system) {
  void *forest = system->propertySlots[QorGetPropertyIndex("BINARYTREE")];
  if (forest != nullptr) FreeExpressionStoreRecord(forest);
}
// Registers ReleaseForestMember as the release function for the expression-forest member.
const qor::SystemMemberOwner forestOwner(QOR_MEMBER_EXPRESSION_FOREST, nullptr,
                                         &ReleaseForestMember);
}  // namespace
