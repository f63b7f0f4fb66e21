// Options and work-array set-up of the Krylov DAE integrator for the whole-run
// driver: a full-band incomplete-LU preconditioner (ILUTP), GMRES with a
// subspace as large as the system, algebraic unknowns left out of the error
// test, and the lengths the integrator demands for exactly these options.
#include <cmath>

#include "runtime/settings/run_type_flags.h"
#include "solvers/daskr/daskr_layout.h"
#include "linalg/linpack.h"
#include "solvers/whole_run_driver.h"

namespace {

namespace d = qor::daskr;

// The preconditioner's parameter block, IPAR(1..11) and RPAR(1..2).
struct PreconditionerBlock {
  int lbw, ubw;        // band widths of the difference Jacobian
  int lenpfac;         // Jacobian nonzeros per row
  int lenplufac;       // factor nonzeros per row
  int ipremeth;        // 1 ILUT, 2 ILUTP
  int lfililut;        // fill per row
  int ireorder;        // reverse breadth-first reordering
  int isrnorm;         // row scaling
  int normtype;        // 1-norm for the scaling
  int jacout;          // no Jacobian printout
  int jscalcol;        // column scaling by the weights
  double tolilut;      // drop tolerance
  double permtol;      // pivoting tolerance of ILUTP
};

// Full bandwidths and a fill of neq - 1: the preconditioner sees the whole
// matrix, so even a model without band structure is preconditioned well.
PreconditionerBlock FullBandIlutp(int neq) {
  return {neq - 1, neq - 1, neq, neq, 2, neq - 1, 1, 1, 1, 0, 1, 0.005, 0.05};
}

void Store(const PreconditionerBlock &b, int *ipar, double *rpar) {
  const int values[] = {b.lbw,      b.ubw,      b.lenpfac,  b.lenplufac, b.ipremeth, b.lfililut,
                        b.ireorder, b.isrnorm, b.normtype, b.jacout,    b.jscalcol};
  for (int i = 0; i < 11; ++i) ipar[i] = values[i];
  rpar[0] = b.tolilut;
  rpar[1] = b.permtol;
}

// The preconditioner's real and integer work for this block.
int RealPreconditionerWork(const PreconditionerBlock &b, int neq) {
  return neq * (2 * b.lenpfac + b.lenplufac + b.isrnorm + 1);
}
int IntegerPreconditionerWork(const PreconditionerBlock &b, int neq) {
  return neq * (3 * b.lenpfac + 2 * b.lenplufac + 2 * b.ireorder + 2 * b.ipremeth + 1) + 1;
}

constexpr int kMaxOrder = 5;

}  // namespace

namespace qor {

DaskrKrylovSettings &KrylovSettings() {
  static DaskrKrylovSettings settings;
  return settings;
}

}  // namespace qor

extern "C" void FillWorkingArrays(int *ipar, double *rpar, int *info, int *iwork, double *rwork,
                                  int *lrw, int *liw, int neq) {
  const PreconditionerBlock block = FullBandIlutp(neq);
  Store(block, ipar, rpar);

  qor::DaskrKrylovSettings &k = qor::KrylovSettings();
  k.lwp = RealPreconditionerWork(block, neq);
  k.liwp = IntegerPreconditionerWork(block, neq);
  iwork[d::iwork::LENWP] = k.lwp;
  iwork[d::iwork::LENIWP] = k.liwp;

  for (int i = 0; i < d::info::kLength; ++i) info[i] = 0;
  info[d::info::kUseHmax] = 1;
  rwork[d::rwork::HMAX] = 1e30;
  rwork[d::rwork::H] = 0.001;  // not read: INFO(8) stays 0
  const int mxord = GetMaxBdfOrder_();
  if (mxord != kMaxOrder) info[d::info::kUseMxord] = 1;
  info[d::info::kKrylov] = 1;
  info[d::info::kKrylovParameters] = 1;
  info[d::info::kJacobianFlag] = 1;
  info[d::info::kExcludeAlgebraic] = 1;
  info[d::info::kInitialPrint] = 1;

  // A subspace as large as the system: GMRES then converges within one
  // restart cycle whatever the preconditioner's quality.
  k.maxl = neq;
  k.kmp = neq;
  k.nrmax = 5;
  k.epli = 0.05;

  d::LayoutOptions o;
  o.neq = neq;
  o.nrt = 0;
  o.mxord = mxord;
  o.krylov = true;
  o.excludeAlgebraic = true;
  o.maxl = k.maxl;
  o.kmp = k.kmp;
  o.lenwp = k.lwp;
  o.leniwp = k.liwp;
  *lrw = d::RealWorkLength(o);
  *liw = d::IntegerWorkLengthWithFlag(o);
}

extern "C" void ProcessExtraInitializations(int *iwork, double *rwork, int *info,
                                            const int *isconstraint, int neq, int nstates) {
  // No constraint codes: the ID vector starts right after the fixed positions.
  int *id = iwork + d::iwork::kFixedLength;
  for (int i = 0; i < neq; ++i) {
    const bool algebraic = i >= nstates && isconstraint != nullptr && isconstraint[i] != 0;
    id[i] = algebraic ? -1 : 1;
  }
  const qor::DaskrKrylovSettings &k = qor::KrylovSettings();
  iwork[d::iwork::MXORD] = GetMaxBdfOrder_();
  rwork[d::rwork::HMAX] = 1e30;
  iwork[d::iwork::MAXL] = k.maxl;
  iwork[d::iwork::KMP] = k.kmp;
  iwork[d::iwork::NRMAX] = k.nrmax;
  iwork[d::iwork::LENWP] = k.lwp;
  iwork[d::iwork::LENIWP] = k.liwp;
  rwork[d::rwork::EPLI] = k.epli;

  if (info[d::info::kInitialControls] > 0) {
    iwork[d::iwork::MXNIT] = 10;
    iwork[d::iwork::MXNJ] = 6;
    iwork[d::iwork::MXNH] = 5;
    iwork[d::iwork::LSOFF] = 0;
    rwork[d::rwork::STPTOL] = std::pow(d1mach(), 2.0 / 3.0);
    rwork[d::rwork::EPINIT] = 0.01;
  }
}
