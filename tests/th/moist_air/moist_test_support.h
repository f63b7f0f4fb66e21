// Shared by the moist-air tests: a run with captured messages, the library's
// record, and value-taking wrappers of the by-address routines.
#ifndef QOR_TEST_TH_MOIST_TEST_SUPPORT_H
#define QOR_TEST_TH_MOIST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "../gases/gas_test_support.h"
#include "runtime/qorutils.h"
#include "th/gas.h"
#include "th/moistair.h"
#include "thh/thhprops.h"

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

inline double Tsat(double p) {
  double T = 0.0;
  moist_tempSatK_(&p, &T);
  return T;
}

inline double DXsatDT(double p, double T) {
  double d = 0.0;
  moist_dahsatdt_(&p, &T, &d);
  return d;
}

// The parts of a state referred to the library's enthalpy zeros: dry air,
// vapour without the latent heat, liquid water.
struct Zeros {
  double h0_da, h0_wv, h0_lw, cst_a, pRef, tRef, LvRef;
};
inline Zeros LibraryZeros() {
  Zeros z{};
  int expr = 0, da = 0, wv = 0, lw = 0;
  retrieve_data2_(&z.h0_da, &z.h0_wv, &z.h0_lw, &z.cst_a, &z.pRef, &z.tRef, &z.LvRef, &expr, &da,
                  &wv, &lw);
  return z;
}
inline double GasH(int gas, double p, double T) { return sagh_(&p, &T, &gas); }
inline double Ha(double p, double T) { return GasH(201, p, T) - LibraryZeros().h0_da; }
inline double Hv(double p, double T) { return GasH(202, p, T) - LibraryZeros().h0_wv; }
inline double LiquidH(double p, double T) {
  double tc = T - 273.15;
  int fluid = 203;
  return tfhpti_(&p, &tc, &fluid);
}
inline double Hl(double p, double T) { return LiquidH(p, T) - LibraryZeros().h0_lw; }

// The liquid library's range-check suppression flag: sets it and returns
// the one it replaced.
inline int SetLiquidChecksOff(int off) {
  int old = 0;
  displayTHHwarnings_(&off, &old);
  return old;
}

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
