// Lumped thermal capacity: the temperature integrates the net heat flow at
// the four ports over mass times specific heat. The mass is fixed at
// initialisation (given, or volume times the solid's density at the start
// temperature) and added to the solid's total; the specific heat follows the
// temperature in every evaluation.
#include <cmath>

#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "runtime/qorutils.h"
#include "th/thsolid.h"

using qorcircuit::CheckFrame;

namespace {

constexpr int kAddEnergyState = 2;
constexpr int kMassFromVolume = 2;

}  // namespace

extern "C" {

void thc000in_(int *n, double *RP, int *IP, double *RS, int *, double *T, double *energy,
               double *, double *) {
  CheckFrame frame("THC000", *n);
  if (RP[0] <= 0.0) frame.Fail("\nmass of the material must be > 0 \n");
  if (*T <= -273.15) frame.Fail("\nmaterial temperature below absolute zero \n");
  if (IP[0] < 1 || IP[0] > 99) frame.Fail("\nsolid type index must be in range [1..99].\n");
  if (IP[1] < 1 || IP[1] > 2) frame.Fail("\nadding energy state variable must be in range [1..2].\n");
  if (IP[2] < 1 || IP[2] > 2) frame.Fail("\nmass or volume must be in range [1..2].\n");
  // The solid sums the energy states it is given: asking for one on an
  // instance that has none would hand it a null address.
  if (IP[1] == kAddEnergyState && energy == nullptr)
    frame.Fail("\nadding energy state variable is 2 but this instance has no energy state.\n");
  frame.Finish();

  double mass = RP[0];
  if (IP[2] == kMassFromVolume) mass = srhoti_(T, &IP[0]) * RP[1];
  add_solidmass_(&mass, &IP[0]);
  if (IP[1] == kAddEnergyState) add_solidenergy_(energy, &IP[0]);
  RS[0] = mass;
}

void thc000_(int *, double *T, double *dT, double *Q1, double *Q2, double *Q3, double *Q4,
             double *, double *dEnergy, double *accumulated, double *dAccumulated, double *power,
             double *energy2, double *dEnergy2, double *mass, double *, int *IP, double *RS,
             int *) {
  const double cp = scpti_(T, &IP[0]);
  const double P = ((*Q1 + *Q2) + *Q3) + *Q4;
  if (IP[1] == kAddEnergyState && dEnergy != nullptr) *dEnergy = P;
  *dT = P / (RS[0] * cp);
  if (IP[2] == kMassFromVolume && mass != nullptr && isvisible_() != 0) *mass = RS[0];

  const bool powerAsked = ispower_() == 1;
  if (accumulated == nullptr && energy2 == nullptr && !powerAsked) return;
  if (powerAsked && power != nullptr) *power = P;
  if (energy2 != nullptr && dEnergy2 != nullptr) *dEnergy2 = P;
  if (accumulated != nullptr && dAccumulated != nullptr) *dAccumulated = std::fabs(P);
}

}  // extern "C"
