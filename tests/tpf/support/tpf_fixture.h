// Test fixture of the two-phase library: a run with a current global system
// (the discontinuity harness, so evaluations can be put into any flag state),
// the library's messages captured, and helpers that start the library as a
// fluid-properties initialisation does and read a slot's columns.
//
//   qortest::TpfRun tpf;
//   ASSERT_EQ(tpf.Start(), 0);            // tpf_props_init_, status of the guard
//   tpf.Column(8, 9);                     // a double column of a slot
//   tpf.Pair(0, 9).code;                  // a {code, rank} column of a slot
//   tpf.RegisterWater();                  // start, then water on slot 9 as fluid 1
//   tpf.DefaultReference(fluid);          // water's default energy and entropy reference
//   tpf.messages.err();                   // what went to the error stream
//   tpf.run.locked();                     // flag state of the next evaluation
//   tpf.EndRun();                         // the end-of-run registry runs
//
// On destruction the run ends and the model unloads, which frees the records,
// and the MBWR engine's process-wide rank tables and the Helmholtz and
// Peng-Robinson validity flags are put back as they were at construction (they
// outlive runs by design, so a test must not leave a rank initialised or a
// user row loaded for the next).
//
// Header-only, like the shared harness.
#ifndef QOR_TEST_TPF_FIXTURE_H
#define QOR_TEST_TPF_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "runtime/qorutils.h"
#include "tpf/eos/helmholtz/helmholtz_engine.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
#include "tpf/property_table.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace qortest {

inline constexpr int kWaterSlot = 9;

// The MBWR engine's process-wide rank tables (coefficient rows, eps2, the
// exponential constants and the validity flags), put back as they were when
// it goes out of scope.
class MbwrTablesRestored {
 public:
  MbwrTablesRestored()
      : g2_(tpf::mbwr::G2),
        eps2_(Copy(tpf::mbwr::eps2)),
        gamma2_(Copy(tpf::mbwr::gamma2)),
        valError_(Copy(tpf::mbwr::val_error)) {}
  ~MbwrTablesRestored() {
    tpf::mbwr::G2 = g2_;
    Restore(eps2_, tpf::mbwr::eps2);
    Restore(gamma2_, tpf::mbwr::gamma2);
    Restore(valError_, tpf::mbwr::val_error);
  }
  MbwrTablesRestored(const MbwrTablesRestored &) = delete;
  MbwrTablesRestored &operator=(const MbwrTablesRestored &) = delete;

 private:
  template <class T>
  static std::array<T, tpf::mbwr::kRanks> Copy(const T (&from)[tpf::mbwr::kRanks]) {
    std::array<T, tpf::mbwr::kRanks> to{};
    for (int r = 0; r < tpf::mbwr::kRanks; ++r) to[r] = from[r];
    return to;
  }
  template <class T>
  static void Restore(const std::array<T, tpf::mbwr::kRanks> &from, T (&to)[tpf::mbwr::kRanks]) {
    for (int r = 0; r < tpf::mbwr::kRanks; ++r) to[r] = from[r];
  }
  std::array<tpf::mbwr::CoefficientRow, tpf::mbwr::kRanks> g2_;
  std::array<double, tpf::mbwr::kRanks> eps2_, gamma2_;
  std::array<int, tpf::mbwr::kRanks> valError_;
};

// The Helmholtz and Peng-Robinson engines' validity flags by rank (set once a
// rank is initialised and kept for the process), put back as they were when
// it goes out of scope.
class ValidityFlagsRestored {
 public:
  ValidityFlagsRestored() {
    std::ranges::copy(tpf::gHelmholtzValError, helmholtz_.begin());
    std::ranges::copy(tpf::pr::val_error, pengRobinson_.begin());
  }
  ~ValidityFlagsRestored() {
    std::ranges::copy(helmholtz_, std::begin(tpf::gHelmholtzValError));
    std::ranges::copy(pengRobinson_, std::begin(tpf::pr::val_error));
  }
  ValidityFlagsRestored(const ValidityFlagsRestored &) = delete;
  ValidityFlagsRestored &operator=(const ValidityFlagsRestored &) = delete;

