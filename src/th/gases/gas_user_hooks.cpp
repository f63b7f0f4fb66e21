// Hooks of a user-defined gas. A user who defines a gas replaces these; the
// library's own answer for every property is 1.0.
#include "th/gas.h"

extern "C" {

double tpuserdrho_(const double *, const double *, const int *) { return 1.0; }
double tpuserdmu_(const double *, const double *, const int *) { return 1.0; }
double tpuserdcp_(const double *, const double *, const int *) { return 1.0; }
double tpuserdcv_(const double *, const double *, const int *) { return 1.0; }
double tpuserdlam_(const double *, const double *, const int *) { return 1.0; }
double tpuserdh_(const double *, const double *, const int *) { return 1.0; }
double tpuserds_(const double *, const double *, const int *) { return 1.0; }
double tpuserdr_(const int *) { return 1.0; }
double tpuserddrhodt_p_(const double *, const double *, const int *) { return 1.0; }
double tpuserddrhodp_t_(const double *, const double *, const int *) { return 1.0; }
double tpuserddhdp_t_(const double *, const double *, const int *) { return 1.0; }

}  // extern "C"
