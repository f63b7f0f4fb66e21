// The Krylov linear method of the whole-run DAE integrator: the corrector
// equation of each BDF step is solved by a modified Newton iteration whose
// linear systems (dF/dy + cj dF/dy') x = -F are solved inexactly by
// left-preconditioned, scaled GMRES with restarts. The iteration matrix is
// never formed: its products with vectors are residual differences, and the
// preconditioner is the incomplete LU of daskr_ilu.cpp. The preconditioner
// is rebuilt only when cj drifts, on a first step, or when a Newton
// iteration with an old one fails.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runtime/discontinuities/discontinuity.h"
#include "linalg/scalar_functions.h"
#include "runtime/settings/run_type_flags.h"
#include "solvers/bdf_history.h"
#include "linalg/blas_level1.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/daskr/daskr_newton.h"
#include "solvers/daskr/daskr_nonnegative.h"

namespace {

namespace d = qor::daskr;
namespace blas = qor::blas;

// dnedk_ derives the ratio band (1 - 0.25)/(1 + 0.25) = 0.6 to 1/0.6 ≈ 1.667 from this; a cj/cjold
// outside it sets jcalc to -1, and the same 0.6 is passed to dnsk_ as the convergence factor.
constexpr double kXrate = 0.25;  // convergence rate the preconditioner is kept for
constexpr int kMuldel = 0;       // residuals are not scaled by the convergence factor
constexpr int kMaxit = 4;        // Newton iterations per attempt
constexpr int kIrst = 1;         // a pass that stops short prepares its restart residual
// dorth_ runs a second pass only when 0.001 times the orthogonalised norm vanishes in rounding
// when added to the original norm. It keeps a single correction only when that correction does not
// vanish against its Hessenberg entry in the same way.
constexpr double kReorthogonalise = 0.001;

// Column j (1-based) of an n-row column-major block.
double *Column(double *block, int n, int j) {
  return block + static_cast<std::ptrdiff_t>(j - 1) * n;
}

// Element (i, j), 1-based, of a column-major matrix with leading dimension ld.
double &At(double *a, int ld, int i, int j) {
  return a[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

// A locked corrector residual at t, announced to the discontinuity record.
void CorrectorResidual(GlobalSystem *system, int *iwm, double *t, double *y, double *yprime,
                       double *cj, double *delta, int *ires, double *rpar, int *ipar) {
  // The call is counted in NRE before it is evaluated, so a failing evaluation is counted too.
  ++iwm[d::iwork::NRE];
  ipar[d::ipar::kDiscontinuityFlag] = 1;
  SetTimeAtThisStep(*t);
  EvalRes(system, t, y, yprime, cj, delta, ires, rpar, ipar);
}

// dl = s dl + c v for one Givens rotation (cosine c, sine s).
void Rotate(int n, double c, double s, const double *v, double *dl) {
  blas::Scale(n, s, dl);
  blas::Axpy(n, c, v, dl);
}

// The residual direction after rotations 1..upto of the basis, from V(., 1).
void AccumulateResidual(int n, int upto, double *v, const double *q, double *dl) {
  blas::Copy(n, v, dl);
  // q stores rotation i as the pair (cosine, sine) at 2i-2 and 2i-1, and rotation i mixes the
  // running direction with basis column i+1.
  for (int i = 1; i <= upto; ++i) Rotate(n, q[2 * i - 2], q[2 * i - 1], Column(v, n, i + 1), dl);
}

// The Givens rotation that zeroes t2 below t1.
void Givens(double t1, double t2, double &c, double &s) {
  // Dividing the smaller magnitude by the larger keeps t*t at most 1. Example with t1 = 3 and t2 =
  // 4: t = 0.75, s = -0.8, c = 0.6, so c t1 - s t2 = 5 and s t1 + c t2 = 0.
  if (t2 == 0.0) {
    c = 1.0;
    s = 0.0;
  } else if (std::fabs(t2) >= std::fabs(t1)) {
    const double t = t1 / t2;
    s = -1.0 / std::sqrt(1.0 + t * t);
    c = -s * t;
  } else {
    const double t = t2 / t1;
    c = 1.0 / std::sqrt(1.0 + t * t);
    s = -c * t;
  }
}

// Applies rotations 1..count to column k of a, then its own rotation k.
bool RotateColumn(double *a, int lda, int k, int count, double *q) {
  // Earlier rotations must reach column k in the order they were made before the new rotation is
  // computed from the updated entries.
  for (int j = 1; j <= count; ++j) {
    const double c = q[2 * j - 2];
    const double s = q[2 * j - 1];
    const double t1 = At(a, lda, j, k);
    const double t2 = At(a, lda, j + 1, k);
    At(a, lda, j, k) = c * t1 - s * t2;
    At(a, lda, j + 1, k) = s * t1 + c * t2;
  }
  const double t1 = At(a, lda, k, k);
  const double t2 = At(a, lda, k + 1, k);
  double c = 0.0;
  double s = 0.0;
  Givens(t1, t2, c, s);
  q[2 * k - 2] = c;
  q[2 * k - 1] = s;
  At(a, lda, k, k) = c * t1 - s * t2;
  return At(a, lda, k, k) == 0.0;
}

}  // namespace

extern "C" {

// With ijob at most 1, all n columns are reduced from scratch. Otherwise only column n is reduced,
// using the n-1 rotations already stored in q. info ends as the largest column whose diagonal
// became zero, or 0 if none did.
int dheqr_(double *a, int *lda, int *n, double *q, int *info, int *ijob) {
  *info = 0;
  if (*ijob <= 1) {
    for (int k = 1; k <= *n; ++k) {
      if (RotateColumn(a, *lda, k, k - 1, q)) *info = k;
    }
  } else if (RotateColumn(a, *lda, *n, *n - 1, q)) {
    *info = *n;
  }
  return 0;
}

// b has n+1 entries. The stored rotations transform it, and back substitution on the leading n by
// n triangle then leaves the least-squares coefficients in b[0..n-1].
int dhels_(double *a, int *lda, int *n, double *q, double *b) {
  const int ld = *lda;
  for (int k = 1; k <= *n; ++k) {
    const double c = q[2 * k - 2];
    const double s = q[2 * k - 1];
    const double t1 = b[k - 1];
    const double t2 = b[k];
    b[k - 1] = c * t1 - s * t2;
    b[k] = s * t1 + c * t2;
  }
  for (int k = *n; k >= 1; --k) {
    b[k - 1] /= At(a, ld, k, k);
    blas::Axpy(k - 1, -b[k - 1], &At(a, ld, 1, k), b);
  }
  return 0;
}

// Performs modified Gram-Schmidt of vnew against at most kmp of the newest basis columns; with l =
// 5 and kmp = 3 it uses columns 3 to 5. The coefficients fill column l of hes, and snormw receives
// the norm that remains.
int dorth_(double *vnew, double *v, double *hes, int *neq, int *ll, int *ldhes, int *kmp,
           double *snormw) {
  const int n = *neq;
  const int l = *ll;
  const int ld = *ldhes;
  const double vnrm = blas::Norm2(n, vnew);
  const int i0 = std::max(1, l - *kmp + 1);
  for (int i = i0; i <= l; ++i) {
    double *vi = Column(v, n, i);
    At(hes, ld, i, l) = blas::Dot(n, vi, vnew);
    blas::Axpy(n, -At(hes, ld, i, l), vi, vnew);
  }
  *snormw = blas::Norm2(n, vnew);
  if (vnrm + kReorthogonalise * *snormw != vnrm) return 0;
  // Cancellation lost most of the vector: orthogonalise once more.
  double sumdsq = 0.0;
  for (int i = i0; i <= l; ++i) {
    double *vi = Column(v, n, i);
    const double tem = -blas::Dot(n, vi, vnew);
    double &h = At(hes, ld, i, l);
    if (h + kReorthogonalise * tem == h) continue;
    h -= tem;
    blas::Axpy(n, tem, vi, vnew);
    sumdsq += tem * tem;
  }
  // Each accepted correction removes tem squared from the squared norm. The max with zero stops
  // rounding from producing a negative square root.
  if (sumdsq != 0.0) *snormw = std::sqrt(std::max(0.0, *snormw * *snormw - sumdsq));
  return 0;
}

// Approximates the weighted, preconditioned product of the iteration matrix with v. It unweights
// v, moves y by it and y' by cj times it, and takes the residual there minus the base residual
// savr. It then applies the ILU solve and reweights the result into z. The caller supplies its own
// buffers for yptem and vtem.
int datv_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
          double *v, double *wght, double *yptem, int *ires, void *, double *z, double *vtem,
          double *wp, int *iwp, double *cj, double *eplin, int *ier, int *nre, int *npsl,
          double *rpar, int *ipar) {
  const int n = *neq;
  *ires = 0;
  for (int i = 0; i < n; ++i) vtem[i] = v[i] / wght[i];
  *ier = 0;
  // The increment is the unscaled direction itself: v has unit scaled norm.
  for (int i = 0; i < n; ++i) {
    yptem[i] = yprime[i] + *cj * vtem[i];
    z[i] = y[i] + vtem[i];
  }
  EvalRes(system, t, z, yptem, cj, vtem, ires, rpar, ipar);
  ++*nre;
  if (*ires < 0) return 0;
  for (int i = 0; i < n; ++i) z[i] = vtem[i] - savr[i];
  dpsolilu(neq, t, y, yprime, savr, yptem, cj, wght, wp, iwp, z, eplin, ier, rpar, ipar);
  ++*npsl;
  // After a preconditioner failure z is left unweighted, and only ier reports the failure.
  if (*ier != 0) return 0;
  for (int i = 0; i < n; ++i) z[i] *= wght[i];
  return 0;
}

// Runs one GMRES cycle of at most maxl steps and returns the unweighted correction in z and the
// estimate in rhok. iflag is 0 on convergence and 1 on a reduction short of eplin, with dl holding
// the restart residual when irst is positive. It is 2 on no reduction or breakdown, and 3 or -1 on
// a preconditioner failure.
int dspigm_(GlobalSystem *system, int *neq, double *t, double *y, double *yprime, double *savr,
            double *r, double *wght, int *maxl, int *maxlp1, int *kmp, double *eplin, double *cj,
            int *ires, int *nres, void *psol, int *npsl, double *z, double *v, double *hes,
            double *q, int *lgmr, double *wp, int *iwp, double *wk, double *dl, double *rhok,
            int *iflag, int *irst, int *nrsts, double *rpar, int *ipar) {
  const int n = *neq;
  const int ldh = *maxlp1;
  int ier = 0;
  *iflag = 0;
  *lgmr = 0;
  *npsl = 0;
  *nres = 0;
  std::fill(z, z + n, 0.0);
  auto preconditionerFailed = [&] {
    *iflag = ier < 0 ? -1 : 3;
    return 0;
  };
  auto noReduction = [&] {
    *iflag = 2;
    std::fill(z, z + n, 0.0);
    return 0;
  };

  if (*nrsts == 0) {
    dpsolilu(neq, t, y, yprime, savr, wk, cj, wght, wp, iwp, r, eplin, &ier, rpar, ipar);
    *npsl = 1;
    if (ier != 0) return preconditionerFailed();
    for (int i = 0; i < n; ++i) v[i] = r[i] * wght[i];
  } else {
    blas::Copy(n, r, v);  // the restart residual is preconditioned and scaled already
  }
  const double rnrm = blas::Norm2(n, v);
  // When this early exit is taken, lgmr stays 0 and z stays zero.
  if (rnrm <= *eplin) {
    *rhok = rnrm;
    return 0;
  }
  blas::Scale(n, 1.0 / rnrm, v);
  std::fill(hes, hes + static_cast<std::ptrdiff_t>(ldh) * *maxl, 0.0);

  // With full orthogonalisation, the residual norm after ll steps is rnrm times the product of the
  // sines so far. For example, sines 0.5 and 0.2 with rnrm = 10 give rho = 1.
  double prod = 1.0;
  double rho = 0.0;
  double snormw = 0.0;
  bool converged = false;
  for (int ll = 1; ll <= *maxl; ++ll) {
    *lgmr = ll;
    double *vnext = Column(v, n, ll + 1);
    datv_(system, neq, y, t, yprime, savr, Column(v, n, ll), wght, z, ires, psol, vnext, wk, wp,
          iwp, cj, eplin, &ier, nres, npsl, rpar, ipar);
    if (*ires < 0) return 0;
    if (ier != 0) return preconditionerFailed();
    int l = ll;
    dorth_(vnext, v, hes, neq, &l, maxlp1, kmp, &snormw);
    At(hes, ldh, ll + 1, ll) = snormw;
    int info = 0;
    // For ll = 1 the job value 1 reduces the single column from scratch; later values reduce only
    // the new column.
    dheqr_(hes, maxlp1, &l, q, &info, &l);
    if (info == ll) return noReduction();
    prod *= q[2 * ll - 1];
    rho = std::fabs(prod * rnrm);
    if (ll > *kmp && *kmp < *maxl) {
      // Incomplete orthogonalisation: the residual estimate needs the actual
      // residual direction, accumulated in DL.
      if (ll == *kmp + 1) AccumulateResidual(n, *kmp, v, q, dl);
      // vnext has not been normalised yet, hence the cosine is divided by snormw.
      Rotate(n, q[2 * ll - 2] / snormw, q[2 * ll - 1], vnext, dl);
      rho *= blas::Norm2(n, dl);
    }
    if (rho <= *eplin) {
      converged = true;
      break;
    }
    if (ll == *maxl) break;
    blas::Scale(n, 1.0 / snormw, vnext);
  }

  if (!converged) {
    // The negated comparison also sends a NaN estimate down the no-reduction path.
    if (!(rho < rnrm)) return noReduction();
    *iflag = 1;
    if (*irst > 0) {
      const int m = *maxl;
      // With full orthogonalisation the loop never built dl, so the direction is accumulated now
      // over all m rotations.
      if (*kmp == m) {
        AccumulateResidual(n, m - 1, v, q, dl);
        Rotate(n, q[2 * m - 2] / snormw, q[2 * m - 1], Column(v, n, m + 1), dl);
      }
      // Scaling the unit direction by rnrm times prod gives the residual vector itself, already
      // preconditioned and weighted, which dslvk_ uses as the next pass's start.
      blas::Scale(n, rnrm * prod, dl);
    }
  }

  const int ll = *lgmr;
  // r now holds the right-hand side rnrm e1, ll+1 long, of the small least-squares problem.
  std::fill(r, r + ll + 1, 0.0);
  r[0] = rnrm;
  int l = ll;
  dhels_(hes, maxlp1, &l, q, r);
  std::fill(z, z + n, 0.0);
  for (int i = 1; i <= ll; ++i) blas::Axpy(n, r[i - 1], Column(v, n, i), z);
  for (int i = 0; i < n; ++i) z[i] /= wght[i];
  *rhok = rho;
  return 0;
}

// Restarted GMRES driver: x holds the residual on entry and the summed correction on exit. Passes
// repeat while dspigm_ reports a reduction short of convergence, up to nrmax restarts, and the
// counters in iwm gather every pass.
int dslvk_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
           double *x, double *wt, double *wm, int *iwm, int *ires, void *psol, int *iersl,
           double *cj, double *eplin, double *sqrtn, double *rsqrtn, double *rhok, double *rpar,
           int *ipar) {
  const int n = *neq;
  int maxl = iwm[d::iwork::MAXL];
  int kmp = iwm[d::iwork::KMP];
  const int nrmax = iwm[d::iwork::NRMAX];
  double *wp = d::PreconditionerReal(wm, iwm);
  int *iwp = d::PreconditionerInteger(iwm);
  *iersl = 0;
  *ires = 0;

  // The Krylov block at the start of wm.
  int maxlp1 = maxl + 1;
  const std::ptrdiff_t lv = 0;
  // V's column maxl+1 begins at lr, the storage of R. dspigm_ reads R only before its loop and
  // refills it only after, so the overlap does no harm.
  const std::ptrdiff_t lr = lv + static_cast<std::ptrdiff_t>(n) * maxl;
  const std::ptrdiff_t lhes = lr + n + 1;
  const std::ptrdiff_t lq = lhes + static_cast<std::ptrdiff_t>(maxlp1) * maxl;
  const std::ptrdiff_t lwk = lq + 2 * maxl;
  // When kmp equals maxl the shift is zero and DL shares WK's storage. dspigm_ then writes DL only
  // after its last datv_ call.
  const std::ptrdiff_t ldl = lwk + static_cast<std::ptrdiff_t>(std::min(1, maxl - kmp)) * n;
  const std::ptrdiff_t lz = ldl + n;
  double *r = wm + lr;
  double *dl = wm + ldl;
  double *z = wm + lz;

  // With weights over sqrt(n) the Euclidean norm is the weighted RMS norm.
  blas::Scale(n, *rsqrtn, wt);
  blas::Copy(n, x, r);
  std::fill(x, x + n, 0.0);

  // Starting at -1 makes the first pass run with nrsts 0, the pass that preconditions R itself.
  int nrsts = -1;
  int iflag = 0;
  int irst = kIrst;
  do {
    ++nrsts;
    if (nrsts > 0) blas::Copy(n, dl, r);
    int nres = 0;
    int npsl = 0;
    int lgmr = 0;
    dspigm_(system, neq, t, y, yprime, savr, r, wt, &maxl, &maxlp1, &kmp, eplin, cj, ires, &nres,
            psol, &npsl, z, wm + lv, wm + lhes, wm + lq, &lgmr, wp, iwp, wm + lwk, dl, rhok,
            &iflag, &irst, &nrsts, rpar, ipar);
    iwm[d::iwork::NLI] += lgmr;
    iwm[d::iwork::NPS] += npsl;
    iwm[d::iwork::NRE] += nres;
    blas::Axpy(n, 1.0, z, x);
  } while (iflag == 1 && nrsts < nrmax && *ires == 0);

  // Both a failed residual and a failed linear solve count as a linear convergence failure. iersl
  // becomes 1 for positive flags and -1 for a negative one.
  if (*ires < 0) {
    ++iwm[d::iwork::NCFL];
  } else if (iflag != 0) {
    ++iwm[d::iwork::NCFL];
    *iersl = iflag > 0 ? 1 : -1;
  }
  blas::Scale(n, *sqrtn, wt);
  return 0;
}

// NewtonCorrector gets a linear step that runs dslvk_ on the residual it is handed, and a step
// that evaluates the corrector residual. On failure iernew is -1 for a residual code of -2 or
// lower or a negative solve flag, and 1 otherwise.
int dnsk_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *psol,
          double *wt, double *rpar, int *ipar, double *savr, double *delta, double *e,
          double *wm, int *iwm, double *cj, double *sqrtn, double *rsqrtn, double *eplin,
          double *epcon, double *s, double *confac, double *tolnew, int *muldel, int *maxit,
          int *ires, int *iersl, int *iernew) {
  const bool converged = d::NewtonCorrector(
      neq, y, yprime, delta, e, wt, rpar, ipar, iwm, cj, s, *confac, *tolnew, *epcon, *muldel,
      *maxit, ires,
      [&](double *correction) {
        // GMRES needs the residual itself beside the correction it builds.
        blas::Copy(*neq, correction, savr);
        double rhok = 0.0;
        dslvk_(system, neq, y, t, yprime, savr, correction, wt, wm, iwm, ires, psol, iersl, cj,
               eplin, sqrtn, rsqrtn, &rhok, rpar, ipar);
        return *ires == 0 && *iersl == 0;
      },
      [&] { CorrectorResidual(system, iwm, t, y, yprime, cj, delta, ires, rpar, ipar); });
  if (!converged) *iernew = (*ires <= -2 || *iersl < 0) ? -1 : 1;
  return 0;
}

