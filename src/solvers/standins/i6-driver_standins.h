/* Declarations of functions the driver and the sample service call whose
 * owners have not published them yet (the ALA_ functions are in
 * solvers/automatic_linear_analysis.h). */
#ifndef QOR_SOLVERS_STANDINS_I6_DRIVER_STANDINS_H
#define QOR_SOLVERS_STANDINS_I6_DRIVER_STANDINS_H

#include "runtime/global_system.h"
#include "solvers/automatic_linear_analysis.h"

#endif
