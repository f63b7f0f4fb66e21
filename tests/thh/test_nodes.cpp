// The node table: registration with its checks, the cache and the attach
// operations that refill it, nodes of callers without registration, growth
// of the table, lookups by id and the release at the end of the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/discontinuities/state_locks.h"
#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

// Keeps tfregisternode2_'s in and out arguments as members, so a case can set expected and xuInit
// before registering and read id and status afterwards.
struct Nodes : ::testing::Test, ThhRun {
  // An expected of -1 accepts any gas option without the gas check. An xuInit of 2 makes
  // registration check the initial undissolved fraction, as the undissolved rows show.
  int expected = -1, xuInit = 1, status = 0;
  double id = -1.0;

  // Registers a kind-1 node (variables not states) of fluid n.
  int RegisterNode(double *p, double *T, double *xg, double *xu, int n, const char *owner = "PIPE",
                   int instance = 3, int kind = 1) {
    // Reset before each call so a status left by an earlier registration is never returned.
    status = 0;
    const int exit = Status([&] {
      tfregisternode2_(p, T, xg, xu, &n, kind, &id, &expected, &xuInit, &status, owner, instance);
    });
    // When the run ends, the result is 100 plus the exit status, for example 101. This keeps it
    // apart from the status codes 0, 1 and 2.
    return exit != 0 ? 100 + exit : status;
  }
  // Returns the global node table, creating it on first use.
  static THH_Nodes &Table() { return *InitGlobalThhNodesIfNecessary(); }
  // Water with 2 % gas as fluids 1, 2 and 3 of gas options 1, 2 and 3.
  static void RegisterFluidsOfEveryGasOption() {
    auto c = qortest::WaterCharacteristic();
    c[59] = 2.0;
    double tau = 1.0;
    for (int n = 1; n <= 3; ++n) {
      ASSERT_EQ(Register(c, n), 0);
      int option = n;
      // Gives fluid n gas option n with both time constants 1.0, so fluids 1, 2 and 3 cover
      // options 1, 2 and 3.
      ASSERT_EQ(tfsetaerdyn_(&option, &tau, &tau, &n), 0);
    }
  }
};

// Copies the values into locals because tfrhopti_ takes pointers.
double RhoAt(double p, double T, int n) { return tfrhopti_(&p, &T, &n); }

