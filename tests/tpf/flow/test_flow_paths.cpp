// Flow paths: the unordered lookup of a pair of components, the flow
// module's user slots, the smooth maximum and the getters.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/tpf_fixture.h"

namespace {

using qortest::TpfRun;

// Each test starts the library in SetUp; Register passes copies because tpf_init_adiab_ takes
// pointers, and it returns the path index.
class FlowPaths : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tpf.Start(), 0); }
  static TPF_flow &Flow() { return *tpf::FlowRecord(); }
  static int Register(int c1, int c2) { return tpf_init_adiab_(&c1, &c2); }
  TpfRun tpf;
};

// (3, 5), (5, 3) and (3, 5) again all return index 0, and (3, 4) gets 1 in either order. Only two
// paths exist, and the first keeps components 3 then 5 as first registered, with every loss and
// flag starting at zero.
TEST_F(FlowPaths, APairIsOnePathInEitherOrderAndKeepsItsCreatorsOrder) {
  EXPECT_EQ(Register(3, 5), 0);
  EXPECT_EQ(Register(5, 3), 0);
  EXPECT_EQ(Register(3, 5), 0);
  EXPECT_EQ(Register(3, 4), 1);
  EXPECT_EQ(Register(4, 3), 1);
  ASSERT_EQ(Flow().path_count, 2);
  const TpfFlowPath &p = Flow().paths[0];
  EXPECT_EQ(p.cnum_1, 3);
  EXPECT_EQ(p.cnum_2, 5);
  EXPECT_EQ(p.zeta, 0.0);
  EXPECT_EQ(p.zeta_12, 0.0);
  EXPECT_EQ(p.zeta_21, 0.0);
  EXPECT_EQ(p.eps_rel, 0.0);
  EXPECT_EQ(p.grav, 0.0);
  EXPECT_EQ(p.singular_type, 0);
  EXPECT_EQ(p.has_lo_vo, 0);
  EXPECT_EQ(p.msg_printed, 0);
}

// A component paired with itself is never matched to an earlier path: each registration appends a
// new one.
TEST_F(FlowPaths, AComponentPairedWithItselfGetsANewPathEachTime) {
  EXPECT_EQ(Register(2, 2), 0);
  EXPECT_EQ(Register(2, 2), 1);
  EXPECT_EQ(Flow().path_count, 2);
}

// Fifty registrations force the list to grow. Looking each pair up again in reversed order must
// return the same index and the G written before, so growth keeps the earlier entries.
TEST_F(FlowPaths, IndicesAndContentsStayWhileTheListGrows) {
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Register(i, i + 100), i);
    Flow().paths[i].G = i + 0.5;
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Register(i + 100, i), i);
    EXPECT_EQ(Flow().paths[i].G, i + 0.5);
  }
}

// EndRun empties the list and restores first_call 1, so the next run numbers its paths from 0
// again.
TEST_F(FlowPaths, TheNextRunStartsWithoutPaths) {
  Register(0, 1);
  Register(1, 2);
  ASSERT_EQ(tpf.EndRun(), 0);
  EXPECT_EQ(Flow().first_call, 1);
  EXPECT_EQ(Flow().path_count, 0);
  EXPECT_EQ(Register(1, 2), 0);
}

// Ten user fluids take slots 35 to 44 silently. The eleventh returns -1, appends one line to the
// error stream, and leaves the count at 10.
TEST_F(FlowPaths, UserSlotsRunFrom35AndTheEleventhIsRefused) {
  const std::string before = tpf.messages.err();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tpf_flow_add_user_fluid_(), 35 + i);
  EXPECT_EQ(tpf.messages.err(), before);
  EXPECT_EQ(tpf_flow_add_user_fluid_(), -1);
  EXPECT_EQ(tpf.messages.err(),
            before + "\nReaching the maximum number of TPF user fluids (10).\n");
  EXPECT_EQ(Flow().user_fluid_count, 10);
}

