// Thermal solid definition: registers one solid material under its solid
// type index, from a library material file, a user material file, constants
// or string objects of T, and publishes the total mass and energy of the
// capacities made of that solid.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "runtime/qorutils.h"
#include "th/thsolid.h"

using qorcircuit::CheckFrame;

namespace {

// Material definitions 2 to 17: the library's material files under the
// installation directory, expanded by the table reader.
const char *const kLibraryMaterials[] = {
    "$QOR/libth/data/pure_aluminum.data",     "$QOR/libth/data/pure_copper.data",
    "$QOR/libth/data/pure_iron.data",         "$QOR/libth/data/gold.data",
    "$QOR/libth/data/lead.data",              "$QOR/libth/data/pure_nickel.data",
    "$QOR/libth/data/titanium.data",          "$QOR/libth/data/zinc.data",
    "$QOR/libth/data/cast_iron_GS53.data",    "$QOR/libth/data/plain_carbon_steel.data",
    "$QOR/libth/data/commercial_bronze.data", "$QOR/libth/data/AISI347.data",
    "$QOR/libth/data/AISI316.data",           "$QOR/libth/data/AISI304.data",
    "$QOR/libth/data/AISI302.data",           "$QOR/libth/data/AISI1010.data"};

constexpr int kUserMaterial = 1;
constexpr int kConstants = 1;
constexpr int kUserFile = 2;
constexpr int kStringObjects = 3;

struct IntegerCheck {
  int lo, hi;
  const char *message;
};

// Every integer is checked whatever the definition.
const IntegerCheck kIntegerChecks[7] = {
    {1, 99, "\nsolid type index must be in range [1..99].\n"},
    {1, 17, "\nmaterial definition must be in range [1..17].\n"},
    {1, 3, "\ntype of definition must be in range [1..3].\n"},
    {1, 2, "\ntype of spline must be in range [1..2].\n"},
    {1, 3, "\ndata out of range mode for linear splines must be in range [1..3].\n"},
    {1, 3, "\nboundary conditions for cubic splines must be in range [1..3].\n"},
    {1, 2, "\ndata out of range mode for cubic splines must be in range [1..2].\n"}};

const char *Text(char **TP, int k) { return TP[k] != nullptr ? TP[k] : ""; }

// A quadratic-law solid from the first twelve values of a material file.
void RegisterFromFile(CheckFrame &frame, const char *file, char **TP, int index) {
  double v[12] = {};
  const int count = 12;
  if (rtabprops_(file, v, &count) == 0) {
    frame.Raise(CheckFrame::kFatal);
    return;
  }
  if (RegisterThSolidProp_(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                           &v[10], &v[11], Text(TP, 4), index) < 0)
    frame.Raise(CheckFrame::kFatal);
}

void RegisterConstants(CheckFrame &frame, double *RP, char **TP, int index) {
  if (RP[2] <= 0.0) frame.Fail("\ndensity of the material (value = %f) must be > 0 \n", RP[2]);
  if (RP[3] <= 0.0) frame.Fail("\nspecific heat of the material (value = %f) must be > 0 \n", RP[3]);
  if (RP[4] <= 0.0)
    frame.Fail("\nthermal conductivity of the material (value = %f) must be > 0 \n", RP[4]);
  if (RegisterThSolidProp2_(RP[2], RP[3], RP[4], Text(TP, 4), &RP[0], &RP[1], index) < 0)
    frame.Raise(CheckFrame::kFatal);
}

// Expressions or table files of T; one slope per property serves both ends.
void RegisterStringObjects(CheckFrame &frame, double *RP, int *IP, char **TP, int index) {
  const double slopes[3] = {RP[5], RP[7], RP[10]};
  if (RegisterThSolidProp3_(Text(TP, 1), Text(TP, 2), Text(TP, 3), Text(TP, 4), &IP[3], &IP[4],
                            &IP[5], &IP[6], slopes, slopes, &RP[0], &RP[1], index) < 0)
    frame.Raise(CheckFrame::kFatal);
}

}  // namespace

extern "C" {

void thsd00in_(int *n, double *RP, int *IP, char **TP, double *, int *) {
  CheckFrame frame("THSD00", *n);
  for (int k = 0; k < 7; ++k) {
    const IntegerCheck &c = kIntegerChecks[k];
    if (IP[k] < c.lo || IP[k] > c.hi) frame.Fail("%s", c.message);
  }
  frame.Finish();

  const int index = IP[0];
  const int material = IP[1];
  const int definition = IP[2];
  if (material != kUserMaterial) {
    RegisterFromFile(frame, kLibraryMaterials[material - 2], TP, index);
  } else if (definition == kUserFile) {
    RegisterFromFile(frame, Text(TP, 0), TP, index);
  } else if (definition == kStringObjects) {
    RegisterStringObjects(frame, RP, IP, TP, index);
  } else if (definition == kConstants) {
    RegisterConstants(frame, RP, TP, index);
  }
  frame.Finish();
}

// Every capacity has added its mass at initialisation, so the total is taken
// once, on the first evaluation of the run.
void thsd00_(int *, double *mass, double *energy, double *, int *IP, char **, double *RS, int *) {
  if (firstc_() != 0) RS[0] = get_solidmass_(&IP[0]);
  if (isvisible_() != 0) {
    *mass = RS[0];
    *energy = get_solidenergy_(&IP[0]);
  }
}

}  // extern "C"
