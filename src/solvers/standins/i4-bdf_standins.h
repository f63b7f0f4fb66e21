/* The automatic-linear-analysis services the BDF step calls are declared in
 * their owner's header. */
#ifndef QOR_SOLVERS_STANDINS_I4_BDF_STANDINS_H
#define QOR_SOLVERS_STANDINS_I4_BDF_STANDINS_H

#include "runtime/global_system.h"
#include "solvers/automatic_linear_analysis.h"

#endif
