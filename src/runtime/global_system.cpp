/*
 * Builds, resets and tears down the process's model record, and gives short accessors over the
 * record that SetGlobalSystem makes current. InitGlobalSystem fills every array and sub-record
 * with zeroed memory. DeleteGlobalSystem frees them and also accepts the null members left by a
 * start-up that stopped part-way. ClearGlobalSystem zeroes the sized arrays in place for a new run
 * without reallocating. GetVar, IsFixed, GetStateVarIndex and the print-bit queries read the
 * record through GetGlobalSystem, so SetGlobalSystem must have stored one before they are called.
 */
#include "runtime/global_system.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/at_end.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "runtime/results/results_output.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "runtime/settings/run_options.h"
#include "runtime/system_members.h"

extern "C" {
GlobalSystem *Dulwix_GlobalSystem = nullptr;
}

namespace qor {
void FreeDataStores(GlobalSystem *system);
void FreeAtEndRegistry(GlobalSystem *system);
}

namespace {

// Returns zeroed storage for count elements, or null when count is zero or negative. A zero-sized
// member therefore stays null, and a later free() of it does nothing.
template <class T>
T *ZeroedArray(long count, const char *who) {
  if (count <= 0) return nullptr;
  auto *p = static_cast<T *>(std::calloc(static_cast<size_t>(count), sizeof(T)));
  if (p == nullptr) MemoryError(who);
  return p;
}

// Allocates an array that must exist even when empty (inputs and outputs of
// a model without any).
template <class T>
T *ZeroedArrayAllowEmpty(long count, const char *who) {
  // One element is allocated when count is not positive, so the result is never null.
  auto *p = static_cast<T *>(std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(T)));
  if (p == nullptr) MemoryError(who);
  return p;
}

// Passes p through, reporting an allocation failure under who when it is null; used for
// sub-records made by other constructors.
template <class T>
T *CheckedRecord(T *p, const char *who) {
  if (p == nullptr) MemoryError(who);
  return p;
}

// The routine name that MemoryError reports for every allocation made in InitGlobalSystem.
constexpr char kInit[] = "InitGlobalSystem";

}  // namespace

extern "C" GlobalSystem *InitGlobalSystem(int explicitStates, int variables, int unknowns,
                                          int extraReals) {
  // Owned until complete, so that a failure part-way leaks nothing.
  std::unique_ptr<GlobalSystem, void (*)(GlobalSystem *)> system(
      static_cast<GlobalSystem *>(std::calloc(1, sizeof(GlobalSystem))), &DeleteGlobalSystem);
  // calloc also leaves every pointer in the record null, which lets DeleteGlobalSystem run on a
  // record that is only partly built.
  if (!system) MemoryError(kInit);
  GlobalSystem *s = system.get();

  qorfprintf(stdout, "Instantiating a system with %d unknowns.\n", unknowns);

  s->options = CheckedRecord(static_cast<SimOptions *>(std::calloc(1, sizeof(SimOptions))), kInit);
  s->firstCall = 1;
  // Set far below any run time; ClearGlobalSystem restores this same value and raises firstCall
  // again with it.
  s->time = -1e30;
  s->numUnknowns = unknowns;
  s->numExplicit = explicitStates;
  s->numVariables = variables;

  s->y = ZeroedArray<double>(unknowns, kInit);
  s->stepLimitCount = ZeroedArray<int>(unknowns, kInit);
  s->loggedStepLimitCount = ZeroedArray<int>(unknowns, kInit);
  s->yp = ZeroedArray<double>(unknowns, kInit);
  s->variables = ZeroedArray<double>(variables, kInit);
  s->variableCopy = ZeroedArray<double>(variables, kInit);
  // When no extra reals are asked for, numExtraReals stays 0 from calloc and extraReals stays
  // null.
  if (extraReals > 0) {
    s->numExtraReals = extraReals;
    s->extraReals = ZeroedArray<double>(extraReals, kInit);
  }
  // A model whose every unknown is an explicit state gets the explicit work array, 13 doubles per
  // state (4 states give 52). Any other model gets unknowns + 21 ints. DeleteGlobalSystem later
  // picks which solver member to release by which of the two is non-null.
  if (explicitStates == unknowns)
    s->explicitWork = ZeroedArray<double>(13L * explicitStates, kInit);
  else
    s->implicitIntWork = ZeroedArray<int>(static_cast<long>(unknowns) + 21, kInit);

  s->fileNames = CheckedRecord(NewGlobalFilenames(), kInit);
  s->globalParams =
      static_cast<QORGlobalParams *>(qor::CreateSystemMember(QOR_MEMBER_GLOBAL_PARAMS, s, kInit));

  // Only the results slots get defaults here; the model's own slots (exit, display, derivatives,
  // residual, Jacobian column) stay null from calloc.
  s->slots.createResults = &InitQORResOutput;
  s->slots.output = &QORResOutput;
  s->slots.resultsWriter = &QORResOutputResults;
  s->slots.openResults = &QorReadFile;
  s->slots.closeResults = &CloseResultsFile;

  s->propertySlots = ZeroedArray<void *>(QOR_PROPERTY_SLOTS, kInit);
  // Slot 0 of the property slots holds a heap int carrying the slot count (100), and
  // DeleteGlobalSystem frees it before the slot array.
  int *slotCount = ZeroedArray<int>(1, kInit);
  *slotCount = QOR_PROPERTY_SLOTS;
  s->propertySlots[0] = slotCount;

  s->discontinuities = CheckedRecord(InitDiscontinuityHandling(s), kInit);
  s->wallClock = static_cast<WallClockSyncHandling *>(
      qor::CreateSystemMember(QOR_MEMBER_WALL_CLOCK, s, kInit));
  s->runStats = CheckedRecord(CreateRunStatsStruct(), kInit);

  // One lock flag per explicit state, or null when there are none.
  s->lockFlags = ZeroedArray<int>(explicitStates, kInit);
  s->perfLog = nullptr;
  s->ala = static_cast<ALA_STUDY *>(qor::CreateSystemMember(QOR_MEMBER_LINEAR_ANALYSIS, s, kInit));
  // Ownership passes to the caller only here, after every allocation has succeeded.
  return system.release();
}

