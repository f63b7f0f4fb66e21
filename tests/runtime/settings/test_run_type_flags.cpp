/*
 * Tests how ValidateRuntype turns a runtype bit mask into the current record's run flags, and how
 * the flag queries and setters behave after that. RunFlagsFixture runs each validation inside
 * qor::GuardStatus, so a fatal error comes back as a status, 1 in these tests, with its message in
 * the captured error stream. The process keeps running. From the case tables, 1 selects
 * continuation, 2 use old final values, 4 stabilizing, 8 dynamic and 16 hold inputs, and 0x100
 * disables the optimized Jacobian. Most queries need a validated record. The optimized-Jacobian
 * switch, the first call of a step and the hydraulic master flag belong to the process and survive
 * a new record until reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../support/capture.h"
#include "../current_system_fixture.h"
#include "runtime/qorutils.h"

namespace {

// The base fixture supplies the current record as system and the message capture as capture, both
// used throughout.
struct RunFlagsFixture : qortest::CurrentSystemTest {
  // Runs the validation at an export boundary, as the start-up does.
  int Validate(int bits) {
    // On success the lambda's 0 is returned; a fatal error raised inside ValidateRuntype is caught
    // here and becomes the non-zero status instead.
    return qor::GuardStatus("test", [&] {
      ValidateRuntype(bits);
      return 0;
    });
  }
};

// The whole captured error text is compared, so the leading and trailing line feeds must match
// exactly.
const char kConWarning[] =
    "\nWarning: continuation run selected with 'use old final values' option. The second one "
    "is not needed.\n";

// One row per mask: whether the warning is printed, and the value each query must return after
// validation.
struct RunTypeCase {
  int bits;
  bool warns;
  int continuation, useFinalValues, stabilizing, dynamic, holdInputs;
};

TEST_F(RunFlagsFixture, RunTypeBitsBecomeFlags) {
  // Tracing {8 | 2}: dynamic plus use old final values, with no continuation bit, so the second
  // bit is kept and no warning appears.
  const RunTypeCase cases[] = {
      // 8|1|2: continuation already reads the old values, so the second bit is dropped.
      {8 | 1 | 2, true, 1, 0, 0, 1, 0},
      // Without the dynamic bit both stay, and nothing is printed.
      {4 | 1 | 2, false, 1, 1, 1, 0, 0},
      {8, false, 0, 0, 0, 1, 0},
      {4 | 8 | 16, false, 0, 0, 1, 1, 1},
      {8 | 2, false, 0, 1, 0, 1, 0},
  };
  for (const RunTypeCase &c : cases) {
    SCOPED_TRACE(c.bits);
    // Clearing here makes the error comparison cover only this case's validation.
    capture.clear();
    ASSERT_EQ(Validate(c.bits), 0);
    EXPECT_EQ(capture.err(), c.warns ? kConWarning : "");
    EXPECT_EQ(isconrun_(), c.continuation);
    EXPECT_EQ(isusefinval_(), c.useFinalValues);
    EXPECT_EQ(isstabrun_(), c.stabilizing);
    EXPECT_EQ(isdynrun_(), c.dynamic);
    EXPECT_EQ(holdinputs_(), c.holdInputs);
    // None of these masks turns on consistent start; only SetConsistSVrun does, as later tests
    // show.
    EXPECT_EQ(isconstartrun_(), 0);
    // Initialization is needed only when neither source of old values is selected: for 8|1|2
    // continuation is 1, so 0; for plain 8 both are 0, so 1.
    EXPECT_EQ(initnec_(), (c.continuation || c.useFinalValues) ? 0 : 1);
  }
}

TEST_F(RunFlagsFixture, NeitherStabilizingNorDynamicEndsTheRun) {
  // 0 selects neither mode, 1|2|16 sets other bits but neither 4 nor 8, and 0x100 alone is
  // rejected in the same way.
  for (int bits : {0, 1 | 2 | 16, 0x100}) {
    SCOPED_TRACE(bits);
    capture.clear();
    EXPECT_EQ(Validate(bits), 1);
    EXPECT_EQ(capture.err(),
              "\nThe runtype option is not valid\n"
              "Dynamic or Stabilizing, or both, needs to be selected\n");
    // A rejected mask leaves the record without a run flags record.
    EXPECT_EQ(system->runFlags, nullptr);
  }
  // Even the rejected 0x100 mask leaves the optimized Jacobian enabled, so the switch is set only
  // by an accepted validation.
  EXPECT_EQ(IsIntOptDisabled(), 0);
}

TEST_F(RunFlagsFixture, CheckedQueriesBeforeValidationEndTheRun) {
  struct Query {
    int (*fn)(void);
    const char *name;
  };
  // Every checked query on a record that was never validated must fail and name itself in the
  // message.
  const Query queries[] = {
      {isconrun_, "isconrun"},       {isusefinval_, "isusefinval"},
      {isstabrun_, "isstabrun"},     {isdynrun_, "isdynrun"},
      {isconstartrun_, "isconstartrun"}, {staborcs_, "staborcs"},
      {initnec_, "initnec"},         {holdinputs_, "holdinputs"},
      {isinit_, "isinit"},           {InitPassed_, "InitPassed"},
      {isbatchrun_, "isbatchrun"},
  };
  for (const Query &q : queries) {
    SCOPED_TRACE(q.name);
    capture.clear();
    // The added 100 keeps a query that wrongly returns 0 or 1 from looking like the guard's
    // failure status 1.
    EXPECT_EQ(qor::GuardStatus("test", [&] { return q.fn() + 100; }), 1);
    EXPECT_EQ(capture.err(), std::string("A call has been made to the function ") + q.name +
                                 " before critical variables have been initialized. \n"
                                 "Do not call this function from the initialization "
                                 " function of a submodel.\n");
  }
}

// With no current record, checked queries still fail through the guard, while the others fall back
// to defaults.
TEST(RunFlagsWithoutInstance, CheckedQueryEndsTheRunAndPrintIsOn) {
  qortest::CaptureMessages capture;
  // The test relies on no earlier test leaving a current record behind.
  ASSERT_EQ(GetGlobalSystem(), nullptr);
  EXPECT_EQ(qor::GuardStatus("test", [] { return isconrun_(); }), 1);
  EXPECT_NE(capture.err().find("function isconrun "), std::string::npos);
  // Outside any run every optional quantity is computed.
  EXPECT_EQ(isprint_(), 1);
  // Setters have nothing to write and must not touch a missing record.
  SetConRun();
  SetIsPrinting(nullptr);
  ClearIsInit_();
  // Without a record the Jacobian evaluation flag reads as off.
  EXPECT_EQ(isJacobianEvaluation_(), 0);
}

// Each setter below changes a flag that the second Validate must reset, so nothing from the
// earlier run leaks into the next.
TEST_F(RunFlagsFixture, EveryValidationStartsFromTheDefaults) {
  ASSERT_EQ(Validate(8 | 1), 0);
  SetConsistSVrun();
  SetIsPrinting(system);
  SetIsInit_();
  ClearIsInit_();
  setisJacobianEvaluation_(1);
  SetIsUsingFixedSolver(1);
  SetFixedTimeStep(0.5);
  ASSERT_EQ(Validate(4), 0);
  const RunFlagsStruct &f = *system->runFlags;
  EXPECT_EQ(f.continuation, 0);
  EXPECT_EQ(f.consistentStart, 0);
  EXPECT_EQ(f.printing, 0);
  EXPECT_EQ(f.initPassed, 0);
  EXPECT_EQ(f.jacobianEvaluation, 0);
  EXPECT_EQ(f.fixedStepSolver, 0);
  // -0.1 and 5 are the values validation writes, whatever was set before.
  EXPECT_EQ(f.fixedTimeStep, -0.1);
  EXPECT_EQ(f.maxBdfOrder, 5);
  EXPECT_EQ(f.valid, 1);
}

TEST_F(RunFlagsFixture, PhaseSettersAndQueries) {
  ASSERT_EQ(Validate(4 | 8), 0);
  // With 4|8 stabilizing is on, so staborcs_ gives 1. It gives 1 again once consistent start is
  // set after stabilizing was cleared.
  EXPECT_EQ(staborcs_(), 1);
  ClearStabilizingRun();
  EXPECT_EQ(staborcs_(), 0);
  SetConsistSVrun();
  EXPECT_EQ(staborcs_(), 1);
  EXPECT_EQ(isconstartrun_(), 1);
  ClearConsistSVrun();

  SetIsInit_();
  EXPECT_EQ(isinit_(), 1);
  // InitPassed_ reports 1 only after the init phase has been cleared, not while it is running.
  EXPECT_EQ(InitPassed_(), 0);
  ClearIsInit_();
  EXPECT_EQ(isinit_(), 0);
  EXPECT_EQ(InitPassed_(), 1);

  setisJacobianEvaluation_(1);
  setisJacobianEvaluation_(2);  // not a flag value: ignored
  EXPECT_EQ(isJacobianEvaluation_(), 1);
  // -1 is ignored too; from these calls only 0 and 1 change the flag.
  setisJacobianEvaluation_(-1);
  EXPECT_EQ(isJacobianEvaluation_(), 1);
  setisJacobianEvaluation_(0);
  EXPECT_EQ(isJacobianEvaluation_(), 0);

  EXPECT_EQ(setislinearization_(1), 1);
  EXPECT_EQ(islinearization_(), 1);
  // The setter returns its argument as given, but the flag reads back as 1 for the non-zero 7.
  EXPECT_EQ(setislinearization_(7), 7);
  EXPECT_EQ(islinearization_(), 1);
}

TEST_F(RunFlagsFixture, FixedTimeStepOnlyUnderTheFixedStepSolver) {
  ASSERT_EQ(Validate(8), 0);
  // The variable-step run makes reading the step a fatal error; the added 100 keeps a returned
  // value apart from status 1.
  EXPECT_EQ(qor::GuardStatus("test", [] { return static_cast<int>(getfixedtimestep_()) + 100; }),
            1);
  EXPECT_EQ(capture.err(), "getfixedtimestep> using variable step solver\n");
  SetIsUsingFixedSolver(1);
  SetFixedTimeStep(0.25);
  EXPECT_EQ(isfixedstepsolver_(), 1);
  EXPECT_EQ(getfixedtimestep_(), 0.25);
}

// Once an accepted mask with 0x100 sets the switch, neither a later mask without it nor a new
// record turns it back.
TEST_F(RunFlagsFixture, OptimizedJacobianStaysOffForTheProcess) {
  EXPECT_EQ(IsIntOptDisabled(), 0);
  ASSERT_EQ(Validate(8 | 0x100), 0);
  EXPECT_EQ(IsIntOptDisabled(), 1);
  // A later run without the bit, even on a new record, keeps it off.
  ASSERT_EQ(Validate(8), 0);
  DeleteGlobalSystem(system);
  // SetGlobalSystem makes the new record current, and its result replaces the fixture's pointer,
  // which now refers to the deleted record.
  system = SetGlobalSystem(InitGlobalSystem(2, 8, 3, 0));
  ASSERT_EQ(Validate(8), 0);
  EXPECT_EQ(IsIntOptDisabled(), 1);
}

TEST_F(RunFlagsFixture, PrintBitQueriesAnswerOnlyWhilePrinting) {
  // With 7 all three print queries answer; after it is changed to 2, only ispower_ does.
  system->options->printBits = 7;
  // Before the run flags exist, a submodel outside a run computes everything.
  EXPECT_EQ(isactivity_(), 1);
  ASSERT_EQ(Validate(8), 0);
  // Once run flags exist, the print queries answer 0 until printing is set.
  EXPECT_EQ(isactivity_(), 0);
  EXPECT_EQ(ispower_(), 0);
  EXPECT_EQ(isenergy_(), 0);
  SetIsPrinting(system);
  EXPECT_EQ(isactivity_(), 1);
  EXPECT_EQ(ispower_(), 1);
  EXPECT_EQ(isenergy_(), 1);
  system->options->printBits = 2;
  EXPECT_EQ(isactivity_(), 0);
  EXPECT_EQ(ispower_(), 1);
  EXPECT_EQ(isenergy_(), 0);
  // Clearing printing silences the queries again, whatever printBits holds.
  ClearIsPrinting(system);
  EXPECT_EQ(ispower_(), 0);
}

// isvisible_ follows printing or a perturbation call, but consistent start, or a stabilizing run,
// turns it off.
TEST_F(RunFlagsFixture, DisplayQuantitiesOnlyOutsideStabilizingAndConsistentStart) {
  ASSERT_EQ(Validate(8), 0);
  EXPECT_EQ(isvisible_(), 0);
  SetIsPrinting(system);
  EXPECT_EQ(isvisible_(), 1);
  ClearIsPrinting(system);
  SetPerturbationCall();
  EXPECT_EQ(isvisible_(), 1);
  EXPECT_EQ(PerturbationCall(), 1);
  SetConsistSVrun();
  EXPECT_EQ(isvisible_(), 0);
  ClearConsistSVrun();
  ClearPerturbationCall();

  // Revalidating with 4|8 turns stabilizing on, and that hides display quantities even while
  // printing.
  ASSERT_EQ(Validate(4 | 8), 0);
  SetIsPrinting(system);
  EXPECT_EQ(isvisible_(), 0);
}

TEST_F(RunFlagsFixture, BatchRunFollowsTheBatchExtension) {
  ASSERT_EQ(Validate(8), 0);
  // A null batch extension makes a non-batch run; the "7" extension makes a batch run.
  ConstructFileNames(system, "m_", nullptr);
  EXPECT_EQ(isbatchrun_(), 0);
  ConstructFileNames(system, "m_", "7");
  EXPECT_EQ(isbatchrun_(), 1);
}

TEST_F(RunFlagsFixture, AssemblyFlagLivesInTheRecord) {
  EXPECT_EQ(IsAssemblyNecessary_(), 0);
  const int one = 1;
  // The setter takes its value through a pointer, and the value lands in the record's assembly
  // field.
  SetAssemblyNecessary_(&one);
  EXPECT_EQ(IsAssemblyNecessary_(), 1);
  EXPECT_EQ(system->assembly, 1);
}

// These flags are process-wide, so no record or fixture is used; ResetProcessRunFlags clears the
// master flag and re-enables the optimized Jacobian.
TEST(ProcessRunFlags, FirstCallOfStepAndHydraulicMaster) {
  EXPECT_EQ(firstcallofstep_(), 0);
  SetFirstCallOfStep();
  EXPECT_EQ(firstcallofstep_(), 1);
  ClearFirstCallOfStep();
  EXPECT_EQ(firstcallofstep_(), 0);
  EXPECT_EQ(IsHydrDPMaster(), 0);
  SetHydrDPMaster();
  disableintopt_();
  EXPECT_EQ(IsHydrDPMaster(), 1);
  qor::ResetProcessRunFlags();
  EXPECT_EQ(IsHydrDPMaster(), 0);
  EXPECT_EQ(IsIntOptDisabled(), 0);
}

}  // namespace
