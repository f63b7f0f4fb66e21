// The numbering rule on small networks: linked ports share slots, the volume
// pair exists only where a node or sensor carries it, scratch pairs where the
// residual writes, optional variables, unlinked ports, and the unknowns.
#include <gtest/gtest.h>

#include <string>

#include "circuit/netlib/net_queries.h"
#include "net_test_support.h"

namespace {

// A volume with one two-phase port whose pressure and density are states, and
// an element that reads them and returns the flows.
const char kTypes[] =
    "type VOL\n"
    "port p1 twophase H:in M:in V:in? R:in? P:out D:out C:out\n"
    "state p1.P p1.D\n"
    "params - - -\nstores - -\n"
    "init n y:p1.P y:p1.D v:p1.C\n"
    "run n v:p1.P=in d:p1.P v:p1.D=in d:p1.D v:p1.H=in v:p1.M=in\n"
    "end\n"
    "type EL\n"
    "port p1 twophase P:in D:in C:in H:out M:out V:out? R:out?\n"
    "params - - -\nstores - -\n"
    "init n\n"
    "run n v:p1.H=out v:p1.M=out v:p1.P=in v:p1.D=in v:p1.C=first\n"
    "end\n";

std::unique_ptr<nettest::Numbered> NumberText(const std::string &net) {
  std::string types = nettest::WriteScratch("rule_types.net", kTypes);
  std::string file = nettest::WriteScratch("rule.net", net);
  return nettest::Number({nettest::TypesFile(), types, file});
}

TEST(Numbering, DirectLinkSharesFiveSlotsANodeLinkSeven) {
  // Direct: the element numbers P D C H M, the volume finds them numbered.
  auto direct = NumberText(
      "network direct_\ninst 0 EL 1\ninst 1 VOL 1\nlink EL 1 p1 VOL 1 p1\n");
  EXPECT_EQ(direct->built.numVariables, 5);
  EXPECT_EQ(qornet::CallQuery(direct->built, "VOL 1"), "0, d0, 1, d1, 3, 4");
  // Through a node: the volume pair exists on both node links.
  auto node = NumberText(
      "network node_\ninst 0 VOL 1\ninst 1 TPFND01 1\ninst 2 EL 1\ninst 3 EL 2\n"
      "link VOL 1 p1 TPFND01 1 side\nlink TPFND01 1 b1 EL 1 p1\nlink TPFND01 1 b2 EL 2 p1\n");
  EXPECT_EQ(node->built.numVariables, 21);
  EXPECT_EQ(qornet::CallQuery(node->built, "VOL 1"), "4, d0, 5, d1, 0, 1");  // H M V R P D C
  EXPECT_EQ(qornet::CallQuery(node->built, "EL 1"), "7, 8, 11, 12, 13");    // node branch H M V R P D C
}

TEST(Numbering, ScratchWhereTheResidualWritesThePair) {
  // Node 2's side is node 1's first branch: node 1's init pair there is
  // written by node 2's converted sums, so it gets scratch doubles; its
  // second branch faces an element that writes no volume pair. TPFND01
  // numbers its volume side first (slots 0 to 6), then its branches.
  auto net = NumberText(
      "network chain_\ninst 0 TPFND01 1\ninst 1 TPFND01 2\ninst 2 EL 1\ninst 3 EL 2\ninst 4 EL 3\n"
      "inst 5 VOL 1\n"
      "link TPFND01 1 b1 TPFND01 2 side\nlink TPFND01 1 b2 EL 1 p1\n"
      "link TPFND01 2 b1 EL 2 p1\nlink TPFND01 2 b2 EL 3 p1\nlink TPFND01 1 side VOL 1 p1\n");
  EXPECT_EQ(qornet::InitQuery(net->built, "TPFND01 1"), "s, s, 16, 17");
  EXPECT_EQ(qornet::InitQuery(net->built, "TPFND01 2"), "23, 24, 30, 31");
}

TEST(Numbering, OptionalVariablesAndUnlinkedPorts) {
  // PID001 without the derivative term: filter and derivative part are null;
  // with it, two states. Unlinked ports get slots of their own.
  auto net = nettest::Number({nettest::TypesFile(),
                              nettest::WriteScratch("pid.net",
                                                    "network pid_\ninst 0 PID001 1\n"
                                                    "inst 1 PID001 2 with=filter,dpart\n"
                                                    "implicit PID001 1 out.x\n")});
  EXPECT_EQ(qornet::CallQuery(net->built, "PID001 1"), "1, 0, 0, 0, 2, d0, 3, 0");
  EXPECT_EQ(qornet::CallQuery(net->built, "PID001 2"), "5, 4, 6, d1, 7, d2, 8, 9");
  EXPECT_EQ(qornet::InitQuery(net->built, "PID001 1"), "0, y0");
  EXPECT_EQ(qornet::StateMapLine(net->built), "0:2 1:6 2:7 3:1");  // the implicit unknown last
}

TEST(Numbering, UnknownsFollowTheSlotsNotTheOwners) {
  // The later volume's states are numbered first, by the element linked to it
  // that comes before both volumes.
  auto net = NumberText(
      "network order_\ninst 0 EL 1\ninst 1 VOL 1\ninst 2 VOL 2\nlink EL 1 p1 VOL 2 p1\n");
  EXPECT_EQ(qornet::StateMapLine(net->built), "0:0 1:1 2:7 3:8");
  EXPECT_EQ(qornet::CallQuery(net->built, "VOL 2"), "0, d0, 1, d1, 3, 4");
  // Parameter-table entries of states go with their owner, by increasing unknown.
  EXPECT_EQ(qornet::EntriesText(net->built), "0 4 2 7 1 1\n1 4 3 8 1 1\n2 4 0 0 1 2\n3 4 1 1 1 2\n");
}

}  // namespace

// A numbering built from a temporary network, and copied after the network
// it came from has gone, still answers from that network (under the
// sanitizer build a dangling numbering shows as a use after free here).
TEST(Numbering, NumberingOwnsTheNetworkItWasBuiltFrom) {
  std::string types = nettest::WriteScratch("own_types.net", kTypes);
  std::string file = nettest::WriteScratch(
      "own.net", "network own_\ninst 0 EL 1\ninst 1 VOL 1\nlink EL 1 p1 VOL 1 p1\n");
  qornet::BuiltNetwork copy;
  {
    const qornet::BuiltNetwork built =
        qornet::BuildNetwork(qornet::ReadNetwork({nettest::TypesFile(), types, file}));
    copy = built;
  }
  const int vol = copy.findInstance("VOL", 1);
  ASSERT_EQ(vol, 1);
  EXPECT_EQ(copy.instanceName(vol), "VOL 1");
  EXPECT_EQ(copy.typeOf(vol).name, "VOL");
  EXPECT_GE(copy.typeOf(vol).findVar("p1.D"), 0);
  EXPECT_EQ(qornet::CallQuery(copy, "VOL 1"), "0, d0, 1, d1, 3, 4");
}
