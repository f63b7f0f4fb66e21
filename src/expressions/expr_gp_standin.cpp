// STAND-IN until the global-parameter store exists: the numeric global
// parameters as the expression parser reads them. It reports no parameters,
// so a name that is not one of the caller's variables is not a token. The
// global-parameter store replaces this file.
#include "runtime/standins/later_subsystems.h"

extern "C" char **GetGlobalParamTokens(int *count) {
  if (count != nullptr) *count = 0;
  return nullptr;
}

extern "C" double *GetGlobalParamValues(int *count) {
  if (count != nullptr) *count = 0;
  return nullptr;
}
