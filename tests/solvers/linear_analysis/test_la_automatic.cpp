// Automatic linear analysis: the study's preparation and trigger rules, the
// eigenvalues of jobs made from known matrices, their post-processing into
// "LA;" lines and the footer, step back, the implicit-model linearisation on
// an oscillator, and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "../../support/linearisation_circuits.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_automatic.h"

namespace {

// Turns hertz into angular frequency for kOmega and back again: the tests expect frequencies of
// |lambda| / (2 pi), so ±2i gives 1/pi.
constexpr double kPi = 3.14159265358979323846;
using Rows = std::vector<std::vector<double>>;
using Spectrum = std::vector<std::complex<double>>;

// The oscillator x'' = -w^2 x - 2 zeta w x' as x1' = x2, x2' = -w^2 x1 -
// 2 zeta w x2, padded with decoupled slow states x' = -0.01 x. Its fastest
// eigenvalues are -zeta w +- i w sqrt(1 - zeta^2): magnitude w, so frequency
// w / 2 pi = 3 Hz and damping -Re / |lambda| = zeta = 0.1.
struct Oscillator {
  // 2 pi · 3 ≈ 18.85 rad/s, so the second residual row has w^2 ≈ 355.3 and -2 zeta w ≈ -3.77.
  static constexpr double kOmega = 2.0 * kPi * 3.0;
  static constexpr double kZeta = 0.1;
  // A function-local static, because Residual is a plain function pointer with no room for
  // per-model data. Sizes writes it and Residual reads it, so every Study shares one padding. The
  // most recent Sizes call decides how many slow states the next residual evaluation fills.
  static int &Padding() {
    static int padding = 0;
    return padding;
  }
  // Sets the shared padding as a side effect, then gives all three sizes as n = 2 + padding: 2 for
  // the bare oscillator, 62 with padding 60.
  static qortest::ModelSizes Sizes(int padding) {
    Padding() = padding;
    const int n = 2 + padding;
    return {n, n, n, &Residual};
  }
  // Residuals are written as right-hand side minus y', so delta is zero exactly when yp equals the
  // explicit derivative. Each padded state is decoupled with eigenvalue -0.01, whose magnitude is
  // far below w, so the oscillator pair stays the fastest.
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    delta[0] = y[1] - yp[0];
    delta[1] = -kOmega * kOmega * y[0] - 2.0 * kZeta * kOmega * y[1] - yp[1];
    for (int i = 0; i < Padding(); ++i) delta[2 + i] = -0.01 * y[2 + i] - yp[2 + i];
  }
};

// A current global system with an active study (or an inactive one).
class Study {
 public:
  // The default padding 0 gives the bare 2 x 2 oscillator. The ALA_ calls in the tests take no
  // study argument and act on the study of this model's system, which study() exposes.
  explicit Study(int padding = 0) : model_(Oscillator::Sizes(padding)) {}
  ALA_STUDY *study() const { return model_.system()->ala; }
  GlobalSystem *system() const { return model_.system(); }

