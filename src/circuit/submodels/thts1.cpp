// Fixed temperature source: the temperature is a fixed variable of the
// network, so the initialisation only makes sure it is a temperature at all.
#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"

extern "C" void thts1in_(int *n, double *T) {
  qorcircuit::CheckFrame frame("THTS1", *n);
  if (*T <= -273.15) frame.Fail("\ntemperature port 1 below absolute zero !\n");
  frame.Finish();
}