TEST_F(Nodes, RegistrationFillsTheCacheThatOnlyAChangedStateRefills) {
  Water(3);
  double p = 2e5, T = 20.0, xg = 0.0, xu = 0.0;
  ASSERT_EQ(RegisterNode(&p, &T, &xg, &xu, 3), 0);
  // The first node gets id 0, written as a double.
  EXPECT_EQ(id, 0.0);
  ThhNode &node = *GetThhNode(0);
  // Registration fills the rho, theta, h and mu caches at once and keys them by the state in
  // 761-762.
  EXPECT_EQ(node.rhoValid + node.thetaValid + node.hValid + node.muValid, 4);
  EXPECT_EQ(node.pKey, 2e5);
  EXPECT_EQ(node.TKey, 20.0);
  EXPECT_EQ(node.kind, 1);
  EXPECT_STREQ(node.name, "PIPE");
  EXPECT_EQ(node.instance, 3);
  EXPECT_EQ(node.xg, &node.xgLocal);  // gas option 1: the node's own fractions
  const double rho0 = RhoAt(2e5, 20.0, 3);
  EXPECT_EQ(tfrhoid_(&id), rho0);
  EXPECT_EQ(tfhid_(&id), tfhpti_(&p, &T, &node.fi));

  p = 3e7;  // the cache is not keyed by the evaluations
  EXPECT_EQ(tfrhoid_(&id), rho0);
  // An export re-keys the node to the current state and refills it; the call returns the id it was
  // given.
  EXPECT_EQ(tfexportnode_(&p, &T, &xg, &xu, &id), id);
  EXPECT_EQ(GetThhNode(0)->pKey, 3e7);
  EXPECT_EQ(tfrhoid_(&id), RhoAt(3e7, 20.0, 3));
  // At 3e7 Pa the water is denser than at 2e5 Pa, which proves the refill used the new pressure.
  EXPECT_GT(tfrhoid_(&id), rho0);

  GetThhNode(0)->rhoCached = 123.0;  // marks the cache: an unchanged state keeps it
  double dp = 0, dT = 0, dxg = 0, dxu = 0;
  (void)tfexportnode_(&p, &T, &xg, &xu, &id);
  // The state equals the keys, so the marked 123.0 survives. Changing T to 40 degC then refills.
  tfsetnodeadd_(&id, &p, &T, &xg, &xu, &dp, &dT, &dxg, &dxu);
  EXPECT_EQ(tfrhoid_(&id), 123.0);
  T = 40.0;
  tfsetnodeadd_(&id, &p, &T, &xg, &xu, &dp, &dT, &dxg, &dxu);
  EXPECT_EQ(tfrhoid_(&id), RhoAt(3e7, 40.0, 3));
  // The node writes through to the dp and dT variables given to tfsetnodeadd_, so the test's
  // locals change.
  tfnode_set_dp_(GetThhNode(0), 5.0);
  tfnode_set_dt_(GetThhNode(0), 6.0);
  EXPECT_EQ(dp, 5.0);
  EXPECT_EQ(dT, 6.0);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Nodes, NodeOfACallerWithoutRegistrationIsCreatedOnTheFirstCallOnly) {
  Water(3);
  int n = 3;
  double p = 2e5, T = 20.0, idIn = -1.0, idOut = -7.0;
  // During the first call, an idIn of -1 creates a kind-2 node and returns its id 0 in idOut.
  run.firstCall();
  tfnodeupdate_(&p, &T, &n, &idIn, &idOut);
  EXPECT_EQ(idOut, 0.0);
  EXPECT_EQ(Table().count, 1);
  EXPECT_EQ(GetThhNode(0)->kind, 2);
  EXPECT_EQ(tfrhoid_(&idOut), RhoAt(2e5, 20.0, 3));

  // After the first call no node is created. The same node 0 is reused and re-attached to p2 and
  // T2.
  run.free();
  double p2 = 4e7, T2 = 60.0;
  tfnodeupdate_(&p2, &T2, &n, &idIn, &idOut);
  EXPECT_EQ(Table().count, 1);
  EXPECT_EQ(idOut, 0.0);
  EXPECT_EQ(tfrhoid_(&idOut), RhoAt(4e7, 60.0, 3));

  // With an id given, only the pressure is re-attached.
  double p3 = 1e5, T3 = 5.0, idGiven = 0.0, idBack = -1.0;
  tfnodeupdate_(&p3, &T3, &n, &idGiven, &idBack);
  EXPECT_EQ(idBack, 0.0);
  // Only the pressure pointer moves to p3. T still points to T2, so rho is taken at 1e5 Pa and 60
  // degC.
  EXPECT_EQ(GetThhNode(0)->p, &p3);
  EXPECT_EQ(GetThhNode(0)->T, &T2);
  EXPECT_EQ(tfrhoid_(&idBack), RhoAt(1e5, 60.0, 3));
}