  // A performance log in a temporary file, read back as text.
  void OpenLog() { model_.system()->perfLog = std::tmpfile(); }
  // Flushes first so that text still buffered by the code under test reaches the file, then
  // rewinds and reads to EOF. The read ends at end-of-file, so a later write on the same stream
  // appends after the existing text.
  std::string LogText() const {
    FILE *log = model_.system()->perfLog;
    std::fflush(log);
    std::rewind(log);
    std::string text;
    for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  // Owns the system. The pointers from study() and system() are valid only while this Study lives.
  qortest::TestModel model_;
};

// A job from a known matrix, with its eigenvalues, appended to the list.
ALA_JOB *AddJob(double t, const Rows &rows, int kind = 0) {
  const int n = static_cast<int>(rows.size());
  SparseMatrix *m = GetSparseMatrixPtr(n, n, kind);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (rows[r][c] != 0.0) SetMatValue(m, r, c, rows[r][c]);
  ALA_JOB *job = ALA_SetJob(t, m, 1);
  // Computes the eigenvalues: afterwards the job's status is ALA_JOB_EIGENVALUES and its realParts
  // and imaginaryParts hold n values.
  ALA_ExecJob(job);
  // Appends the job to the current study's list, where JobTimes, ALA_PostProcessList and
  // ALA_Finalize find it.
  ALA_AddJobInList(job);
  return job;
}

// Orders by real part, then by imaginary part, so the expected spectra are written in that order:
// {-3, 0} before {-1, 0}, and -2i before +2i.
Spectrum Sorted(Spectrum s) {
  std::sort(s.begin(), s.end(), [](auto a, auto b) {
    return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
  });
  return s;
}

// Pairs the job's two n-long arrays entry by entry before sorting, so the solver's own output
// order does not matter.
Spectrum SpectrumOf(const ALA_JOB *job) {
  Spectrum s;
  for (int i = 0; i < job->n; ++i) s.emplace_back(job->realParts[i], job->imaginaryParts[i]);
  return Sorted(s);
}

// Walks the singly linked list from study->jobs in its current order, so it shows both removal and
// reordering.
std::vector<double> JobTimes(const ALA_STUDY *study) {
  std::vector<double> times;
  for (const ALA_JOB *job = study->jobs; job != nullptr; job = job->next) times.push_back(job->time);
  return times;
}

// ---------------------------------------------------------------------------
// Preparation and trigger rules.

TEST(AutomaticLinearAnalysisRules, PreparationOfTheRunFollowsThePeriod) {
  struct Row {
    double t0, tf, period;
    int fullMode;
    double firstSample;
    int cap;
    const char *source;
  };
  // Row 1: 10 periods, doubled to 20, raised to 100. Row 2: 1000 periods give 2000. Row 3: (1005 -
  // 5) / 1 = 1000 periods, and the first sample is t0 + period = 6. The last two rows have no
  // grid, so the cap and the first sample are not checked for them.
  const Row rows[] = {
      {0.0, 10.0, 1.0, 0, 1.0, 100, "2 x 10 periods raised to the minimum 100"},
      {0.0, 10.0, 0.01, 0, 0.01, 2000, "2 x 1000 periods"},
      {5.0, 1005.0, 1.0, 0, 6.0, 2000, "periods counted from the start time"},
      {0.0, 10.0, 0.0, 1, 0.0, 0, "period 0: every Jacobian triggers"},
      {0.0, 10.0, 5e-11, 1, 0.0, 0, "below 1e-10: full mode"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.source);
    Study s;
    ALA_Setparam(1, 0, row.period);
    ALA_Init(row.t0, row.tf);
    EXPECT_EQ(ALA_IsFullAnalysisMode(), row.fullMode);
    EXPECT_EQ(ALA_GetFinalTime(), row.tf);
    // Every prepared run restarts the stable Euler step at 1e20.
    EXPECT_EQ(s.study()->stableEulerStep, 1e20);
    if (!row.fullMode) {
      EXPECT_DOUBLE_EQ(ALA_GetNextLATime(), row.firstSample);
      EXPECT_EQ(s.study()->cap, row.cap);
    }
  }
}

// Mode 0 leaves the study unprepared: the final time and cap stay 0 even though a range and period
// were given.
TEST(AutomaticLinearAnalysisRules, AnInactiveStudyIsNotPrepared) {
  Study s;
  ALA_Setparam(0, 0, 1.0);
  ALA_Init(0.0, 10.0);
  EXPECT_EQ(ALA_IsActive(), 0);
  EXPECT_EQ(ALA_GetFinalTime(), 0.0);
  EXPECT_EQ(s.study()->cap, 0);
}

// The first evaluation has count 0, so the trigger calls at counts 0, 2, ..., 10 fire: six of the
// eleven.
TEST(AutomaticLinearAnalysisRules, TheFirstElevenJacobiansTriggerOnEvenCounts) {
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 10.0);
  std::vector<int> triggering;
  for (int k = 0; k < 11; ++k)
    if (ALA_IsJacTriggerALinearization(0.01 * (k + 1))) triggering.push_back(k);
  EXPECT_EQ(triggering, (std::vector<int>{0, 2, 4, 6, 8, 10}));
}

// With equal 0.01 spacing the last nine intervals never form the short span the rule looks for, so
// no later evaluation qualifies and qualifyingCount stays 0.
TEST(AutomaticLinearAnalysisRules, JacobiansAtSteadyIntervalsNeverQualify) {
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 10.0);
  for (int k = 0; k < 11; ++k) ALA_IsJacTriggerALinearization(0.01 * (k + 1));
  int later = 0;
  for (int k = 11; k < 1000; ++k) later += ALA_IsJacTriggerALinearization(0.01 * (k + 1));
  EXPECT_EQ(later, 0);
  EXPECT_EQ(s.study()->qualifyingCount, 0);
}

