// Whole runs with automatic linear analysis through the host exports: the
// oscillator circuit's performance log holds an "LA;" line per analysis with
// the oscillator's frequency and damping, and the footer counts them; the
// run-settings and request-file errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/oscillator_circuit.h"
#include "quentorix_.h"
#include "runtime/qorutils.h"

namespace {

using qortest::OscillatorCircuit;

// Analysis on (mode 1) with period 0.1: the eighth real and the tenth integer.
constexpr const char *kSimAnalysisOn = "0 1 0.1 0.1 1e-6 0 0 0.1\n0 0 0 0 8 0 0 0 1 1\n";
constexpr const char *kSimBadMode = "0 1 0.1 0.1 1e-6 0 0 0.1\n0 0 0 0 8 0 0 0 1 2\n";

struct AnalysisLine {
  double time, frequency, maximum, damping;
};

class OscillatorRun : public ::testing::Test {
 protected:
  void Start(int padding) {
    circuitObject_ = std::make_unique<OscillatorCircuit>(padding);
    char pattern[] = "/tmp/qor_ala_XXXXXX";
    dir_ = mkdtemp(pattern);
    circuit_ = (dir_ / "qorosc_").string();
    QorRegisterCircuit(circuitObject_->descriptor());
    setfinaltime_(1.0);
  }
  void TearDown() override {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const char *suffix) const { return circuit_ + suffix; }
  void Write(const char *suffix, const std::string &text) const {
    std::ofstream(Path(suffix), std::ios::binary) << text;
  }
  std::string Log() const {
    std::ifstream in(Path(".qorperf"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Init() {
    if (_constructFileNames(circuit_.c_str(), nullptr) != 0) return -1;
    return STDSIMInitModel(0.0, 0.1, 0.1, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0, nullptr, nullptr);
  }
  // Creates, initialises and steps to 1 in host steps of 0.1, then ends the run.
  void RunToOne() {
    ASSERT_EQ(Init(), 0) << capture.err() << capture.out();
    for (int k = 1; k <= 10; ++k) ASSERT_EQ(STDSIMdoAStep2(0.1 * k, 0, 0, nullptr, nullptr), 0);
    ASSERT_EQ(STDSIMTerminate(), 0);
  }

  // Every "LA;" line of the log, each field checked against "%025.14e".
  std::vector<AnalysisLine> AnalysisLines(const std::string &log) const {
    static const std::regex field(R"(-?[0-9]+\.[0-9]{14}e[-+][0-9]{2})");
    std::vector<AnalysisLine> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("LA;", 0) != 0) continue;
      std::vector<double> values;
      std::istringstream fields(line.substr(3));
      for (std::string text; std::getline(fields, text, ';');) {
        EXPECT_EQ(text.size(), 25u) << line;
        EXPECT_TRUE(std::regex_match(text, field)) << line;
        values.push_back(std::strtod(text.c_str(), nullptr));
      }
      EXPECT_EQ(values.size(), 4u) << line;
      if (values.size() == 4) lines.push_back({values[0], values[1], values[2], values[3]});
    }
    return lines;
  }

  qortest::CaptureMessages capture;
  std::unique_ptr<OscillatorCircuit> circuitObject_;
  std::filesystem::path dir_;
  std::string circuit_;
};

TEST_F(OscillatorRun, EveryAnalysisGivesTheOscillatorsFrequencyAndDamping) {
  for (int padding : {0, 60}) {
    SCOPED_TRACE(padding ? "padded: column-compressed" : "dense");
    Start(padding);
    Write(".sim", kSimAnalysisOn);
    Write(".la", "0\n");
    RunToOne();
    const std::string log = Log();
    EXPECT_NE(log.find("<header run_analysis=\"true\" doc_version=\"1\">"), std::string::npos);
    EXPECT_NE(log.find("<event_desc id=\"LA\">"), std::string::npos);
    const std::vector<AnalysisLine> lines = AnalysisLines(log);
    // At least the ten sampling times of the period (0.1 ... 1).
    EXPECT_GE(lines.size(), 10u);
    // The Jacobian is a finite difference at each run's own states, so two runs
    // agree only to its rounding (about 1e-8); the two paths agree to 1e-9
    // where they linearise the same state (the solver tests).
    const double tolerance = 1e-5;
    for (const AnalysisLine &line : lines) {
      EXPECT_NEAR(line.frequency, OscillatorCircuit::kFrequency, tolerance) << line.time;
      EXPECT_NEAR(line.maximum, OscillatorCircuit::kFrequency, tolerance) << line.time;
      EXPECT_NEAR(line.damping, OscillatorCircuit::kZeta, tolerance) << line.time;
      EXPECT_GE(line.time, 0.0);
      EXPECT_LE(line.time, 1.0);
    }
    const size_t footer = log.find("   <footer>\n");
    ASSERT_NE(footer, std::string::npos);
    EXPECT_EQ(log.substr(footer),
              "   <footer>\n"
              "      <euler_step_computation>not_available</euler_step_computation>\n"
              "      <number_of_la>" +
                  std::to_string(lines.size()) +
                  "</number_of_la>\n"
                  "   </footer>\n"
                  "</qorperf>\n");
    EXPECT_EQ(QORSignalModelUnload(), 1);
    TearDown();
  }
}

TEST_F(OscillatorRun, WithoutARequestFileTheAnalysisIsSwitchedOff) {
  Start(0);
  Write(".sim", kSimAnalysisOn);
  RunToOne();
  EXPECT_NE(capture.err().find("Can't read linear analysis file"), std::string::npos);
  EXPECT_NE(capture.err().find("Automated linearization has been disabled.\n"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("<header run_analysis=\"false\""), std::string::npos);
  EXPECT_EQ(log.find("LA;"), std::string::npos);
  EXPECT_EQ(log.find("<footer>"), std::string::npos);
}

TEST_F(OscillatorRun, AnUnknownAnalysisModeEndsTheStartUp) {
  Start(0);
  Write(".sim", kSimBadMode);
  Write(".la", "0\n");
  EXPECT_EQ(Init(), 1);
  EXPECT_NE(capture.err().find("Invalid value for Automatic Linear analysis mode in LASetParam\n"),
            std::string::npos);
}

}  // namespace