// Solves the BDF corrector by Newton with the Krylov method and accepts only ntype 1. It decides
// whether the preconditioner is stale, passes prediction, preconditioner build and Newton
// iteration to CorrectWithFreshMatrixRetry, and maps failure flags to iernls and idid.
int dnedk_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *,
           void *psol, double *h, double *wt, int *jstart, int *idid, double *rpar, int *ipar,
           double *phi, double *gamma, double *savr, double *delta, double *e, double *wm,
           int *iwm, double *cj, double *cjold, double *cjlast, double *s, double *,
           double *epli, double *sqrtn, double *rsqrtn, double *epcon, int *jcalc, int *jflg,
           int *kp1, int *nonneg, int *ntype, int *iernls) {
  const int n = *neq;
  int ierpj = 0;
  int ires = 0;
  int iersl = 0;
  bool typeError = false;
  bool failed = false;

  if (*ntype != 1) {
    typeError = true;
    failed = true;
  } else {
    // A first step has no earlier cj, so cjold takes the current value, jcalc marks a rebuild and
    // s is reset to 100.
    if (*jstart == 0) {
      *cjold = *cj;
      *jcalc = -1;
      *s = 100.0;
    }
    *iernls = 0;
    double *wp = d::PreconditionerReal(wm, iwm);
    int *iwp = d::PreconditionerInteger(iwm);
    double temp1 = (1.0 - kXrate) / (1.0 + kXrate);
    const double temp2 = 1.0 / temp1;
    if (*jflg != 0) {
      // Example: a cj/cjold of 2 exceeds about 1.667 and marks a rebuild, while 1.2 leaves jcalc
      // unchanged.
      if (*cj / *cjold < temp1 || *cj / *cjold > temp2) *jcalc = -1;
      if (*cj != *cjlast) *s = 100.0;
    } else {
      *jcalc = 0;
    }

    double eplin = 0.0, tolnew = 0.0;
    failed = qor::daskr::CorrectWithFreshMatrixRetry(
        jcalc, iwm, cj, cjold, s,
        [&] {
          ierpj = 0;
          ires = 0;
          iersl = 0;
          qor::bdf::Predict(phi, n, *kp1, gamma, y, yprime);
          eplin = *epli * *epcon;
          tolnew = eplin;
          SetFirstCallOfStep();
          CorrectorResidual(system, iwm, t, y, yprime, cj, delta, &ires, rpar, ipar);
          ClearFirstCallOfStep();
          return ires >= 0;
        },
        [&] {
          // A failing residual or a nonzero ierpj makes this preconditioner build fail.
          djacilu(system, &ires, neq, t, y, yprime, wt, delta, e, h, cj, wp, iwp, &ierpj, rpar,
                  ipar);
          return ires >= 0 && ierpj == 0;
        },
        [&] {
          int muldel = kMuldel;
          int maxit = kMaxit;
          int iernew = 0;
          dnsk_(system, t, y, yprime, neq, psol, wt, rpar, ipar, savr, delta, e, wm, iwm, cj,
                sqrtn, rsqrtn, &eplin, epcon, s, &temp1, &tolnew, &muldel, &maxit, &ires, &iersl,
                &iernew);
          return iernew;
        });
    if (!failed && *nonneg == 1)
      failed = !qor::daskr::ProjectNonNegative(neq, y, delta, e, wt, rpar, ipar, *epcon);
  }

  if (failed) {
    // Later assignments win. With ires -2 and iersl -1 both set, idid ends as -13, and a type
    // error always gives -15. In the recoverable branch, a solve failure likewise overrides -10
    // and -5.
    if (ires <= -2 || iersl < 0 || typeError) {
      *iernls = -1;
      if (ires <= -2) *idid = -11;
      if (iersl < 0) *idid = -13;
      if (typeError) *idid = -15;
    } else {
      *iernls = 1;
      if (ires == -1) *idid = -10;
      if (ierpj != 0) *idid = -5;
      if (iersl > 0) *idid = -14;
    }
  }
  *jcalc = 1;
  return 0;
}

}  // extern "C"