// After eleven Jacobians one time unit apart, they come 1e-6 apart: once the
// last nine intervals are all short (span 9e-6, far below half the mean
// interval) every evaluation qualifies, and of every six qualifying ones the
// first and the sixth trigger.
TEST(AutomaticLinearAnalysisRules, AmongTightlyPackedJacobiansTheFirstAndSixthOfEachRunTrigger) {
  // The range is 1000 so that the sampling grid and the final time play no part. The eleven
  // unit-spaced calls fill the interval ring with long intervals.
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1000.0);
  for (int k = 0; k < 11; ++k) ALA_IsJacTriggerALinearization(k + 1.0);
  double t = 11.0;
  // While the ring still reaches back to a long interval nothing qualifies:
  // the 9th packed one spans nine short intervals only.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(ALA_IsJacTriggerALinearization(t += 1e-6), 0);
  EXPECT_EQ(s.study()->qualifyingCount, 0);
  std::vector<int> triggering;
  for (int q = 1; q <= 12; ++q)
    if (ALA_IsJacTriggerALinearization(t += 1e-6)) triggering.push_back(q);
  // The first and sixth of each block of six qualifying calls trigger: 1 and 6 in the first block,
  // 7 and 12 in the second.
  EXPECT_EQ(triggering, (std::vector<int>{1, 6, 7, 12}));
}

// The six triggers at even counts among the first eleven count toward the total as well. The
// packed calls add triggers until the total passes the cap of 100, stopping at 101.
TEST(AutomaticLinearAnalysisRules, TheCapBoundsTheJacobianTriggeredAnalyses) {
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 10.0);  // cap 100
  int triggered = 0;
  double t = 0.0;
  for (int k = 0; k < 11; ++k) triggered += ALA_IsJacTriggerALinearization(t += 1.0);
  for (int k = 0; k < 5000; ++k) triggered += ALA_IsJacTriggerALinearization(t += 1e-9);
  // Triggers go on while the count has not exceeded the cap.
  EXPECT_EQ(triggered, 101);
}

// Period 0.5 gives a grid, so the hibernating sampling check at 5.0 would otherwise be due.
TEST(AutomaticLinearAnalysisRules, HibernationAndFullModeSuspendTheRules) {
  Study s;
  ALA_Setparam(1, 0, 0.5);
  ALA_Init(0.0, 10.0);
  // While hibernating, both rules answer 0 whatever the time.
  ALA_HibernateStart();
  EXPECT_EQ(ALA_IsHibernating(), 1);
  EXPECT_EQ(ALA_IsJacTriggerALinearization(0.0), 0);
  EXPECT_EQ(ALA_IsSamplingLinearization(5.0), 0);
  ALA_HibernateStop();
  // The hibernating evaluation was still counted: the next one has count 1.
  EXPECT_EQ(ALA_IsJacTriggerALinearization(0.1), 0);
  EXPECT_EQ(ALA_IsJacTriggerALinearization(0.2), 1);

  // Period 0 puts the second study in full mode. Neither rule fires, not even at the final time
  // 10.
  Study full;
  ALA_Setparam(1, 0, 0.0);
  ALA_Init(0.0, 10.0);
  for (double t : {0.0, 1.0, 10.0}) {
    EXPECT_EQ(ALA_IsSamplingLinearization(t), 0);
    EXPECT_EQ(ALA_IsJacTriggerALinearization(t), 0);
  }
}

// Period 0.25 makes 0.25 the first sampling time. 0.2 is before it and 0.25 is due.
TEST(AutomaticLinearAnalysisRules, SamplingIsDueFromTheNextSamplingTimeAndAtTheFinalTime) {
  Study s;
  ALA_Setparam(1, 0, 0.25);
  ALA_Init(0.0, 0.6);
  EXPECT_EQ(ALA_IsSamplingLinearization(0.2), 0);
  EXPECT_EQ(ALA_IsSamplingLinearization(0.25), 1);
  // Two advances take the next time to 0.75, past the final time 0.6. The final time is still due
  // on its own, while 0.59 is not.
  ALA_SetNextLATime();
  ALA_SetNextLATime();
  EXPECT_DOUBLE_EQ(ALA_GetNextLATime(), 0.75);
  EXPECT_EQ(ALA_IsSamplingLinearization(0.59), 0);
  EXPECT_EQ(ALA_IsSamplingLinearization(0.6), 1);  // the final time itself
}

