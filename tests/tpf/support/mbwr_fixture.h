// Test fixtures of the MBWR engine: the two-phase library started, and R134a's
// rank 1 made usable on its catalogue slot 1 as the critical-point solver does
// (exponential constant -1/eps2 and the validity flag), or with its saturation
// curves built as a fluid registration builds them. Calls by value.
#ifndef QOR_TEST_MBWR_FIXTURE_H
#define QOR_TEST_MBWR_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tables/spline_services.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf_fixture.h"

namespace qortest {

inline constexpr int kR134aRank = 1;
inline constexpr int kR134aSlot = 1;
inline constexpr double kR134aM = 102.032;       // g/mol, catalogue Masse_mol_eos of slot 1
inline constexpr double kR134aR = 8.314471;      // J/(mol K), catalogue constant_R_eos
inline constexpr double kR134aTc = 374.179;      // K, catalogue critical point of slot 1
inline constexpr double kR134aRhoc = 5.0308;     // mol/dm3
inline constexpr double kR134aPc = 4.056e6;      // Pa, catalogue critical pressure of slot 1
inline constexpr double kR134aRhocMass = kR134aM * kR134aRhoc;  // kg/m3

using MbwrFunction = double (*)(const double *, const double *, const int *, const int *);

inline double Mbwr(MbwrFunction f, double x, double T, int rank = kR134aRank,
                   int slot = kR134aSlot) {
  return f(&x, &T, &rank, &slot);
}

inline double Relative(double got, double expected) { return std::fabs(got / expected - 1.0); }

// Puts the MBWR ranks' activation (exponential constant and validity flag)
// back as it was when it goes out of scope: the tables are process-wide, and a
// test that activates other ranks must not leave them usable for the next.
class MbwrActivationRestored {
 public:
  MbwrActivationRestored() {
    std::copy(std::begin(tpf::mbwr::gamma2), std::end(tpf::mbwr::gamma2), gamma2_.begin());
    std::copy(std::begin(tpf::mbwr::val_error), std::end(tpf::mbwr::val_error), valError_.begin());
  }
  ~MbwrActivationRestored() {
    std::ranges::copy(gamma2_, std::begin(tpf::mbwr::gamma2));
    std::ranges::copy(valError_, std::begin(tpf::mbwr::val_error));
  }
  MbwrActivationRestored(const MbwrActivationRestored &) = delete;
  MbwrActivationRestored &operator=(const MbwrActivationRestored &) = delete;

 private:
  std::array<double, tpf::mbwr::kRanks> gamma2_{};
  std::array<int, tpf::mbwr::kRanks> valError_{};
};

class MbwrR134a : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    double vc = 0, Tc = 0;
    const int mode = 1, rank = kR134aRank, slot = kR134aSlot;
    mbwrx_crit_(&vc, &Tc, &mode, &rank, &slot);
  }
  TpfRun tpf;
};

// Rank 1 with its ten saturation curves built from the compiled table, as the
// registration of a fluid on slot 1 builds them.
class MbwrR134aCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tpf.Start(), 0);
    const int rank = kR134aRank, slot = kR134aSlot;
    ASSERT_EQ(TpfRun::Guard([&] { mbwrx_init_(&rank, &slot); }), 0) << tpf.messages.err();
  }
  static TPF_mbwr &Record() { return tpf::mbwr::Record(); }
  // The curve of `handles` (one of the record's arrays) for the rank, at x.
  static double Curve(const int32_t *handles, double x, int rank = kR134aRank) {
    const int id = handles[rank];
    return getspl_(&id, &x);
  }
  static double CurveSlope(const int32_t *handles, double x, int rank = kR134aRank) {
    const int id = handles[rank];
    return getspd_(&id, &x);
  }
  TpfRun tpf;
};

// Liquid, vapour, near-critical and supercritical states of R134a, (kg/m3, K).
struct MbwrState {
  double rho, T;
};
inline constexpr MbwrState kR134aStates[] = {
    {1370.0, 250.0}, {1200.0, 320.0}, {900.0, 360.0},  // liquid
    {5.0, 250.0},    {20.0, 300.0},   {60.0, 350.0},   // vapour
    {450.0, 380.0},  {600.0, 376.0},                   // near the critical point
    {300.0, 450.0},  {1000.0, 500.0},                  // supercritical
};

}  // namespace qortest
#endif
