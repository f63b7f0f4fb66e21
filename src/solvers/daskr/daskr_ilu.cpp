// Incomplete-LU preconditioner of the whole-run DAE integrator's Krylov
// method. The set-up forms the iteration matrix dG/dy + cj dG/dy' by
// differences in compressed sparse rows, scales its columns by the error
// weights and its rows to unit norm, reorders it by reversed breadth-first
// search (less fill-in) and factors it by ILUT or ILUTP; the solve applies the
// factors. Everything lives in the caller's WP and IWP, whose segments are
// computed here from the parameter block, so nothing is allocated.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "runtime/evaluation_memory.h"
#include "runtime/messages.h"
#include "runtime/run_stats.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/sparse/sparskit.h"

namespace {

namespace d = qor::daskr;

// The parameter block, IPAR(1..11) and RPAR(1..2).
struct IluParameters {
  int lbw, ubw, lenpfac, lenplufac, ipremeth, lfililut, ireorder, isrnorm, normtype, jacout,
      jscalcol;
  double tolilut, permtol;

  IluParameters(const double *rpar, const int *ipar)
      : lbw(ipar[0]), ubw(ipar[1]), lenpfac(ipar[2]), lenplufac(ipar[3]), ipremeth(ipar[4]),
        lfililut(ipar[5]), ireorder(ipar[6]), isrnorm(ipar[7]), normtype(ipar[8]),
        jacout(ipar[9]), jscalcol(ipar[10]), tolilut(rpar[0]), permtol(rpar[1]) {}
};

constexpr int kOutputUnit = d::Index(29);
constexpr int kSetupResiduals = d::Index(30);
constexpr int kFactorPointers = d::Index(21);  // IPAR(21..26) after a completed set-up

// The 1-based segment starts of WP and IWP (see dspsetup for the lengths).
struct Segments {
  int nnzmx, lenplumx;
  int ljac, lrownrms, lplu, lrwk1;                                  // WP
  int ljaci, ljacj, lju, ljlu, lperm, lqperm, llevels, lmask, liwk1, liperm;  // IWP

  Segments(int n, const IluParameters &p) {
    nnzmx = p.lenpfac * n;
    lenplumx = p.lenplufac * n + nnzmx;
    ljac = 1;
    lrownrms = nnzmx + 1;
    lplu = p.isrnorm == 1 ? lrownrms + n : lrownrms;
    lrwk1 = lplu + lenplumx;
    ljaci = 1;
    ljacj = n + 2;
    lju = ljacj + nnzmx;
    SetFactorStage(n, p, lju + lenplumx);
  }

  // ljlu is lju + lenplumx while the triplets are gathered (their column
  // numbers lie there) and lju + n + 1 once the matrix is in compressed rows.
  void SetFactorStage(int n, const IluParameters &p, int ljluAt) {
    ljlu = ljluAt;
    if (p.ireorder == 1) {
      lperm = ljlu + lenplumx;
      lqperm = lperm + n;
      llevels = ljlu + nnzmx;
      lmask = llevels + n;
      liwk1 = lqperm + n;
    } else {
      lperm = lqperm = llevels = lmask = 0;
      liwk1 = ljlu + lenplumx;
    }
    liperm = p.ipremeth == 2 ? liwk1 + 2 * n : liwk1;
  }
};

template <typename T>
T *At(T *array, int position) {
  return array + (position - 1);
}

// Finite-difference increment of one unknown: a relative step of sqrt(eps)
// on the largest of |y|, |h y'| and the error weight, in the direction of h y',
// rounded so that y + del is exactly representable as a shift.
double Increment(double y, double yprime, double h, double rewt, double squr) {
  double del = squr * std::max({std::fabs(y), std::fabs(h * yprime), std::fabs(1.0 / rewt)});
  if (h * yprime < 0.0) del = -del;
  return (y + del) - y;
}

void ReportJacobianStorage(int row, int column) {
  qorfprintf(stderr, "\nDJCAL -- More storage neeeded for Jacobian\n");
  qorfprintf(stderr, "\nIncrease LENPFAC\n");
  qorfprintf(stderr, "\nStorage exceeded at (i,j)=(%d,%d)\n\n", row, column);
}

void ReportFactorError(const char *method, int ierr) {
  qorfprintf(stderr, "\n\nDJILU -- Error return from %s:ierr=%d\n\n", method, ierr);
  if (ierr > 0) {
    qorfprintf(stderr, "ierr>0 --> Zero pivot encoutered at step number ierr\n\n");
  } else if (ierr == -1) {
    qorfprintf(stderr, "ierr=-1 --> Error. input matrix may be wrong.\n");
    qorfprintf(stderr, "(The elimination process has generated a\n");
    qorfprintf(stderr, "row in L or U with length > NEQ.\n");
  } else if (ierr == -2 || ierr == -3) {
    qorfprintf(stderr, ierr == -2 ? "ierr=-2 --> Matrix L overflows.\n"
                                  : "ierr=-3 --> Matrix U overflows.\n");
    qorfprintf(stderr, "Increase value of LENPLUFAC if possible.\n");
    qorfprintf(stderr, "Otherwhise decrease the value of LFILILUT.\n");
  } else if (ierr == -4) {
    qorfprintf(stderr, "ierr=-4 --> Illegal value for LFILILUT.\n");
  } else if (ierr == -5) {
    qorfprintf(stderr, "ierr=-5 --> Zero row encountered.\n");
  }
}

// The method's name, blank-padded to eight characters as the factorisation
// routine receives it.
constexpr char kMethodNames[2][9] = {"ILUT    ", "ILUTP   "};

// The name without its trailing blanks.
int NameLength(const char *premeth) {
  int length = 8;
  while (length > 0 && premeth[length - 1] == ' ') --length;
  return length;
}

bool IsMethod(const char *premeth, const char *name) {
  const int length = NameLength(premeth);
  return static_cast<size_t>(length) == std::strlen(name) &&
         std::strncmp(premeth, name, static_cast<size_t>(length)) == 0;
}

// Compressed-row copy (a, ja, ia) -> (b, jb, ib) of an n-row matrix.
int atob_(int *n, double *a, int *ja, int *ia, double *b, int *jb, int *ib) {
  const int rows = *n;
  std::copy(ia, ia + rows + 1, ib);
  const int nnz = ia[rows] - 1;
  std::copy(a, a + nnz, b);
  std::copy(ja, ja + nnz, jb);
  return 0;
}

}  // namespace

