// Nusselt-number correlations. Expected values are the correlations worked
// by hand in double precision; the comment of each row names the law and the
// range row it exercises.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "../../support/capture.h"
#include "../../support/discontinuity_harness.h"
#include "th/convection.h"

namespace qortest {
namespace {

using ::testing::HasSubstr;

// Used as the angle bound of the plate law and in degree conversions.
constexpr double kPi = 3.141592653589793;
// The tolerance is relative: each expectation allows expected × 1e-8.
constexpr double kRelative = 1e-8;

// Every correlation takes its inputs and its Nu result by address. The wrapper hides that and
// fixes the order of the arguments.
double FreePlate(double Pr, double Ra, double beta, double fluidT, double wallT, double r) {
  double Nu = 0;
  th_Nu_extconv_free_plate_(&Pr, &Ra, &beta, &fluidT, &wallT, &r, &Nu);
  return Nu;
}

struct PlateCase {
  double Ra;
  double beta;
  bool fluidWarmer;
  double expected;
  const char *why;
};

TEST(Convection, FreePlateFollowsItsRowsByAngleAndTemperatureCase) {
  const PlateCase cases[] = {
      {1e6, 0, false, 17.0762994, "wall warmer, horizontal: 0.54 Ra^1/4"},
      {1e8, 0, false, 69.6238325, "wall warmer, horizontal: 0.15 Ra^1/3 above the join"},
      {4738381.34, 0, false, 25.1942400, "at the join both horizontal laws agree"},
      {1e6, 0, true, 8.53814968, "fluid warmer, horizontal: 0.27 Ra^1/4"},
      {1e6, 0.2, true, 8.53505200, "fluid warmer below pi/6: blend from L(Ra r^3)"},
      {1e6, 1.0, true, 15.7915301, "fluid warmer, pi/6..pi/2: Churchill-Chu on Ra sin beta"},
      {1e6, 2.0, true, 15.9519803, "fluid warmer above pi/2: blend from H(Ra r^3)"},
      {1e6, kPi, true, 17.0762994, "fluid warmer at pi: H(Ra)"},
      {1e6, 0.3, false, 12.0380834, "wall warmer below pi/2: blend from H(Ra r^3)"},
      {1e6, 2.8, false, 10.9079542, "wall warmer above 5 pi/6: blend from L(Ra r^3)"},
      {1e6, kPi, false, 8.53814968, "wall warmer at pi: L(Ra)"},
      {1e7, 2.0, true, 29.7958937, "H takes 0.15 x^1/3 on the caller's Ra, not on Ra r^3"},
  };
  for (const PlateCase &c : cases) {
    // The wall is at 40. A fluid at 60 is warmer than the wall and a fluid at 20 is cooler, which
    // selects the law family of each row.
    const double fluidT = c.fluidWarmer ? 60 : 20;
    EXPECT_NEAR(FreePlate(0.7, c.Ra, c.beta, fluidT, 40, 0.5), c.expected,
                c.expected * kRelative)
        << c.why;
  }
}

TEST(Convection, VerticalPlateAgreesInBothCasesAndEqualTemperaturesCountAsWallWarmer) {
  const double hot = FreePlate(0.7, 1e6, kPi / 2, 60, 40, 0.5);
  const double cold = FreePlate(0.7, 1e6, kPi / 2, 20, 40, 0.5);
  // At pi/2 both temperature cases must give exactly the same Nu.
  EXPECT_EQ(hot, cold);
  // A fluid equal to the wall, at 40, must take the same branch as a cooler fluid at 20.
  EXPECT_EQ(FreePlate(0.7, 1e6, 0, 40, 40, 0.5), FreePlate(0.7, 1e6, 0, 20, 40, 0.5));
}

TEST(Convection, FreePlateAngleOutsideZeroToPiEndsTheRun) {
  DiscontinuityHarness run;
  CaptureMessages capture;
  struct Case {
    double beta;
    const char *message;
  } const cases[] = {
      {-0.01,
       "\nAn inclination angle inferior to 0 (beta = -0.010000 rad) is not allowed for the "
       "calculation of external free convection for a plate.\n"},
      {3.2,
       "\nAn inclinantion angle superior to PI (beta = 3.200000 rad) is not allowed for the "
       "calculation of external free convection for a plate.\n"},
      {std::numeric_limits<double>::quiet_NaN(),
       "\nAn inclinantion angle superior to PI (beta = nan rad)"},
  };
  for (const Case &c : cases) {
    // Both temperature cases are tried, so the angle check must hold on each branch.
    for (double fluidT : {20.0, 60.0}) {
      capture.clear();
      // The out-of-range call ends the run; GuardStatus is expected to return 1 with the message
      // on the error stream.
      const int status = qor::GuardStatus("test", [&] {
        FreePlate(0.7, 1e6, c.beta, fluidT, 40, 0.5);
        return 0;
      });
      EXPECT_EQ(status, 1) << c.beta;
      EXPECT_THAT(capture.err(), HasSubstr(c.message)) << c.beta;
    }
  }
}

// The correlations of a Prandtl number and one other number.
struct TwoNumberCase {
  // Plain function pointer matching the correlations' signature: Pr and the second number in, Nu
  // out, all by address.
  void (*correlation)(const double *, const double *, double *);
  double Pr;
  double number;  // Re or Ra
  double expected;
  const char *why;
};

TEST(Convection, ForcedFlowAndFreeCylinderCorrelationsTakeTheirRangeRows) {
  const TwoNumberCase cases[] = {
      {th_Nu_extconv_forced_plate_, 1, 31835, 118.473306, "plate: 0.664 Re^0.5 below the join"},
      {th_Nu_extconv_forced_plate_, 1, 31836, 118.474943, "plate: 0.0296 Re^0.8 from the join on"},
      {th_Nu_extconv_forced_cyl_, 0.7, 4, 1.37935955, "cylinder: row c = 0.911, m = 0.385"},
      {th_Nu_extconv_forced_cyl_, 0.7, 40, 3.38334802, "cylinder: row c = 0.683, m = 0.466"},
      {th_Nu_extconv_forced_cyl_, 0.7, 4000, 28.8400758, "cylinder: row c = 0.193, m = 0.618"},
      {th_Nu_extconv_forced_cyl_, 0.7, 40000, 121.447358, "cylinder: row c = 0.027, m = 0.805"},
      // 0.989 x 1^0.33 x 0.7^(1/3)
      {th_Nu_extconv_forced_cyl_, 0.7, 1, 0.989 * std::pow(0.7, 0.3333333333333333),
       "cylinder: row c = 0.989, m = 0.33 below 4"},
      {th_Nu_extconv_free_cyl_, 0.7, 1e6, 14.5101908, "free cylinder: Churchill and Chu"},
  };
  for (const TwoNumberCase &c : cases) {
    double Nu = 0;
    // Each correlation is called through the case's pointer with the row's Pr and its Re or Ra.
    c.correlation(&c.Pr, &c.number, &Nu);
    EXPECT_NEAR(Nu, c.expected, c.expected * kRelative) << c.why;
  }
}

// Takes the aspect ratio by address, as the other correlations take their inputs.
double TauCrit(double A) { return th_enclosure_tauCrit_(&A); }

TEST(Convection, EnclosureCriticalTiltGrowsWithAspectRatioUpTo70Degrees) {
  EXPECT_NEAR(TauCrit(1), 0.436136198, 0.436136198 * kRelative);  // 24.99 degrees
  EXPECT_NEAR(TauCrit(12) * 180 / kPi, 66.99, 0.005);
  // The exact double of 70 × pi / 180, compared without tolerance.
  EXPECT_EQ(TauCrit(20), 1.2217304763960306);  // capped at 70 degrees
  EXPECT_EQ(TauCrit(0.5), 0);                  // 1.614 A - 1.6 <= 0
}

TEST(Convection, EnclosureNusseltByTiltAndAspectRatio) {
  struct Case {
    double Ra, tau, tauCrit, A, expected;
    const char *why;
  } const cases[] = {
      {1e5, kPi / 2, TauCrit(1), 1, 4.71650836, "A < 2, vertical: 0.18 X^0.29"},
      {1e5, 0, TauCrit(20), 20, 3.99436010, "A >= 12, horizontal: Hollands at 0"},
      {1e5, 0.3, TauCrit(20), 20, 3.94550758, "A >= 12, below the critical tilt: Hollands"},
      {1e5, 0.2, TauCrit(1), 1, 3.90517541, "A < 12 below the critical tilt: N0 (N90/N0)^..."},
      {1e5, 2.5, TauCrit(1), 1, 3.22422673, "A < 12 beyond pi/2: 1 + (N90 - 1) sin tau"},
      {1e5, kPi / 2, TauCrit(5), 5, 3.44444876, "2 <= A < 10: 0.22 X^0.28 A^-0.25"},
      {1e5, kPi / 2, TauCrit(11), 11, 3.62220196, "10 <= A < 12: MacGregor and Emery"},
      {1e5, 1.4, TauCrit(20), 20, 3.01640802, "A >= 12 above the critical tilt"},
      {1e5, 2.5, TauCrit(20), 20, 2.21339108, "A >= 12 beyond pi/2"},
      {10, 2.0, TauCrit(1), 1, 1.0, "a result below 1 is raised to 1"},
  };
  for (const Case &c : cases) {
    // Copies into locals so that their addresses can be passed; Pr stays 0.7 in every row.
    double Pr = 0.7, Ra = c.Ra, tau = c.tau, tauCrit = c.tauCrit, A = c.A;
    EXPECT_NEAR(th_enclosure_Nu_(&Pr, &Ra, &tau, &tauCrit, &A), c.expected,
                c.expected * kRelative)
        << c.why;
  }
}

}  // namespace
}  // namespace qortest