extern "C" void DeleteGlobalSystem(GlobalSystem *system) {
  if (system == nullptr) return;
  std::free(system->y);
  std::free(system->stepLimitCount);
  std::free(system->loggedStepLimitCount);
  std::free(system->yp);
  // When variablesNotOwned is set, the array is left to whoever supplied it.
  if (!system->variablesNotOwned) std::free(system->variables);
  std::free(system->variableCopy);
  std::free(system->fixed);
  std::free(system->extraReals);
  // Which work array exists is read before both are freed, because it decides which solver member
  // is released further down.
  const bool explicitModel = system->explicitWork != nullptr;
  const bool implicitModel = system->implicitIntWork != nullptr;
  std::free(system->explicitWork);
  std::free(system->implicitIntWork);
  std::free(system->previousInputs);
  std::free(system->outputs);
  // DeleteGlobalFilenames releases the names' contents, and the record itself is freed here.
  if (system->fileNames != nullptr) {
    DeleteGlobalFilenames(system->fileNames);
    std::free(system->fileNames);
  }
  qor::FreeAtEndRegistry(system);
  qor::FreeDataStores(system);
  // The count in slot 0 is freed first, then the expression-forest member is released, then the
  // slot array itself.
  if (system->propertySlots != nullptr) {
    std::free(system->propertySlots[0]);
    qor::ReleaseSystemMember(QOR_MEMBER_EXPRESSION_FOREST, system);
    std::free(system->propertySlots);
  }
  // Files a failed start-up left open would otherwise stay open for good.
  if (system->perfLog != nullptr) {
    std::fclose(system->perfLog);
    system->perfLog = nullptr;
  }
  FreeResultsOutput(system->resultsOutput);
  // A solver is released only when one was made, as the explicit or implicit member matching the
  // work array found above.
  if (system->solver != nullptr) {
    if (explicitModel) qor::ReleaseSystemMember(QOR_MEMBER_EXPLICIT_SOLVER, system);
    else if (implicitModel) qor::ReleaseSystemMember(QOR_MEMBER_IMPLICIT_SOLVER, system);
  }
  std::free(system->fixedStep);
  std::free(system->options);
  FreeRunStatsStruct(system->runStats);
  FreeRunFlags(system->runFlags);
  qor::ReleaseSystemMember(QOR_MEMBER_GLOBAL_PARAMS, system);
  FreeDiscontinuityHandling(system->discontinuities);
  qor::ReleaseSystemMember(QOR_MEMBER_WALL_CLOCK, system);
  std::free(system->lockFlags);
  qor::ReleaseSystemMember(QOR_MEMBER_LINEAR_ANALYSIS, system);
  std::free(system);
}

// Zeroes the options and the sized arrays in place, keeping every allocation, so the record can
// start a new run. File names, sub-records, fixed indices and extra reals are left as they are.
extern "C" void ClearGlobalSystem(GlobalSystem *system) {
  if (system == nullptr) return;
  system->assembly = 0;
  if (system->options) std::memset(system->options, 0, sizeof(SimOptions));
  system->firstCall = 1;
  system->time = -1e30;
  // Negative sizes are clamped to 0, so the memsets below then write nothing.
  const size_t n = system->numUnknowns > 0 ? static_cast<size_t>(system->numUnknowns) : 0;
  const size_t v = system->numVariables > 0 ? static_cast<size_t>(system->numVariables) : 0;
  if (system->y) std::memset(system->y, 0, n * sizeof(double));
  if (system->stepLimitCount) std::memset(system->stepLimitCount, 0, n * sizeof(int));
  if (system->loggedStepLimitCount) std::memset(system->loggedStepLimitCount, 0, n * sizeof(int));
  if (system->yp) std::memset(system->yp, 0, n * sizeof(double));
  if (system->variables) std::memset(system->variables, 0, v * sizeof(double));
  if (system->variableCopy) std::memset(system->variableCopy, 0, v * sizeof(double));
  // The extent matches the 13 doubles per explicit state allocated in InitGlobalSystem.
  if (system->explicitWork)
    std::memset(system->explicitWork, 0, 13 * static_cast<size_t>(system->numExplicit) * sizeof(double));
  if (system->implicitIntWork) std::memset(system->implicitIntWork, 0, (n + 21) * sizeof(int));
  if (system->lockFlags && system->numExplicit > 0)
    std::memset(system->lockFlags, 0, static_cast<size_t>(system->numExplicit) * sizeof(int));
}

