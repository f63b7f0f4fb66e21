// Entry of the whole-run DAE integrator: one call advances F(t, y, y') = 0
// from T towards TOUT. The first call of an integration checks every input,
// lays out the work arrays and chooses the first step; every call then steps
// until TOUT or TSTOP can be served from the last step's interpolant, hands a
// located discontinuity back at its restart time (or holds it while earlier
// output times are served), returns at roots of the caller's root functions,
// and reports failures with their messages. On request the first call makes
// the initial values consistent before the first step.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/messages.h"
#include "linalg/scalar_functions.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/stop_advice.h"
#include "solvers/time_resolution.h"
#include "solvers/wallclock.h"

namespace {

namespace d = qor::daskr;

// Keeps the state of the whole run in one static EntryState, reached through State(). Each call
// wraps its arguments in a Call, whose accessors find work-array positions from that state. Run
// dispatches on the first-call flag: 0 runs FirstCallChecks, CommonPart, Start and then StepLoop,
// and 1 runs CommonPart, ContinuationChecks and then StepLoop. Each stage returns an Outcome, and
// the first one that is not Continue ends the chain. Finish then writes TN, TLAST and H back,
// prints the error text, or marks the run as failed. CommonPart must run before any use of Phi, Wt
// or Vt, because it places the real work pointers those accessors read.
constexpr double kNoDiscontinuity = 1e30;
// The limit is counted from NSTL, which CommonPart sets to NST at the start of each call, so it
// applies per call and not per run; reaching it returns IDID -1.
constexpr int kStepsPerCall = 500000;
// nwarn keeps counting past this cap; only the printing stops.
constexpr int kMaxWarnings = 10;

// What the entry keeps between the calls of one integration.
struct EntryState {
  // Time the last step reached, which ddatrp_ takes as the point of the interpolant; Finish stores
  // it in RWORK TN, and ContinuationChecks reloads it from there.
  double tn = 0.0;
  // Signed step for the next step; its sign gives the direction of integration, which every
  // SignOfProduct test below depends on.
  double h = 0.0;
  // Four roundoffs times the larger of |T| and |TOUT|: uround 2.2e-16, T 0 and TOUT 10 give about
  // 8.9e-15. StepLoop recomputes it from tn before each step.
  double hmin = 0.0;
  double hmax = 0.0;
  // Loaded from RWORK TSTOP only when the TSTOP flag is set.
  double tstop = 0.0;
  // Taken from d1mach1_ on the first call and kept in RWORK ROUND, from which each continuation
  // call reloads it.
  double uround = 0.0;
  // Passed to ddstp_ by address and compared with TOUT to decide whether a located discontinuity
  // is handed over now or held as pending.
  double tdisc = kNoDiscontinuity;
  // Built once in FirstCallChecks and kept, so that CommonPart can place the same work pointers
  // again on every call.
  d::LayoutOptions layout;
  // One-based positions in RWORK, in the form R() converts.
  d::RworkPointers p{};
  int mxord = 5;
  int ncphi = 0;
  int lenic = 0;
  // Length of the ID block in IWORK; when it is nonzero, the ID entries are checked and they
  // decide index.
  int lenid = 0;
  // One-based start of the ID block in IWORK: 41, moved past the neq constraint flags when
  // constraints are on, so neq 3 with constraints gives 44.
  int lid = 0;
  // 1 for constraint codes 1 and 3, where each unknown has a flag in IWORK.
  int icnflg = 0;
  // 1 for constraint codes 2 and 3; handed to ddstp_ on every step.
  int nonneg = 0;
  // 0 only when an ID block exists and every entry is +1; InitialConditions then passes the
  // distance to TOUT as the time scale, and otherwise passes 0.
  int index = 1;
  // Counter values at the start of the call, so that PerformanceCheck rates cover this call only.
  int nni0 = 0, nli0 = 0, ncfn0 = 0, ncfl0 = 0;
  int nwarn = 0;

  void Reset() { *this = EntryState{}; }
};

// A first call resets this single instance, so it holds the state of one integration at a time.
EntryState &State() {
  static EntryState state;
  return state;
}

// How a call ends: Normal and Error set the return values of RWORK; a
// hand-over at a discontinuity reached in this call leaves them as they were.
enum class Outcome { Continue, Normal, HandOver, Error, Illegal };

// The arguments of one call, with the work-array positions by name.
struct Call {
  GlobalSystem *sys;
  int *neq;
  double *t;
  double *y;
  double *yprime;
  double *tout;
  int *info;
  double *rtol;
  double *atol;
  int *idid;
  double *rwork;
  int *lrw;
  int *iwork;
  int *liw;
  double *rpar;
  int *ipar;
  void *jac;
  void *psol;
  void *rt;
  int *nrt;
  int *jroot;
  double *smallest;
  double *largest;
  int64_t *bdf;
  double *tleft;
  double *yleft;
  double *ypleft;

  // Zero-based indexes into INFO, IWORK and RWORK, using the index constants of the daskr headers.
  int &Info(int index) const { return info[index]; }
  int &Iw(int index) const { return iwork[index]; }
  double &Rw(int index) const { return rwork[index]; }
  // Turns a one-based position from PlaceRealWork into a pointer: R(1) is rwork[0].
  double *R(int position) const { return rwork + position - 1; }
  double *Phi() const { return R(State().p.lphi); }
  double *Wt() const { return R(State().p.lwt); }
  double *Vt() const { return R(State().p.lvt); }
  // Psi sits at a fixed RWORK offset and does not come from the layout.
  double *Psi() const { return rwork + d::rwork::PSI; }
  // Valid only after FirstCallChecks has set lid.
  int *Id() const { return iwork + State().lid - 1; }
  bool Krylov() const { return info[d::info::kKrylov] == 1; }