TEST_F(Nodes, GrowingTheTableKeepsEveryNodeOnItsOwnOrItsOwnersFractions) {
  RegisterFluidsOfEveryGasOption();
  // A registration builds the node's isentropic-temperature spline, which
  // this test of the table does not need: callback fluids build none.
  for (int n = 1; n <= 3; ++n) Fluid(n).userMode = 2;
  // A thousand registrations force the table to grow, and every node must keep its pointers into
  // the owner's vectors.
  const int count = 1000;
  // The owners' variables never move.
  std::vector<double> p(count, 1e5), T(count, 20.0), xg(count), xu(count);
  xuInit = 2;
  for (int k = 0; k < count; ++k) {
    // xg runs from 1e-5 to 1e-2, and xu is half of it, so xu never exceeds xg.
    xg[k] = 1e-5 * (k + 1);
    xu[k] = 0.5 * xg[k];
    p[k] = 1e5 + 100.0 * k;
    // The fluid cycles 1, 2, 3, and so does the gas option.
    ASSERT_EQ(RegisterNode(&p[k], &T[k], &xg[k], &xu[k], 1 + k % 3), 0) << k;
    ASSERT_EQ(id, k);
  }
  EXPECT_EQ(Table().count, count);
  const double xgDefault = Fluid(1).xgDefault;
  for (int k = 0; k < count; ++k) {
    double kid = k + 0.75;  // truncated towards zero
    ThhNode &node = *tfgetnode_(&kid);
    ASSERT_EQ(tffinodeid_(&kid), 1 + k % 3);
    EXPECT_EQ(node.p, &p[k]);
    // Option 1 keeps both fractions local and reads the fluid's default xg. Option 2 takes the
    // owner's xg with a local xu. Option 3 takes both from the owner.
    switch (k % 3) {
      case 0:
        EXPECT_EQ(node.xg, &node.xgLocal) << k;
        EXPECT_EQ(node.xu, &node.xuLocal) << k;
        EXPECT_EQ(tfxgid_(&kid), xgDefault) << k;
        break;
      case 1:
        EXPECT_EQ(node.xg, &xg[k]) << k;
        EXPECT_EQ(node.xu, &node.xuLocal) << k;
        EXPECT_EQ(tfxgid_(&kid), xg[k]) << k;
        break;
      default:
        EXPECT_EQ(node.xg, &xg[k]) << k;
        EXPECT_EQ(node.xu, &xu[k]) << k;
        EXPECT_EQ(tfxuid_(&kid), xu[k]) << k;
    }
    // Nodes on their own undissolved fraction hold its equilibrium value.
    if (k % 3 != 2) {
      EXPECT_EQ(tfxuid_(&kid), node.xuLocal) << k;
      // The equilibrium undissolved fraction is theta times xg.
      EXPECT_EQ(tfxueqid_(&kid), tfthetaid_(&kid) * tfxgid_(&kid)) << k;
    }
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Nodes, RegistrationChecksTheGasSettings) {
  RegisterFluidsOfEveryGasOption();
  // Gas volume fraction at the reference state: xg rhoRef / (xg rhoRef +
  // (1 - xg) 1.2) is 0.077 at xg 1e-4 and 0.143 at 2e-4.
  struct Case {
    const char *why;
    int fluid, expected, xuInit;
    const char *owner;
    double xg, xu;
    int result;  // status, or 100 + exit status
    const char *err;
  };
  const Case cases[] = {
      {"expected option differs", 1, 2, 1, "PIPE", 0.0, 0.0, 101,
       "Your fluid properties settings were not properly propagated to submodel PIPE instance 3.\n"
       " Please recompile your system.\n"},
      {"expected option differs, no owner", 1, 2, 1, nullptr, 0.0, 0.0, 101,
       "Your fluid properties settings were not properly propagated.\nPlease recompile your "
       "system.\n"},
      {"total fraction above 1", 2, 2, 1, "PIPE", 1.2, 0.0, 2,
       "\nTotal gas mass fraction must be in range [0; 1e+6] mg/kg.\n"},
      {"total fraction below 0", 3, 3, 1, "PIPE", -0.1, 0.0, 2,
       "\nTotal gas mass fraction must be in range [0; 1e+6] mg/kg.\n"},
      {"undissolved fraction below 0", 3, 3, 2, "PIPE", 0.0, -0.1, 2,
       "\nInitial undissolved gas mass fraction must be in range [0; 1e+6] mg/kg.\n"},
      {"undissolved above total", 3, 3, 2, "PIPE", 1e-5, 2e-5, 2,
       "\nInitial undissolved gas mass fraction cannot be greater than total gas mass "
       "fraction.\n"},
      {"very high gas content", 2, 2, 1, "PIPE", 2e-4, 0.0, 1,
       "\nInitial total gas mass fraction is very high.\n"},
      {"high but not very high", 2, 2, 1, "PIPE", 1e-4, 0.0, 0, ""},
      {"any option accepted without the gas check", 2, -1, 1, "PIPE", 2e-4, 0.0, 0, ""},
  };
  // All cases share one fixture and its node table. Each case clears the capture and sets expected
  // and xuInit before registering.
  for (const Case &k : cases) {
    capture.clear();
    double p = 2e5, T = 20.0, xg = k.xg, xu = k.xu;
    expected = k.expected;
    xuInit = k.xuInit;
    EXPECT_EQ(RegisterNode(&p, &T, &xg, &xu, k.fluid, k.owner), k.result) << k.why;
    EXPECT_EQ(capture.err(), k.err) << k.why;
  }
}

TEST_F(Nodes, RegistrationStopsAtAnInvalidModeOrGasOption) {
  ThFluidProp &w = Water(3);
  double p = 2e5, T = 20.0, xg = 0.0, xu = 0.0;
  w.tempMode = 6;
  // Temperature mode 6 gives status 2, and node 0 is left with its caches empty.
  EXPECT_EQ(RegisterNode(&p, &T, &xg, &xu, 3), 2);
  EXPECT_EQ(GetThhNode(0)->rhoValid, 0);  // stopped before the cache
  w.tempMode = 1;
  w.aeropt = 4;
  // Gas option 4 ends the run, and the message names the owner TANK instance 9.
  EXPECT_EQ(RegisterNode(&p, &T, &xg, &xu, 3, "TANK", 9), 101);
  EXPECT_EQ(capture.err(),
            "tfregisternode2 has been called with an invalid value of aeropt\nthis should not "
            "happen.\nFatal error in submodel TANK instance 9.\nTerminating the program.\n");
}

TEST_F(Nodes, StateNodesSetTheirStatesEnableFlagsAndErrorTests) {
  ThFluidProp &w = Water(3);
  int two = 2, n = 3;
  double tau = 1.0;
  // Gas option 2 makes the total gas a state, which is y[1] below.
  ASSERT_EQ(tfsetaerdyn_(&two, &tau, &tau, &n), 0);
  w.tempMode = 3;
  w.initTempOption = 1;
  w.ambientTemperature = 25.0;
  double *y = run.system()->y;
  y[0] = 20.0;  // temperature state
  y[1] = 1e-5;  // total gas state
  double p = 2e5, xu = 0.0;
  int zero = 0;
  // Kind 0 registers a state node whose temperature and total gas point into the state vector.
  ASSERT_EQ(RegisterNode(&p, &y[0], &y[1], &xu, 3, "VOL", 1, 0), 0);
  EXPECT_EQ(y[0], 25.0);  // ambient start, then mode 3 keeps it
  // State 0's status is 0 under temperature mode 3 and becomes 1 after registering under mode 1.
  EXPECT_EQ(getStateStatus_(&zero), 0);
  w.tempMode = 1;
  ASSERT_EQ(RegisterNode(&p, &y[0], &y[1], &xu, 3, "VOL", 2, 0), 0);
  EXPECT_EQ(getStateStatus_(&zero), 1);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Nodes, IndicesOutsideTheTableEndTheRun) {
  Water(3);
  double p = 2e5, T = 20.0, xg = 0.0, xu = 0.0;
  ASSERT_EQ(RegisterNode(&p, &T, &xg, &xu, 3), 0);
  const std::function<void()> calls[] = {
      [] { double i = 1.0; (void)tfrhoid_(&i); },
      [] { double i = -1.0; (void)tfgetnode_(&i); },
      [] { (void)GetThhNode(7); },
      [] { double i = 1e300; (void)tfxgid_(&i); },
      [] { double i = 2.0, q = 0, t = 0, g = 0, u = 0; (void)tfexportnode_(&q, &t, &g, &u, &i); },
  };
  // The value 1e300 is reported as node -1. Every other index is reported as given.
  const char *messages[] = {"node 1 does", "node -1 does", "node 7 does", "node -1 does",
                            "node 2 does"};
  for (size_t k = 0; k < std::size(calls); ++k) {
    capture.clear();
    EXPECT_EQ(Status(calls[k]), 1) << k;
    EXPECT_NE(capture.err().find(messages[k]), std::string::npos) << capture.err();
    EXPECT_NE(capture.err().find("(1 nodes are registered).\n"), std::string::npos) << k;
  }
  // The capture is cleared on every pass, so only the last call's message remains.
  EXPECT_EQ(capture.err(),
            "\nThermal-hydraulic node 2 does not exist (1 nodes are registered).\n");
}

TEST_F(Nodes, GasOptionThreeExportCarriesVapourIntoTheUndissolvedFraction) {
  ThFluidProp &w = Water(3);
  int three = 3, n = 3;
  double tau = 1.0;
  ASSERT_EQ(tfsetaerdyn_(&three, &tau, &tau, &n), 0);
  xuInit = 2;
  double p = 2e5, T = 20.0, xg = 0.02, xu = 0.0;
  ASSERT_EQ(RegisterNode(&p, &T, &xg, &xu, 3), 0);
  p = 45000.0;  // half-way between pvapl and pvaph: phi = 0.5
  (void)tfexportnode_(&p, &T, &xg, &xu, &id);
  // xu = phi * xg = 0.5 * 0.02 = 0.01.
  EXPECT_NEAR(xu, 0.01, 1e-17);
  // After the export, the node's undissolved fraction points at the export's xu, and its key holds
  // that value.
  EXPECT_EQ(GetThhNode(0)->xu, &xu);
  EXPECT_EQ(GetThhNode(0)->xuKey, xu);
  EXPECT_EQ(w.aeropt, 3);
}

TEST_F(Nodes, FluidQueriesWithoutARecord) {
  Water(3);
  int missing = 99;
  const std::string lines =
      "Impossible to retrieve thermal-hydraulic fluid # 99\nPlease check your input value.\n";
  // A missing fluid prints its lines and returns a fallback: -1 for mode and initial option, and
  // 20.0 for the ambient temperature.
  EXPECT_EQ(tfgetmode_(&missing), -1);
  EXPECT_EQ(capture.err(), "Error in tfgetmode.\n" + lines);
  capture.clear();
  EXPECT_EQ(tfgetinittemp_(&missing), -1);
  EXPECT_EQ(capture.err(), "Error in tfgetinittemp.\n" + lines);
  capture.clear();
  EXPECT_EQ(tfgetambt_(&missing), 20.0);
  EXPECT_EQ(capture.err(), "Error in tfgetambt.\n" + lines);
  int n = 3;
  // Water(3) sets up mode 1, initial option 0 and an ambient temperature of 20 degC.
  EXPECT_EQ(tfgetmode_(&n), 1);
  EXPECT_EQ(tfgetinittemp_(&n), 0);
  EXPECT_EQ(tfgetambt_(&n), 20.0);
}

TEST_F(Nodes, LongOwnerNamesAreCut) {
  Water(3);
  const std::string owner(600, 'x');
  double p = 2e5, T = 20.0, xg = 0.0, xu = 0.0;
  ASSERT_EQ(RegisterNode(&p, &T, &xg, &xu, 3, owner.c_str()), 0);
  // A 600-character owner is stored as its first 511 characters.
  EXPECT_EQ(std::string(tfnode_get_name_(GetThhNode(0))), owner.substr(0, 511));
}

// A global is needed because the hook is a plain function pointer that cannot carry state.
int freedNodes = 0;
void CountFreedNode(ThhNode *) { ++freedNodes; }

TEST_F(Nodes, EndOfRunCallsTheNodeFreeHookOfNodesWithAUserPointer) {
  Water(3);
  Water(4);  // the records may move: fetch fluid 3 afterwards
  // The double cast turns a void-returning function taking a node into the ThNodeHook type.
  Fluid(3).nodeHooks[THH_HOOK_NODE_FREE] =
      reinterpret_cast<ThNodeHook>(reinterpret_cast<void (*)(void)>(&CountFreedNode));
  double p = 2e5, T = 20.0, xg = 0.0, xu = 0.0;
  int user = 0;
  // Nodes 0, 1 and 2 belong to fluid 3, and node 3 to fluid 4.
  for (int fluid : {3, 3, 3, 4}) ASSERT_EQ(RegisterNode(&p, &T, &xg, &xu, fluid), 0);
  tfnode_set_userptr_(GetThhNode(0), &user);
  tfnode_set_userptr_(GetThhNode(2), &user);
  tfnode_set_userptr_(GetThhNode(3), &user);  // its fluid has no free hook
  EXPECT_EQ(tfnode_get_userptr_(GetThhNode(2)), &user);
  freedNodes = 0;
  run.endRun();
  // Two nodes are freed: 0 and 2. Node 1 has no user pointer, and node 3's fluid has no free hook.
  EXPECT_EQ(freedNodes, 2);
  // The end of the run also empties the system's THH_Nodes property slot.
  EXPECT_EQ(run.system()->propertySlots[QorGetPropertyIndex("THH_Nodes")], nullptr);
}

}  // namespace
