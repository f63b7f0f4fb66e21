// Fixture of the tests of a run's settings and flags: a current global system
// (2 explicit states, 8 variables, 3 unknowns) with the library's messages
// captured from after its creation. The registered run parameters, which
// are the process's and keep their values across runs, start each test as a
// freshly loaded library has them and are put back so afterwards.
#ifndef QOR_TEST_CURRENT_SYSTEM_FIXTURE_H
#define QOR_TEST_CURRENT_SYSTEM_FIXTURE_H

#include <gtest/gtest.h>

#include "../support/capture.h"
#include "runtime/qorutils.h"
#include "runtime/settings/registered_run_params.h"

namespace qortest {

struct CurrentSystemTest : ::testing::Test {
  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    qor::ResetRunParams();
    system = SetGlobalSystem(InitGlobalSystem(2, 8, 3, 0));
    capture.clear();
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    qor::ResetRunParams();
  }
};

}  // namespace qortest
#endif
