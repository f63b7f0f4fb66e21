// Conduction between two thermal ports: heat flow G (T2 - T1) into port 1,
// the conductance G by one of five settings. Settings 2 to 5 take the
// solid's conductivity at the current temperatures.
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "th/thsolid.h"

using qorcircuit::CheckFrame;

namespace {

enum Setting { kCoefficient = 1, kPlaneWall, kCylinder, kShapeFactor, kTwoLayers };

// Real parameters (from 0): area, wall thickness, the two layer
// thicknesses, shape factor, exchange coefficient, contact resistance, length
// and the two diameters of the cylinder.
enum Real { kArea, kThickness, kThickness1, kThickness2, kShape, kCoef, kContact, kLength, kDin, kDout };

bool OutsideIndexRange(int index) { return index < 1 || index > 99; }

}  // namespace

extern "C" {

void thcd00in_(int *n, double *RP, int *IP) {
  CheckFrame frame("THCD00", *n);
  // The diameters are compared in mm, for every setting.
  if (RP[kDout] - RP[kDin] <= 0.0)
    frame.Fail("\nExternal diameter (%f) must be > internal diameter (%f) \n", RP[kDout], RP[kDin]);
  if (IP[0] < kCoefficient || IP[0] > kTwoLayers) frame.Fail("\nsetting must be in range [1..5].\n");
  if (OutsideIndexRange(IP[1])) frame.Fail("\nsolid type index must be in range [1..99].\n");
  if (OutsideIndexRange(IP[2]))
    frame.Fail("\nsolid type index for material at port 1 must be in range [1..99].\n");
  if (OutsideIndexRange(IP[3]))
    frame.Fail("\nsolid type index for material at port 2 must be in range [1..99].\n");
  frame.Finish();

  RP[kArea] *= 1e-6;  // mm**2 to m**2
  for (int k : {kThickness, kThickness1, kThickness2, kLength, kDin, kDout}) RP[k] *= 0.001;
}

void thcd00_(int *, double *Q, double *T1, double *T2, double *lambda, double *lambda1,
             double *lambda2, double *RP, int *IP) {
  const int setting = IP[0];
  const double dT = *T2 - *T1;
  double lam = 0.0;
  if (setting == kTwoLayers) {
    *lambda1 = slamti_(T1, &IP[2]);
    *lambda2 = slamti_(T2, &IP[3]);
  } else if (setting >= kPlaneWall && setting <= kShapeFactor) {
    const double mean = (*T2 + *T1) / 2.0;
    lam = slamti_(&mean, &IP[1]);
    *lambda = lam;
  }

  switch (setting) {
    case kCoefficient:
      *Q = (RP[kCoef] * RP[kArea]) * dT;
      break;
    case kPlaneWall:
      *Q = lam * RP[kArea] * dT / RP[kThickness];
      break;
    case kCylinder:
      *Q = (2.0 * lam * std::numbers::pi * RP[kLength]) * dT / std::log(RP[kDout] / RP[kDin]);
      break;
    case kShapeFactor:
      *Q = lam * RP[kShape] * dT;
      break;
    case kTwoLayers: {
      const double G = 1.0 / (RP[kThickness1] / (*lambda1 * RP[kArea]) +
                              RP[kThickness2] / (*lambda2 * RP[kArea]) + RP[kContact]);
      *Q = G * dT;
      break;
    }
    default:
      *Q = 0.0;
      break;
  }
}

}  // extern "C"
