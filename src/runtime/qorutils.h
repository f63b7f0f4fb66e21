/* The runtime services that the circuit, the submodels and the libraries call.
 * C linkage throughout; include this one header. */
#ifndef QOR_QORUTILS_H
#define QOR_QORUTILS_H

#include "global_system.h"
#include "exit.h"
#include "messages.h"
#include "at_end.h"
#include "sim_options.h"
#include "run_params.h"
#include "run_flags.h"
#include "file_names.h"
#include "circuit_binding.h"
#include "parameters.h"
#include "results_output.h"
#include "discontinuity.h"
#include "state_writeback.h"
#include "branch_functions.h"
#include "run_stats.h"
#include "dense_solve.h"
#include "linalg/scalar_functions.h"
#include "strings.h"
#include "paths.h"
#include "line_readers.h"
#include "value_readers.h"
#include "number_reader.h"
#include "process_time.h"
#include "perf_log.h"
#include "lifecycle.h"
#include "state_locks.h"
#include "solvers/automatic_linear_analysis.h"
#include "solvers/la_request.h"
#include "solvers/linearize.h"

#endif
