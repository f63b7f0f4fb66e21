// The positivity guard of the liquid laws: specific volume, specific heat,
// conductivity and bulk modulus pass a branch-locked lower limit at 0.
#include "runtime/qorutils.h"
#include "thh/thh_internal.h"

namespace qor::thh {

namespace {

// The switch has no default, so the trailing return covers any value outside the four named
// quantities.
const char *FirstLine(LiquidQuantity quantity) {
  switch (quantity) {
    case LiquidQuantity::Volume:
      return "\nspecific volume should be greater than zero.\n";
    case LiquidQuantity::SpecificHeat:
      return "\nspecific heat should be greater than zero.\n";
    case LiquidQuantity::Conductivity:
      return "\nThermal conductivity should be greater than zero.\n";
    case LiquidQuantity::BulkModulus:
      return "\nBulk modulus should be greater than zero.\n";
  }
  return "\nLiquid property should be greater than zero.\n";
}

// The owner line names the submodel and instance when the node has a name. A specific heat on
// fluid kMoistAirWater is reported as the environmental moist air's water. Any other case falls
// back to the fluid index.
void PrintOwnerLine(const ThhNode &node, LiquidQuantity quantity) {
  if (node.name[0] != '\0')
    qorfprintf(stderr, "Error in submodel %s instance %d\n", node.name, node.instance);
  else if (quantity == LiquidQuantity::SpecificHeat && node.fi == kMoistAirWater)
    qorfprintf(stderr, "\nError in liquid water of environmental moist air\n");
  else
    qorfprintf(stderr, "\nError in Thermal-Hydraulic Fluid %d\n", node.fi);
}

}  // namespace

double LowerLimitOrExit(const ThhNode &node, double value, int &state, LiquidQuantity quantity) {
  const double zero = 0.0;
  const double limited = llimit_(&value, &zero, &state);
  // Only a limiter state of -1 ends the run. Any other state hands the limited value back to the
  // caller unchanged in meaning.
  if (state == -1) {
    qorfprintf(stderr, "%s", FirstLine(quantity));
    PrintOwnerLine(node, quantity);
    QorExit(1);
  }
  return limited;
}

}  // namespace qor::thh
