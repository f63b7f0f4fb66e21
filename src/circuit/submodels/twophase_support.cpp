/*
 * Helpers shared by the two-phase submodels: fluid look-up, status reporting through a check
 * frame, the check that neighbouring volumes use the same fluid, a bar-to-Pa round trip for
 * run-function pressures, and a hydraulic-diameter plausibility warning. Each failing check raises
 * the caller's frame or a fresh one, and the fatal level ends the run at Finish.
 */
#include "circuit/submodels/twophase_support.h"

#include <cmath>
#include <numbers>

#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

namespace qorcircuit {

int ResolveFluid(CheckFrame &frame, int *index) {
  const int declared = *index;
  // A negative result from the library means no such fluid; the declared index is returned so the
  // caller's range check reports on what the user wrote.
  if (tpf_fi_check_(index) < 0) {
    frame.Raise(CheckFrame::kFatal);
    return declared;
  }
  return *index;
}

bool OutsideFluidRange(int index) { return index < 1 || index > 99; }

void ReportStatus(const char *type, int instance, int status) {
  CheckFrame frame(type, instance);
  frame.Raise(status);
  frame.Finish();
}

void ReadNeighbours(const char *type, int instance, int fluid,
                    std::initializer_list<std::pair<const double *, int *>> ports) {
  bool foreign = false;
  for (const auto &[component, slot] : ports) {
    *slot = static_cast<int>(*component);
    // The library call comes first so that it runs for every port, even after an earlier port was
    // found foreign; with `foreign ||` first, short-circuiting would skip it.
    foreign = tpf_continuity_(slot, &fluid) != 0 || foreign;
  }
  if (!foreign) return;
  CheckFrame frame(type, instance);
  frame.Raise(CheckFrame::kFatal);
  frame.Finish();
}

PressuresInPa::PressuresInPa(std::initializer_list<double *> pressures) {
  for (double *p : pressures) {
    // Pressures beyond the fourth are left in bar and are not restored.
    if (count_ == kMax) break;
    *p *= kPaPerBar;
    pressures_[count_++] = p;
  }
}

PressuresInPa::~PressuresInPa() {
  for (int k = 0; k < count_; ++k) *pressures_[k] /= kPaPerBar;
}

const HydraulicDiameterTexts kPipeDiameterTexts = {
    "\nThe hydraulic diameter value (hdiam = %f mm) is not       consistent with the specified ",
    "\ncross-sectional area (area = %f mm^2). Indeed, the       maximum hydraulic diameter",
    "\nacceptable is the one corresponding to a circular       section: sqrt(4 * area / pi)= %f mm (here)."};

const HydraulicDiameterTexts kOpeningDiameterTexts = {
    "\nThe hydraulic diameter value at maximum opening       (dhmax = %f mm) is not consistent with the specified ",
    "\ncross-sectional area at maximum opening       (areamax = %f mm^2). Indeed, the maximum hydraulic diameter",
    "\nacceptable is the one corresponding to a circular       section: sqrt(4 * areamax / pi)= %f mm (here)."};

void CheckHydraulicDiameter(CheckFrame &frame, double diameter, double area,
                            const HydraulicDiameterTexts &texts) {
  const double circular = std::sqrt(4.0 * area / std::numbers::pi);
  // Example: area 100 mm² gives circular = sqrt(400/pi) ≈ 11.28 mm, so the limit is ≈ 11.40 mm and
  // 11.5 mm warns; a NaN diameter passes silently.
  if (!(diameter > 1.01 * circular)) return;
  frame.Warn(texts.diameter, diameter);
  frame.Warn(texts.area, area);
  frame.Warn(texts.circular, circular);
}

}  // namespace qorcircuit
