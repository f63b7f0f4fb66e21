// The per-evaluation bookkeeping of the fluid-properties submodel and the
// per-fluid sums of its volumes: volume declarations, the evaluation counter
// and times kept by fluid 1, the warning flags cleared after the first
// evaluation, the mass and volume outputs the balances add into, and the
// connection check of a flow element.
#include <gtest/gtest.h>

#include <string>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/evaluation_memory.h"
#include "tpf/components/component_access.h"
#include "../support/component_fixture.h"
#include "tpf/flow/flow_record.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

class Bookkeeping : public qortest::WaterVolumes {
 protected:
  TpfFluid &Fluid(int of = 1) { return tpf_get_first_fluid_()[of]; }
  // A second water fluid, declared as number 2.
  int RegisterSecondFluid() {
    int status = 0;
    const int second = TpfRun::Register(qortest::kWaterSlot + 1, 2, 0, &status);
    EXPECT_EQ(status, 0);
    return second;
  }
};

TEST_F(Bookkeeping, LevelChambersAddUpAndCount) {
  int a = NewComponent(), b = NewComponent();
  const double Va = 0.2, Vb = 0.3;
  EXPECT_EQ(tpf_vol_rd_(&a, &Va), 1);
  EXPECT_EQ(tpf_vol_rd_(&b, &Vb), 2);
  EXPECT_DOUBLE_EQ(Fluid().level_volume, 0.5);
  EXPECT_EQ(Fluid().level_count, 2);
  EXPECT_EQ(Fluid().volume, 0.0);
  EXPECT_EQ(Record(a).is_level_chamber, 1);
  EXPECT_EQ(Record(b).volume, 0.3);
  EXPECT_EQ(Record(b).is_volume, 0);
}

TEST_F(Bookkeeping, OrdinaryVolumesAndTanksAddToTheFluidVolume) {
  int pipe = NewComponent(), chamber = NewComponent(), t1 = NewComponent(), t2 = NewComponent();
  const double Vp = 0.01, Vc = 0.5, V1 = 1.0, V2 = 2.0;
  tpf_vol_sum_(&pipe, &Vp);
  tpf_vol_ac_(&chamber, &Vc);
  tpf_vol_tank_(&t1, &t2, &V1, &V2);
  EXPECT_DOUBLE_EQ(Fluid().volume, 3.51);
  EXPECT_EQ(Fluid().level_count, 0);
  for (int c : {pipe, chamber}) {
    EXPECT_EQ(Record(c).is_volume, 1);
    EXPECT_EQ(Record(c).is_tank, 0);
  }
  EXPECT_EQ(Record(chamber).volume, 0.5);
  EXPECT_EQ(Record(t1).is_tank + Record(t2).is_tank, 2);
  EXPECT_EQ(Record(t1).volume, 1.0);
  EXPECT_EQ(Record(t2).volume, 2.0);
  EXPECT_EQ(Record(t1).is_volume, 0);
}

// A submodel whose fluid check failed still creates and declares its
// component before it ends the run: nothing is added to any fluid.
TEST_F(Bookkeeping, DeclarationOfAComponentWithoutFluidAddsNothing) {
  int c = NewComponent(-1);
  const double V = 0.4;
  tpf_vol_sum_(&c, &V);
  EXPECT_EQ(tpf_vol_rd_(&c, &V), 0);
  EXPECT_EQ(Record(c).volume, 0.4);
  EXPECT_EQ(Fluid().volume, 0.0);
  EXPECT_EQ(Fluid().level_volume, 0.0);
}

// Fluid 1 counts evaluations: the sixth sets past_start. It also keeps the
// evaluation times and marks the first evaluation, here and in the flow
// module.
TEST_F(Bookkeeping, FluidOneCountsEvaluationsAndKeepsTimes) {
  const struct {
    bool first;
    double t;
    int count, past_start, first_eval;
    double time_prev;
  } steps[] = {
      {true, 0.0, 1, 0, 1, 0.0},    {false, 0.5, 2, 0, 0, 0.0}, {false, 1.0, 3, 0, 0, 0.5},
      {false, 1.0, 4, 0, 0, 1.0},   {false, 2.0, 5, 0, 0, 1.0}, {false, 3.0, 6, 1, 0, 2.0},
      {false, 4.0, 7, 1, 0, 3.0},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.count);
    if (s.first) tpf.run.firstCall();
    else tpf.run.free();
    SetTimeAtThisStep(s.t);
    ASSERT_EQ(Bookkeep(0), 0);
    EXPECT_EQ(Registry().eval_count, s.count);
    EXPECT_EQ(Registry().past_start, s.past_start);
    EXPECT_EQ(Registry().first_eval, s.first_eval);
    EXPECT_EQ(Registry().time_now, s.t);
    EXPECT_EQ(Registry().time_prev, s.time_prev);
    EXPECT_EQ(tpf::FlowRecord()->first_call, s.first ? 1 : 0);
  }
}

// Only fluid 1 counts; every fluid records the evaluation's flag and its
// outputs.
TEST_F(Bookkeeping, OtherFluidsRecordTheFlagButDoNotCount) {
  ASSERT_EQ(RegisterSecondFluid(), 2);
  tpf.run.free();
  ASSERT_EQ(Bookkeep(5, 2), 0);
  EXPECT_EQ(Registry().fp_flag, 5);
  EXPECT_EQ(Registry().eval_count, 0);
  EXPECT_EQ(Registry().mass_out[2], &mass[2]);
  EXPECT_EQ(Registry().volume_out[2], &volume[2]);
  EXPECT_EQ(mass[2], 0.0);
  EXPECT_EQ(volume[2], 0.0);
  EXPECT_EQ(Registry().charge_pass, 0);
  ASSERT_EQ(Bookkeep(0, 1), 0);
  EXPECT_EQ(Registry().fp_flag, 0);
  EXPECT_EQ(Registry().eval_count, 1);
}