TEST_F(FlowPaths, GettersAndSetterReachTheScratchFields) {
  Register(0, 1);
  TPF_flow &f = Flow();
  f.mu = 1.5e-3;
  f.mu_dukler = 2.5e-3;
  f.sv = 1e-3;
  f.enth = 4e5;
  f.flag = 2;
  f.is_tpf = 1;
  // getdebit hands back the paths array itself, not a copy of it.
  EXPECT_EQ(tpf_flow_getdebit_(), f.paths);
  EXPECT_EQ(tpf_flow_getcnum_(), tpf_get_first_cnum_());
  EXPECT_EQ(tpf_flow_getmu_(), 1.5e-3);
  EXPECT_EQ(tpf_flow_getmu_dukler_(), 2.5e-3);
  EXPECT_EQ(tpf_flow_getsv_(), 1e-3);
  EXPECT_EQ(tpf_flow_getenth_(), 4e5);
  EXPECT_EQ(tpf_flow_getflag_(), 2);
  EXPECT_EQ(tpf_flow_getis_tpf_(), 1);
  tpf_flow_setis_nan_(1);
  EXPECT_EQ(tpf_flow_getis_nan_(), 1);
}

TEST_F(FlowPaths, AnUnregisteredPathIndexEndsTheRunWithAMessage) {
  Register(0, 1);
  double G = 1.0, dp = 0, ddp = 0;
  // Only path 0 exists, so index 3 is out of range; Guard returns 1 because the call ends the run.
  EXPECT_EQ(TpfRun::Guard([&] { tpf_singular_dp_(G, &dp, &ddp, 1, 0.01, 0, 1, 3, 1); }), 1);
  EXPECT_NE(tpf.messages.err().find("tpf_singular_dp_: flow path 3 is not registered (1 paths)."),
            std::string::npos);
}

// Without Start there is no flow record, so registration ends the run with a message.
TEST(TpfFlowPathsBeforeStart, RegistrationBeforeTheLibraryStartEndsTheRun) {
  TpfRun tpf;
  EXPECT_EQ(TpfRun::Guard([] {
              int a = 0, b = 1;
              tpf_init_adiab_(&a, &b);
            }),
            1);
  EXPECT_NE(tpf.messages.err().find("tpf_init_adiab_: the two-phase flow module is not started."),
            std::string::npos);
}

double Smooth(double a, double b, double w) { return tpf_smooth_(&a, &b, &w); }

// Outside the band (|z| > 42) the larger argument comes back exactly. With a = b the result is a
// (1 + w), so 2 gives 2.2, and a = 0 gives max(0, b) rather than a division by zero.
TEST(TpfSmoothMaximum, FollowsTheLargerArgumentWithABandOfRelativeWidthW) {
  struct Row {
    double a, b, w, expected, abs_tol;
    const char *why;
  } rows[] = {
      {1, 3, 0.1, 3.0000001376, 1e-10, "inside the band, just above b"},
      {1, 3, 0.01, 3.0, 0.0, "above the band (z > 42): b exactly"},
      {3, 1, 0.1, 3.0042394, 1e-7, "inside the band, just above a"},
      {3, 1, 0.01, 3.0, 0.0, "below the band (z < -42): a exactly"},
      {2, 2, 0.1, 2.2, 1e-12, "a (1 + w) at b = a"},
      {3.66, 0, 0.1, 3.6605154, 1e-7, "a laminar Nusselt number against no boiling"},
      {0, 0, 0.1, 0.0, 0.0, "a = 0: the limit max(0, b), not 0/0"},
      {0, 5, 0.1, 5.0, 0.0, "a = 0: the limit max(0, b), not infinity/infinity"},
      {0, -5, 0.1, 0.0, 0.0, "a = 0: the limit max(0, b)"},
  };
  for (const Row &r : rows) {
    const double s = Smooth(r.a, r.b, r.w);
    // The NaN check comes first, so a 0/0 or inf/inf form fails clearly instead of through
    // EXPECT_NEAR.
    EXPECT_FALSE(std::isnan(s)) << r.why;
    EXPECT_NEAR(s, r.expected, r.abs_tol) << "(" << r.a << ", " << r.b << ", " << r.w << "): " << r.why;
  }
}

}  // namespace
