// Water viscosity and thermal conductivity of the polynomial transport
// engines: the 1985 viscosity equation (no critical enhancement) and the
// industrial conductivity equation, held against the current IAPWS
// formulations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tpf/tpf_transport.h"

namespace {

double Mu(double T, double rho, int rank = 0) { return poly_mu_(&T, &rho, &rank); }
double Lambda(double T, double rho, int rank = 0) { return poly_lam_(&T, &rho, &rank); }

// Worked values of the two equations at 373.15 K and 958.35 kg/m3 (about the
// saturated liquid at 0.1 MPa).
TEST(TpfWaterTransport, WorkedValuesAtTheNormalBoilingPoint) {
  EXPECT_NEAR(Mu(373.15, 958.35), 2.8174284232593e-4, 2.8174284232593e-4 * 1e-12);
  EXPECT_NEAR(Lambda(373.15, 958.35), 0.67775241685501, 0.67775241685501 * 1e-12);
}

struct StateRow {
  double p;       // MPa
  double T;       // K
  double rho;     // kg/m3, IAPWS-95 at p and T
  double mu;      // Pa s, IAPWS 2008 without critical enhancement
  double lambda;  // W/(m K), IAPWS 2011 with critical enhancement
  char region;    // L compressed liquid to 550 K, S steam at 0.1 MPa, - elsewhere
};

// tools/oracles/water_transport_iapws.py (python3-iapws 1.5.3).
constexpr StateRow kStates[] = {
    {0.1, 275.0, 999.9372609, 1.68194725e-03, 0.56029297, 'L'},
    {0.1, 300.0, 996.5563404, 8.53742606e-04, 0.60949912, 'L'},
    {0.1, 350.0, 973.7278534, 3.68469416e-04, 0.66487332, 'L'},
    {0.1, 400.0, 0.5476054152, 1.32775923e-05, 0.026824978, 'S'},
    {0.1, 450.0, 0.4845841105, 1.52673992e-05, 0.031269375, 'S'},
    {0.1, 500.0, 0.4351400751, 1.72990828e-05, 0.036031818, 'S'},
    {0.1, 550.0, 0.3950692725, 1.93557872e-05, 0.041093033, 'S'},
    {0.1, 600.0, 0.3618545861, 2.14246103e-05, 0.046423925, 'S'},
    {0.1, 650.0, 0.3338417297, 2.34957361e-05, 0.051995588, 'S'},
    {0.1, 700.0, 0.3098821224, 2.55617124e-05, 0.057781787, 'S'},
    {0.1, 750.0, 0.2891476575, 2.76168969e-05, 0.0637593, 'S'},
    {0.1, 800.0, 0.2710239948, 2.96570389e-05, 0.069907661, 'S'},
    {1.0, 275.0, 1000.388591, 1.68024359e-03, 0.56095545, 'L'},
    {1.0, 300.0, 996.9600227, 8.53662323e-04, 0.61000333, 'L'},
    {1.0, 350.0, 974.1288271, 3.68709633e-04, 0.66535493, 'L'},
    {1.0, 400.0, 937.8733354, 2.18822690e-04, 0.68332165, 'L'},
    {1.0, 450.0, 890.385807, 1.53234415e-04, 0.67276653, 'L'},
    {1.0, 500.0, 4.532294272, 1.70535605e-05, 0.038472741, '-'},
    {1.0, 550.0, 4.05809868, 1.92146177e-05, 0.042908338, '-'},
    {1.0, 600.0, 3.687071657, 2.13486020e-05, 0.047802001, '-'},
    {1.0, 650.0, 3.384254762, 2.34616664e-05, 0.053075323, '-'},
    {1.0, 700.0, 3.130535437, 2.55550974e-05, 0.058663944, '-'},
    {1.0, 750.0, 2.913980264, 2.76283799e-05, 0.064516237, '-'},
    {1.0, 800.0, 2.726519081, 2.96804182e-05, 0.070590931, '-'},
    {5.0, 275.0, 1002.383262, 1.67285018e-03, 0.56386778, 'L'},
    {5.0, 300.0, 998.7449068, 8.53334689e-04, 0.6122269, 'L'},
    {5.0, 350.0, 975.8999212, 3.69776344e-04, 0.66748548, 'L'},
    {5.0, 400.0, 939.9104232, 2.19868831e-04, 0.68580148, 'L'},
    {5.0, 450.0, 892.9869127, 1.54238159e-04, 0.67573999, 'L'},
    {5.0, 500.0, 833.51195, 1.18526118e-04, 0.6416965, 'L'},
    {5.0, 550.0, 23.95106831, 1.86369183e-05, 0.054206793, '-'},
    {5.0, 600.0, 20.39317085, 2.10809205e-05, 0.055311038, '-'},
    {5.0, 650.0, 18.1217252, 2.33757389e-05, 0.058621484, '-'},
    {5.0, 700.0, 16.44240397, 2.55820155e-05, 0.06305433, '-'},
    {5.0, 750.0, 15.11264671, 2.77266090e-05, 0.068211221, '-'},
    {5.0, 800.0, 14.01685101, 2.98235497e-05, 0.073880182, '-'},
    {10.0, 275.0, 1004.851061, 1.66401279e-03, 0.56743563, 'L'},
    {10.0, 300.0, 1000.95503, 8.52992109e-04, 0.61496698, 'L'},
    {10.0, 350.0, 978.0890342, 3.71107956e-04, 0.67012623, 'L'},
    {10.0, 400.0, 942.4179585, 2.21166933e-04, 0.68887683, 'L'},
    {10.0, 450.0, 896.1645721, 1.55476355e-04, 0.67941448, 'L'},
    {10.0, 500.0, 838.0246589, 1.19828293e-04, 0.6464082, 'L'},
    {10.0, 550.0, 761.8204183, 9.60799658e-05, 0.59036827, 'L'},
    {10.0, 600.0, 49.77258187, 2.10165399e-05, 0.072246912, '-'},
    {10.0, 650.0, 40.47886785, 2.34719584e-05, 0.068283531, '-'},
    {10.0, 700.0, 35.35486967, 2.57731062e-05, 0.069996626, '-'},
    {10.0, 750.0, 31.80968667, 2.79730920e-05, 0.073764306, '-'},
    {10.0, 800.0, 29.10718392, 3.01009395e-05, 0.078664405, '-'},
    {20.0, 275.0, 1009.703199, 1.64765282e-03, 0.57433577, 'L'},
    {20.0, 300.0, 1005.30703, 8.52529687e-04, 0.62031925, 'L'},
    {20.0, 350.0, 982.3879349, 3.73767280e-04, 0.67533515, 'L'},
    {20.0, 400.0, 947.3107046, 2.23733924e-04, 0.69494945, 'L'},
    {20.0, 450.0, 902.2936437, 1.57902926e-04, 0.68662425, 'L'},
    {20.0, 500.0, 846.5318075, 1.22334646e-04, 0.65556719, 'L'},
    {20.0, 550.0, 775.7098743, 9.91129695e-05, 0.60302224, 'L'},
    {20.0, 600.0, 675.1088956, 7.97294711e-05, 0.52514126, '-'},
    {20.0, 650.0, 126.4865439, 2.58698192e-05, 0.13467897, '-'},
    {20.0, 700.0, 86.38008635, 2.70525051e-05, 0.093941289, '-'},
    {20.0, 750.0, 72.02670812, 2.90323801e-05, 0.089744304, '-'},
    {20.0, 800.0, 63.39638281, 3.10565353e-05, 0.091266114, '-'},
    {30.0, 275.0, 1014.446811, 1.63298793e-03, 0.58093263, 'L'},
    {30.0, 300.0, 1009.570835, 8.52362843e-04, 0.62550669, 'L'},
    {30.0, 350.0, 986.5862437, 3.76424619e-04, 0.68045094, 'L'},
    {30.0, 400.0, 952.0515423, 2.26266199e-04, 0.7009234, 'L'},
    {30.0, 450.0, 908.1504732, 1.60270773e-04, 0.69362689, 'L'},
    {30.0, 500.0, 854.4506531, 1.24730901e-04, 0.66441761, 'L'},
    {30.0, 550.0, 787.8733502, 1.01871250e-04, 0.61481431, 'L'},
    {30.0, 600.0, 699.4734124, 8.38105991e-05, 0.54391111, '-'},
    {30.0, 650.0, 549.6395815, 6.36730662e-05, 0.43589028, '-'},
    {30.0, 700.0, 184.2367857, 3.19230713e-05, 0.16665936, '-'},
    {30.0, 750.0, 126.995177, 3.13614451e-05, 0.11825561, '-'},
    {30.0, 800.0, 105.0031546, 3.27310772e-05, 0.10994677, '-'},
};

// The 1985 viscosity equation stays within 0.8 % of the 2008 one over the
// whole grid; the industrial conductivity equation within 1.1 % of the 2011
// one for the liquid and the low-pressure steam (it departs by several per
// cent near the critical point, where the grid's other rows lie).
TEST(TpfWaterTransport, AgreesWithTheCurrentIapwsFormulations) {
  for (const StateRow &s : kStates) {
    SCOPED_TRACE(std::to_string(s.p) + " MPa, " + std::to_string(s.T) + " K");
    EXPECT_NEAR(Mu(s.T, s.rho), s.mu, 0.008 * s.mu);
    if (s.region != '-') {
      EXPECT_NEAR(Lambda(s.T, s.rho), s.lambda, 0.011 * s.lambda);
    }
  }
}

struct CheckPoint {
  double T;      // K
  double rho;    // kg/m3
  double value;  // mu in 1e-6 Pa s, lambda in 1e-3 W/(m K)
};

// Verification points of the IAPWS 2008 viscosity release (Table 4, without
// critical enhancement) inside the range of the 1985 equation's agreement.
constexpr CheckPoint kViscosityChecks[] = {
    {298.15, 998.0, 889.735100},  {373.15, 1000.0, 307.883622}, {433.15, 1.0, 14.538324},
    {433.15, 1000.0, 217.685358}, {873.15, 1.0, 32.619287},     {873.15, 100.0, 35.802262},
    {1173.15, 1.0, 44.217245},
};

// Verification points of the IAPWS 2011 conductivity release (Table 4,
// without critical enhancement), the dilute gas among them: at zero density
// the industrial equation's last term is exp(-inf) = 0.
constexpr CheckPoint kConductivityChecks[] = {
    {298.15, 0.0, 18.4341883}, {298.15, 998.0, 607.712868}, {873.15, 0.0, 79.1034659}};

TEST(TpfWaterTransport, AgreesWithThePublishedVerificationPoints) {
  for (const CheckPoint &c : kViscosityChecks) {
    SCOPED_TRACE("mu " + std::to_string(c.T) + " K " + std::to_string(c.rho));
    EXPECT_NEAR(Mu(c.T, c.rho) * 1e6, c.value, 0.008 * c.value);
  }
  for (const CheckPoint &c : kConductivityChecks) {
    SCOPED_TRACE("lambda " + std::to_string(c.T) + " K " + std::to_string(c.rho));
    EXPECT_NEAR(Lambda(c.T, c.rho) * 1e3, c.value, 0.011 * c.value);
  }
}

TEST(TpfWaterTransport, OnlyRankZeroHasCoefficients) {
  for (int rank : {1, 7, 10, 11, -1}) {
    SCOPED_TRACE(rank);
    EXPECT_EQ(Mu(373.15, 958.35, rank), 0.0);
    EXPECT_EQ(Lambda(373.15, 958.35, rank), 0.0);
  }
}

// Edges of the conductivity equation: reduced temperature exactly 1 takes
// S = 1/dT with dT = C4, and zero density must not turn into a NaN.
TEST(TpfWaterTransport, CriticalTemperatureAndZeroDensityStayFinite) {
  const double atTc = Lambda(647.26, 317.7);
  EXPECT_TRUE(std::isfinite(atTc));
  EXPECT_GT(atTc, 0.0);
  const double dilute = Lambda(400.0, 0.0);
  EXPECT_TRUE(std::isfinite(dilute));
  EXPECT_NEAR(dilute, Lambda(400.0, 1e-9), 1e-9);
  EXPECT_NEAR(Mu(400.0, 0.0), Mu(400.0, 1e-9), 1e-15);
}

}  // namespace
