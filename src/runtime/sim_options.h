/* Run options of the current run, written by the host's options. */
#ifndef QOR_SIM_OPTIONS_H
#define QOR_SIM_OPTIONS_H

#include "global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SimOptions {
  int printBits; /* bit 1 activity, 2 power, 4 energy */
};

#ifdef __cplusplus
}
#endif
#endif
