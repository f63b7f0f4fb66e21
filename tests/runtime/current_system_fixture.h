// Fixture of the tests of a run's settings and flags: a current global system
// (2 explicit states, 8 variables, 3 unknowns) with the library's messages
// captured from after its creation.
#ifndef QOR_TEST_CURRENT_SYSTEM_FIXTURE_H
#define QOR_TEST_CURRENT_SYSTEM_FIXTURE_H

#include <gtest/gtest.h>

#include "../support/capture.h"
#include "runtime/qorutils.h"

namespace qortest {

struct CurrentSystemTest : ::testing::Test {
  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    system = SetGlobalSystem(InitGlobalSystem(2, 8, 3, 0));
    capture.clear();
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
};

}  // namespace qortest
#endif
