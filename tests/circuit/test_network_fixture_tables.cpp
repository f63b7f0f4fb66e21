// The fixture network's tables as compiled through qor_add_network, read back
// and compared with the stated numbers and with netgen's own queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/netlib/net_eval.h"
#include "circuit/netlib/net_queries.h"
#include "net_test_support.h"
#include "qornetfix_tables.h"
#include "support/step_notation.h"

namespace {

// Dereferences the pointer returned by the generated qor_network_qornetfix_ function, so every
// test below reads the same compiled table set.
const QorNetworkTables &Tables() { return *qor_network_qornetfix_(); }

// The notation of --call and --init, from a compiled argument list.
std::string Notation(const QorNetArg *args, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string item;
    switch (args[i].kind) {
      case QOR_NET_ARG_VARIABLE: item = std::to_string(args[i].value); break;
      case QOR_NET_ARG_DERIVATIVE: item = "d" + std::to_string(args[i].value); break;
      case QOR_NET_ARG_STATE: item = "y" + std::to_string(args[i].value); break;
      case QOR_NET_ARG_NULL: item = "0"; break;
      case QOR_NET_ARG_SCRATCH: item = "s"; break;
      // Kinds with no notation, such as the integer-parameter, store and flag pointers, are
      // skipped without a separator, so TSCR 1's seven run arguments print as the four items "4,
      // d1, 3, 5".
      default: continue;
    }
    // The comma goes in only once an item has been written, so a skipped leading argument leaves
    // no stray separator and an empty list gives "", as TCTL 1's init row expects.
    out += (out.empty() ? "" : ", ") + item;
  }
  return out;
}

// A call holds an instance index, and the instance holds a type index and its number; together
// they give names such as "TCAP 1", the form netgen's queries take.
std::string CallName(const QorNetworkTables &t, const QorNetCall &call) {
  const QorNetInstance &inst = t.instances[call.instance];
  return std::string(t.types[inst.type].name) + " " + std::to_string(inst.number);
}

TEST(FixtureTables, SizesStateMapAndConstraints) {
  const QorNetworkTables &t = Tables();
  EXPECT_STREQ(t.name, "qornetfix_");
  EXPECT_EQ(t.numExplicit, 2);
  EXPECT_EQ(t.numUnknowns, 3);
  EXPECT_EQ(t.numVariables, 10);
  EXPECT_EQ(t.num_fixed, 0);
  EXPECT_EQ(t.numInstances, 8);
  // Unknowns 0 and 1 are the explicit ones (numExplicit 2); unknown 2, flagged below as a
  // constraint, is the implicit one.
  const int stateMap[] = {2, 4, 6};  // T, x, and TCTL 1's output last
  const int constraint[] = {0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t.StateMap[k], stateMap[k]) << k;
    EXPECT_EQ(t.is_constraint[k], constraint[k]) << k;
  }
  ASSERT_NE(t.modelData, nullptr);
  EXPECT_EQ(t.modelData->numIntegers, 4);
  EXPECT_EQ(t.modelData->numReals, 5);
  EXPECT_EQ(t.modelData->numTexts, 0);
  EXPECT_EQ(t.modelData->numVariables, 10);
}

TEST(FixtureTables, ParameterTableInTheStatedOrder) {
  // e: kind index variableIndex category (owner in the comment)
  const int expected[11][4] = {
      {1, 0, -1, 0}, {1, 1, -1, 0},                                  // CONS00 1, GA00 1
      {1, 2, -1, 0}, {4, 0, 2, 1},                                   // TCAP 1: C, then its state
      {0, 0, -1, 0}, {0, 1, -1, 0}, {0, 2, -1, 0}, {0, 3, -1, 0},    // TSCR 1: integers
      {4, 1, 4, 1},                                                  // TSCR 1: its state
      {1, 3, -1, 0}, {1, 4, -1, 0}};                                 // TCTL 1, TCONV 1
  // The kind-4 rows point at slots 2 and 4, the same slots the state map gives for unknowns 0 and
  // 1; rows with variableIndex -1 tie to no slot.
  const ModelData &data = *Tables().modelData;
  ASSERT_EQ(data.numEntries, 11);
  for (int e = 0; e < 11; ++e) {
    EXPECT_EQ(data.entries[e].kind, expected[e][0]) << "entry " << e;
    EXPECT_EQ(data.entries[e].source, QOR_PARAM_FROM_FILE) << "entry " << e;
    EXPECT_EQ(data.entries[e].index, expected[e][1]) << "entry " << e;
    EXPECT_EQ(data.entries[e].variableIndex, expected[e][2]) << "entry " << e;
    EXPECT_EQ(data.entries[e].category, expected[e][3]) << "entry " << e;
  }
}

TEST(FixtureTables, SlicesAndStores) {
  const QorNetworkTables &t = Tables();
  // An offset or store size of -1 marks a slice the instance lacks; numIntStores is 1 because TSCR
  // 1's single integer store is the only one.
  const QorNetInstance &tcap = t.instances[2], &tscr = t.instances[3], &jun = t.instances[7];
  EXPECT_EQ(tcap.realOffset, 2);
  EXPECT_EQ(tcap.intOffset, -1);
  EXPECT_EQ(tscr.intOffset, 0);
  EXPECT_EQ(tscr.intStoreSize, 1);
  EXPECT_EQ(tscr.realStoreSize, -1);
  EXPECT_EQ(jun.realOffset, -1);
  EXPECT_EQ(t.numIntStores, 1);
}