// After four advances from 0.1 the next time is 0.5. Resetting to 0.25 picks the first grid point
// above it, 0.3. NEAR allows for grid points built by floating-point arithmetic.
TEST(AutomaticLinearAnalysisRules, ResetTimeReturnsToTheFirstGridPointAboveTheTime) {
  Study s;
  ALA_Setparam(1, 0, 0.1);
  ALA_Init(0.0, 1.0);
  for (int k = 0; k < 4; ++k) ALA_SetNextLATime();  // 0.5
  ALA_ResetTime(0.25);
  EXPECT_NEAR(ALA_GetNextLATime(), 0.3, 1e-12);

  // Full mode has no grid: nothing moves (and nothing loops).
  Study full;
  ALA_Setparam(1, 0, 0.0);
  ALA_Init(0.0, 1.0);
  // The next time is set by hand because full mode has no grid point to check against.
  full.study()->nextSamplingTime = 7.0;
  ALA_ResetTime(1.0);
  EXPECT_EQ(ALA_GetNextLATime(), 7.0);
}

// The first argument is the mode and the second becomes eigenvalueOutput. Mode 1 activates the
// study, mode 0 deactivates it, and mode 2 is rejected.
TEST(AutomaticLinearAnalysisRules, ModeSwitchesTheStudyAndAnUnknownModeEndsTheRun) {
  qortest::CaptureMessages capture;
  Study s;
  ALA_Setparam(1, 1, 0.25);
  EXPECT_EQ(ALA_IsActive(), 1);
  EXPECT_EQ(s.study()->eigenvalueOutput, 1);
  EXPECT_EQ(s.study()->period, 0.25);
  ALA_Setparam(0, 0, 0.1);
  EXPECT_EQ(ALA_IsActive(), 0);
  // GuardStatus returns 1 when its body ends through the fatal-error path. The message goes to the
  // error stream.
  EXPECT_EQ(qor::GuardStatus("t", [] {
              ALA_Setparam(2, 0, 0.1);
              return 0;
            }),
            1);
  EXPECT_EQ(capture.err(), "Invalid value for Automatic Linear analysis mode in LASetParam\n");
}

// ---------------------------------------------------------------------------
// Eigenvalues.

TEST(AutomaticLinearAnalysisEigenvalues, KnownSpectraOfDenseAndCompressedMatrices) {
  // wd = w sqrt(1 - z^2) ≈ 18.76 is the imaginary part of the damped pair.
  const double w = Oscillator::kOmega, z = Oscillator::kZeta;
  const double wd = w * std::sqrt(1.0 - z * z);
  struct Row {
    Rows matrix;
    Spectrum expected;
    const char *source;
  };
  const Row rows[] = {
      {{{-1, 0}, {0, -3}}, {{-3, 0}, {-1, 0}}, "diagonal"},
      {{{0, 2}, {-2, 0}}, {{0, -2}, {0, 2}}, "rotation: +-2i"},
      {{{0, 1}, {-w * w, -2 * z * w}}, {{-z * w, -wd}, {-z * w, wd}}, "damped oscillator"},
      {{{1, 5, 7}, {0, 2, 4}, {0, 0, -4}}, {{-4, 0}, {1, 0}, {2, 0}}, "triangular: its diagonal"},
      {{{2, 1}, {1, 2}}, {{1, 0}, {3, 0}}, "symmetric: 2 -+ 1"},
  };
  // Each row runs with both storage kinds, and each row gets a fresh Study so jobs do not pile up
  // in one list. The absolute tolerance 1e-10 holds even where w^2 ≈ 355.
  for (int kind : {0, 1}) {
    for (const Row &row : rows) {
      SCOPED_TRACE(std::string(row.source) + (kind ? " (column-compressed)" : " (dense)"));
      Study s;
      const ALA_JOB *job = AddJob(0.0, row.matrix, kind);
      EXPECT_EQ(job->status, ALA_JOB_EIGENVALUES);
      const Spectrum got = SpectrumOf(job);
      ASSERT_EQ(got.size(), row.expected.size());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_LT(std::abs(got[i] - row.expected[i]), 1e-10);
    }
  }
}

