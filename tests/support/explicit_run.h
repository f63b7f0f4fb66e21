// A run of an explicit test circuit prepared the way the start-up prepares
// one, without calling the implicit integrator, so that a test calls the
// explicit or fixed-step integrators' entry points directly:
//
//   class MyTest : public qortest::ExplicitRunTest {};
//   TEST_F(MyTest, ...) {
//     qortest::ExplicitRunOptions o;  o.printInterval = 0.1;  o.fixedStep = 0.01;
//     Start(Oscillator::Descriptor(), o);   // model instance, options, results file
//     RecordEveryOutput();                  // optional: records kept in memory
//     ... integrator calls on system, y() ...
//     End();                                // closes the results file, end of run
//   }
//
// Each test runs in its own scratch directory (the run files are named after
// the circuit there) with the library's messages captured.
#ifndef QOR_TEST_EXPLICIT_RUN_H
#define QOR_TEST_EXPLICIT_RUN_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "problems/explicit_problems.h"
#include "interfaces/standalonesimulator/system_setup.h"
#include "model/lifecycle.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "scratch_directory_fixture.h"

namespace qortest {

struct ExplicitRunOptions {
  double startTime = 0.0;
  double finalTime = 1.0;
  double printInterval = 1.0;
  double maxStep = 1.0;
  double tolerance = 1e-6;
  int errorType = 0;  // mixed
  int discontinuityPrintout = 0;
  int outputMode = 2;  // no "Time = " lines
  int runType = QOR_RUN_DYNAMIC;
  double fixedStep = 0.0;  // > 0: flagged as a fixed-step run with this step
  // The performance log <circuit>.qorperf, opened as the start-up opens it
  // (which prepares the automatic linear analysis) and closed by End (which
  // writes its footer); laMode switches the analysis on with laPeriod.
  bool performanceLog = false;
  int laMode = 0;
  double laPeriod = 0.1;
};

// One record of the recording slots: the output slot's time, states and flag,
// or the results writer's time and the system's states (flag -1).
struct OutputRecord {
  double t;
  std::vector<double> y;
  int flag;
};

class ExplicitRunTest : public ScratchDirectoryTest {
 public:
  ExplicitRunTest() : ScratchDirectoryTest("qor_explicit_") {}

  void TearDown() override {
    if (!ended_) End();
    QorRegisterCircuit(nullptr);
    explicit_problems::EvaluationHook() = nullptr;
    Recording() = nullptr;
    ScratchDirectoryTest::TearDown();
  }

  // Builds the model instance of the circuit (its system replaces the
  // fixture's, or the one of an earlier Start after the end of its run) and
  // prepares its run from options.startTime.
  void Start(const QorCircuitDescriptor *circuit, const ExplicitRunOptions &options) {
    if (!ended_) End();
    QorRegisterCircuit(circuit);
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    system = SASsetupsystem();
    t0_ = options.startTime;

    setfinaltime_(options.finalTime);
    qorSetOptions(system, options.printInterval, options.maxStep, options.tolerance,
                  options.errorType, options.outputMode, options.discontinuityPrintout, 0,
                  options.runType, 0);
    if (options.fixedStep > 0.0) {
      SetIsUsingFixedSolver(1);
      SetFixedTimeStep(options.fixedStep);
    }

    // As the start-up: the model's own start, then the results file (a
    // continuation run may move the start time), then the run's clocks.
    SetGlobalSystemFixed(system, circuit->num_fixed, circuit->FIXED);
    system->firstCall = 1;
    system->coldStart = 1;
    InitDiscontinuityHandling(system);
    if (circuit->Input != nullptr) circuit->Input(system, system->y);
    recordtinc_(system->options->printInterval);
    if (circuit->PreInitialize != nullptr) circuit->PreInitialize(system, system->y);
    if (circuit->Initialize != nullptr) circuit->Initialize(system, system->y);
    CheckSimParams(&system->options->absTolerance, &system->options->relTolerance,
                   &system->options->maxStep);
    if (system->slots.openResults != nullptr) system->slots.openResults(system, &t0_, system->y);
    if (circuit->SetInitValues != nullptr) circuit->SetInitValues(system);
    if (options.laMode != 0) ALA_Setparam(options.laMode, 0, options.laPeriod);
    if (options.performanceLog) PerfAnalyzer_Init(system, t0_, options.finalTime);
    setstarttime_(t0_);
    system->time = t0_;
    ended_ = false;
    records_.clear();
    capture.clear();  // the set-up's own lines are not the test's
  }

  // Replaces the output slot and the results writer by recorders that keep
  // every record in memory (nothing reaches the results file).
  void RecordEveryOutput() {
    Recording() = &records_;
    system->slots.output = &RecordOutput;
    system->slots.resultsWriter = &RecordWriter;
  }
  const std::vector<OutputRecord> &records() const { return records_; }

  // Closes the performance log and the results file and runs the end-of-run
  // registry, as the end of a run does.
  void End(int status = 0) {
    ended_ = true;
    if (system == nullptr) return;
    PerfAnalyzer_Close(system);
    if (system->slots.closeResults != nullptr) system->slots.closeResults(system);
    QorCallAtEnd(status);
  }

  double *y() const { return system->y; }
  int n() const { return system->numExplicit; }
  // A run file of the circuit in the scratch directory, read whole.
  static std::string ReadFile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  double startTime() const { return t0_; }

  // The results file's records (time, then the saved variables), read after End.
  std::vector<std::vector<double>> ResultsRecords() const {
    std::vector<std::vector<double>> rows;
    std::ifstream in(GetResultsFileName(), std::ios::binary);
    int32_t header[2];
    if (!in.read(reinterpret_cast<char *>(header), sizeof header) || header[1] <= 0) return rows;
    std::vector<double> row(static_cast<size_t>(header[1]) + 1);
    const auto bytes = static_cast<std::streamsize>(row.size() * sizeof(double));
    while (in.read(reinterpret_cast<char *>(row.data()), bytes)) rows.push_back(row);
    return rows;
  }

 private:
  static std::vector<OutputRecord> *&Recording() {
    static std::vector<OutputRecord> *recording = nullptr;
    return recording;
  }
  static void RecordOutput(GlobalSystem *s, double t, double *y, double *, int *flag) {
    Recording()->push_back({t, std::vector<double>(y, y + s->numExplicit), *flag});
  }
  static void RecordWriter(GlobalSystem *s, double t) {
    Recording()->push_back({t, std::vector<double>(s->y, s->y + s->numExplicit), -1});
  }

  std::vector<OutputRecord> records_;
  double t0_ = 0.0;
  bool ended_ = true;
};

}  // namespace qortest
#endif
