// The steam network with its example inputs, through quentorix_circuit() and
// the exports: a start-up without a warning, a run whose records keep the
// published copies equal to their sources, the parameter map a host uses, and
// broken inputs refused with their messages.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/steam_network.h"

namespace {

constexpr int kStateOfFirstCapacity = 5;  // THC000 1's temperature, unknown 0
constexpr int kImplicitSlot = 2566;       // PID001 7's output, unknown 168

class SteamExample : public qortest::SteamNetwork {
 protected:
  // The model instance on the fresh copy, started through the export.
  int Start() {
    if (Create() == nullptr) return -1;
    return Init();
  }

  std::vector<std::string> DataLines() const {
    std::ifstream in(circuit + ".data");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(SteamExample, StartsWithoutAWarning) {
  ASSERT_EQ(Start(), 0) << err();
  EXPECT_NE(capture.out().find("Instantiating a system with 169 unknowns.\n"), std::string::npos);
  EXPECT_EQ(err().find("Warning in"), std::string::npos) << err();
  EXPECT_EQ(err().find("Fatal error"), std::string::npos) << err();
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// Every record is 3323 doubles: the time, then the 3322 variables (the
// header's N counts the variables only). The capacity's port temperatures are
// copies of its state, the split's outputs copies of the implicit unknown.
TEST_F(SteamExample, RunsOneSecondWithItsCopiesInStep) {
  constexpr std::uintmax_t kRecordDoubles = 3323;
  ASSERT_NE(Create(), nullptr);
  const qortest::ResultsFile results = RunToOne();
  ASSERT_EQ(results.n, 3322);
  ASSERT_GT(results.records, 0);
  // The file is the two-integer header and whole records, nothing else.
  EXPECT_EQ(std::filesystem::file_size(circuit + ".results"),
            8 + static_cast<std::uintmax_t>(results.records) * kRecordDoubles * 8);
  ASSERT_EQ(results.rows.size(), static_cast<size_t>(results.records));
  EXPECT_EQ(results.rows.front()[0], 0.0);
  EXPECT_EQ(results.rows.back()[0], 1.0);
  for (const std::vector<double> &row : results.rows) {
    const double *v = row.data() + 1;  // after the time
    for (int slot : {7, 9, 2}) EXPECT_EQ(v[slot], v[kStateOfFirstCapacity]) << row[0] << " " << slot;
    for (int slot : {2563, 2564, 2565}) EXPECT_EQ(v[slot], v[kImplicitSlot]) << row[0] << " " << slot;
  }
}

TEST_F(SteamExample, HostFindsTheStatesInitialValuesByVariable) {
  ASSERT_EQ(Start(), 0) << err();
  int inputs = -1, outputs = -1, explicitStates = -1, implicitVariables = -1;
  QORGetSizes(&inputs, &outputs, &explicitStates, &implicitVariables);
  EXPECT_EQ(inputs, 0);
  EXPECT_EQ(outputs, 0);
  EXPECT_EQ(explicitStates, 168);
  EXPECT_EQ(implicitVariables, 1);

  int entry = -1, category = -1;
  QORFindParamFromVariable(kStateOfFirstCapacity, &entry, &category);
  EXPECT_EQ(category, 1);  // a state's initial value
  ASSERT_GE(entry, 0);
  double value = 0.0;
  ASSERT_EQ(QORGetParam_double(entry, &value), 1);
  EXPECT_EQ(value, std::stod(DataLines().at(static_cast<size_t>(entry))));

  // The implicit unknown has no entry of its own.
  EXPECT_EQ(QORFindParamFromVariable(kImplicitSlot, &entry, &category), -3);
  EXPECT_EQ(entry, -1);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// A data file cut short ends the start-up with the file's read error first,
// then the entry and line where reading stopped and the 3594 values expected.
TEST_F(SteamExample, ShortDataFileSaysWhereReadingStopped) {
  const std::vector<std::string> lines = DataLines();
  ASSERT_EQ(lines.size(), 3594u);
  ASSERT_NE(Create(), nullptr);
  for (const size_t kept : {size_t{3593}, size_t{1797}, size_t{0}}) {
    capture.clear();
    std::string text;
    for (size_t i = 0; i < kept; ++i) text += lines[i] + "\n";
    Write(".data", text);
    EXPECT_EQ(Init(), 1) << kept;
    const std::string expected = "Error occured while reading " + circuit +
                                 ".data.\nReading stopped at entry " + std::to_string(kept) +
                                 " (line " + std::to_string(kept + 1) +
                                 "): the file ends there, and 3594 values were expected.\n";
    EXPECT_NE(err().find(expected), std::string::npos) << err();
    EXPECT_EQ(STDSIMTerminate(), 0);
  }
}

// A number beyond the double range reads as an infinity: refused as "inf"
// is, naming the entry, where it used to start the run with NaN states. The
// collector's pressure setpoint (CONS00 16, 8.2 bar) is entry 3255, line 3256.
TEST_F(SteamExample, NumberBeyondTheDoubleRangeIsRefusedByEntry) {
  constexpr size_t kSetpoint = 3255;
  std::vector<std::string> lines = DataLines();
  ASSERT_EQ(lines.at(kSetpoint), "8.198144898");
  ASSERT_NE(Create(), nullptr);
  for (const char *value : {"1e999", "-1e999", "inf", "1e308*10"}) {
    capture.clear();
    lines[kSetpoint] = value;
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    Write(".data", text);
    EXPECT_EQ(Init(), 1) << value;
    EXPECT_NE(err().find("Failed to get parameter value from " + circuit +
                         ".data.\nReading stopped at entry 3255 (line 3256) of 3594.\n"),
              std::string::npos)
        << err();
    EXPECT_EQ(err().find("Error in pneumatic data"), std::string::npos) << err();
    EXPECT_EQ(STDSIMTerminate(), 0);
  }
}

TEST_F(SteamExample, LinearAnalysisModeTwoEndsTheStartUp) {
  Write(".sim", "0 1 0.1 0.1 1e-6 0 0 0\n0 0 0 0 8 0 0 0 0 2\n");
  EXPECT_EQ(Start(), 1);
  EXPECT_NE(err().find("Invalid value for Automatic Linear analysis mode in LASetParam\n"),
            std::string::npos)
      << err();
  EXPECT_EQ(STDSIMTerminate(), 0);
}

}  // namespace