// ---------------------------------------------------------------------------
// Post-processing and the performance log.

TEST(AutomaticLinearAnalysisReport, PostProcessingOfExplicitModelJobs) {
  // eulerStep is the minimum over eigenvalues of 2|Re|/|lambda|^2 as the first row traces it.
  // frequency is the largest |lambda| / 2 pi. damping is -Re/|lambda| of that eigenvalue.
  struct Row {
    Rows matrix;
    double eulerStep, frequency, damping;
    int instability;
    const char *source;
  };
  // 1e30 is the Euler step left when no eigenvalue is stable: ±2i and 0 both have a zero real
  // part.
  const double inf = 1e30;
  const Row rows[] = {
      {{{-1, 0}, {0, -3}}, 2.0 / 3.0, 3.0 / (2 * kPi), 1.0, 0, "min(2/1, 6/9); 3/2pi; -(-3)/3"},
      {{{0, 2}, {-2, 0}}, inf, 2.0 / (2 * kPi), 0.0, 1, "0 +- 2i: no stable eigenvalue"},
      {{{0}}, inf, 0.0, -1.0, 1, "a zero eigenvalue has damping -1"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.source);
    Study s;
    ALA_Setparam(1, 0, 1.0);
    ALA_Init(0.0, 1.0);
    // Set by hand to 1, the explicit-model kind that gives a numeric Euler step. Kind 2, set by
    // the implicit linearisation, gives 0.
    s.study()->eulerStepKind = 1;
    const ALA_JOB *job = AddJob(0.5, row.matrix);
    ALA_PostProcessList();
    EXPECT_EQ(job->status, ALA_JOB_POSTPROCESSED);
    EXPECT_NEAR(job->eulerStep, row.eulerStep, 1e-12 * row.eulerStep);
    EXPECT_NEAR(job->frequency, row.frequency, 1e-12);
    EXPECT_NEAR(job->damping, row.damping, 1e-12);
    EXPECT_EQ(s.study()->instability, row.instability);
    // With a single job, the running maximum frequency is that job's own frequency.
    EXPECT_EQ(s.study()->maximumFrequency, job->frequency);
  }
}

// Two explicit-model jobs, hand-worked: at t = 0.5 eigenvalues -1 and -3
// (Euler step 2/3, frequency 3/2pi = 0.477464829275686, damping 1), at
// t = 0.25 the pair +-2i (frequency 1/pi = 0.318309886183791, damping 0,
// unstable). The running maximum stays at the first job's frequency.
TEST(AutomaticLinearAnalysisReport, LinesAndFooterOfAnExplicitModelRun) {
  Study s;
  s.OpenLog();
  // The second argument 1 turns on eigenvalue output, so the footer gets an <eigenvalues> block.
  ALA_Setparam(1, 1, 1.0);
  ALA_Init(0.0, 1.0);
  s.study()->eulerStepKind = 1;
  AddJob(0.5, {{-1, 0}, {0, -3}});
  ALA_PostProcessList();
  AddJob(0.25, {{0, 2}, {-2, 0}});
  // The LA line's third field is the running maximum, so the second line repeats 0.477 rather than
  // its own 0.318. Its zero damping prints as a negative zero, as the text fixes.
  ALA_PostProcessList();  // only the new job gets a line
  // The footer lists the eigenvalue blocks in time order, 0.25 before 0.5, and max_euler_step is
  // 2/3. Finalize also releases the jobs, which leaves the list head null.
  ALA_Finalize();
  const std::string expected =
      "LA;000005.00000000000000e-01;000004.77464829275686e-01;000004.77464829275686e-01;"
      "000001.00000000000000e+00\n"
      "LA;000002.50000000000000e-01;000003.18309886183791e-01;000004.77464829275686e-01;"
      "-00000.00000000000000e+00\n"
      "   <footer>\n"
      "      <euler_step_computation>valid</euler_step_computation>\n"
      "      <max_euler_step>000006.66666666666667e-01</max_euler_step>\n"
      "      <numerical_instability>yes</numerical_instability>\n"
      "      <number_of_la>2</number_of_la>\n"
      "      <eigenvalues>\n"
      "         <eigenvalue t=\"000002.50000000000000e-01\">\n"
      "            <point x=\"000000.00000000000000e+00\" y=\"000002.00000000000000e+00\"/>\n"
      "            <point x=\"000000.00000000000000e+00\" y=\"-00002.00000000000000e+00\"/>\n"
      "         </eigenvalue>\n"
      "         <eigenvalue t=\"000005.00000000000000e-01\">\n"
      "            <point x=\"-00001.00000000000000e+00\" y=\"000000.00000000000000e+00\"/>\n"
      "            <point x=\"-00003.00000000000000e+00\" y=\"000000.00000000000000e+00\"/>\n"
      "         </eigenvalue>\n"
      "      </eigenvalues>\n"
      "   </footer>\n";
  EXPECT_EQ(s.LogText(), expected);
  EXPECT_EQ(s.study()->jobs, nullptr);
}

