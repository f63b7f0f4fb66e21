// The two-phase registry and the module records: created at the library's
// start, each in the slot of its key, reset (not freed) at the end of every
// run, and found again by the next run of the same global system.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "support/tpf_fixture.h"
#include "tpf/module_record.h"

namespace {

using qortest::TpfRun;

// The seventeen module keys, in the order the library's start registers their
// end-of-run functions: the sixteen common modules, then the flow module.
constexpr std::array<const char *, 17> kStartOrder = {
    "TPF_complam",    "TPF_compmu",  "TPF_cppolynom", "TPF_ecs",      "TPF_h1",    "TPF_helmz",
    "TPF_iconesp",    "TPF_pr",      "TPF_janaf",     "TPF_mbwr",     "TPF_sigma", "TPF_speclam",
    "TPF_fluidprops", "TPF_simplef", "TPF_young2",    "TPF_younglam", "TPF_flow"};

TEST(TpfRegistry, GettersAnswerNullBeforeTheLibraryStarts) {
  TpfRun tpf;
  EXPECT_EQ(tpf_get_iconesp_struct_(), nullptr);
  EXPECT_EQ(tpf_get_first_fluid_(), nullptr);
  EXPECT_EQ(tpf_get_first_cnum_(), nullptr);
  EXPECT_EQ(tpf_get_first_props_(), nullptr);
}

TEST(TpfRegistry, StartCreatesEveryModuleInItsSlotAndRegistersEachResetOnceInOrder) {
  TpfRun tpf;
  const unsigned before = tpf.AtEndEntries();
  ASSERT_EQ(tpf.Start(), 0);
  TPF_iconesp *registry = tpf_get_iconesp_struct_();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry, tpf.SlotOf("TPF_iconesp"));

  ASSERT_EQ(tpf.AtEndEntries(), before + 17);
  const AtEndRegistry *atEnd = QorGetAtEndRegistry(tpf.run.system());
  for (unsigned k = 0; k < kStartOrder.size(); ++k) {
    void *record = tpf.SlotOf(kStartOrder[k]);
    EXPECT_NE(record, nullptr) << kStartOrder[k];
    EXPECT_EQ(VectorOfFuncInfo_at(atEnd->functions, before + k).ptrArgument, record)
        << "entry " << k << " resets " << kStartOrder[k];
  }

  // A second fluid-properties initialisation in the run finds every record in
  // place: same registry, nothing registered again, the table refilled.
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(tpf_get_iconesp_struct_(), registry);
  EXPECT_EQ(tpf.AtEndEntries(), before + 17);
  EXPECT_NE(registry->props, nullptr);
  EXPECT_EQ(tpf_get_first_props_(), registry->props);
}

TEST(TpfRegistry, EndOfRunResetsTheRegistryAndKeepsItInItsSlot) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  TPF_iconesp *registry = tpf_get_iconesp_struct_();
  // What a run leaves behind: lists, bookkeeping and output pointers.
  double mass = 0.0;
  registry->mass_out[1] = &mass;
  registry->volume_out[999] = &mass;
  registry->fp_flag = 0;
  registry->first_eval = 1;
  registry->charge_pass = 1;
  registry->eval_count = 7;
  registry->past_start = 1;
  registry->time_now = 2.5;
  registry->time_prev = 2.0;
  registry->fluids = static_cast<TpfFluid *>(std::malloc(64));
  registry->components = static_cast<TpfComponent *>(std::malloc(64));
  registry->fluid_count = 2;
  registry->component_count = 3;
  registry->current_component = 1;

  ASSERT_EQ(tpf.EndRun(), 0);
  EXPECT_EQ(tpf_get_iconesp_struct_(), registry);
  EXPECT_EQ(tpf.SlotOf("TPF_iconesp"), registry);
  EXPECT_EQ(registry->mass_out[1], nullptr);
  EXPECT_EQ(registry->volume_out[999], nullptr);
  EXPECT_EQ(registry->fp_flag, -1);
  EXPECT_EQ(registry->first_eval, 0);
  EXPECT_EQ(registry->charge_pass, 0);
  EXPECT_EQ(registry->eval_count, 0);
  EXPECT_EQ(registry->past_start, 0);
  EXPECT_EQ(registry->time_now, 0.0);
  EXPECT_EQ(registry->time_prev, 0.0);
  EXPECT_EQ(registry->fluids, nullptr);
  EXPECT_EQ(registry->components, nullptr);
  EXPECT_EQ(registry->props, nullptr);
  EXPECT_EQ(registry->fluid_count, 1);
  EXPECT_EQ(registry->component_count, 0);
  EXPECT_EQ(registry->current_component, -1);
  // Every module record outlives the run.
  for (const char *key : kStartOrder) EXPECT_NE(tpf.SlotOf(key), nullptr) << key;
}

