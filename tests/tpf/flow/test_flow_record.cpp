// The flow module's record: created with first_call 1 and no path, reset to
// that at the end of the run, and the per-evaluation flags of a flow function.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/tpf_fixture.h"

namespace {

using qortest::TpfRun;

// The record is reached through the global system's property slot named TPF_flow, the same slot
// FreeTPF_FLOW must leave it in.
TPF_flow *Flow() {
  return static_cast<TPF_flow *>(GetGlobalSystem()->propertySlots[QorGetPropertyIndex("TPF_flow")]);
}

// start_flow_ alone, with no prior Start, creates the record with first_call 1 and everything else
// zero or null.
TEST(TpfFlowRecord, StartCreatesTheRecordForTheFirstEvaluation) {
  TpfRun tpf;
  ASSERT_EQ(TpfRun::Guard([] { start_flow_(); }), 0);
  TPF_flow *flow = Flow();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->first_call, 1);
  EXPECT_EQ(flow->path_count, 0);
  EXPECT_EQ(flow->paths, nullptr);
  EXPECT_EQ(flow->user_fluid_count, 0);
  EXPECT_EQ(flow->mu, 0.0);
}

TEST(TpfFlowRecord, EndOfRunFreesThePathsAndRestoresTheInitialValues) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  TPF_flow *flow = Flow();
  flow->first_call = 0;
  flow->path_count = 2;
  // calloc is used so that FreeTPF_FLOW can free the paths it is handed.
  flow->paths = static_cast<TpfFlowPath *>(std::calloc(2, sizeof(TpfFlowPath)));
  flow->user_fluid_count = 3;
  flow->enth = 2.5e6;
  flow->is_nan = 1;
  FreeTPF_FLOW(0, flow);
  EXPECT_EQ(flow->first_call, 1);
  EXPECT_EQ(flow->path_count, 0);
  EXPECT_EQ(flow->paths, nullptr);
  EXPECT_EQ(flow->user_fluid_count, 0);
  EXPECT_EQ(flow->enth, 0.0);
  EXPECT_EQ(flow->is_nan, 0);
  EXPECT_EQ(Flow(), flow);  // still in its slot
}

TEST(TpfFlowRecord, FirstCallFollowsTheRunsFirstEvaluation) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  // maz_flow_ copies whether the run is at its first evaluation: after firstCall() it sets 1,
  // after free() 0.
  tpf.run.firstCall();
  maz_flow_();
  EXPECT_EQ(Flow()->first_call, 1);
  tpf.run.free();
  maz_flow_();
  EXPECT_EQ(Flow()->first_call, 0);
}

TEST(TpfFlowRecord, FlowInitTakesTheEvaluationsFlagAndClearsTheIndicators) {
  TpfRun tpf;
  ASSERT_EQ(tpf.Start(), 0);
  Flow()->is_nan = 1;
  Flow()->dir_change = 1;
  // flow_init_ sets flag to 1 while the run is locked and to 0 when it is free, and clears is_nan
  // and dir_change each time.
  tpf.run.locked();
  flow_init_();
  EXPECT_EQ(Flow()->flag, 1);
  EXPECT_EQ(Flow()->is_nan, 0);
  EXPECT_EQ(Flow()->dir_change, 0);
  tpf.run.free();
  flow_init_();
  EXPECT_EQ(Flow()->flag, 0);
}

TEST(TpfFlowRecord, FlowFunctionsBeforeTheLibraryStartEndTheRunWithAMessage) {
  TpfRun tpf;
  // Before Start, flow_init_ ends the run and names itself in the message.
  EXPECT_EQ(TpfRun::Guard([] { flow_init_(); }), 1);
  EXPECT_NE(tpf.messages.err().find("flow_init_: the two-phase flow module is not started."),
            std::string::npos);
}

}  // namespace