// A warning lasts until fluid 1's next bookkeeping after the first
// evaluation; a fatal flag stays.
TEST_F(Bookkeeping, LaterEvaluationsClearWarningsButNotFatalFlags) {
  ASSERT_EQ(RegisterSecondFluid(), 2);
  const int warned = NewComponent(), fatal = NewComponent();
  Record(warned).state = TPF_STATE_WARNING;
  Record(fatal).state = TPF_STATE_FATAL;
  const struct {
    const char *what;
    bool first;
    int of;
    int warned_after;
  } steps[] = {
      {"first evaluation, fluid 1", true, 1, TPF_STATE_WARNING},
      {"later evaluation, fluid 2", false, 2, TPF_STATE_WARNING},
      {"later evaluation, fluid 1", false, 1, TPF_STATE_NORMAL},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.what);
    if (s.first) tpf.run.firstCall();
    else tpf.run.free();
    ASSERT_EQ(Bookkeep(0, s.of), 0);
    EXPECT_EQ(Record(warned).state, s.warned_after);
    EXPECT_EQ(Record(fatal).state, TPF_STATE_FATAL);
  }
}

// A warning that a restore of the evaluation memories puts back lasts one
// evaluation again: the bookkeeping after a Jacobian column clears it as it
// cleared the warning itself, though it found nothing to clear in between.
TEST_F(Bookkeeping, WarningsPutBackByARestoreAreClearedAgain) {
  const int warned = NewComponent();
  tpf.run.firstCall();
  ASSERT_EQ(Bookkeep(0, 1), 0);
  tpf.run.free();
  Record(warned).state = TPF_STATE_WARNING;
  tpf::NoteStateRaised();  // as the state solve's notice raises it
  // Read through the view: the whole list handed out would put every
  // record back.
  const auto state = [warned] { return tpf::ComponentView(warned).state; };
  qor::JacobianMemoryScope memories;  // the snapshot holds the warning
  ASSERT_EQ(Bookkeep(0, 1), 0);
  EXPECT_EQ(state(), TPF_STATE_NORMAL);
  ASSERT_EQ(Bookkeep(0, 1), 0);  // nothing left to clear
  memories.BeforePerturbation();
  memories.BeforePerturbation();  // the snapshot put back
  EXPECT_EQ(state(), TPF_STATE_WARNING);
  ASSERT_EQ(Bookkeep(0, 1), 0);
  EXPECT_EQ(state(), TPF_STATE_NORMAL);
}

// The balances add density x volume and the volume in litres into the
// outputs the same evaluation's bookkeeping registered, per fluid; the next
// bookkeeping starts them at 0 again.
TEST_F(Bookkeeping, MassAndVolumeSumsGoToTheComponentsFluid) {
  ASSERT_EQ(RegisterSecondFluid(), 2);
  int a = NewComponent(1), b = NewComponent(1), other = NewComponent(2);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Bookkeep(0, 1), 0);
    ASSERT_EQ(Bookkeep(0, 2), 0);
    const double ma = 500.0 * 0.2, mb = 2.0 * 0.3, mo = 7.0, Va = 0.2, Vb = 0.3, Vo = 0.05;
    tpf_mass_sum_(&a, &ma);
    tpf_mass_sum_(&b, &mb);
    tpf_mass_sum_(&other, &mo);
    tpf_vol_sum_var_(&a, &Va);
    tpf_vol_sum_var_(&b, &Vb);
    tpf_vol_sum_var_(&other, &Vo);
    EXPECT_DOUBLE_EQ(mass[1], 100.6);
    EXPECT_DOUBLE_EQ(volume[1], 500.0);
    EXPECT_DOUBLE_EQ(mass[2], 7.0);
    EXPECT_DOUBLE_EQ(volume[2], 50.0);
  }
}

// Before any bookkeeping of the run there is no output to add into.
TEST_F(Bookkeeping, SumsBeforeAnyBookkeepingAreDropped) {
  int c = NewComponent();
  const double m = 3.0;
  tpf_mass_sum_(&c, &m);
  tpf_vol_sum_var_(&c, &m);
  EXPECT_EQ(mass[1], -1.0);
  EXPECT_EQ(volume[1], -1.0);
}

TEST_F(Bookkeeping, ConnectionCheckRefusesAComponentOfAnotherFluid) {
  ASSERT_EQ(RegisterSecondFluid(), 2);
  int c = NewComponent(2);
  int own = 2, first = 1;
  tpf.messages.clear();
  EXPECT_EQ(tpf_continuity_(&c, &own), 0);
  EXPECT_EQ(tpf.messages.err(), "");
  EXPECT_EQ(tpf_continuity_(&c, &first), 1);
  EXPECT_EQ(tpf.messages.err(),
            "\nThere are at least two components connected together"
            "\nwich have two different index of fluid "
            "\nThis is not allowed. \n");
}

TEST_F(Bookkeeping, UnregisteredFluidEndsTheRun) {
  for (int of : {0, 3, -1, 1000}) {
    SCOPED_TRACE(of);
    double m = 0, v = 0;
    const int flag = 0;
    EXPECT_EQ(TpfRun::Guard([&] { tpf_getmass_(&m, &v, &of, &flag); }), 1);
    EXPECT_NE(tpf.messages.err().find("is not registered"), std::string::npos);
  }
}

}  // namespace