// The only job is unstable, so the Euler step is invalid and no max_euler_step line is written.
// Eigenvalue output is off, so the footer has no eigenvalue block.
TEST(AutomaticLinearAnalysisReport, UnstableOnlyExplicitRunHasAnInvalidEulerStep) {
  Study s;
  s.OpenLog();
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1.0);
  s.study()->eulerStepKind = 1;
  AddJob(0.5, {{0, 2}, {-2, 0}});
  ALA_PostProcessList();
  ALA_Finalize();
  const std::string text = s.LogText();
  const std::string footer = text.substr(text.find("   <footer>"));
  EXPECT_EQ(footer,
            "   <footer>\n"
            "      <euler_step_computation>invalid</euler_step_computation>\n"
            "      <numerical_instability>yes</numerical_instability>\n"
            "      <number_of_la>1</number_of_la>\n"
            "   </footer>\n");
}

// With kind 2 the Euler step is left at 0 and instability stays 0 even for the ±2i job. The footer
// then reports only not_available and the count.
TEST(AutomaticLinearAnalysisReport, ImplicitModelFooterSaysNotAvailable) {
  Study s;
  s.OpenLog();
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1.0);
  s.study()->eulerStepKind = 2;
  AddJob(0.5, {{-1, 0}, {0, -3}});
  AddJob(0.75, {{0, 2}, {-2, 0}});
  ALA_PostProcessList();
  const ALA_JOB *first = s.study()->jobs;
  EXPECT_EQ(first->eulerStep, 0.0);
  EXPECT_EQ(s.study()->instability, 0);
  ALA_Finalize();
  const std::string text = s.LogText();
  EXPECT_EQ(text.substr(text.find("   <footer>")),
            "   <footer>\n"
            "      <euler_step_computation>not_available</euler_step_computation>\n"
            "      <number_of_la>2</number_of_la>\n"
            "   </footer>\n");
}

// Finalize releases the jobs even with no log. An inactive study writes nothing to an open log.
TEST(AutomaticLinearAnalysisReport, NoFooterWithoutAnOpenLogOrWhenInactive) {
  {
    Study s;  // no log: the jobs are released all the same
    ALA_Setparam(1, 0, 1.0);
    ALA_Init(0.0, 1.0);
    AddJob(0.5, {{-1}});
    ALA_PostProcessList();
    ALA_Finalize();
    EXPECT_EQ(s.study()->jobs, nullptr);
  }
  {
    Study s;
    s.OpenLog();
    ALA_Setparam(0, 0, 1.0);
    ALA_Finalize();
    EXPECT_EQ(s.LogText(), "");
  }
}

