// The MBWR engine's module record: created zeroed in the slot of its key at
// the library's start, user ranks 14 to 23 handed out in order, the record
// reset (and kept) at the end of the run; and the front end answering for a
// fluid on an MBWR slot with the engine's own numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "../../support/mbwr_fixture.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aRank;
using qortest::kR134aSlot;
using qortest::Mbwr;
using qortest::MbwrR134a;
using qortest::TpfRun;

TPF_mbwr *RecordIn(const TpfRun &tpf) { return static_cast<TPF_mbwr *>(tpf.SlotOf("TPF_mbwr")); }

// Every one of the 240 handles, array by array.
bool AllHandlesZero(const TPF_mbwr &r) {
  const int32_t *arrays[] = {r.spl_p_t,    r.spl_t_p,    r.spl_rhom_t, r.spl_rhol_t,
                             r.spl_rhov_t, r.spl_drho_t, r.spl_rhom_p, r.spl_rhol_p,
                             r.spl_rhov_p, r.spl_drho_p};
  return std::all_of(std::begin(arrays), std::end(arrays), [](const int32_t *handles) {
    return std::all_of(handles, handles + TPF_MBWR_RANKS, [](int32_t h) { return h == 0; });
  });
}

TEST(MbwrModule, TheLibraryStartCreatesAZeroedRecordInItsSlot) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  const TPF_mbwr *record = RecordIn(tpf);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->exp_factor, 0.0);
  EXPECT_EQ(record->user_count, 0);
  EXPECT_TRUE(AllHandlesZero(*record));
  // A second start in the same run keeps the record.
  EXPECT_EQ(tpf.Start(), 0);
  EXPECT_EQ(RecordIn(tpf), record);
}

TEST(MbwrModule, TenUserRanksThenAMessage) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  for (int expected = 14; expected <= 23; ++expected) EXPECT_EQ(mbwrx_add_user_fluid_(), expected);
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(mbwrx_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(), "\nReaching the maximum number of TPF MBWR user fluids (10).\n");
  EXPECT_EQ(RecordIn(tpf)->user_count, 10);
}

TEST(MbwrModule, TheEndOfTheRunResetsTheRecordAndKeepsIt) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  TPF_mbwr *record = RecordIn(tpf);
  ASSERT_NE(record, nullptr);
  mbwrx_add_user_fluid_();
  mbwrx_add_user_fluid_();
  record->exp_factor = 0.25;
  record->spl_p_t[1] = 7;
  record->spl_drho_p[23] = 9;
  ASSERT_EQ(tpf.EndRun(), 0);
  EXPECT_EQ(RecordIn(tpf), record);
  EXPECT_EQ(record->exp_factor, 0.0);
  EXPECT_EQ(record->user_count, 0);
  EXPECT_TRUE(AllHandlesZero(*record));
  // The next run starts its user ranks at 14 again.
  ASSERT_EQ(tpf.Start(), 0);
  EXPECT_EQ(mbwrx_add_user_fluid_(), 14);
}

TEST(MbwrModule, ResetOfANullRecordDoesNothing) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  FreeTPF_MBWR(0, nullptr);
  EXPECT_EQ(RecordIn(tpf)->user_count, 0);
}

TEST_F(MbwrR134a, TheFrontEndAnswersWithTheEngineForAFluidOnSlotOne) {
  int status = 0;
  const int fluid = TpfRun::Register(kR134aSlot + 1, 1, 0, &status);
  ASSERT_EQ(status, 0) << tpf.messages.err();
  ASSERT_GT(fluid, 0);
  struct Pair {
    double (*front)(const double *, const double *, const int *);
    qortest::MbwrFunction engine;
    const char *what;
  };
  const Pair pairs[] = {{&tpf_p_2_, &mbwrx_pressure_, "p"},
                        {&tpf_dpdv_2_, &mbwrx_dpdv_, "dp/dv"},
                        {&tpf_dpdt_2_, &mbwrx_dpdt_, "dp/dT"},
                        {&tpf_dudv_2_, &mbwrx_dudv_, "du/dv"}};
  for (const auto &s : qortest::kR134aStates)
    for (const Pair &p : pairs)
      EXPECT_EQ(p.front(&s.rho, &s.T, &fluid), Mbwr(p.engine, s.rho, s.T, kR134aRank, kR134aSlot))
          << p.what << " " << s.rho << " " << s.T;
}

}  // namespace
