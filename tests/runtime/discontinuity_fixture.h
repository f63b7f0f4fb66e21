// A current global system with a fresh discontinuity record, and shortcuts to
// put the record into an evaluation state. The registered run parameters
// (the final time bounds the future events) start as a freshly loaded
// library has them and are put back so.
#ifndef QOR_TEST_DISCONTINUITY_FIXTURE_H
#define QOR_TEST_DISCONTINUITY_FIXTURE_H

#include <gtest/gtest.h>

#include "../support/capture.h"
#include "runtime/qorutils.h"
#include "runtime/settings/registered_run_params.h"

namespace qortest {

struct DiscontinuityFixture : ::testing::Test {
  CaptureMessages capture;
  GlobalSystem *system = nullptr;
  int *oldFlag = nullptr;
  int *newFlag = nullptr;

  void SetUp() override {
    qor::ResetRunParams();
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    ValidateRuntype(QOR_RUN_DYNAMIC);  // a dynamic run, as the start-up validates it
    capture.clear();
    qor::ResetStateChangeMarks();
    qor::ResetGravity();
    GetFlagAddresses(&oldFlag, &newFlag);
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    qor::ResetRunParams();
  }
  DiscontinuityHandling &Record() { return *system->discontinuities; }
  // What the circuit's residual does before each submodel call.
  void Evaluation(int flag) { *oldFlag = *newFlag = flag; }
  // An accepted step at tlast followed by a checking evaluation at tnow.
  void CheckingStep(double tlast, double tnow) {
    SetTimeAtLastStep(tlast);
    SetTimeAtThisStep(tnow);
    Evaluation(QOR_DISCON_CHECKING);
  }
};

}  // namespace qortest
#endif