TEST(FixtureTables, CallsAsStatedAndAsNetgenAnswers) {
  const QorNetworkTables &t = Tables();
  struct Row {
    const char *call, *run, *init;
  };
  const Row rows[] = {
      {"TCAP 1", "2, d0, 1", "y0"}, {"TSCR 1", "4, d1, 3, 5", "y1"},
      {"TCTL 1", "6, 7", ""},       {"TCONV 1", "8", ""}};
  // Renumbers the source files now, so the compiled tables can be compared with netgen's live
  // answers rather than only with literals.
  auto numbered = nettest::Number(nettest::FixtureFiles());
  ASSERT_EQ(t.numRunCalls, 4);
  // There is one init call for each of the eight instances, but only four instances have run
  // calls.
  ASSERT_EQ(t.numInitCalls, 8);
  for (int i = 0; i < t.numRunCalls; ++i) {
    const QorNetCall &call = t.runCalls[i];
    std::string name = CallName(t, call);
    EXPECT_EQ(name, rows[i].call);  // the order of initialisation, run functions only
    EXPECT_EQ(Notation(t.runArgs + call.firstArg, call.numArgs), rows[i].run) << name;
    EXPECT_EQ(qornet::CallQuery(numbered->built, name), rows[i].run) << name;
  }
  for (int i = 0; i < t.numInitCalls; ++i) {
    EXPECT_EQ(t.initCalls[i].instance, i);  // global number = order of initialisation
    std::string name = CallName(t, t.initCalls[i]);
    EXPECT_EQ(Notation(t.initArgs + t.initCalls[i].firstArg, t.initCalls[i].numArgs),
              qornet::InitQuery(numbered->built, name))
        << name;
  }
  EXPECT_EQ(t.firstCall, -1);  // no call is taken first by every column
}

TEST(FixtureTables, PointerArgumentsKeepTheirPositions) {
  // TSCR 1's run call: x, dx, u, tseen, IP, IS, flag.
  const QorNetworkTables &t = Tables();
  // Index 1 is TSCR 1, following the run-call order checked in the previous test.
  const QorNetCall &tscr = t.runCalls[1];
  const int kinds[] = {QOR_NET_ARG_VARIABLE,   QOR_NET_ARG_DERIVATIVE, QOR_NET_ARG_VARIABLE,
                       QOR_NET_ARG_VARIABLE,   QOR_NET_ARG_INT_PARAMS, QOR_NET_ARG_INT_STORE,
                       QOR_NET_ARG_FLAG};
  ASSERT_EQ(tscr.numArgs, 7);
  // The arguments of every call sit in the shared runArgs array, starting at that call's firstArg.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.runArgs[tscr.firstArg + i].kind, kinds[i]) << i;
  EXPECT_STREQ(t.types[t.instances[tscr.instance].type].runFunction, "tscr_");
  EXPECT_EQ(t.types[t.instances[tscr.instance].type].takesFlag, 1);
}

TEST(FixtureTables, EvaluationAndColumnsStepForStep) {
  const QorNetworkTables &t = Tables();
  auto numbered = nettest::Number(nettest::FixtureFiles());
  qornet::EvalList e = qornet::BuildEvalList(numbered->built);
  std::string order;
  // Each step is terminated by a newline, so the joined text has the same layout as EvalOrderText.
  for (int i = 0; i < t.numEvalSteps; ++i) order += qortest::StepNotation(t, t.evalSteps[i]) + "\n";
  EXPECT_EQ(order, qornet::EvalOrderText(numbered->built, e));
  EXPECT_EQ(qortest::ColumnsNotation(t), qornet::ColumnsText(numbered->built, e));
  EXPECT_EQ(t.numMacros, 0);
  EXPECT_EQ(t.numEquations, 5);
}

TEST(FixtureNetgen, FixedFormats) {
  std::vector<std::string> files = nettest::FixtureFiles();
  // The options go first and the fixture files are appended, so every netgen run reads the same
  // network.
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.end(), files.begin(), files.end());
    return nettest::RunNetgen(args);
  };
  nettest::ProgramResult sizes = run({"--sizes"});
  EXPECT_EQ(sizes.status, 0);
  EXPECT_EQ(sizes.out,
            "explicit 2 unknowns 3 variables 10 integers 4 reals 5 texts 0 fixed 0 entries 11 "
            "instances 8\n");
  // Each pair is unknown:slot, matching the stateMap array checked against the compiled tables.
  EXPECT_EQ(run({"--statemap"}).out, "0:2 1:4 2:6\n");
  // Each line is the entry number, then kind, index, variableIndex and category, and last the
  // owner's global number. For example, 3 covers TSCR 1's five entries, which matches the owners
  // noted in the parameter-table test.
  EXPECT_EQ(run({"--entries"}).out,
            "0 1 0 -1 0 0\n1 1 1 -1 0 1\n2 1 2 -1 0 2\n3 4 0 2 1 2\n4 0 0 -1 0 3\n5 0 1 -1 0 3\n"
            "6 0 2 -1 0 3\n7 0 3 -1 0 3\n8 4 1 4 1 3\n9 1 3 -1 0 4\n10 1 4 -1 0 5\n");
  // Each answer ends with a newline; TCTL 1 has no init arguments, so its answer is an empty line
  // and the output ends in "\n\n".
  EXPECT_EQ(run({"--call", "TCAP 1", "--init", "TCAP 1", "--init", "TCTL 1"}).out, "2, d0, 1\ny0\n\n");
}

}  // namespace