// Returns its argument, so creating and installing a record can be chained in one expression.
extern "C" GlobalSystem *SetGlobalSystem(GlobalSystem *system) {
  Dulwix_GlobalSystem = system;
  return system;
}


// Replaces the fixed-index list with a private copy of count indices. A null indices gives count
// zeros, and a count of 0 or less empties the list.
extern "C" void SetGlobalSystemFixed(GlobalSystem *system, int count, const int *indices) {
  if (system == nullptr) return;
  int *copy = nullptr;
  if (count > 0) {
    copy = static_cast<int *>(std::malloc(static_cast<size_t>(count) * sizeof(int)));
    if (copy == nullptr) MemoryError("SetGlobalSystemFixed");
    if (indices != nullptr) std::memcpy(copy, indices, static_cast<size_t>(count) * sizeof(int));
    else std::memset(copy, 0, static_cast<size_t>(count) * sizeof(int));
  }
  // The old list is freed only after the copy is made, so indices may point into the current list.
  std::free(system->fixed);
  system->fixed = copy;
  system->numFixed = count > 0 ? count : 0;
}

// i is 0-based and must lie in [0, numVariables) of the current record.
extern "C" double GetVar(int i) { return GetGlobalSystem()->variables[i]; }
extern "C" void SetVar(int i, double v) { GetGlobalSystem()->variables[i] = v; }
extern "C" int GetNumStates(void) { return GetGlobalSystem()->numUnknowns; }

// Linear search of the fixed list; a repeated index changes nothing.
extern "C" int IsFixed(int i) {
  const GlobalSystem *s = GetGlobalSystem();
  for (int k = 0; k < s->numFixed; ++k)
    if (s->fixed[k] == i) return 1;
  return 0;
}

// Takes the snapshot of variables that AreVarsChanged later compares against.
extern "C" void CopyVars(GlobalSystem *system) {
  if (system == nullptr || system->numVariables <= 0) return;
  std::memcpy(system->variableCopy, system->variables,
              static_cast<size_t>(system->numVariables) * sizeof(double));
}

// Returns 1 at the first variable that differs noticeably from its copy or where either value is
// NaN; otherwise returns 0.
extern "C" int AreVarsChanged(GlobalSystem *system) {
  if (system == nullptr) return 0;
  for (int i = 0; i < system->numVariables; ++i) {
    const double v = system->variables[i];
    const double c = system->variableCopy[i];
    // NaN is tested first because it compares unequal to everything. In the test below, with c =
    // 1.0 and v one unit in the last place above it, a fifth of the gap rounds away and the
    // variable counts as unchanged; v = 1.001 counts as changed.
    if (std::isnan(v) || std::isnan(c)) return 1;
    // A change counts only when a fifth of it still moves the copy.
    if (v != c && c + (v - c) / 5.0 != c) return 1;
  }
  return 0;
}

// Finds the index of p within base[0..count) by comparing addresses, or returns -1 when p lies
// outside that range or either pointer is null.
extern "C" int GetIndex(const double *base, int count, const double *p) {
  if (base == nullptr || p == nullptr) return -1;
  for (int i = 0; i < count; ++i)
    if (p == base + i) return i;
  return -1;
}

// Position of p in the current record's state vector y, or -1 when there is no record.
extern "C" int GetStateVarIndex(const double *p) {
  const GlobalSystem *s = GetGlobalSystem();
  return s ? GetIndex(s->y, s->numUnknowns, p) : -1;
}

extern "C" int GetVarIndex(const double *p) {
  const GlobalSystem *s = GetGlobalSystem();
  return s ? GetIndex(s->variables, s->numVariables, p) : -1;
}

// i is 1-based: upcount(s, 1) raises stepLimitCount[0] and returns its new value. These counts are
// what the performance and error-count files report.
extern "C" int upcount(GlobalSystem *system, int i) { return ++system->stepLimitCount[i - 1]; }

extern "C" int ConstructionLevel_(void) { return GetGlobalSystem()->constructionLevel; }

extern "C" int firstc_(void) { return GetGlobalSystem()->firstCall; }

namespace {
// Returns 1 only when the record's printBits has this bit set and isprint_() reports 1; returns 0
// when there is no record or no options.
int PrintBitSet(int bit) {
  const GlobalSystem *s = GetGlobalSystem();
  if (s == nullptr || s->options == nullptr) return 0;
  return ((s->options->printBits & bit) != 0 && isprint_() == 1) ? 1 : 0;
}
}  // namespace

// Bits 1, 2 and 4 of printBits select activity, power and energy.
extern "C" int isactivity_(void) { return PrintBitSet(1); }
extern "C" int ispower_(void) { return PrintBitSet(2); }
extern "C" int isenergy_(void) { return PrintBitSet(4); }
