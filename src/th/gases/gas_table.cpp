// The gas table of a run: created on first use in its property slot, grown to
// the largest gas index created, checked by index, and released with every
// gas's value blocks when the run ends.
#include <cstdlib>
#include <cstring>

#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"

namespace qor::gas {

void EndRun(int status) {
  QorExit(status);
  qor::RaiseExit(status);  // the exit path does not come back; make that explicit
}

namespace {

// Property slot of "PN_Gas_Props"; looked up until it is known.
int globalPropsIdx = -1;

void *&TableSlot() {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) {
    qorfprintf(stderr, "\nThe pneumatic gas table needs a running model.\n");
    EndRun(1);
  }
  if (globalPropsIdx <= 0) globalPropsIdx = QorGetPropertyIndex("PN_Gas_Props");
  return system->propertySlots[globalPropsIdx];
}

// Creates the table of the run when the slot is empty; the release is
// registered with the end of the run together with the slot's address.
PN_Gas_Props *InitGlobalPropsIfNecessary() {
  void *&slot = TableSlot();
  if (slot == nullptr) {
    auto *table = static_cast<PN_Gas_Props *>(std::calloc(1, sizeof(PN_Gas_Props)));
    if (table == nullptr) MemoryError("InitGlobalPropsIfNecessary");
    slot = table;
    QorInstallAtEndPtr(&sagreinitgp_, &slot);
  }
  return static_cast<PN_Gas_Props *>(slot);
}

// Makes room for gas index n; new elements are zero-filled, so undefined.
void GrowTo(PN_Gas_Props *table, int n) {
  if (n <= table->ngas) return;
  void *grown = std::realloc(table->gases, static_cast<size_t>(n) * sizeof(GasStruct));
  if (grown == nullptr) MemoryError("sagcgp");
  table->gases = static_cast<GasStruct *>(grown);
  std::memset(table->gases + table->ngas, 0,
              static_cast<size_t>(n - table->ngas) * sizeof(GasStruct));
  table->ngas = n;
}

double *NewBlock(size_t count) {
  auto *block = static_cast<double *>(std::calloc(count, sizeof(double)));
  if (block == nullptr) MemoryError("sagcgp");
  return block;
}

// A freshly created gas: every field the definitions do not all set gets its
// neutral value, and the value pointers are bound to the owned blocks.
void ClearRecord(GasStruct &g) {
  g.eoscoef = nullptr;
  g.eosblock = nullptr;
  g.cptmin = g.cptmax = g.valtmin = g.valtmax = 0.0;
  g.avpexpr = -1;
  g.defkind = g.eos = g.tpffluid = g.userdef = 0;
  g.vlast = 1.0;
  g.eostmin = g.eostmax = g.cptref = g.pc = g.tc = g.omega = 0.0;
  g.cnumflag = g.cnumidx = g.liqflag = 0;

  g.constblock = NewBlock(10);
  g.cpblock = NewBlock(14);
  double *c = g.constblock;
  g.r = c + 0;
  g.mmol = c + 1;
  g.mu0 = c + 2;
  g.mua = c + 3;
  g.mub = c + 4;
  g.muc = c + 5;
  g.lam0 = c + 6;
  g.lama = c + 7;
  g.lamb = c + 8;
  g.lamc = c + 9;
  g.cpcoef = g.cpblock;
}

}  // namespace

PN_Gas_Props *CurrentTable() { return static_cast<PN_Gas_Props *>(TableSlot()); }

bool IsCreated(const PN_Gas_Props *table, int n) {
  return table != nullptr && n >= 1 && n <= table->ngas && table->gases[n - 1].defined == 1;
}

GasStruct &CheckedGas(int *gas) {
  PN_Gas_Props *table = CurrentTable();
  if (firstc_() || !IsCreated(table, *gas)) {
    sagck_(gas);
    table = CurrentTable();
  }
  return table->gases[*gas - 1];
}

GasStruct &CreatedGas(int *gas) {
  if (!IsCreated(CurrentTable(), *gas)) sagck_(gas);
  return CurrentTable()->gases[*gas - 1];
}

}  // namespace qor::gas

using namespace qor::gas;

extern "C" void sagreinitgp_(int /*status*/, void *slotAddress) {
  void **slot = static_cast<void **>(slotAddress);
  auto *table = static_cast<PN_Gas_Props *>(*slot);
  if (table == nullptr) return;
  for (int i = 0; i < table->ngas; ++i) {
    GasStruct &g = table->gases[i];
    if (!g.defined) continue;
    std::free(g.constblock);
    std::free(g.cpblock);
    std::free(g.eosblock);
    g.constblock = g.cpblock = g.eosblock = nullptr;
  }
  std::free(table->gases);
  // The side tables belong to their provider: forget them, do not free them.
  table->cnumtable = nullptr;
  table->mixttable = nullptr;
  std::free(table);
  *slot = nullptr;
}

extern "C" PN_Gas_Props *get_gas_struct_(void) { return InitGlobalPropsIfNecessary(); }

extern "C" GasCnumEntry *sag2compcnum_struct_(GasCnumEntry *table) {
  InitGlobalPropsIfNecessary()->cnumtable = table;
  return table;
}

extern "C" GasMixtEntry *sag2compmixt_struct_(GasMixtEntry *table) {
  InitGlobalPropsIfNecessary()->mixttable = table;
  return table;
}

extern "C" GasStruct *sagcgp_(int n) {
  if (n < 1) {
    qorfprintf(stderr, "\nInvalid pneumatic gas index %d: gas indices start at 1.\n", n);
    EndRun(1);
  }
  PN_Gas_Props *table = InitGlobalPropsIfNecessary();
  GrowTo(table, n);
  GasStruct &g = table->gases[n - 1];
  if (g.defined) {
    qorfprintf(stderr, "Warning: gas with index %d is already defined\n", n);
    qorfprintf(stderr, "Fatal Error\n");
    EndRun(1);
  }
  g.defined = 1;
  if (table->firstgas == 0 || table->firstgas > n) table->firstgas = n;
  ClearRecord(g);
  return rg2comp_struct_(table->gases);
}

extern "C" void sagck_(int *n) {
  PN_Gas_Props *table = InitGlobalPropsIfNecessary();
  if (table->ngas == 0) {
    qorfprintf(stderr, "\nPneumatic data of gas is not set.");
    qorfprintf(stderr,
               "\nA Submodel PNGD00x for gas properties definition should be included in your "
               "circuit.\n");
    EndRun(1);
  }
  if (*n == -1) {
    if (table->firstgas == 0) {
      for (int i = 1; i <= table->ngas; ++i) {
        if (table->gases[i - 1].defined) {
          table->firstgas = i;
          break;
        }
      }
    }
    if (table->firstgas == 0) {
      qorfprintf(stderr, "\n%d pneumatic gas are defined, but none of them is active. \n",
                 table->ngas);
      qorfprintf(stderr, " This should not happen! Please contact support.\n");
      EndRun(1);
    }
    *n = table->firstgas;
    return;
  }
  if (IsCreated(table, *n)) return;
  qorfprintf(stderr, "\nPneumatic gas type index %d is not set.", *n);
  qorfprintf(stderr, "\nYou should define this gas in a PNGD00x submodel of gas properties.\n");
  EndRun(1);
}

extern "C" int sagval_(const int *n) {
  return IsCreated(InitGlobalPropsIfNecessary(), *n) ? 1 : 0;
}

extern "C" int sagtyp_(int *n) {
  const GasStruct &g = CheckedGas(n);
  if (g.userdef == 1) return 2;
  return g.eos != 0 ? 1 : 0;
}
