// A run for the liquid library's tests: a model system with the discontinuity
// harness, captured messages, and helpers to register fluids and to run a call
// that may end the run.
#ifndef QOR_TEST_THH_RUN_H
#define QOR_TEST_THH_RUN_H

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "runtime/qorutils.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"
#include "water203.h"

namespace qortest {

struct ThhRun {
  CaptureMessages capture;
  DiscontinuityHarness run;

  // The transfer file is written once per process: each run of a test may
  // write its own, and leaves the next test free to write.
  ThhRun() {
    run.free();
    qor::thh::ForgetTransferFileWritten();
  }
  ~ThhRun() { qor::thh::ForgetTransferFileWritten(); }
  ThhRun(const ThhRun &) = delete;
  ThhRun &operator=(const ThhRun &) = delete;

  // Status of a call that may end the run: 0 when it returned.
  template <class Body>
  static int Status(Body &&body) {
    return qor::GuardStatus("test", [&] {
      body();
      return 0;
    });
  }

  static ThFluidProp &Fluid(int n) {
    ThFluidProp *f = tfgetfluid_(&n);
    EXPECT_NE(f, nullptr) << "fluid " << n;
    return *f;
  }

  // Registers a characteristic; the status of the registration.
  static int Register(const std::array<double, 71> &c, int n, const char *name = "water",
                      int model = 0) {
    return Status([&] { RegisterThFluidProp_(c.data(), name, n, model); });
  }
  static ThFluidProp &Water(int n = 203) {
    EXPECT_EQ(Register(WaterCharacteristic(), n), 0);
    return Fluid(n);
  }
};

}  // namespace qortest

#endif
