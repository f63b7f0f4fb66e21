// Shared by the moist-air tests: a run with captured messages, the library's
// record, and value-taking wrappers of the by-address routines.
#ifndef QOR_TEST_TH_MOIST_TEST_SUPPORT_H
#define QOR_TEST_TH_MOIST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>

#include "../support/capture.h"
#include "../support/discontinuity_harness.h"
#include "gas_test_support.h"
#include "runtime/qorutils.h"
#include "th/moistair.h"

namespace qortest {

// The set-up creates the saturation curve as an expression, which reads the
// run's global parameters: an empty parameter file keeps that quiet.
struct MoistRun : ::testing::Test {
  DiscontinuityHarness run;
  CaptureMessages capture;
  MoistRun() {
    std::ofstream(run.directory() / "m_.gp") << "# integer parameters\n# real parameters\n";
  }
};

// The moist-air record of the current system, or nullptr.
inline TH_Air *AirRecord() {
  return static_cast<TH_Air *>(GetGlobalSystem()->propertySlots[QorGetPropertyIndex("TH_Air")]);
}

// Ends the current run as the host's termination does.
inline void EndRun() { (void)qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); }); }

inline double Psat(double T) {
  double ps = 0.0;
  moist_pressWvSatA_(&T, &ps);
  return ps;
}

inline double Xsat(double p, double T, int *status = nullptr) {
  double xs = 0.0;
  const int s = moist_ahsat_(&p, &T, &xs);
  if (status != nullptr) *status = s;
  return xs;
}

inline double Enthalpy(double p, double T, double x) { return moist_temp_to_hspe_(&p, &T, &x); }

struct Density {
  double rho, alpha, cp;
};
inline Density DensityAt(double p, double x, double T) {
  Density d{};
  th_ma_pxt_to_rhoalfa_(&p, &x, &T, &d.rho, &d.alpha, &d.cp);
  return d;
}

}  // namespace qortest
#endif
