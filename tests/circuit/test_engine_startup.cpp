// Start-up and end of a generated network through its descriptor: the
// parameter and run-settings files, the initialisation calls in generated
// order, states from old values, the stores and the host's values at the end
// of a run.
#include <cstdlib>
#include <cstring>

#include "solvers/linear_analysis/la_automatic.h"
#include "support/fixture_network.h"

namespace {

using qortest::FixtureNetwork;

TEST_F(FixtureNetwork, DescriptorCarriesTheNetworkTables) {
  EXPECT_STREQ(descriptor->name, "qornetfix_");
  EXPECT_EQ(descriptor->numExplicit, 2);
  EXPECT_EQ(descriptor->numUnknowns, 3);
  EXPECT_EQ(descriptor->numVariables, 10);
  EXPECT_EQ(descriptor->modelData->numEntries, 11);
  EXPECT_EQ(descriptor->is_constraint[2], 1);
  EXPECT_EQ(descriptor->is_constraint[0] + descriptor->is_constraint[1], 0);
  EXPECT_EQ(descriptor->num_fixed, 0);
  EXPECT_EQ(qornetfix_circuit(), descriptor);  // one descriptor per network
}

// Input's failures end through the fatal path with the parameter file's text.
TEST_F(FixtureNetwork, ShortDataFileEndsInputWithItsName) {
  Write(".data", "2\n3\n4\n1\n0\n0\n0\n0\n0\n1\n");
  GlobalSystem *system = Create();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(Status([&] { descriptor->Input(system, system->y); }), 1);
  EXPECT_NE(capture.err().find("Error occured while reading " + circuit + ".data."), std::string::npos)
      << capture.err();
}

TEST_F(FixtureNetwork, LinearAnalysisModeTwoInTheSimFileEndsInput) {
  Write(".sim", "0 1 0.1 0.1 1e-6 0 0 0.1\n0 0 0 0 8 0 0 0 1 2\n");
  GlobalSystem *system = Create();
  EXPECT_EQ(Status([&] { descriptor->Input(system, system->y); }), 1);
  EXPECT_NE(capture.err().find("Invalid value for Automatic Linear analysis mode in LASetParam\n"),
            std::string::npos)
      << capture.err();
}

TEST_F(FixtureNetwork, MissingSimFileLeavesTheRunSettingsAlone) {
  std::filesystem::remove(circuit + ".sim");
  GlobalSystem *system = Create();
  ALA_Setparam(1, 0, 0.5);
  system->options->printBits = 6;
  EXPECT_EQ(Status([&] { descriptor->Input(system, system->y); }), -1);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(ALA_IsActive(), 1);
  EXPECT_EQ(system->options->printBits, 6);
}

TEST_F(FixtureNetwork, SimFileSetsPrintBitsAndTheLinearAnalysis) {
  GlobalSystem *system = Create();
  ALA_Setparam(1, 0, 0.5);
  system->options->printBits = 6;
  ASSERT_EQ(Status([&] { descriptor->Input(system, system->y); }), -1);
  EXPECT_EQ(system->options->printBits, 1);  // ninth integer of the shipped file
  EXPECT_EQ(ALA_IsActive(), 0);              // tenth integer 0: off
  EXPECT_EQ(Reals()[0], 2.0);
  EXPECT_EQ(system->y[0], 1.0);  // T(0)
}

TEST_F(FixtureNetwork, InitializeConvertsOnceInGeneratedOrder) {
  GlobalSystem *system = Create();
  descriptor->Input(system, system->y);
  descriptor->PreInitialize(system, system->y);
  descriptor->Initialize(system, system->y);
  EXPECT_EQ(Reals()[4], 1500.0);  // TCONV's p, 1.5 converted once
  EXPECT_EQ(Reals()[2], 4.0);
  EXPECT_EQ(err(), "");
}

// A fatal check stops the start-up after that instance: TCONV, initialised
// after TCAP, keeps its parameter unconverted.
TEST_F(FixtureNetwork, FatalCheckStopsTheStartUpAtItsInstance) {
  Write(".data", "2\n3\n0\n1\n0\n0\n0\n0\n0\n1\n1.5\n");
  GlobalSystem *system = Create();
  descriptor->Input(system, system->y);
  EXPECT_EQ(Status([&] { descriptor->Initialize(system, system->y); }), 1);
  EXPECT_NE(capture.err().find("\ncapacity must be > 0 \n"
                               "\nFatal error in TCAP instance 1.\n"
                               "Terminating the program.\n"),
            std::string::npos)
      << capture.err();
  EXPECT_EQ(Reals()[4], 1.5);
}

// Values the host set keep their value for every run of the process: each is
// converted exactly once per run, and the implicit unknown starts each run
// from 0.
TEST_F(FixtureNetwork, HostSetValuesHoldAtTheStartOfEveryRun) {
  GlobalSystem *system = Create();
  ASSERT_EQ(QORSetParam_double(qortest::kEntryConverted, 2.0), 1);
  ASSERT_EQ(QORSetParam_double(qortest::kEntryT0, 7.0), 1);
  for (int run = 0; run < 2; ++run) {
    descriptor->Input(system, system->y);
    descriptor->Initialize(system, system->y);
    EXPECT_EQ(Reals()[4], 2000.0) << "run " << run;
    EXPECT_EQ(system->y[0], 7.0) << "run " << run;
    EXPECT_EQ(system->y[1], 0.0) << "run " << run;

    system->y[0] = 11.0;  // as a run leaves them
    system->y[2] = 0.25;
    descriptor->EndOfSimulation(system);
    descriptor->reset_real_integer_stores();
    EXPECT_EQ(Reals()[4], 2.0) << "run " << run;
    EXPECT_EQ(system->y[0], 7.0) << "run " << run;
    EXPECT_EQ(system->y[2], 0.0) << "run " << run;
    EXPECT_EQ(Reals()[2], 4.0) << "run " << run;  // read from the file, left as the run left it
  }
}

TEST_F(FixtureNetwork, EndOfRunZeroesEveryStore) {
  GlobalSystem *system = Create();
  descriptor->Input(system, system->y);
  descriptor->Initialize(system, system->y);
  qor_network_qornetfix_()->intStores[0] = 5;  // TSCR's call count
  descriptor->reset_real_integer_stores();
  EXPECT_EQ(qor_network_qornetfix_()->intStores[0], 0);
}

// Continuation and old-final-value runs take the explicit states from their
// slots; the implicit unknown is never touched.
TEST_F(FixtureNetwork, SetInitValuesTakesStatesOnlyWhenAsked) {
  struct Case {
    int runType;
    bool takes;
  };
  for (const Case c : {Case{8 + 1, true}, Case{8 + 2, true}, Case{8, false}}) {
    GlobalSystem *system = Create(c.runType);
    system->y[0] = 1.0;
    system->y[1] = 0.1 + 0.2;
    system->y[2] = 0.5;
    system->variables[2] = 5.0;
    system->variables[4] = system->y[1];
    system->variables[6] = -3.0;
    const double before = system->y[1];
    descriptor->SetInitValues(system);
    EXPECT_EQ(system->y[0], c.takes ? 5.0 : 1.0) << c.runType;
    EXPECT_EQ(std::memcmp(&system->y[1], &before, sizeof before), 0) << c.runType;
    EXPECT_EQ(system->y[2], 0.5) << c.runType;
    QORSignalModelUnload();
  }
}

TEST_F(FixtureNetwork, PortNamesAreEmptyHeapLists) {
  int in = -1, out = -1;
  char **inNames = nullptr, **outNames = nullptr;
  descriptor->getPortNames(nullptr, nullptr, &inNames, &outNames);
  EXPECT_EQ(inNames, nullptr);
  EXPECT_EQ(outNames, nullptr);
  descriptor->getPortNames(&in, nullptr, &inNames, &outNames);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(outNames, nullptr);
  std::free(inNames);  // the sanitizer build checks that this is a heap block
  descriptor->getPortNames(nullptr, &out, &inNames, &outNames);
  EXPECT_EQ(out, 0);
  std::free(outNames);
}

}  // namespace
