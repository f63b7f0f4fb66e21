// The demonstration circuit registered in this process, a fresh copy of its
// input files in a temporary directory, and readers for the run's files.
#ifndef QOR_TEST_DEMO_FIXTURE_H
#define QOR_TEST_DEMO_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/results_reader.h"
#include "../support/text_file.h"
#include "circuit/demo/demo_circuit.h"
#include "model/lifecycle.h"
#include "quentorix_.h"
#include "runtime/qorutils.h"

namespace qortest {

// The demonstration circuit's data, as in examples/demo/qordemo_.data.
constexpr double kRate = 2.5;       // c
constexpr double kY0Start = 1.0;    // y0(0)
constexpr double kDecay = 0.8;      // k
constexpr double kY1Start = 1.0;    // y1(0)

// Host times t0 + k h, k = 1..count, computed as a host computes them.
inline std::vector<double> HostTimes(double t0, double h, int count) {
  std::vector<double> times;
  for (int k = 1; k <= count; ++k) times.push_back(t0 + k * h);
  return times;
}

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qor_demo_XXXXXX";
    dir = mkdtemp(pattern);
    for (const auto &entry : std::filesystem::directory_iterator(QOR_DEMO_INPUTS))
      if (entry.path().extension() != ".txt")
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    circuit = (dir / "qordemo_").string();
    QorRegisterCircuit(qordemo_circuit());
    setfinaltime_(1.0);
  }
  void TearDown() override {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string Path(const char *suffix) const { return circuit + suffix; }
  void Write(const char *suffix, const std::string &text) const {
    std::ofstream(Path(suffix), std::ios::binary) << text;
  }
  int Create() { return _constructFileNames(circuit.c_str(), nullptr); }
  int Init(int runType = 8, int cautious = 0, int outputCount = 0, double interval = 0.1) {
    return STDSIMInitModel(0.0, interval, interval, 1e-6, 0, 0, 0, 0, runType, cautious, 0,
                           outputCount, nullptr, nullptr);
  }
  int Step(double t) { return STDSIMdoAStep2(t, 0, 0, nullptr, nullptr); }
  // Creates, initialises and steps to 1 in host steps of 0.1.
  void RunToOne() {
    ASSERT_EQ(Create(), 0);
    ASSERT_EQ(Init(), 0);
    for (double t : HostTimes(0.0, 0.1, 10)) ASSERT_EQ(Step(t), 0) << t;
  }
  ResultsFile Results() const { return ReadResults(Path(".results")); }

  CaptureMessages capture;
  std::filesystem::path dir;
  std::string circuit;
};

}  // namespace qortest
#endif
