// The keepers of the warm-start memories and the bracket a Jacobian puts
// around its perturbed evaluations.
#include <gtest/gtest.h>

#include <string>

#include "runtime/evaluation_memory.h"

namespace {

std::string &Log() {
  static std::string log;
  return log;
}
void SaveA() { Log() += "sA "; }
void RestoreA() { Log() += "rA "; }
void SaveB() { Log() += "sB "; }
void RestoreB() { Log() += "rB "; }

// The keepers are the process's: each test starts and ends with none, and an
// empty log.
struct EvaluationMemory : ::testing::Test {
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    qor::ResetEvaluationMemories();
    Log().clear();
  }
};

// Keepers run in registration order; a pair registered twice runs once.
TEST_F(EvaluationMemory, KeepersRunOnceEachInRegistrationOrder) {
  qor::AddEvaluationMemory(&SaveA, &RestoreA);
  qor::AddEvaluationMemory(&SaveB, &RestoreB);
  qor::AddEvaluationMemory(&SaveA, &RestoreA);
  qor::SaveEvaluationMemories();
  qor::RestoreEvaluationMemories();
  EXPECT_EQ(Log(), "sA sB rA rB ");
  qor::ResetEvaluationMemories();
  Log().clear();
  qor::SaveEvaluationMemories();
  EXPECT_EQ(Log(), "");
}

// Three perturbed evaluations: saved once, put back before the second and
// the third and once after the last; nothing more on destruction.
TEST_F(EvaluationMemory, JacobianScopeRestoresBeforeEveryLaterEvaluationAndAfter) {
  qor::AddEvaluationMemory(&SaveA, &RestoreA);
  {
    qor::JacobianMemoryScope scope;
    for (int column = 0; column < 3; ++column) {
      scope.BeforePerturbation();
      Log() += "e ";
    }
    scope.Finish();
    Log() += "| ";
  }
  EXPECT_EQ(Log(), "sA e rA e rA e rA | ");
}

// A Jacobian left early (no Finish) still puts the memories back; one with
// no perturbed evaluation has nothing to put back.
TEST_F(EvaluationMemory, JacobianScopeRestoresOnDestruction) {
  qor::AddEvaluationMemory(&SaveA, &RestoreA);
  {
    qor::JacobianMemoryScope scope;
    scope.BeforePerturbation();
  }
  { qor::JacobianMemoryScope empty; }
  EXPECT_EQ(Log(), "sA rA sA ");
}

}  // namespace
