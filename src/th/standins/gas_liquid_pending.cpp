// Stand-in for the liquid-library properties that a gas carrying a liquid
// mixes in, until the liquid library provides them. Gases without a carried
// liquid never come here.
#include "runtime/qorutils.h"
#include "th/gas_internal.h"

namespace qor::gas {

double LiquidValue(MixedProperty property, double *, double *, int *) {
  static const char *const kNames[] = {"tfvspti_", "tfcppti_", "tfhpti_",
                                       "tfspti_",  "tfmupti_", "tflampti_"};
  qorfprintf(stderr, "\n%s is not available in this build.\n",
             kNames[static_cast<int>(property)]);
  EndRun(1);
}

}  // namespace qor::gas