 private:
  std::array<int, TPF_HELMZ_RANKS> helmholtz_{};
  std::array<int, TPF_PR_RANKS> pengRobinson_{};
};

class TpfRun {
  // First members: restored last, after the run has ended.
  MbwrTablesRestored mbwrTables_;
  ValidityFlagsRestored validityFlags_;

 public:
  CaptureMessages messages;
  DiscontinuityHarness run;

  TpfRun() = default;
  // The run ends and the model unloads, as a host does: the records go with
  // their global system.
  ~TpfRun() {
    EndRun();
    QorSignalModelUnload();
  }
  TpfRun(const TpfRun &) = delete;
  TpfRun &operator=(const TpfRun &) = delete;

  // Runs body as an export would: the status a fatal error carried, else 0.
  template <class Body>
  static int Guard(Body &&body) {
    return qor::GuardStatus("test", [&] {
      std::forward<Body>(body)();
      return 0;
    });
  }

  // The library's start at a fluid-properties initialisation.
  int Start() {
    return Guard([] {
      int unused = 0;
      tpf_props_init_(&unused);
    });
  }

  // A fluid registration as the fluid-properties submodel makes it
  // (tpf_load_init2_ with the property slot plus one): the fluid index, or -1.
  // `status` receives the status a fatal error carried, else 0.
  static int Register(int slotPlusOne, int declared, int lib = 0, int *status = nullptr,
                      int useCharge = 1, double charge = 0.0, double T0 = 300.0) {
    int fluid = -1;
    const int exitStatus = Guard([&] {
      const int initType = 1;
      fluid = tpf_load_init2_(&slotPlusOne, &declared, &charge, &T0, &useCharge, &initType, &lib);
    });
    if (status != nullptr) *status = exitStatus;
    return fluid;
  }

  // Water registered as the fluid-properties submodel registers it: the
  // library's start, then tpf_load_init2_(10, 1, 0, 300, 1, 1, 0) (slot 9,
  // declared as fluid 1, no charge). The fluid index, or -1.
  int RegisterWater() {
    EXPECT_EQ(Start(), 0);
    int status = 0;
    const int fluid = Register(kWaterSlot + 1, 1, 0, &status);
    EXPECT_EQ(status, 0) << messages.err();
    return fluid;
  }

  // The reference state the fluid-properties submodel gives water by default:
  // the vapour at 20 degC and 1000 Pa holds h = 2538199.57583 J/kg and
  // s = 9060.47089882 J/(kg K), so that absolute enthalpies and entropies
  // compare with the steam tables.
  static void DefaultReference(int fluid) {
    const double T = 293.15, p = 1000.0, h = 2538199.57583, s = 9060.47089882, zero = 0.0;
    const int singlePhase = 1;
    tpf_thermoref2_(&T, &p, &h, &s, &zero, &zero, &singlePhase, &fluid);
  }

  // The end of the run: every registered end-of-run function runs.
  int EndRun() {
    return qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); });
  }

  // Functions waiting in the at-end registry of the run's global system.
  unsigned AtEndEntries() const {
    const AtEndRegistry *registry = QorGetAtEndRegistry(run.system());
    return registry != nullptr ? VectorOfFuncInfo_size(registry->functions) : 0u;
  }

  // The property slot of a key in the run's global system.
  void *SlotOf(const char *key) const {
    return run.system()->propertySlots[QorGetPropertyIndex(key)];
  }

  static TpfPropertyTable &Table() {
    TpfPropertyTable *table = tpf_get_first_props_();
    EXPECT_NE(table, nullptr) << "the library is not started";
    return *table;
  }
  static double &Column(int column, int slot) { return tpf::Cell(Table(), column, slot); }
  static TpfModelPair &Pair(int column, int slot) { return tpf::Pair(Table(), column, slot); }
};

}  // namespace qortest
#endif
