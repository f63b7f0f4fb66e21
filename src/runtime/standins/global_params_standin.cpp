// Setting global parameters by name, until the global-parameter store exists:
// nothing is stored, and the result says so.
#include "later_subsystems.h"

extern "C" int ChangeOrAddRealGlobalParamValue(const char * /*name*/, double /*value*/,
                                               int /*add*/) {
  return 0;
}
extern "C" int ChangeOrAddIntGlobalParamValue(const char * /*name*/, int /*value*/, int /*add*/) {
  return 0;
}
extern "C" int ChangeOrAddTextGlobalParamValue(const char * /*name*/, const char * /*text*/,
                                               int /*add*/) {
  return 0;
}
