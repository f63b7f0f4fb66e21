// Automatic linear analysis of explicit models: the state matrix of the
// damped oscillator gives its frequency, damping and stable Euler step in the
// performance log; linear models with known spectra give the Euler step and
// the instability verdict; a failed linearisation makes no job; the unknowns
// follow the request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/explicit_run.h"
#include "../../support/linearisation_circuits.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_storage.h"

namespace {

using qortest::explicit_problems::LinearPair;
using qortest::explicit_problems::Oscillator;

constexpr double kPi = 3.14159265358979323846;

class ExplicitStudy : public qortest::ExplicitRunTest {
 protected:
  // A run of circuit with the study active (mode 1, period 0.1) and the
  // performance log open.
  void StartStudy(const QorCircuitDescriptor *circuit) {
    qortest::ExplicitRunOptions o;
    o.performanceLog = true;
    o.laMode = 1;
    o.laPeriod = 0.1;
    Start(circuit, o);
  }
  // The performance log after the end of the run, from its footer on.
  std::string Footer() {
    End();
    const std::string text = ReadFile(GetPerfAnalyzerFileName());
    const size_t at = text.find("   <footer>");
    return at == std::string::npos ? "" : text.substr(at);
  }
  std::string Between(const std::string &text, const std::string &open,
                      const std::string &close) {
    const size_t a = text.find(open);
    if (a == std::string::npos) return "";
    const size_t b = text.find(close, a);
    return text.substr(a + open.size(), b - a - open.size());
  }
};

// x'' = -w^2 x - 2 zeta w x' with w = 2 pi 3, zeta = 0.1: eigenvalues
// -zeta w +- i w sqrt(1 - zeta^2), so frequency 3 Hz, damping 0.1 and the
// stable Euler step 2 Re(-lambda) / |lambda|^2 = 2 zeta / w.
TEST_F(ExplicitStudy, OscillatorGivesFrequencyDampingAndEulerStep) {
  Oscillator::Set() = {2.0 * kPi * 3.0, 0.1};
  StartStudy(Oscillator::Descriptor());
  const std::vector<double> before(y(), y() + 2);
  const ALA_JOB *job = ALA_TriggerALinearAnalysis(ALA_EXPLICIT_MODEL, system, 2, 0.2, y(), nullptr);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->n, 2);
  EXPECT_EQ(std::vector<double>(y(), y() + 2), before);
  EXPECT_EQ(islinearization_(), 0);
  ALA_PostProcessList();
  EXPECT_NEAR(job->frequency, 3.0, 1e-6);
  EXPECT_NEAR(job->damping, 0.1, 1e-6);
  const std::string log = ReadFile(GetPerfAnalyzerFileName());

  const std::string footer = Footer();
  EXPECT_NE(footer.find("      <euler_step_computation>valid</euler_step_computation>\n"),
            std::string::npos)
      << footer;
  EXPECT_NE(footer.find("      <numerical_instability>no</numerical_instability>\n"),
            std::string::npos);
  const std::string step = Between(footer, "<max_euler_step>", "</max_euler_step>");
  ASSERT_EQ(step.size(), 25u) << "printed with %025.14e";
  const double expected = 1.06103295394597e-02;  // 2 zeta / w
  EXPECT_NEAR(std::strtod(step.c_str(), nullptr), expected, 1e-6 * expected);
}

struct LinearCase {
  double m[2][2];
  const char *verdict;  // the footer's Euler-step line
  const char *instability;
  double eulerStep;  // 0: none printed
  const char *source;
};

// Known spectra: diag(-1, -3) has the stable Euler step min(2/1, 2 * 3 / 9)
// = 2/3; x1' = 2 x2, x2' = -2 x1 has the eigenvalues +-2i, on the imaginary
// axis: unstable, no Euler step.
TEST_F(ExplicitStudy, LinearModelsGiveEulerStepAndInstability) {
  const LinearCase cases[] = {
      {{{-1, 0}, {0, -3}}, "valid", "no", 2.0 / 3.0, "eigenvalues -1, -3"},
      {{{0, 2}, {-2, 0}}, "invalid", "yes", 0.0, "eigenvalues +-2i"},
  };
  for (const LinearCase &c : cases) {
    SCOPED_TRACE(c.source);
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k) LinearPair::M()[r][k] = c.m[r][k];
    StartStudy(LinearPair::Descriptor());
    ASSERT_NE(ALA_TriggerALinearAnalysis(ALA_EXPLICIT_MODEL, system, 2, 0.0, y(), nullptr),
              nullptr);
    ALA_PostProcessList();
    const std::string footer = Footer();
    EXPECT_NE(footer.find(std::string("<euler_step_computation>") + c.verdict), std::string::npos)
        << footer;
    EXPECT_NE(footer.find(std::string("<numerical_instability>") + c.instability),
              std::string::npos);
    EXPECT_NE(footer.find("<number_of_la>1</number_of_la>"), std::string::npos);
    const std::string step = Between(footer, "<max_euler_step>", "</max_euler_step>");
    if (c.eulerStep > 0) EXPECT_NEAR(std::strtod(step.c_str(), nullptr), c.eulerStep, 1e-8);
    else EXPECT_EQ(step, "");
  }
}

void *NoMemory(size_t) { return nullptr; }

// The linearisation cannot get its scratch: no job, and the run goes on.
TEST_F(ExplicitStudy, FailedLinearisationMakesNoJob) {
  StartStudy(LinearPair::Descriptor());
  qor::SetLAStorageAllocator(&NoMemory);
  EXPECT_EQ(ALA_TriggerALinearAnalysis(ALA_EXPLICIT_MODEL, system, 2, 0.0, y(), nullptr), nullptr);
  qor::SetLAStorageAllocator(nullptr);
  EXPECT_NE(capture.err().find("Can't malloc storage for linear analysis array"),
            std::string::npos);
  EXPECT_EQ(system->ala->jobs, nullptr);
  EXPECT_EQ(islinearization_(), 0);
  int status = 7;
  qor::SetLAStorageAllocator(&NoMemory);
  EXPECT_EQ(ALA_LDoLinearAnalysis(system, 2, 0.0, y(), &status), nullptr);
  qor::SetLAStorageAllocator(nullptr);
  EXPECT_EQ(status, 0);
}

// With a request that has times, the study's matrix is over its free
// unknowns; without one, over every unknown.
TEST_F(ExplicitStudy, UnknownsFollowTheRequest) {
  LinearPair::M()[0][0] = -1.0;
  LinearPair::M()[0][1] = 0.5;
  LinearPair::M()[1][0] = 0.0;
  LinearPair::M()[1][1] = -3.0;
  StartStudy(LinearPair::Descriptor());
  int status = 0;
  SparseMatrix *all = ALA_LDoLinearAnalysis(system, 2, 0.0, y(), &status);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(all->rows, 2);
  FreeSparseMatrix(all);

  qortest::SetRequest({2, {0}, {}, {}});
  qor::LARequest().num_LA_times = 1;
  qor::LARequest().LA_times = {5.0};
  SparseMatrix *free = ALA_LDoLinearAnalysis(system, 2, 0.0, y(), &status);
  ASSERT_NE(free, nullptr);
  ASSERT_EQ(free->rows, 1);
  EXPECT_NEAR(free->values[0], -3.0, 1e-9) << "the block of x2 alone";
  FreeSparseMatrix(free);
}

}  // namespace
