// Layout of the whole-run DAE integrator's option vector INFO and work arrays
// IWORK and RWORK: the named positions, the pointers that place the vectors
// inside RWORK and IWORK, and the lengths the integrator demands. Every
// routine of the integrator and the whole-run driver read positions and
// lengths only from here, so an offset is computed in exactly one place.
//
// Positions are documented 1-based (INFO(11), IWORK(11), RWORK(5)); the
// constants below are the 0-based array indices of those positions. The
// pointer and length functions return 1-based positions and counts, as the
// integrator's routines use them; Index() turns a position into an index.
#ifndef QOR_SOLVERS_DASKR_LAYOUT_H
#define QOR_SOLVERS_DASKR_LAYOUT_H

#include <algorithm>

namespace qor::daskr {

// Array index of a 1-based position, and back.
constexpr int Index(int position) { return position - 1; }
constexpr int Position(int index) { return index + 1; }

// INFO, 20 ints.
namespace info {
inline constexpr int kLength = 20;
inline constexpr int kFirstCall = Index(1);          // 0 first call, 1 continue, -1 after an error
inline constexpr int kVectorTolerances = Index(2);   // RTOL, ATOL are vectors
inline constexpr int kOneStep = Index(3);            // return after every step
inline constexpr int kUseTstop = Index(4);           // never step past TSTOP
inline constexpr int kUserJacobian = Index(5);       // direct: JAC forms the matrix
inline constexpr int kBanded = Index(6);             // direct: banded matrix
inline constexpr int kUseHmax = Index(7);            // HMAX limits the step
inline constexpr int kUseH0 = Index(8);              // first step given
inline constexpr int kUseMxord = Index(9);           // MXORD given in IWORK
inline constexpr int kConstraints = Index(10);       // 1, 3 constraints; 2, 3 non-negativity
inline constexpr int kInitialCondition = Index(11);  // option handed to the initial-condition driver
inline constexpr int kKrylov = Index(12);            // 0 direct, 1 Krylov
inline constexpr int kKrylovParameters = Index(13);  // MAXL, KMP, NRMAX, EPLI given
inline constexpr int kStopAfterInitial = Index(14);  // return after the initial conditions
inline constexpr int kJacobianFlag = Index(15);      // JFLG of the step
inline constexpr int kExcludeAlgebraic = Index(16);  // ID = -1 unknowns left out of the error test
inline constexpr int kInitialControls = Index(17);   // initial-condition controls given
inline constexpr int kInitialPrint = Index(18);      // initial-condition print level
}  // namespace info

// IWORK.
namespace iwork {
inline constexpr int ML = Index(1);
inline constexpr int MU = Index(2);
inline constexpr int MXORD = Index(3);
inline constexpr int MTYPE = Index(4);
inline constexpr int JCALC = Index(5);
inline constexpr int PHASE = Index(6);
inline constexpr int K = Index(7);
inline constexpr int KOLD = Index(8);
inline constexpr int NS = Index(9);
inline constexpr int NSTL = Index(10);
inline constexpr int NST = Index(11);
inline constexpr int NRE = Index(12);
inline constexpr int NJE = Index(13);
inline constexpr int NETF = Index(14);
inline constexpr int NCFN = Index(15);
inline constexpr int NCFL = Index(16);
inline constexpr int LENIW = Index(17);
inline constexpr int LENRW = Index(18);
inline constexpr int NNI = Index(19);
inline constexpr int NLI = Index(20);
inline constexpr int NPS = Index(21);
inline constexpr int LENPD = Index(22);
inline constexpr int MITER = Index(23);
inline constexpr int MAXL = Index(24);
inline constexpr int KMP = Index(25);
inline constexpr int NRMAX = Index(26);
inline constexpr int LENWP = Index(27);
inline constexpr int LENIWP = Index(28);
inline constexpr int LOCWP = Index(29);
inline constexpr int LOCIWP = Index(30);
inline constexpr int KPRIN = Index(31);
inline constexpr int MXNIT = Index(32);
inline constexpr int MXNJ = Index(33);
inline constexpr int MXNH = Index(34);
inline constexpr int LSOFF = Index(35);
inline constexpr int NRTE = Index(36);
inline constexpr int IRFND = Index(37);
inline constexpr int ICNSTR = Index(41);  // first of the constraint codes, when present
inline constexpr int kFixedLength = 40;   // positions before the vectors

// Matrix kinds of the direct method (MTYPE).
inline constexpr int kDenseByJac = 1;
inline constexpr int kDenseByDifferences = 2;
inline constexpr int kBandByJac = 4;
inline constexpr int kBandByDifferences = 5;
}  // namespace iwork

// RWORK.
namespace rwork {
inline constexpr int TSTOP = Index(1);
inline constexpr int HMAX = Index(2);
inline constexpr int H = Index(3);
inline constexpr int TN = Index(4);
inline constexpr int CJ = Index(5);
inline constexpr int CJOLD = Index(6);
inline constexpr int HOLD = Index(7);
inline constexpr int S = Index(8);
inline constexpr int ROUND = Index(9);
inline constexpr int EPLI = Index(10);
inline constexpr int SQRTN = Index(11);
inline constexpr int RSQRTN = Index(12);
inline constexpr int EPCON = Index(13);
inline constexpr int STPTOL = Index(14);
inline constexpr int EPINIT = Index(15);
inline constexpr int ALPHA = Index(21);  // six each
inline constexpr int BETA = Index(27);
inline constexpr int GAMMA = Index(33);
inline constexpr int PSI = Index(39);
inline constexpr int SIGMA = Index(45);
inline constexpr int T0 = Index(51);
inline constexpr int TLAST = Index(52);
inline constexpr int DELTA = Index(61);
inline constexpr int kFixedLength = 60;  // positions before the vectors
}  // namespace rwork

// IPAR positions that belong to the model calls.
namespace ipar {
inline constexpr int kDiscontinuityFlag = Index(20);  // flag word of EvalRes
inline constexpr int kPerturbedColumn = Index(21);    // set by the difference Jacobians
}  // namespace ipar

// What the layout depends on, as read from INFO and IWORK by the entry.
struct LayoutOptions {
  int neq = 0;
  int nrt = 0;                    // root functions
  int mxord = 5;                  // IWORK(3) with INFO(9), else 5
  bool krylov = false;            // INFO(12)
  bool banded = false;            // INFO(6), direct method
  bool userJacobian = false;      // INFO(5), direct method
  bool constraints = false;       // INFO(10) is 1 or 3
  bool initialWithId = false;     // INFO(11) is 1
  bool excludeAlgebraic = false;  // INFO(16)
  int ml = 0, mu = 0;             // IWORK(1), IWORK(2), banded direct method
  int maxl = 0, kmp = 0;          // Krylov
  int lenwp = 0, leniwp = 0;      // preconditioner work, Krylov
};

// Vector lengths in IWORK beyond its fixed positions.
constexpr int ConstraintLength(const LayoutOptions &o) { return o.constraints ? o.neq : 0; }
constexpr int IdLength(const LayoutOptions &o) {
  return (o.initialWithId || o.excludeAlgebraic) ? o.neq : 0;
}

// 1-based IWORK positions of the vectors: constraint codes at 41, then ID, then
// the preconditioner's integer work.
constexpr int IdPosition(const LayoutOptions &o) {
  return iwork::kFixedLength + 1 + ConstraintLength(o);
}
constexpr int PreconditionerIntegerPosition(const LayoutOptions &o) {
  return IdPosition(o) + IdLength(o);
}

// Columns of PHI: the direct method's initial-condition scratch lives in PHI
// columns 3 and 4, so it keeps at least four.
constexpr int PhiColumns(const LayoutOptions &o) {
  return o.krylov ? o.mxord + 1 : std::max(o.mxord + 1, 4);
}

// Length of WM: the matrix (direct) or the Krylov work followed by the
// preconditioner's real work.
constexpr int MatrixWorkLength(const LayoutOptions &o) {
  if (o.krylov) {
    return o.lenwp + (o.maxl + 3 + std::min(1, o.maxl - o.kmp)) * o.neq + (o.maxl + 3) * o.maxl +
           1;
  }
  if (o.banded) return (2 * o.ml + o.mu + 1) * o.neq;
  return o.neq * o.neq;
}

// Start of the preconditioner's real work inside WM (1-based within WM).
constexpr int PreconditionerRealPosition(const LayoutOptions &o) {
  return MatrixWorkLength(o) - o.lenwp + 1;
}

// The preconditioner's real and integer work of the Krylov method, placed by
// LOCWP (within WM) and LOCIWP (within IWORK).
inline double *PreconditionerReal(double *wm, const int *iwm) {
  return wm + iwm[iwork::LOCWP] - 1;
}
inline int *PreconditionerInteger(int *iwm) { return iwm + iwm[iwork::LOCIWP] - 1; }

// Column groups of the banded difference Jacobian.
constexpr int BandColumnGroups(const LayoutOptions &o) { return o.neq / (o.ml + o.mu + 1) + 1; }

// Real work demanded (LENRW).
constexpr int RealWorkLength(const LayoutOptions &o) {
  int length = rwork::kFixedLength + 3 * o.nrt + MatrixWorkLength(o);
  if (o.krylov) {
    length += (o.mxord + 5) * o.neq;
  } else {
    length += (PhiColumns(o) + 3) * o.neq;
    // The banded difference Jacobian saves two vectors of one value per column group.
    if (o.banded && !o.userJacobian) length += 2 * BandColumnGroups(o);
  }
  if (o.excludeAlgebraic) length += o.neq;
  return length;
}

// Integer work demanded (LENIW); the pivots of the direct method follow the vectors.
constexpr int IntegerWorkLength(const LayoutOptions &o) {
  return iwork::kFixedLength + ConstraintLength(o) + IdLength(o) + (o.krylov ? o.leniwp : o.neq);
}

// The caller's IWORK must hold one more word than demanded: its last element
// is the pending-discontinuity flag, outside every area above.
constexpr int IntegerWorkLengthWithFlag(const LayoutOptions &o) {
  return IntegerWorkLength(o) + 1;
}
constexpr int PendingDiscontinuityIndex(int liw) { return Index(liw); }

// 1-based RWORK positions of the vectors.
struct RworkPointers {
  int lsavr;  // SAVR, NEQ (shares DELTA in the direct method)
  int le;     // E, NEQ
  int lwt;    // WT, NEQ: reciprocal error weights
  int lvt;    // VT, NEQ: WT with algebraic entries zeroed
  int lphi;   // PHI, NEQ x PhiColumns, column-major
  int lr0;    // R0, NRT
  int lr1;    // R1, NRT
  int lrx;    // RX, NRT
  int lwm;    // WM, MatrixWorkLength
  int lyic;   // initial-condition scratch
  int lypic;
  int lpwk;
};

constexpr RworkPointers PlaceRealWork(const LayoutOptions &o) {
  RworkPointers p{};
  p.lsavr = Position(rwork::DELTA) + (o.krylov ? o.neq : 0);
  p.le = p.lsavr + o.neq;
  p.lwt = p.le + o.neq;
  p.lvt = o.excludeAlgebraic ? p.lwt + o.neq : p.lwt;
  p.lphi = p.lvt + o.neq;
  p.lr0 = p.lphi + o.neq * PhiColumns(o);
  p.lr1 = p.lr0 + o.nrt;
  p.lrx = p.lr1 + o.nrt;
  p.lwm = p.lrx + o.nrt;
  if (o.krylov) {
    p.lyic = p.lwm;
    p.lypic = p.lyic + o.neq;
    p.lpwk = p.lypic + o.neq;
  } else {
    p.lyic = p.lphi + 2 * o.neq;
    p.lypic = p.lyic + o.neq;
    p.lpwk = p.lypic;
  }
  return p;
}

}  // namespace qor::daskr

#endif
