// Test harness for code that takes part in the discontinuity protocol
// (interpolators with held intervals, branch functions, submodels): sets up a
// run, puts the discontinuity flags into the state of one kind of residual
// evaluation, and reads back what a call reported.
//
//   qortest::DiscontinuityHarness run;   // a run with a current global system
//   run.firstCall();                     // first evaluation of the run
//   run.free();  run.locked();  run.checking(tlast, tnow);
//   run.reported();                      // getnfg_(): 2 nothing, 3 crossing,
//                                        // 4 immediate restart, 6 time event
//   run.eventTime();  run.panicRequested();
//   run.endRun();  run.unloadModel();    // also done, in this order, on destruction
//
// Holding behaviour is best written as a table of Steps run by RunSteps().
// Header-only, so every test folder can use it without a library of its own.
#ifndef QOR_TEST_DISCONTINUITY_HARNESS_H
#define QOR_TEST_DISCONTINUITY_HARNESS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <system_error>

#include "quentorix_.h"
#include "runtime/qorutils.h"

namespace qortest {

class DiscontinuityHarness {
 public:
  // A dynamic run of a small model: the global system is created, made
  // current and given the model's exit function, its run files are named
  // <fresh temporary directory>/m_, and its discontinuity record is clear.
  DiscontinuityHarness() {
    system_ = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    system_->slots.exit = &ModelQorExit;
    std::string pattern = (std::filesystem::temp_directory_path() / "qor_run_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
    const std::string circuit =
        (directory_.empty() ? std::filesystem::temp_directory_path() : directory_) / "m_";
    EXPECT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);  // 0: named
    ValidateRuntype(QOR_RUN_DYNAMIC);
    GetFlagAddresses(&oldFlag_, &newFlag_);
    firstCall();
  }
  ~DiscontinuityHarness() {
    endRun();
    // A test that went on after ending the run made objects for the next run:
    // that run's end releases them, so the next test starts from empty stores.
    (void)qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); });
    unloadModel();
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  // Where the run's files go.
  const std::filesystem::path &directory() const { return directory_; }
  DiscontinuityHarness(const DiscontinuityHarness &) = delete;
  DiscontinuityHarness &operator=(const DiscontinuityHarness &) = delete;

  GlobalSystem *system() const { return system_; }

  // The first evaluation of the run: first-call flag 1, flags free.
  void firstCall() {
    system_->firstCall = 1;
    SetFlags(QOR_DISCON_FREE);
  }
  // A later free evaluation: branches may be re-chosen.
  void free() {
    system_->firstCall = 0;
    SetFlags(QOR_DISCON_FREE);
  }
  // A locked evaluation (corrector iteration, Jacobian column): all held.
  void locked() {
    system_->firstCall = 0;
    SetFlags(QOR_DISCON_LOCKED);
  }
  // The checking evaluation at tnow after a step accepted at tlast: branches
  // held and every would-be change reported.
  void checking(double tlast = 0.0, double tnow = 0.0) {
    system_->firstCall = 0;
    SetTimeAtLastStep(tlast);
    SetTimeAtThisStep(tnow);
    SetFlags(QOR_DISCON_CHECKING);
  }

  // The new flag the calls left: the evaluation's flag when nothing was
  // reported, 3 a crossing to locate, 4 an immediate restart, 6 a time event.
  int reported() const { return getnfg_(); }
  // The time of the declared time event (call after a report of 6).
  double eventTime() const {
    return qor::GuardValue("GetTimeDiscon", std::numeric_limits<double>::quiet_NaN(),
                           [] { return GetTimeDiscon(); });
  }
  // 1 when a panic step reduction was asked for since the last look (the
  // request is consumed, as the integrator does).
  int panicRequested() const { return getredstep(); }

  // Ends the run: the end-of-run registry releases the stores registered with
  // it. Safe to call more than once.
  void endRun() {
    if (ended_) return;
    ended_ = true;
    (void)qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); });
  }
  // Unloads the model as the host does before the record goes: the unload
  // callbacks release what libraries keep from run to run. Safe to call more
  // than once.
  void unloadModel() {
    if (unloaded_) return;
    unloaded_ = true;
    (void)qor::GuardStatus("QorSignalModelUnload", [] {
      QorSignalModelUnload();
      return 0;
    });
  }

 private:
  void SetFlags(int flag) {
    *oldFlag_ = flag;
    *newFlag_ = flag;
  }

  GlobalSystem *system_ = nullptr;
  std::filesystem::path directory_;
  int *oldFlag_ = nullptr;
  int *newFlag_ = nullptr;
  bool ended_ = false;
  bool unloaded_ = false;
};

// One evaluation of a holding test.
enum class Eval { FirstCall, Free, Locked, Checking };

struct Step {
  Eval mode;
  double x;         // the argument of the call
  double expected;  // the value it must give
  int report;       // getnfg_() afterwards
  const char *why = "";
  double eventTime = std::numeric_limits<double>::quiet_NaN();  // checked when report is 6
  int panic = 0;                                                // panic request expected
  double tlast = 0.0;                                           // checking step times
  double tnow = 0.0;
};

// Runs the steps in order through `evaluate(x)`, each in the evaluation state
// its row names, and checks value, report, event time and panic request.
template <class Evaluate>
void RunSteps(DiscontinuityHarness &run, std::span<const Step> steps, Evaluate &&evaluate,
              double tolerance = 1e-12) {
  int k = 0;
  for (const Step &s : steps) {
    switch (s.mode) {
      case Eval::FirstCall: run.firstCall(); break;
      case Eval::Free: run.free(); break;
      case Eval::Locked: run.locked(); break;
      case Eval::Checking: run.checking(s.tlast, s.tnow); break;
    }
    const double got = evaluate(s.x);
    const std::string where = "step " + std::to_string(k) + " (x = " + std::to_string(s.x) +
                              "): " + s.why;
    EXPECT_NEAR(got, s.expected, tolerance) << where;
    EXPECT_EQ(run.reported(), s.report) << where;
    if (s.report == QOR_DISCON_TIME_EVENT) {
      EXPECT_EQ(run.eventTime(), s.eventTime) << where;
    }
    EXPECT_EQ(run.panicRequested(), s.panic) << where;
    ++k;
  }
}

}  // namespace qortest
#endif
