// STAND-IN until the initial-condition calculation and the root finding of
// the whole-run DAE integrator exist. The entry refuses the options that lead
// here (an initial-condition option, root functions) before it could call
// them, so reaching one is a defect:
// each says so and ends the run.
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "solvers/daskr.h"

namespace {

[[noreturn]] void NotBuilt(const char *routine) {
  qorfprintf(stderr, "\n\n%s of the DAE integrator is not available.\n\n", routine);
  QorExit(1);
  qor::RaiseExit(1);
}

}  // namespace

extern "C" {

int ddasid_(GlobalSystem *, double *, double *, double *, int *, int *, int *, void *, void *,
            double *, double *, double *, int *, double *, int *, double *, double *, double *,
            double *, double *, double *, double *, int *, double *, double *, double *, double *,
            double *, double *, double *, double *, int *, int *, int *, int *) {
  NotBuilt("ddasid_");
}

int ddasik_(GlobalSystem *, double *, double *, double *, int *, int *, int *, void *, void *,
            double *, double *, double *, int *, double *, int *, double *, double *, double *,
            double *, double *, double *, double *, int *, double *, double *, double *, double *,
            double *, double *, double *, double *, int *, int *, int *, int *) {
  NotBuilt("ddasik_");
}

int ddasic_(GlobalSystem *, double *, double *, double *, int *, int *, int *, void *, void *,
            double *, double *, double *, int *, int *, double *, int *, double *, double *,
            double *, double *, double *, double *, double *, double *, int *, double *, double *,
            double *, double *, double *, double *, int *, int *, int *, DaskrInitialSearch) {
  NotBuilt("ddasic_");
}

int drchek_(int *, void *, int *, int *, double *, double *, double *, double *, double *,
            double *, int *, double *, double *, double *, int *, int *, double *, int *, double *,
            int *, double *, int *) {
  NotBuilt("drchek_");
}

}  // extern "C"
