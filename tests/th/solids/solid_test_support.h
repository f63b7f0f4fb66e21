// Shared pieces of the thermal-solid tests: a run with a current global
// system (the discontinuity harness) whose messages are captured, helpers to
// register solids, and a way to observe a fatal end of the run as the status
// an export would return.
#ifndef QOR_TEST_TH_SOLID_TEST_SUPPORT_H
#define QOR_TEST_TH_SOLID_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "runtime/qorutils.h"
#include "th/thsolid.h"

namespace qortest {

// The twelve values of a material data file, in file order.
struct Material {
  double T0 = 20.0, rho0 = 7800.0, cp0 = 500.0, lambda0 = 15.0;
  double tMin = -50.0, tMax = 500.0;
  double rhoA1 = 0.0, rhoA2 = 0.0, cpA1 = 0.0, cpA2 = 0.0, lambdaA1 = 0.0, lambdaA2 = 0.0;
};

inline int RegisterQuadratic(const Material &m, int index) {
  return RegisterThSolidProp_(&m.T0, &m.rho0, &m.cp0, &m.lambda0, &m.tMin, &m.tMax, &m.rhoA1,
                              &m.rhoA2, &m.cpA1, &m.cpA2, &m.lambdaA1, &m.lambdaA2, "", index);
}

inline int RegisterConstants(double rho, double cp, double lambda, double tMin, double tMax,
                             int index) {
  return RegisterThSolidProp2_(rho, cp, lambda, "", &tMin, &tMax, index);
}

// The status with which `body` ended the run, or -1 when it returned.
template <class Body>
int ExitStatusOf(Body &&body) {
  return qor::GuardStatus("test", [&] {
    body();
    return -1;
  });
}

// Evaluations by value, for tables of cases.
inline double Rho(double T, int index) { return srhoti_(&T, &index); }
inline double Cp(double T, int index) { return scpti_(&T, &index); }
inline double Lambda(double T, int index) { return slamti_(&T, &index); }

// A run whose messages are captured (the creation notice is dropped).
struct SolidTest : ::testing::Test {
  CaptureMessages capture;
  DiscontinuityHarness run;
  SolidTest() { capture.clear(); }
  const std::string &err() const { return capture.err(); }
  static std::string Data(const std::string &name) { return std::string(QOR_TEST_DATA_DIR) + "/" + name; }
};

}  // namespace qortest
#endif
