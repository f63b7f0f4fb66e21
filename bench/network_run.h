// The steam network started through the exports on a scratch copy of its
// example inputs, as a host starts it: records every print interval, which
// is also the largest integration step, up to the final time. The library's
// printing is silenced so that messages do not weigh on the timings. The
// inputs are read from the source tree given by QOR_SOURCE_DIR in the
// environment, else from the tree the benchmark was built from. One run
// lives per process at a time.
#ifndef QOR_BENCH_NETWORK_RUN_H
#define QOR_BENCH_NETWORK_RUN_H

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "model/circuit_descriptor.h"
#include "quentorix_.h"
#include "quiet_run.h"
#include "runtime/qorutils.h"

namespace qorbench {

class NetworkRun {
 public:
  NetworkRun(const QorCircuitDescriptor *circuit, double printInterval, double finalTime)
      : finalTime_(finalTime) {
    const char *root = getenv("QOR_SOURCE_DIR");
    const std::filesystem::path source = root != nullptr ? root : QOR_SOURCE_DIR;
    const std::filesystem::path inputs = source / "examples/quentorix";
    setenv("QOR", (source / "data/qor").c_str(), 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "qor_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    std::error_code copied;
    for (const char *file : {"quentorix_.data", "quentorix_.sim"})
      if (!std::filesystem::copy_file(inputs / file, dir_ / file, copied)) return;
    qorInstallFprintf(&Quiet);
    QorRegisterCircuit(circuit);
    if (QORSetFinalTime(finalTime) != 1) return;
    if (_constructFileNames((dir_ / "quentorix_").c_str(), nullptr) != 0) return;
    started_ = STDSIMInitModel(0.0, printInterval, printInterval, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0,
                               nullptr, nullptr) == 0;
  }
  ~NetworkRun() {
    if (started_) STDSIMTerminate();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  NetworkRun(const NetworkRun &) = delete;
  NetworkRun &operator=(const NetworkRun &) = delete;

  // Whether the start-up and every host step so far succeeded.
  bool ok() const { return started_ && stepped_; }
  double time() const { return GetGlobalSystem()->time; }
  double finalTime() const { return finalTime_; }
  // One host step to t.
  bool StepTo(double t) {
    stepped_ = stepped_ && started_ && STDSIMdoAStep2(t, 0, 0, nullptr, nullptr) == 0;
    return stepped_;
  }

 private:
  std::filesystem::path dir_;
  double finalTime_;
  bool started_ = false;
  bool stepped_ = true;
};

}  // namespace qorbench
#endif