extern "C" {

int dspsetup(int *neq, int *lwp, int *liwp, double *rpar, int *ipar, int *ierr, int *lwp_min,
             int *liwp_min) {
  const IluParameters p(rpar, ipar);
  const int n = *neq;
  const struct {
    bool bad;
    int code;
  } checks[] = {
      {p.lbw <= 0, 1},
      {p.ubw <= 0, 2},
      {p.lenpfac <= 1, 3},
      {p.lenplufac <= 1, 4},
      {p.ipremeth != 1 && p.ipremeth != 2, 5},
      {p.lfililut < 0, 6},
      {p.ireorder != 0 && p.ireorder != 1, 7},
      {p.isrnorm != 0 && p.isrnorm != 1, 8},
      {p.normtype < 0 || p.normtype > 2, 9},
      {p.jacout != 0 && p.jacout != 1, 10},
      {p.jscalcol != 0 && p.jscalcol != 1, 11},
      {p.jacout == 1 && ipar[kOutputUnit] <= 0, 12},
      {p.tolilut < 0.0, 21},
      {p.ipremeth == 2 && p.permtol < 0.0, 22},
  };
  for (const auto &check : checks) {
    if (check.bad) {
      *ierr = check.code;
      return 0;
    }
  }
  *lwp_min = n * (2 * p.lenpfac + p.lenplufac + p.isrnorm + 1);
  if (*lwp < *lwp_min) {
    *ierr = 30;
    return 0;
  }
  // The integer work must hold the gathering stage's triplets as well as
  // the factors, hence the larger of the two at ljlu.
  Segments s(n, p);
  s.SetFactorStage(n, p, s.lju + std::max(s.lenplumx, n + 1));
  *liwp_min = s.liwk1 + 2 * n - 1 + (p.ipremeth == 2 ? 2 * n : 0);
  *ierr = *liwp < *liwp_min ? 31 : 0;
  return 0;
}

int djcalc(GlobalSystem *sys, int *neq, double *t, double *y, double *yprime, double *savr,
           int *lbw, int *ubw, double *wk, double *rewt, void *, double *h, double *cj,
           int *nnzmx, double *jac, int *ja, int *ia, double *tmpval, int *tmpcol, int *tmprow,
           int *ipar, double *rpar, int *ires, int *nre, int *ier) {
  UpJacCount(sys);
  const int n = *neq;
  int nnz = 1;
  const int mband = *lbw + *ubw + 1;
  const int mba = std::min(mband, n);
  const double squr = std::sqrt(d1mach1_());
  *ier = 0;
  *ires = 0;
  double *ysaved = jac;      // WP(1..n)
  double *ypsaved = jac + n;  // WP(n+1..2n)
  // Each perturbed evaluation starts from the memories the base residual
  // left, and the differences leave none behind.
  qor::JacobianMemoryScope memories;
  for (int j = 1; j <= mba; ++j) {
    for (int jj = j; jj <= n; jj += mband) {
      ysaved[jj - 1] = y[jj - 1];
      ypsaved[jj - 1] = yprime[jj - 1];
      const double del = Increment(y[jj - 1], yprime[jj - 1], *h, rewt[jj - 1], squr);
      y[jj - 1] += del;
      yprime[jj - 1] += *cj * del;
    }
    ipar[d::ipar::kDiscontinuityFlag] = 1;
    ipar[d::ipar::kPerturbedColumn] = j;
    memories.BeforePerturbation();
    JEvalRes(sys, t, y, yprime, cj, wk, ires, rpar, ipar);
    ipar[d::ipar::kDiscontinuityFlag] = 1;
    // Restore the whole group first, so that no exit below leaves an unknown
    // perturbed.
    for (int jj = j; jj <= n; jj += mband) {
      y[jj - 1] = ysaved[jj - 1];
      yprime[jj - 1] = ypsaved[jj - 1];
    }
    if (*ires < 0) return 0;
    ++*nre;
    for (int jj = j; jj <= n; jj += mband) {
      const double delinv = 1.0 / Increment(y[jj - 1], yprime[jj - 1], *h, rewt[jj - 1], squr);
      for (int i = std::max(1, jj - *ubw); i <= std::min(n, jj + *lbw); ++i) {
        const double element = (wk[i - 1] - savr[i - 1]) * delinv;
        if (element == 0.0) continue;  // NaN is kept: it must show in the factors
        if (nnz > *nnzmx) {
          ReportJacobianStorage(i, jj);
          *ier = 1;
          *ires = -2;
          return 0;
        }
        tmpval[nnz - 1] = element;
        tmprow[nnz - 1] = i;
        tmpcol[nnz - 1] = jj;
        ++nnz;
      }
    }
  }
  --nnz;
  coocsr_(neq, &nnz, tmpval, tmprow, tmpcol, jac, ja, ia);
  return 0;
}

int djreord_(int *neq, int *, int *, char *, double *jac, int *ja, int *ia, double *awk,
             int *jwk, int *iwk, int *perm, int *qperm, int *levels, int *mask, int *ireorder) {
  if (*ireorder != 1) return 0;
  const int n = *neq;
  atob_(neq, jac, ja, ia, awk, jwk, iwk);
  perm[0] = 0;  // the search takes the unknowns in natural order
  std::fill(mask, mask + n, 1);
  int maskval = 1;
  qperm[0] = 1;  // the first level is unknown 1
  int nfirst = 1;
  int nlev = 0;
  bfs_(neq, jwk, iwk, &nfirst, perm, mask, &maskval, qperm, levels, &nlev);
  rversp_(neq, qperm);
  for (int i = 1; i <= n; ++i) perm[qperm[i - 1] - 1] = i;
  int job = 1;
  dperm_(neq, awk, jwk, iwk, jac, ja, ia, perm, perm, &job);
  return 0;
}

int djilu_(int *neq, int *, int *, double *jac, int *ja, int *ia, int *ju, double *plu,
           int *jlu, double *rwk1, int *iwk1, int *lenplumx, double *tolilut, int *lfililut,
           double *permtol, char *premeth, int *iperm, int *ier) {
  *ier = 0;
  const char *name = nullptr;
  if (IsMethod(premeth, "ILUT")) {
    name = "ILUT";
    ilut_(neq, jac, ja, ia, lfililut, tolilut, plu, jlu, ju, lenplumx, rwk1, iwk1, ier);
  } else if (IsMethod(premeth, "ILUTP")) {
    name = "ILUTP";
    int mbloc = *neq;  // permute among all columns
    ilutp_(neq, jac, ja, ia, lfililut, tolilut, permtol, &mbloc, plu, jlu, ju, lenplumx, rwk1,
           iwk1, iperm, ier);
  }
  if (*ier != 0) ReportFactorError(name, *ier);
  return 0;
}

int djacilu(GlobalSystem *sys, int *ires, int *neq, double *t, double *y, double *yprime,
            double *rewt, double *savr, double *wk, double *h, double *cj, double *wp, int *iwp,
            int *ier, double *rpar, int *ipar) {
  const IluParameters p(rpar, ipar);
  const int n = *neq;
  char premeth[9];
  std::memcpy(premeth, kMethodNames[p.ipremeth == 2 ? 1 : 0], sizeof premeth);
  Segments s(n, p);
  *ier = 0;
  int nre = 0;
  int lbw = p.lbw;
  int ubw = p.ubw;
  int nnzmx = s.nnzmx;
  djcalc(sys, neq, t, y, yprime, savr, &lbw, &ubw, wk, rewt, nullptr, h, cj, &nnzmx,
         At(wp, s.ljac), At(iwp, s.ljacj), At(iwp, s.ljaci), At(wp, s.lplu), At(iwp, s.ljlu),
         At(iwp, s.lju), ipar, rpar, ires, &nre, ier);
  if (*ires < 0 || *ier != 0) return 0;

  ipar[kSetupResiduals] += nre;
  s.SetFactorStage(n, p, s.lju + n + 1);
  double *a = At(wp, s.ljac);
  int *ja = At(iwp, s.ljacj);
  int *ia = At(iwp, s.ljaci);
  int job = 0;
  if (p.jscalcol == 1) {
    // The single-precision root is what the column weights were always built with.
    const double sqrtn = static_cast<float>(std::sqrt(static_cast<double>(n)));
    for (int i = 0; i < n; ++i) wk[i] = sqrtn / rewt[i];
    amudia_(neq, &job, a, ja, ia, wk, a, ja, ia);
  }
  if (p.isrnorm == 1) {
    int normtype = p.normtype;
    int zeroRow = 0;
    roscal_(neq, &job, &normtype, a, ja, ia, At(wp, s.lrownrms), a, ja, ia, &zeroRow);
    if (zeroRow != 0) {
      *ier = zeroRow;
      return 0;
    }
  }
  int neqp1 = n + 1;
  if (p.ireorder != 0) {
    int ireorder = p.ireorder;
    djreord_(neq, &neqp1, &nnzmx, premeth, a, ja, ia, At(wp, s.lplu), At(iwp, s.ljlu),
             At(iwp, s.lju), At(iwp, s.lperm), At(iwp, s.lqperm), At(iwp, s.llevels),
             At(iwp, s.lmask), &ireorder);
  }
  if (p.jacout == 1) {
    *ier = 1;
    *ires = -2;
    return 0;
  }
  int lenplumx = s.lenplumx;
  double tolilut = p.tolilut;
  int lfililut = p.lfililut;
  double permtol = p.permtol;
  djilu_(neq, &neqp1, &nnzmx, a, ja, ia, At(iwp, s.lju), At(wp, s.lplu), At(iwp, s.ljlu),
         At(wp, s.lrwk1), At(iwp, s.liwk1), &lenplumx, &tolilut, &lfililut, &permtol, premeth,
         At(iwp, s.liperm), ier);
  if (*ier == -2 || *ier == -3) *ires = -2;
  const int pointers[] = {s.lplu, s.lju, s.ljlu, s.lrownrms, s.lperm, s.lqperm};
  std::copy(std::begin(pointers), std::end(pointers), ipar + kFactorPointers);
  return 0;
}

int dpsolilu(int *neq, double *, double *, double *, double *, double *wk, double *,
             double *wght, double *wp, int *iwp, double *b, double *, int *ier, double *rpar,
             int *ipar) {
  const IluParameters p(rpar, ipar);
  const int n = *neq;
  const int *f = ipar + kFactorPointers;
  const int lplu = f[0], lju = f[1], ljlu = f[2], lrownrms = f[3], lperm = f[4], lqperm = f[5];
  if (p.isrnorm == 1) {
    const double *rownrms = At(wp, lrownrms);
    for (int i = 0; i < n; ++i) b[i] *= rownrms[i];
  }
  if (p.ipremeth == 1 || p.ipremeth == 2) {
    if (p.ireorder == 1) dvperm_(neq, b, At(iwp, lperm));
    lusol_(neq, b, wk, At(wp, lplu), At(iwp, ljlu), At(iwp, lju));
    if (p.ipremeth == 2) {
      // ILUTP factored A Q: position k of the solution is unknown iperm(k).
      const int lenplumx = (p.lenplufac + p.lenpfac) * n;
      const int liwk1 = p.ireorder == 1 ? lqperm + n : ljlu + lenplumx;
      dvperm_(neq, wk, At(iwp, liwk1 + 2 * n));
    }
    if (p.ireorder == 1) dvperm_(neq, wk, At(iwp, lqperm));
  }
  if (p.jscalcol == 1) {
    for (int i = 0; i < n; ++i) b[i] = wk[i] / wght[i];
  } else {
    std::copy(wk, wk + n, b);
  }
  *ier = 0;
  return 0;
}

}  // extern "C"
