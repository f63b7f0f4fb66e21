// A whole run whose model residual turns NaN at t = 1 and stays so: the host
// step must end as a failed integration, not call the integrator again and
// again at t = 1.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/driver_circuits.h"
#include "demo_fixture.h"

namespace {

// Residual evaluations allowed before the test stops the run itself through
// the host's stop request: far more than the run needs to fail (a few
// hundred), far fewer than one step-limit return costs, so a run that would
// hang ends quickly as a quiet stop and the test reports it.
constexpr long kEvaluationBudget = 100000;

struct NanAfterOne {
  static QorResidualFn &Forward() {
    static QorResidualFn forward = nullptr;
    return forward;
  }
  static long &Evaluations() {
    static long count = 0;
    return count;
  }
  static void Residual(GlobalSystem *s, double t, double *y, double *yp, double *delta,
                       int *ires) {
    Forward()(s, t, y, yp, delta, ires);
    if (t > 1.0) {
      for (int i = 0; i < s->numUnknowns; ++i) delta[i] = std::nan("");
    }
    if (++Evaluations() > kEvaluationBudget) s->stopRequest = 1;
  }
};

TEST(NanResidualRun, HostStepEndsAsFailedIntegration) {
  qortest::CaptureMessages capture;
  char pattern[] = "/tmp/qor_nanrun_XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const QorCircuitDescriptor *circuit = qortest::DecayCircuit::Descriptor();
  QorRegisterCircuit(circuit);
  ASSERT_EQ(_constructFileNames((dir / circuit->name).string().c_str(), nullptr), 0);
  setfinaltime_(5.0);
  ASSERT_EQ(STDSIMInitModel(0.0, 0.1, 1.0, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0, nullptr, nullptr), 0);

  GlobalSystem *system = GetGlobalSystem();
  NanAfterOne::Forward() = system->slots.residual;
  system->slots.residual = &NanAfterOne::Residual;
  EXPECT_EQ(STDSIMdoAStep2(2.0, 0, 0, nullptr, nullptr), 1) << "the host step fails";

  EXPECT_LT(NanAfterOne::Evaluations(), kEvaluationBudget) << "the run had to be stopped";
  EXPECT_EQ(system->stopRequest, 0);
  const std::string err = capture.err();
  EXPECT_EQ(err.find("steps taken without reaching"), std::string::npos) << err;
  EXPECT_NE(err.find("At t=1 and step size h="), std::string::npos) << err;
  EXPECT_NE(err.find(" unacceptably small.\n\nDid not complete the solution\n"),
            std::string::npos)
      << err;
  EXPECT_NEAR(system->y[0], std::exp(-1.0), 1e-4) << "the state at the failure, y = e^-t";

  system->slots.residual = NanAfterOne::Forward();
  EXPECT_EQ(STDSIMTerminate(), 0);
  QORSignalModelUnload();
  QorRegisterCircuit(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