  // The root functions' check of one job (1 start, 2 continuation, 3 after a
  // step); returns its outcome irt.
  int CheckRoots(int job) const {
    EntryState &s = State();
    int irt = 0;
    // Hands over tn, the interpolant arrays and the order KOLD so the roots can be checked between
    // step points; callers treat a negative irt as ill-posed roots and 1 as a root found.
    drchek_(&job, rt, nrt, neq, &s.tn, tout, y, yprime, Phi(), Psi(), &iwork[d::iwork::KOLD],
            R(s.p.lr0), R(s.p.lr1), R(s.p.lrx), jroot, &irt, &s.uround,
            &info[d::info::kOneStep], rwork, iwork, rpar, ipar);
    return irt;
  }

  // A root found: the run returns at it with IDID 5.
  Outcome RootFound() const {
    // IRFND records the stop at a root; T is taken from RWORK T0 and not from tn.
    iwork[d::iwork::IRFND] = 1;
    *idid = 5;
    *t = rwork[d::rwork::T0];
    return Outcome::Normal;
  }

  // Y and YPRIME at x from the last step's interpolant; T = x.
  void InterpolateAt(double x) const {
    // Uses KOLD and the Phi and Psi of the last step, so Start or a step must have filled them
    // first.
    ddatrp_(&State().tn, &x, y, yprime, neq, &iwork[d::iwork::KOLD], Phi(), Psi());
    *t = x;
  }
};

Outcome Illegal(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints the message and always yields Illegal, so callers can return it directly; Finish turns it
// into IDID -33.
Outcome Illegal(const char *format, ...) {
  va_list args;
  va_start(args, format);
  qorvfprintf(stderr, format, args);
  va_end(args);
  return Outcome::Illegal;
}

// Two roots too close to tell apart: the root functions are ill posed.
Outcome IllDefinedRoots(const Call &c) {
  qorfprintf(stderr, "\n\nConstraint problem is ill defined!\n\n");
  return Illegal("\n\nTwo zero values were found at very close times around t=%g!\n\n",
                 c.Rw(d::rwork::T0));
}

// Both bounds are inclusive.
bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// Error weights from v; false when one is not positive. With INFO(16) the
// algebraic unknowns are left out of the error test.
bool Weights(const Call &c, double *v) {
  // Weights are built in Wt from v and then inverted in place by dinvwt_; a nonzero ier makes the
  // result false.
  int iwt = c.Info(d::info::kVectorTolerances);
  int ier = 0;
  ddawts_(c.neq, &iwt, c.rtol, c.atol, v, c.Wt(), c.rpar, c.ipar);
  dinvwt_(c.neq, c.Wt(), &ier);
  if (ier != 0) return false;
  if (c.Info(d::info::kExcludeAlgebraic) == 1) {
    const int *id = c.Id();
    // ID +1 keeps the weight and ID -1 gives 0; for example, Wt 2.5 with ID -1 gives Vt 0, so that
    // component drops out of norms taken with Vt.
    for (int i = 0; i < *c.neq; ++i) c.Vt()[i] = c.Wt()[i] * std::max(id[i], 0);
  }
  return true;
}

// Sets MITER to 1. Without user parameters it sets the defaults MAXL = min(5, neq), KMP = MAXL,
// NRMAX 5 and EPLI 0.05, so neq 3 gives MAXL and KMP of 3. With user parameters it requires
// 1<=MAXL<=neq, 1<=KMP<=MAXL, NRMAX>=0 and 0<EPLI<1; the negated tests also reject NaN.
Outcome KrylovParameters(const Call &c) {
  const int neq = *c.neq;
  c.Iw(d::iwork::MITER) = 1;
  if (c.Info(d::info::kKrylovParameters) == 0) {
    c.Iw(d::iwork::MAXL) = std::min(5, neq);
    c.Iw(d::iwork::KMP) = c.Iw(d::iwork::MAXL);
    c.Iw(d::iwork::NRMAX) = 5;
    c.Rw(d::rwork::EPLI) = 0.05;
    return Outcome::Continue;
  }
  const int maxl = c.Iw(d::iwork::MAXL);
  const int kmp = c.Iw(d::iwork::KMP);
  const double epli = c.Rw(d::rwork::EPLI);
  if (maxl < 1 || maxl > neq) {
    qorfprintf(stderr,
               "\n\nIllegal max. number (=%d) of iteration in the Krylov subspace iteration "
               "method.\n\n",
               maxl);
    return Illegal("\n\nThis value should be between 1 and %d inclusive\n\n", neq);
  }
  if (kmp < 1 || kmp > maxl) {
    qorfprintf(stderr,
               "\n\nIllegal number of vectors for orthogonalization (=%d) in the Krylov "
               "subspace iteration method.\n\n",
               kmp);
    return Illegal("\n\nThis value should be between 1 and %d inclusive\n\n", maxl);
  }
  if (c.Iw(d::iwork::NRMAX) < 0) {
    qorfprintf(stderr,
               "\n\nIllegal maximum number of restarts for the Krylov subspace iteration "
               "method.\n\n");
    return Illegal("\n\nThis value should be nonnegative.\n\n");
  }
  if (!(epli > 0.0) || !(epli < 1.0)) {
    qorfprintf(stderr,
               "\n\nIllegal convergence test constant (=%g) for the Krylov subspace iteration "
               "method.\n\n",
               epli);
    return Illegal("\n\nThis value should be between 0 and 1 inclusive.\n\n");
  }
  return Outcome::Continue;
}

// Acts only when consistent initial values are requested. The defaults are MXNIT 15 for Krylov and
// 5 otherwise, MXNJ 2 or 6, MXNH 5, LSOFF 0 and EPINIT 0.01. User values need MXNIT, MXNJ and MXNH
// of at least 1, LSOFF of 0 or 1, and a positive EPINIT.
Outcome InitialConditionControls(const Call &c) {
  if (c.Info(d::info::kInitialCondition) == 0) return Outcome::Continue;
  if (c.Info(d::info::kInitialControls) == 0) {
    c.Iw(d::iwork::MXNIT) = c.Krylov() ? 15 : 5;
    c.Iw(d::iwork::MXNJ) = c.Krylov() ? 2 : 6;
    c.Iw(d::iwork::MXNH) = 5;
    c.Iw(d::iwork::LSOFF) = 0;
    c.Rw(d::rwork::EPINIT) = 0.01;
    return Outcome::Continue;
  }
  if (c.Iw(d::iwork::MXNIT) < 1 || c.Iw(d::iwork::MXNJ) < 1 || c.Iw(d::iwork::MXNH) < 1 ||
      !InRange(c.Iw(d::iwork::LSOFF), 0, 1) || !(c.Rw(d::rwork::EPINIT) > 0.0)) {
    return Illegal("\n\nOne of the input for info[17]=1 is illegal.\n\n");
  }
  return Outcome::Continue;
}

Outcome FirstCallChecks(const Call &c) {
  EntryState &s = State();
  // Resets first so that nothing from an earlier integration survives into this one.
  s.Reset();
  s.tdisc = kNoDiscontinuity;
  const int *info = c.info;
  // Constraints must be 0..3, initial condition 0..2 and initial print 0..2; each flag in the two
  // index ranges below must be 0 or 1.
  bool infoOk = InRange(info[d::info::kConstraints], 0, 3) &&
                InRange(info[d::info::kInitialCondition], 0, 2) &&
                InRange(info[d::info::kInitialPrint], 0, 2);
  for (int i = d::info::kVectorTolerances; i <= d::info::kUseMxord; ++i) {
    infoOk = infoOk && InRange(info[i], 0, 1);
  }
  for (int i = d::info::kKrylov; i <= d::info::kInitialControls; ++i) {
    infoOk = infoOk && InRange(info[i], 0, 1);
  }
  if (!infoOk) return Illegal("\n\nSome element of the info vector is 0\n\n");
  const int neq = *c.neq;
  if (neq < 1) return Illegal("\n\nIllegal value of neq %d\n\n", neq);

  s.mxord = 5;
  if (info[d::info::kUseMxord] == 1) {
    s.mxord = c.Iw(d::iwork::MXORD);
    if (!InRange(s.mxord, 1, 5)) {
      return Illegal("\n\nIllegal value of maximum order %d\n\n", s.mxord);
    }
  }
  // Written back so that IWORK holds the order in force, including the default 5.
  c.Iw(d::iwork::MXORD) = s.mxord;

  const int constraints = info[d::info::kConstraints];
  s.icnflg = (constraints == 1 || constraints == 3) ? 1 : 0;
  s.nonneg = (constraints == 2 || constraints == 3) ? 1 : 0;
  s.lid = s.icnflg ? 41 + neq : 41;

  if (c.Krylov()) {
    if (KrylovParameters(c) == Outcome::Illegal) return Outcome::Illegal;
    // Every Krylov solve, and every norm of the Krylov initial-condition
    // search, applies the preconditioner, so it must be built.
    if (info[d::info::kJacobianFlag] == 0) {
      return Illegal(
          "\n\nThe iterative linear solver needs its preconditioner set up (INFO(15) = 1).\n\n");
    }
  }
  if (InitialConditionControls(c) == Outcome::Illegal) return Outcome::Illegal;

  // Records which optional blocks the work arrays need; every length below is derived from these
  // options.
  d::LayoutOptions &o = s.layout;
  o = d::LayoutOptions{};
  o.neq = neq;
  o.nrt = *c.nrt;
  o.mxord = s.mxord;
  o.krylov = c.Krylov();
  o.banded = info[d::info::kBanded] == 1;
  o.userJacobian = info[d::info::kUserJacobian] == 1;
  o.constraints = s.icnflg == 1;
  o.initialWithId = info[d::info::kInitialCondition] == 1;
  o.excludeAlgebraic = info[d::info::kExcludeAlgebraic] == 1;
  if (o.krylov) {
    o.maxl = c.Iw(d::iwork::MAXL);
    o.kmp = c.Iw(d::iwork::KMP);
    o.lenwp = c.Iw(d::iwork::LENWP);
    o.leniwp = c.Iw(d::iwork::LENIWP);
  }
  // These lengths are taken before banded is cleared, and ml and mu are read only for a banded
  // direct solver.
  s.lenic = d::ConstraintLength(o);
  s.lenid = d::IdLength(o);
  s.ncphi = d::PhiColumns(o);
  if (o.banded && !o.krylov) {
    o.ml = c.Iw(d::iwork::ML);
    o.mu = c.Iw(d::iwork::MU);
    // ml and mu must each lie in 0..neq-1.
    if (!InRange(o.ml, 0, neq - 1)) {
      return Illegal("\n\nThe value of ml=%d should be between 0 and %d inclusive\n\n", o.ml,
                     neq);
    }
    if (!InRange(o.mu, 0, neq - 1)) {
      return Illegal("\n\nThe value of mj=%d should be between 0 and %d inclusive\n\n", o.mu,
                     neq);
    }
  } else {
    // Krylov forces banded off, so no band width reaches the layout.
    o.banded = false;
  }
  if (!o.krylov) {
    c.Iw(d::iwork::MTYPE) =
        o.banded ? (o.userJacobian ? d::iwork::kBandByJac : d::iwork::kBandByDifferences)
                 : (o.userJacobian ? d::iwork::kDenseByJac : d::iwork::kDenseByDifferences);
  }
  const int leniw = d::IntegerWorkLength(o);
  const int lenrw = d::RealWorkLength(o);
  const int lenpd = d::MatrixWorkLength(o);
  c.Iw(d::iwork::LENIW) = leniw;
  c.Iw(d::iwork::LENRW) = lenrw;
  c.Iw(d::iwork::LENPD) = lenpd;
  // The preconditioner work of length LENWP ends at LENPD: LENPD 100 and LENWP 40 give a one-based
  // start of 61.
  c.Iw(d::iwork::LOCWP) = lenpd - o.lenwp + 1;
  // The needed lengths are already written to IWORK before these checks.
  if (*c.lrw < lenrw) return Illegal("\n\nNot enough real storage space\n\n");
  if (*c.liw < leniw) return Illegal("\n\nNot enough integer storage space\n\n");

  if (s.icnflg == 1) {
    int *icnstr = c.iwork + d::iwork::ICNSTR;
    for (int i = 0; i < neq; ++i) {
      // Each unknown's flag must be in -2..2; a nonzero iret from dcnst0_ names the Y entry that
      // conflicts with its flag, which is reported at IWORK position iret+40.
      if (!InRange(icnstr[i], -2, 2)) {
        return Illegal("\n\nIllegal iwork value with info[10] different from 0.\n\n");
      }
    }
    int iret = 0;
    dcnst0_(c.neq, c.y, icnstr, &iret);
    if (iret != 0) {
      return Illegal("\n\nY[%d] and iwork[%d] are inconsistent.\n\n", iret, iret + 40);
    }
  }
  s.index = 1;
  if (s.lenid > 0) {
    s.index = 0;
    const int *id = c.Id();
    for (int i = 0; i < neq; ++i) {
      // Entries must be exactly +1 or -1; any -1 sets index back to 1.
      if (id[i] != 1 && id[i] != -1) {
        return Illegal("\n\nIllegal iwork value with info[11] different from 0.\n\n");
      }
      if (id[i] == -1) s.index = 1;
    }
  }
  if (*c.tout == *c.t) return Illegal("\n\nThe values of tout and t are equal (%g)\n\n", *c.tout);
  if (*c.nrt < 0) {
    qorfprintf(stderr, "\n\nIllegal number of constraints functions (=%d).\n\n", *c.nrt);
    return Illegal("\n\nThis value should be positive.\n\n");
  }
  if (info[d::info::kUseHmax] == 1) {
    s.hmax = c.Rw(d::rwork::HMAX);
    // The negated test also rejects NaN.
    if (!(s.hmax > 0.0)) return Illegal("\n\nThe value of hmax (%g) is -ve\n\n", s.hmax);
  }
  // The counters are zeroed only here, so they keep growing over continuation calls.
  for (int counter : {d::iwork::NST, d::iwork::NRE, d::iwork::NJE, d::iwork::NETF,
                      d::iwork::NCFN, d::iwork::NCFL, d::iwork::NNI, d::iwork::NLI,
                      d::iwork::NPS, d::iwork::NRTE}) {
    c.Iw(counter) = 0;
  }
  c.Iw(d::iwork::KPRIN) = info[d::info::kInitialPrint];
  *c.idid = 1;
  return Outcome::Continue;
}

// Runs on every call. It snapshots the counters for the per-call step limit and the performance
// rates, checks the tolerances and places the work pointers. A component may have both tolerances
// at 0 as long as some component has a positive one; scalar tolerances read entry 0 only.
Outcome CommonPart(const Call &c) {
  EntryState &s = State();
  c.Iw(d::iwork::NSTL) = c.Iw(d::iwork::NST);
  s.nli0 = c.Iw(d::iwork::NLI);
  s.nni0 = c.Iw(d::iwork::NNI);
  s.ncfn0 = c.Iw(d::iwork::NCFN);
  s.ncfl0 = c.Iw(d::iwork::NCFL);
  s.nwarn = 0;
  const bool vectors = c.Info(d::info::kVectorTolerances) == 1;
  bool anyPositive = false;
  for (int i = 0; i < *c.neq; ++i) {
    const double r = vectors ? c.rtol[i] : c.rtol[0];
    const double a = vectors ? c.atol[i] : c.atol[0];
    if (r < 0.0) return Illegal("Value of some rtol component -ve\n\n");
    if (a < 0.0) return Illegal("Value of some atol component -ve\n\n");
    if (r > 0.0 || a > 0.0) anyPositive = true;
  }
  if (!anyPositive) return Illegal("Values of all rtol and atol components are zero\n\n");
  // Preconditioner integer work starts just after the ID block: lid 44 and lenid 3 give 47.
  c.Iw(d::iwork::LOCIWP) = s.lid + s.lenid;
  s.p = d::PlaceRealWork(s.layout);
  return Outcome::Continue;
}

// With HMAX, a step longer than HMAX is shortened to it.
void ClipToHmax(const Call &c, double &step) {
  if (c.Info(d::info::kUseHmax) == 0) return;
  // HMAX 0.1 and step -0.25 give ratio 2.5 and step -0.1, so the sign is kept.
  const double ratio = std::fabs(step) / c.Rw(d::rwork::HMAX);
  if (ratio > 1.0) step /= ratio;
}

// Reloads uround, tn and h from RWORK, then checks in turn the roots at the restart point, a held
// discontinuity, TOUT equal to T, the direction, and TSTOP. It returns Normal whenever the answer
// comes from the interpolant without a new step.
Outcome ContinuationChecks(const Call &c) {
  EntryState &s = State();
  s.uround = c.Rw(d::rwork::ROUND);
  s.tn = c.Rw(d::rwork::TN);
  s.h = c.Rw(d::rwork::H);
  ClipToHmax(c, s.h);
  if (*c.nrt > 0) {
    const int irt = c.CheckRoots(2);
    if (irt < 0) return IllDefinedRoots(c);
    if (irt == 1) return c.RootFound();
  }
  ClipToHmax(c, s.h);

  // The pending flag lives at a position derived from LIW and is set by StepLoop; once TOUT
  // reaches tdisc, the left state at tleft goes to yleft and ypleft, and Y and YPRIME are taken at
  // tdisc.
  if (c.Iw(d::PendingDiscontinuityIndex(*c.liw)) == 1 && *c.tout >= s.tdisc) {
    // A discontinuity located in an earlier call is reached now.
    *c.idid = 4;
    ddatrp_(&s.tn, c.tleft, c.yleft, c.ypleft, c.neq, &c.Iw(d::iwork::KOLD), c.Phi(), c.Psi());
    c.InterpolateAt(s.tdisc);
    return Outcome::Normal;
  }
  // TOUT equal to T returns IDID 3 without interpolating.
  if (*c.tout == *c.t) {
    *c.idid = 3;
    return Outcome::Normal;
  }
  // A positive SignOfProduct(a, h) means a points along the direction of integration; here T lies
  // beyond TOUT in that direction.
  if (qor::SignOfProduct(*c.t - *c.tout, s.h) > 0.0) {
    return Illegal("\n\nThe value of tout=%g is less than t=%g\n\n", *c.tout, *c.t);
  }
  const bool oneStep = c.Info(d::info::kOneStep) == 1;
  if (c.Info(d::info::kUseTstop) == 1) {
    s.tstop = c.Rw(d::rwork::TSTOP);
    if (qor::SignOfProduct(s.tn - s.tstop, s.h) > 0.0) {
      return Illegal("\n\nThe value of info[3]=1 and tstop=%g is less than t=%g\n\n", s.tstop,
                     *c.t);
    }
    if (qor::SignOfProduct(s.tstop - *c.tout, s.h) < 0.0) {
      return Illegal("\n\nThe value of tstop=%g is behind tout=%g\n\n", s.tstop, *c.tout);
    }
  }
  // In one-step mode, if the last step already passed T, the caller gets TOUT when the step
  // reached it and tn otherwise, without a new step.
  if (oneStep && qor::SignOfProduct(s.tn - *c.t, s.h) > 0.0) {
    if (qor::SignOfProduct(s.tn - *c.tout, s.h) >= 0.0) {
      c.InterpolateAt(*c.tout);
      *c.idid = 3;
    } else {
      c.InterpolateAt(s.tn);
      *c.idid = 1;
    }
    return Outcome::Normal;
  }
  if (!oneStep && qor::SignOfProduct(s.tn - *c.tout, s.h) >= 0.0) {
    c.InterpolateAt(*c.tout);
    *c.idid = 3;
    return Outcome::Normal;
  }
  if (c.Info(d::info::kUseTstop) == 1) {
    // TSTOP counts as reached within 100 roundoffs of |tn|+|h|: uround 1e-16, tn 1 and h 0.1 give
    // 1.1e-14.
    if (std::fabs(s.tn - s.tstop) <= 100.0 * s.uround * (std::fabs(s.tn) + std::fabs(s.h))) {
      c.InterpolateAt(s.tstop);
      *c.idid = 2;
      return Outcome::Normal;
    }
    // Makes the next step land on TSTOP: tn 0.95, h 0.1 and tstop 1 give h 0.05, which is also
    // stored in RWORK H.
    if (qor::SignOfProduct(s.tn + s.h - s.tstop, s.h) > 0.0) {
      s.h = s.tstop - s.tn;
      c.Rw(d::rwork::H) = s.h;
    }
  }
  return Outcome::Continue;
}

// The first step: given, or a thousandth of the distance to TOUT unless the
// derivative would move the solution by more than half a weight in it.
double FirstStep(const Call &c, double tdist) {
  if (c.Info(d::info::kUseH0) == 1) return c.Rw(d::rwork::H);
  double h0 = 0.001 * tdist;
  const double ypnorm = ddwnrm_(c.neq, c.yprime, c.Vt(), c.rpar, c.ipar);
  if (ypnorm > 0.5 / h0) h0 = 0.5 / ypnorm;
  double direction = *c.tout - *c.t;
  return qor_d_sign(&h0, &direction);
}

Outcome InitialConditions(const Call &c, double tdist, double &h0);

// Sets up the first step: weights from Y, roundoff, hmin and STPTOL, then the limited h0 and the
// optional consistent initial values, and then the history in Phi and Psi.
Outcome Start(const Call &c) {
  EntryState &s = State();
  s.tn = *c.t;
  *c.idid = 1;
  if (!Weights(c, c.y)) return Illegal("\n\nSome element of the wt array is zero\n\n");
  s.uround = d1mach1_();
  c.Rw(d::rwork::ROUND) = s.uround;
  s.hmin = 4.0 * s.uround * std::max(std::fabs(*c.t), std::fabs(*c.tout));
  if (c.Info(d::info::kInitialCondition) > 0) {
    if (c.Info(d::info::kInitialControls) == 1) {
      if (!(c.Rw(d::rwork::STPTOL) > 0.0)) {
        return Illegal("\n\nOne of the input for info[17]=1 is illegal.\n\n");
      }
    } else {
      double u = s.uround;
      double exponent = 0.6667;
      // STPTOL defaults to uround^0.6667, about 3.6e-11 for uround 2.2e-16.
      c.Rw(d::rwork::STPTOL) = qor_pow_dd(&u, &exponent);
    }
  }
  c.Rw(d::rwork::EPCON) = 0.33;
  // neq 4 gives SQRTN 2 and RSQRTN 0.5.
  c.Rw(d::rwork::SQRTN) = std::sqrt(static_cast<double>(*c.neq));
  c.Rw(d::rwork::RSQRTN) = 1.0 / c.Rw(d::rwork::SQRTN);

  const double tdist = std::fabs(*c.tout - *c.t);
  if (tdist < s.hmin) {
    return Illegal("\n\nThe value of tout=%g is too close to t=%g to start the integration\n\n",
                   *c.tout, *c.t);
  }
  double h0 = FirstStep(c, tdist);
  if (c.Info(d::info::kUseH0) == 1) {
    if ((*c.tout - *c.t) * h0 < 0.0) {
      return Illegal("\n\nThe value of tout=%g is less than t=%g\n\n", *c.tout, *c.t);
    }
    if (h0 == 0.0) return Illegal("\n\nThe value of info[7]=1 and ho=0\n\n");
  }
  ClipToHmax(c, h0);
  if (c.Info(d::info::kUseTstop) == 1) {
    s.tstop = c.Rw(d::rwork::TSTOP);
    if ((s.tstop - *c.t) * h0 < 0.0) {
      return Illegal("\n\nThe value of info[3]=1 and tstop=%g is less than t=%g\n\n", s.tstop,
                     *c.t);
    }
    // Shortens h0 to end at TSTOP when it would pass it.
    if ((*c.t + h0 - s.tstop) * h0 > 0.0) h0 = s.tstop - *c.t;
    if ((s.tstop - *c.tout) * h0 < 0.0) {
      return Illegal("\n\nThe value of tstop=%g is behind tout=%g\n\n", s.tstop, *c.tout);
    }
  }
  if (c.Info(d::info::kInitialCondition) > 0) {
    const Outcome o = InitialConditions(c, tdist, h0);
    if (o != Outcome::Continue) return o;
  }

  s.h = h0;
  c.Rw(d::rwork::H) = s.h;
  const int n = *c.neq;
  // Phi's first column holds Y and its second h*Y', with Psi h and 2h, forming the history of an
  // order-1 start that matches KOLD 1.
  std::copy(c.y, c.y + n, c.Phi());
  for (int i = 0; i < n; ++i) c.Phi()[n + i] = s.h * c.yprime[i];
  c.Rw(d::rwork::T0) = *c.t;
  c.Iw(d::iwork::IRFND) = 0;
  c.Psi()[0] = s.h;
  c.Psi()[1] = 2.0 * s.h;
  c.Iw(d::iwork::KOLD) = 1;
  if (*c.nrt > 0) {
    const int irt = c.CheckRoots(1);
    if (irt < 0) return IllDefinedRoots(c);
  }
  return Outcome::Continue;
}

// The two passes of the consistent initial values, with the weights and the
// first step chosen again from their result.
Outcome InitialConditions(const Call &c, double tdist, double &h0) {
  EntryState &s = State();
  int icopt = c.Info(d::info::kInitialCondition);
  // The defaults give 0.01 * 0.33 = 0.0033.
  double epconi = c.Rw(d::rwork::EPINIT) * c.Rw(d::rwork::EPCON);
  double tscale = s.index == 0 ? tdist : 0.0;
  double *rw = c.rwork;
  int *icnstr = c.iwork + d::iwork::ICNSTR;
  double *wm = c.R(s.p.lwm);
  for (int nwt = 1; nwt <= 2; ++nwt) {
    // Pass 2 rebuilds the weights from Y as pass 1 left it.
    if (nwt == 2 && !Weights(c, c.y)) {
      return Illegal("\n\nSome element of the wt array is zero\n\n");
    }
    // The search routine passed is ddasik_ for Krylov and ddasid_ otherwise; a negative IDID ends
    // the call as an error.
    ddasic_(c.sys, c.t, c.y, c.yprime, c.neq, &icopt, c.Id(), c.jac, c.psol, &h0, &tscale,
            c.Wt(), &nwt, c.idid, c.rpar, c.ipar, c.Phi(), c.R(s.p.lsavr), rw + d::rwork::DELTA,
            c.R(s.p.le), c.R(s.p.lyic), c.R(s.p.lypic), c.R(s.p.lpwk), wm, c.iwork, &s.uround,
            rw + d::rwork::EPLI, rw + d::rwork::SQRTN, rw + d::rwork::RSQRTN, &epconi,
            rw + d::rwork::STPTOL, &c.Info(d::info::kJacobianFlag), &s.icnflg, icnstr,
            c.Krylov() ? &ddasik_ : &ddasid_);
    if (*c.idid < 0) return Outcome::Error;
  }
  // With stop-after-initial, the call returns IDID 4 holding the consistent values, and mode 1
  // also stores h0 in HOLD.
  if (c.Info(d::info::kStopAfterInitial) == 1) {
    *c.idid = 4;
    s.h = h0;
    if (icopt == 1) c.Rw(d::rwork::HOLD) = h0;
    return Outcome::Normal;
  }
  // The weights and the first step are chosen again from the consistent Y and YPRIME.
  if (!Weights(c, c.y)) return Illegal("\n\nSome element of the wt array is zero\n\n");
  h0 = FirstStep(c, tdist);
  ClipToHmax(c, h0);
  if (c.Info(d::info::kUseTstop) == 1 && (*c.t + h0 - s.tstop) * h0 > 0.0) h0 = s.tstop - *c.t;
  return Outcome::Continue;
}

// Warns, at most ten times per call, when the Krylov iteration performs badly.
void PerformanceCheck(const Call &c) {
  // Acts once the call has at least 10 steps. For example, 60 linear iterations over 10 nonlinear
  // ones give 6, which is above MAXL 5; failure rates above 0.9 per step or per nonlinear
  // iteration also warn.
  EntryState &s = State();
  const int nstd = c.Iw(d::iwork::NST) - c.Iw(d::iwork::NSTL);
  const int nnid = c.Iw(d::iwork::NNI) - s.nni0;
  if (nstd < 10 || nnid == 0) return;
  const float avlin = static_cast<float>(c.Iw(d::iwork::NLI) - s.nli0) / nnid;
  const float rcfn = static_cast<float>(c.Iw(d::iwork::NCFN) - s.ncfn0) / nstd;
  const float rcfl = static_cast<float>(c.Iw(d::iwork::NCFL) - s.ncfl0) / nnid;
  const bool lavl = avlin > c.Iw(d::iwork::MAXL);
  const bool lcfn = rcfn > 0.9f;
  const bool lcfl = rcfl > 0.9f;
  if (!(lavl || lcfn || lcfl)) return;
  ++s.nwarn;
  if (s.nwarn > kMaxWarnings) return;
  auto warn = [&](const char *line, double value) {
    qorfprintf(stderr, "\n\nWarning in DASKR\n\n");
    qorfprintf(stderr, "poor iterative algorithm performance At t=%g\n", s.tn);
    qorfprintf(stderr, line, value);
  };
  if (lavl) warn("Average number of line iteration = %g.\n", avlin);
  if (lcfn) warn("Nonlinear convergence failure rate = %g.\n", rcfn);
  if (lcfl) warn("Linear convergence failure rate = %g.\n", rcfl);
}

// Loops until an outcome. Each pass checks the per-call step limit, performance, weights from
// Phi's first column and accuracy against precision, then recomputes hmin and takes one ddstp_
// step. After the step it tests, in order, a discontinuity, roots, TSTOP, TOUT and one-step mode.
Outcome StepLoop(const Call &c) {
  EntryState &s = State();
  double *rw = c.rwork;
  int *iw = c.iwork;
  const int n = *c.neq;
  for (;;) {
    if (c.Iw(d::iwork::NST) - c.Iw(d::iwork::NSTL) >= kStepsPerCall) {
      *c.idid = -1;
      return Outcome::Error;
    }
    if (c.Krylov()) PerformanceCheck(c);
    // A weight that cannot be inverted returns IDID -3.
    if (!Weights(c, c.Phi())) {
      *c.idid = -3;
      return Outcome::Error;
    }
    // A weighted norm of 2e14 with uround 1e-16 gives r = 2, so the tolerances are doubled and
    // IDID -2 is returned.
    const double r = ddwnrm_(c.neq, c.Phi(), c.Wt(), c.rpar, c.ipar) * 100.0 * s.uround;
    if (r > 1.0) {
      // The tolerances ask for more than the precision holds: scaled up in place.
      const int count = c.Info(d::info::kVectorTolerances) == 1 ? n : 1;
      // Scalar tolerances scale entry 0 only.
      for (int i = 0; i < count; ++i) {
        c.rtol[i] *= r;
        c.atol[i] *= r;
      }
      *c.idid = -2;
      return Outcome::Error;
    }
    s.hmin = 4.0 * s.uround * std::max(std::fabs(s.tn), std::fabs(*c.tout));
    ClipToHmax(c, s.h);

    ddstp_(c.sys, &s.tn, c.y, c.yprime, c.neq, c.jac, c.psol, &s.h, c.Wt(), c.Vt(),
           &c.Info(d::info::kFirstCall), c.idid, c.rpar, c.ipar, c.Phi(), c.R(s.p.lsavr),
           rw + d::rwork::DELTA, c.R(s.p.le), c.R(s.p.lwm), iw, rw + d::rwork::ALPHA,
           rw + d::rwork::BETA, rw + d::rwork::GAMMA, c.Psi(), rw + d::rwork::SIGMA,
           rw + d::rwork::CJ, rw + d::rwork::CJOLD, rw + d::rwork::HOLD, rw + d::rwork::S, &s.hmin,
           rw + d::rwork::ROUND, rw + d::rwork::EPLI, rw + d::rwork::SQRTN,
           rw + d::rwork::RSQRTN, rw + d::rwork::EPCON, iw + d::iwork::PHASE,
           iw + d::iwork::JCALC, &c.Info(d::info::kJacobianFlag), iw + d::iwork::K,
           iw + d::iwork::KOLD, iw + d::iwork::NS, &s.nonneg, &c.Info(d::info::kKrylov),
           c.Krylov() ? &dnedk_ : &dnedd_, &s.tdisc, c.smallest, c.largest, c.bdf, c.tout,
           c.tleft, c.yleft, c.ypleft);
    if (*c.idid < 0) return Outcome::Error;
    SyncVarStepSolverWithWallClock(s.tn);

    // IDID 4 from ddstp_ marks a located discontinuity at tdisc; if TOUT reaches it, T and tn move
    // there and HandOver leaves RWORK as it was.
    if (*c.idid == 4) {
      if (*c.tout >= s.tdisc) {
        s.tn = *c.t = s.tdisc;
        return Outcome::HandOver;
      }
      // Output times before the discontinuity come first, from this step.
      c.Iw(d::PendingDiscontinuityIndex(*c.liw)) = 1;
    }
    if (*c.nrt > 0) {
      // Job 3 checks the roots over the step just taken.
      if (c.CheckRoots(3) == 1) return c.RootFound();
    }
    const bool oneStep = c.Info(d::info::kOneStep) == 1;
    if (c.Info(d::info::kUseTstop) == 1 &&
        std::fabs(s.tn - s.tstop) <= 100.0 * s.uround * (std::fabs(s.tn) + std::fabs(s.h))) {
      c.InterpolateAt(s.tstop);
      *c.idid = 2;
      return Outcome::Normal;
    }
    if (qor::SignOfProduct(s.tn - *c.tout, s.h) >= 0.0) {
      c.InterpolateAt(*c.tout);
      *c.idid = 3;
      return Outcome::Normal;
    }
    if (oneStep) {
      *c.t = s.tn;
      *c.idid = 1;
      return Outcome::Normal;
    }
    // Shortens the next step to land on TSTOP.
    if (c.Info(d::info::kUseTstop) == 1 &&
        qor::SignOfProduct(s.tn + s.h - s.tstop, s.h) > 0.0) {
      s.h = s.tstop - s.tn;
    }
  }
}

void Header() { qorfprintf(stderr, "\n\nError detected in DASKR\n\n"); }

void AtTH(const char *text) {
  const EntryState &s = State();
  Header();
  qorfprintf(stderr, "At t=%g and step size h=%g %s", s.tn, s.h, text);
}

// Case -4 prints nothing here.
void ErrorMessages(const Call &c) {
  const EntryState &s = State();
  switch (*c.idid) {
    case -2:
      Header();
      qorfprintf(stderr, "Too much accuracy requested for precision of machine.\n\n");
      qorfprintf(stderr, "Try again with a increased tolerance.\n\n");
      break;
    case -3:
      Header();
      qorfprintf(stderr, "At t=%g an invalid number has been generated.\n", s.tn);
      qorfprintf(stderr,
                 "This is usually the result of an invalid operation like a division by "
                 "zero.\n\n");
      break;
    case -4:
      break;
    case -5:
      AtTH("the preconditioner had repeated failures.\n");
      qorfprintf(stderr, "This means the equations being solved are badly conditioned.\n");
      break;
    case -6:
      AtTH("the error test has failed repeatedly.\n");
      qorfprintf(stderr, "You could try a continuation run with a increased tolerance.\n\n");
      break;
    case -7:
      // getredstep() answers 1 once for a pending panic request and clears it.
      if (getredstep() == 1) {
        qor::PrintPanicStepAdvice(s.tn, s.h);
      } else {
        AtTH("the corrector has failed to converge repeatedly.\n\n");
      }
      break;
    case -8:
      AtTH("the Jacobian matrix is repeatedly singular\n");
      qor::PrintSingularJacobianAdvice();
      break;
    case -9:
      AtTH("the corrector has");
      qorfprintf(stderr, " failed to converge and the error test has failed repeatedly.\n\n");
      break;
    case -10:
      AtTH("the non linear system solver has");
      qorfprintf(stderr, " failed to converge because of illegal value of state variable.\n\n");
      break;
    case -11:
      AtTH("the non linear system solver has");
      qorfprintf(stderr, " failed to converge due to an unrecoverable error.\n\n");
      break;
    case -12:
      Header();
      qorfprintf(stderr, "Failed to get initial derivative vector\n");
      qorfprintf(stderr, "and hence could not get started.\n\n");
      break;
    case -13:
      Header();
      qorfprintf(stderr, "Failed to solve linear system \n");
      qorfprintf(stderr, "arising from preconditioning.\n\n");
      break;
    case -14:
      Header();
      qorfprintf(stderr, "The iterative linear system solver \n");
      qorfprintf(stderr, "failed to converge.\n\n");
      break;
    default:  // -1 and anything below -14
      Header();
      qorfprintf(stderr, "At t=%g 500000 steps taken without reaching %g.\n\n", s.tn, *c.tout);
      break;
  }
}

// Normal and Continue save tn, T as TLAST and h for the next call. Error also moves T to tn and
// sets the first-call flag to -1, so the next call ends the run. HandOver leaves RWORK as it was.
// Illegal sets the flag to -1 and IDID to -33 without touching T.
void Finish(const Call &c, Outcome outcome) {
  EntryState &s = State();
  switch (outcome) {
    case Outcome::Continue:
    case Outcome::Normal:
      c.Rw(d::rwork::TN) = s.tn;
      c.Rw(d::rwork::TLAST) = *c.t;
      c.Rw(d::rwork::H) = s.h;
      break;
    case Outcome::Error:
      ErrorMessages(c);
      c.Info(d::info::kFirstCall) = -1;
      *c.t = s.tn;
      c.Rw(d::rwork::TN) = s.tn;
      c.Rw(d::rwork::H) = s.h;
      break;
    case Outcome::HandOver:
      break;
    case Outcome::Illegal:
      c.Info(d::info::kFirstCall) = -1;
      *c.idid = -33;
      break;
  }
}

Outcome Run(const Call &c) {
  switch (c.Info(d::info::kFirstCall)) {
    case 0: {
      Outcome o = FirstCallChecks(c);
      if (o == Outcome::Continue) o = CommonPart(c);
      if (o == Outcome::Continue) o = Start(c);
      return o == Outcome::Continue ? StepLoop(c) : o;
    }
    case 1: {
      Outcome o = CommonPart(c);
      if (o == Outcome::Continue) o = ContinuationChecks(c);
      return o == Outcome::Continue ? StepLoop(c) : o;
    }
    // A first-call flag of -1 marks a failed earlier call; the run is ended with status 1 through
    // QorExit and RaiseExit.
    case -1:
      qorfprintf(stderr, "\n\nError detected in DASKR\n\n");
      qorfprintf(stderr, "The last step terminated with idid = %d\n", *c.idid);
      qorfprintf(stderr, "\nRun terminating.\n\n");
      QorExit(1);
      qor::RaiseExit(1);
    // Any other flag value is rejected as illegal.
    default:
      return Illegal("\n\nSome element of the info vector is 0\n\n");
  }
}

}  // namespace

extern "C" void ddaskr_(GlobalSystem *sys, void *, int *neq, double *t, double *y,
                        double *yprime, double *tout, int *info, double *rtol, double *atol,
                        int *idid, double *rwork, int *lrw, int *iwork, int *liw, double *rpar,
                        int *ipar, void *jac, void *psol, void *rt, int *nrt, int *jroot,
                        double *smallest, double *largest, int64_t *bdf, double *tleft,
                        double *yleft, double *ypleft) {
  // The fields are listed in Call's declaration order, which aggregate initialization requires.
  const Call c{sys,  neq,  t,    y,   yprime, tout,  info,     rtol,    atol,
               idid, rwork, lrw, iwork, liw,  rpar,  ipar,     jac,     psol,
               rt,   nrt,  jroot, smallest, largest, bdf, tleft, yleft, ypleft};
  // Run's outcome decides in Finish what is written back to the caller's arrays.
  Finish(c, Run(c));
}
