// The record the cubic equations of state read: the gas array of the table
// (handed over again after every gas creation, since the array may move),
// the component table, and the one-entry cache of the last volume solve.
// Created with the first gas of a run and released when the run ends.
#include <cstdlib>

#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"

namespace {

// Property slot of "PN_Real_Gas_Props"; looked up until it is known.
int globalPropsIdx = -1;

// Sentinels no real call matches, so the first solve of a run computes.
constexpr double kNoCachedState = -100.0;
constexpr int kNoCachedGas = -100;

PN_Real_Gas_Props *InitGlobalPropsIfNecessary() {
  if (globalPropsIdx <= 0) globalPropsIdx = QorGetPropertyIndex("PN_Real_Gas_Props");
  void *&slot = GetGlobalSystem()->propertySlots[globalPropsIdx];
  if (slot == nullptr) {
    auto *record = static_cast<PN_Real_Gas_Props *>(std::calloc(1, sizeof(PN_Real_Gas_Props)));
    if (record == nullptr) MemoryError("InitGlobalPropsIfNecessary");
    QorInstallAtEndPtr(&ReinitRealGasProps, &slot);
    record->gases = nullptr;
    record->cnumtable = nullptr;
    record->cachev = 0.0;
    record->cachep = kNoCachedState;
    record->cachet = kNoCachedState;
    record->cachegas = kNoCachedGas;
    slot = record;
  }
  return static_cast<PN_Real_Gas_Props *>(slot);
}

}  // namespace

// The property functions never create the record: it exists once a gas does.
PN_Real_Gas_Props *qor::gas::RealGasRecord() {
  if (globalPropsIdx <= 0) return nullptr;
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) return nullptr;
  return static_cast<PN_Real_Gas_Props *>(system->propertySlots[globalPropsIdx]);
}

extern "C" GasStruct *rg2comp_struct_(GasStruct *gases) {
  InitGlobalPropsIfNecessary()->gases = gases;
  return gases;
}

extern "C" GasCnumEntry *rg2compcnum_struct_(GasCnumEntry *table) {
  InitGlobalPropsIfNecessary()->cnumtable = table;
  return table;
}

// The record owns neither the gas array nor the component table.
extern "C" void ReinitRealGasProps(int /*status*/, void *slotAddress) {
  void **slot = static_cast<void **>(slotAddress);
  std::free(*slot);
  *slot = nullptr;
}
