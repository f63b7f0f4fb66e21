// Polynomial liquid laws. With dp = p - p0 and dT = T - T0, a1..a11 are the
// volume coefficients (vCoeff[0..10]).
#include "thh/tfpolylaws.h"

namespace qor::thh {

double PolyVolume(const ThFluidProp &f, double p, double T) {
  const double dp = p - f.p0;
  const double dT = T - f.T0;
  const double *a = f.vCoeff;
  const double temperaturePart = f.vref + dT * (a[0] + dT * a[1]);
  if (ReducedLaws(f)) return temperaturePart + dp * ((a[2] + a[3] * dT) + dp * a[4]);
  return temperaturePart +
         dp * ((a[2] + dT * (a[3] + dT * a[7])) +
               dp * ((a[4] + dT * (a[5] + dT * a[6])) + dp * (a[8] + dT * (a[9] + dT * a[10]))));
}

}  // namespace qor::thh
