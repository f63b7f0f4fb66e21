// What the two-phase submodels share: the look-up of their fluid, the check
// that the volumes they connect belong to it, the pressure round trip of
// their run functions and the consistency of a hydraulic diameter with the
// flow area it belongs to.
#ifndef QOR_CIRCUIT_TWOPHASE_SUPPORT_H
#define QOR_CIRCUIT_TWOPHASE_SUPPORT_H

#include <initializer_list>
#include <utility>

#include "circuit/engine/check_frame.h"

namespace qorcircuit {

inline constexpr double kPaPerBar = 1e5;

// Replaces the declared index of fluid in place by the fluid's handle
// (tpf_fi_check_, which prints its own message when there is none); a
// failure raises the frame to fatal. Returns the index that the range check
// [1..99] is made on: the handle, or the declared index when it failed.
int ResolveFluid(CheckFrame &frame, int *index);
bool OutsideFluidRange(int index);

// A component status of the two-phase library (0 normal, 1 outside the
// equation's validity domain, 2 invalid) through the submodel's frame: 1
// prints the warning line and returns, 2 prints the fatal lines and ends
// the run.
void ReportStatus(const char *type, int instance, int status);

// The neighbours' component indices, carried as reals, truncated into the
// integer store slots given, and checked against the element's fluid. A
// neighbour of another fluid has the library print why; the element's fatal
// lines follow and the run ends.
void ReadNeighbours(const char *type, int instance, int fluid,
                    std::initializer_list<std::pair<const double *, int *>> ports);

// The pressures (bar) of a two-phase run function, held in Pa for the
// library while it lives and brought back to bar when it goes.
class PressuresInPa {
 public:
  PressuresInPa(std::initializer_list<double *> pressures);
  ~PressuresInPa();
  PressuresInPa(const PressuresInPa &) = delete;
  PressuresInPa &operator=(const PressuresInPa &) = delete;

 private:
  static constexpr int kMax = 4;
  double *pressures_[kMax] = {};
  int count_ = 0;
};

// A hydraulic diameter larger than that of the circular section of the same
// area is inconsistent: the three lines of the type's texts (diameter, area,
// circular diameter) and a warning. Diameter in mm, area in mm**2; a
// diameter of exactly 1.01 times the circular one passes.
struct HydraulicDiameterTexts {
  const char *diameter, *area, *circular;
};
extern const HydraulicDiameterTexts kPipeDiameterTexts;
extern const HydraulicDiameterTexts kOpeningDiameterTexts;
void CheckHydraulicDiameter(CheckFrame &frame, double diameter, double area,
                            const HydraulicDiameterTexts &texts);

}  // namespace qorcircuit

#endif