// The records stay in their slots after a run; a later run of the same global
// system must still have them reset at its end, or its fluids would meet the
// previous run's.
TEST(TpfRegistry, EveryRunOfOneGlobalSystemRegistersTheResetsAgain) {
  TpfRun tpf;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const unsigned before = tpf.AtEndEntries();
    ASSERT_EQ(tpf.Start(), 0);
    EXPECT_EQ(tpf.AtEndEntries(), before + 17);
    tpf_get_iconesp_struct_()->fluid_count = 4;
    ASSERT_EQ(tpf.EndRun(), 0);
    EXPECT_EQ(tpf_get_first_props_(), nullptr);
    EXPECT_EQ(tpf_get_iconesp_struct_()->fluid_count, 1);
  }
}

TEST(TpfRegistry, TwoStartsOfTheRegistryCreateOneRecordAndOneReset) {
  TpfRun tpf;
  const unsigned before = tpf.AtEndEntries();
  ASSERT_EQ(TpfRun::Guard([] { start_iconesp_(); }), 0);
  TPF_iconesp *registry = tpf_get_iconesp_struct_();
  ASSERT_EQ(TpfRun::Guard([] { start_iconesp_(); }), 0);
  EXPECT_EQ(tpf_get_iconesp_struct_(), registry);
  EXPECT_EQ(tpf.AtEndEntries(), before + 1);
}

// A registry found without a table (the gas library's path creates it without
// the common start): the table is allocated and filled all the same.
TEST(TpfRegistry, PropertyInitCreatesAMissingRegistry) {
  TpfRun tpf;
  ASSERT_EQ(TpfRun::Guard([] { tpfqor_props_init_(); }), 0);
  ASSERT_NE(tpf_get_iconesp_struct_(), nullptr);
  EXPECT_NE(tpf_get_first_props_(), nullptr);
  EXPECT_EQ(tpf_get_iconesp_struct_()->fluid_count, 1);
}

// The records live as long as their global system: the model's unload resets
// and frees them (the sanitizer build sees any leak).
TEST(TpfRegistry, UnloadReleasesEveryRecord) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  QorSignalModelUnload();
  for (const char *key : kStartOrder) EXPECT_EQ(tpf.SlotOf(key), nullptr) << key;
  EXPECT_EQ(tpf_get_iconesp_struct_(), nullptr);
}

// A global system that went away without its end of run (a host that unloads
// after a failed start): the next global system gets records of its own, and
// their resets are registered with it.
TEST(TpfRegistry, ANewGlobalSystemGetsNewRecordsAndResets) {
  {
    TpfRun first;
    ASSERT_EQ(first.Start(), 0);
    AtEndRegistry *atEnd = QorGetAtEndRegistry(first.run.system());
    while (VectorOfFuncInfo_size(atEnd->functions) > 0) VectorOfFuncInfo_pop_last(atEnd->functions);
    std::free(tpf_get_first_props_());
    for (const char *key : kStartOrder) {
      std::free(first.SlotOf(key));
      first.run.system()->propertySlots[QorGetPropertyIndex(key)] = nullptr;
    }
  }
  TpfRun second;
  EXPECT_EQ(tpf_get_iconesp_struct_(), nullptr);
  const unsigned before = second.AtEndEntries();
  ASSERT_EQ(second.Start(), 0);
  EXPECT_EQ(second.AtEndEntries(), before + 17);
  EXPECT_EQ(tpf_get_iconesp_struct_(), second.SlotOf("TPF_iconesp"));
}

TEST(TpfRegistry, StartWithoutAModelInstanceEndsTheRunWithAMessage) {
  TpfRun tpf;
  GlobalSystem *system = tpf.run.system();
  SetGlobalSystem(nullptr);
  EXPECT_EQ(TpfRun::Guard([] { start_iconesp_(); }), 1);
  SetGlobalSystem(system);
  EXPECT_NE(tpf.messages.err().find("InitGlobalTPFIconesp: no model instance exists."),
            std::string::npos);
}

}  // namespace