// The sort is stable: the two 0.1 jobs keep their insertion order, jobs[1] then jobs[3].
// ALA_StatusOfList returns 5 for the five jobs.
TEST(AutomaticLinearAnalysisReport, JobsAreSortedByTimeKeepingTheOrderOfEqualTimes) {
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1.0);
  const double times[] = {0.4, 0.1, 0.3, 0.1, 0.2};
  std::vector<ALA_JOB *> jobs;
  for (double t : times) jobs.push_back(AddJob(t, {{-1}}));
  ALA_OrderList();
  EXPECT_EQ(JobTimes(s.study()), (std::vector<double>{0.1, 0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(s.study()->jobs, jobs[1]);
  EXPECT_EQ(s.study()->jobs->next, jobs[3]);
  EXPECT_EQ(ALA_StatusOfList(), 5);
}

// ---------------------------------------------------------------------------
// Step back.

TEST(AutomaticLinearAnalysisStepBack, JobsAtOrAfterTheTimeGoButTheFirstStays) {
  // Both cut times keep only the first job: 0.15 removes the 0.2 and 0.3 jobs, and 0.05 would also
  // reach the 0.1 job, which stays anyway.
  for (double t : {0.15, 0.05}) {
    SCOPED_TRACE(t);
    Study s;
    ALA_Setparam(1, 0, 0.1);
    ALA_Init(0.0, 1.0);
    for (double jobTime : {0.1, 0.2, 0.3}) AddJob(jobTime, {{-1}});
    // Indices count from 0 in insertion order, so the third job has index 2.
    EXPECT_EQ(s.study()->jobs->next->next->index, 2);
    for (int k = 0; k < 3; ++k) ALA_SetNextLATime();  // sampled up to 0.3: next 0.4
    ALA_ClearJob_After_Time(t);
    EXPECT_EQ(JobTimes(s.study()), (std::vector<double>{0.1}));
    EXPECT_EQ(ALA_GetIndex(), 1);
    // The index counter falls back to the number of kept jobs, so the next job reuses index 1.
    EXPECT_EQ(AddJob(0.12, {{-1}})->index, 1);
    // Back onto the grid just above the kept job's time.
    EXPECT_NEAR(ALA_GetNextLATime(), 0.2, 1e-12);
  }
}

// With an empty list the sampling time stays at its first grid point, 0.1.
TEST(AutomaticLinearAnalysisStepBack, NothingHappensForAnInactiveStudyOrAnEmptyList) {
  Study s;
  ALA_Setparam(1, 0, 0.1);
  ALA_Init(0.0, 1.0);
  ALA_ClearJob_After_Time(0.0);  // no jobs
  EXPECT_DOUBLE_EQ(ALA_GetNextLATime(), 0.1);
  AddJob(0.1, {{-1}});
  AddJob(0.2, {{-1}});
  // An inactive study ignores the step back, so both jobs remain. The study is reactivated so that
  // Finalize releases them.
  s.study()->active = 0;
  ALA_ClearJob_After_Time(0.15);
  EXPECT_EQ(ALA_StatusOfList(), 2);
  s.study()->active = 1;
  ALA_Finalize();
}

// ---------------------------------------------------------------------------
// The implicit-model linearisation.

TEST(AutomaticLinearAnalysisLinearisation, OscillatorGivesItsFrequencyAndDamping) {
  // The dense run's results are kept to compare with the padded run in the second pass.
  double denseFrequency = 0.0, denseDamping = 0.0;
  for (int padding : {0, 60}) {
    SCOPED_TRACE(padding ? "padded: column-compressed" : "dense");
    Study s(padding);
    s.OpenLog();
    ALA_Setparam(1, 0, 0.1);
    ALA_Init(0.0, 1.0);
    // Every state is set to 0.5 and every derivative to 0, so the residual is evaluated away from
    // its equilibrium.
    const int n = 2 + padding;
    std::vector<double> y(static_cast<size_t>(n), 0.5), yp(static_cast<size_t>(n), 0.0);
    const ALA_JOB *job = ALA_TriggerALinearAnalysis(ALA_IMPLICIT_MODEL, s.system(), n, 0.3,
                                                    y.data(), yp.data());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->n, n);
    // The two-state model gets a dense matrix and the 62-state one a column-compressed matrix.
    EXPECT_EQ(job->matrix->kind, padding ? 1 : 0);
    EXPECT_EQ(s.study()->eulerStepKind, 2);
    EXPECT_EQ(islinearization_(), 0);
    ALA_PostProcessList();
    // The 1e-6 tolerance leaves room for the finite-difference linearisation. The expected values
    // are the oscillator pair's 3 Hz and zeta = 0.1.
    EXPECT_NEAR(job->frequency, 3.0, 1e-6);
    EXPECT_NEAR(job->damping, 0.1, 1e-6);
    // The column-compressed path reduces the same system as the dense one.
    if (padding == 0) {
      denseFrequency = job->frequency;
      denseDamping = job->damping;
    } else {
      EXPECT_NEAR(job->frequency, denseFrequency, 1e-9);
      EXPECT_NEAR(job->damping, denseDamping, 1e-9);
    }
    // The linearisation perturbs and restores the solution exactly.
    EXPECT_EQ(y, std::vector<double>(static_cast<size_t>(n), 0.5));
    // With a log open, post-processing writes an LA line whose frequency field begins with 3.0000.
    EXPECT_NE(s.LogText().find("LA;000003.0000"), std::string::npos);
  }
}

// n = 0 yields no job: the list stays empty and the index stays 0.
TEST(AutomaticLinearAnalysisLinearisation, NoJobWithoutUnknowns) {
  Study s;
  ALA_Setparam(1, 0, 0.1);
  ALA_Init(0.0, 1.0);
  EXPECT_EQ(ALA_TriggerALinearAnalysis(ALA_IMPLICIT_MODEL, s.system(), 0, 0.0, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(ALA_StatusOfList(), 0);
  EXPECT_EQ(ALA_GetIndex(), 0);
}

// ---------------------------------------------------------------------------
// Allocation failures end the run through the fatal-error path.

int failAfter = 0;
// Counts down on every call and returns null once the counter is used up: with failAfter = 1, the
// first call succeeds and the second fails. The counter keeps falling after that, so every later
// call fails too.
void *FailingAllocator(size_t count, size_t size) {
  if (failAfter-- <= 0) return nullptr;
  return std::calloc(count, size);
}

class AllocationFailure : public ::testing::Test {
 protected:
  // Restores the default allocator even when a test stops midway, so the countdown cannot reach
  // later tests.
  void TearDown() override { qor::SetAnalysisAllocatorForTesting(nullptr); }
};

TEST_F(AllocationFailure, OfTheEigenvalueArrays) {
  qortest::CaptureMessages capture;
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1.0);
  failAfter = 1;  // the real parts, not the imaginary parts
  qor::SetAnalysisAllocatorForTesting(&FailingAllocator);
  EXPECT_EQ(qor::GuardStatus("t", [] {
              AddJob(0.5, {{-1, 0}, {0, -3}});
              return 0;
            }),
            1);
  // Allocation messages go to the output stream, and the failed job is never added to the list.
  EXPECT_NE(capture.out().find("\nMalloc failed in ALA_SetJob\n"), std::string::npos);
  EXPECT_EQ(ALA_StatusOfList(), 0);
}

TEST_F(AllocationFailure, OfTheEigenvalueScratch) {
  qortest::CaptureMessages capture;
  Study s;
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1.0);
  std::vector<double> y(2, 0.5), yp(2, 0.0);
  // The fifth allocation fails. The linearisation flag is back to 0 even on the fatal path.
  failAfter = 4;  // the two job arrays and two of the scratch arrays
  qor::SetAnalysisAllocatorForTesting(&FailingAllocator);
  EXPECT_EQ(qor::GuardStatus("t", [&] {
              ALA_TriggerALinearAnalysis(ALA_IMPLICIT_MODEL, s.system(), 2, 0.5, y.data(),
                                         yp.data());
              return 0;
            }),
            1);
  EXPECT_NE(capture.out().find("\nMalloc failed in ALA_ExecJob\n"), std::string::npos);
  EXPECT_EQ(ALA_StatusOfList(), 0);
  EXPECT_EQ(islinearization_(), 0);
}

TEST_F(AllocationFailure, OfTheSortingArray) {
  qortest::CaptureMessages capture;
  Study s;
  s.OpenLog();
  ALA_Setparam(1, 0, 1.0);
  ALA_Init(0.0, 1.0);
  AddJob(0.5, {{-1}});
  AddJob(0.25, {{-1}});
  // The very first allocation fails. Finalize orders the list before reporting, and that ordering
  // needs a sorting array, as the message shows.
  failAfter = 0;
  qor::SetAnalysisAllocatorForTesting(&FailingAllocator);
  EXPECT_EQ(qor::GuardStatus("t", [] {
              ALA_Finalize();
              return 0;
            }),
            1);
  EXPECT_NE(capture.out().find("\nMalloc failed in ALA_OrderList\n"), std::string::npos);
}

}  // namespace
