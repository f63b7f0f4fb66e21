/* The runtime services that the circuit, the submodels and the libraries call:
 * the record, its files, messages and run settings. The model's life cycle and
 * parameter table (model/), the integrators (solvers/) and the expression readers
 * (expressions/) have headers of their own above the runtime.
 * C linkage throughout; include this one header. */
#ifndef QOR_QORUTILS_H
#define QOR_QORUTILS_H

#include "global_system.h"
#include "exit.h"
#include "messages.h"
#include "at_end.h"
#include "run_options.h"
#include "registered_run_params.h"
#include "run_type_flags.h"
#include "file_names.h"
#include "circuit_binding.h"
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
#include "state_locks.h"

#endif
