// Stand-in owned by X3, the compiled saturation tables and the fluid data file readers: the
// saturation-table hand-outs, until that issue replaces this file.
// Every operation answers 0 or does nothing.
#include "standin_module.h"
#include "tpf/tpf_eos.h"

extern "C" {

// No compiled table yet: every rank has no rows.
void helmholtz_sat_data_(const int *, int *rows, const HelmholtzSatData **) { *rows = 0; }
void mbwr_sat_data_(const int *, int *rows, const double **, const double **) { *rows = 0; }

}  // extern "C"
