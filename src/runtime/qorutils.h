/* The runtime services that the circuit, the submodels and the libraries call:
 * the record, its files, messages and run settings. The model's life cycle and
 * parameter table (model/), the integrators (solvers/) and the expression readers
 * (expressions/) have headers of their own above the runtime.
 * C linkage throughout; include this one header. */
#ifndef QOR_QORUTILS_H
#define QOR_QORUTILS_H

#include "runtime/global_system.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "runtime/at_end.h"
#include "runtime/settings/run_options.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/settings/file_names.h"
#include "runtime/circuit_binding.h"
#include "runtime/results/results_output.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/state_writeback.h"
#include "runtime/discontinuities/branch_functions.h"
#include "runtime/run_stats.h"
#include "runtime/dense_solve.h"
#include "linalg/scalar_functions.h"
#include "runtime/text/strings.h"
#include "runtime/settings/paths.h"
#include "runtime/text/line_readers.h"
#include "runtime/text/value_readers.h"
#include "runtime/text/number_reader.h"
#include "runtime/process_time.h"
#include "runtime/perf_log.h"
#include "runtime/discontinuities/state_locks.h"

#endif
