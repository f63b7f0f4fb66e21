// The direct linear method of the whole-run DAE integrator: the corrector
// equation of each BDF step solved by a modified Newton iteration with the
// iteration matrix A = dF/dy + cj dF/dy', formed dense or banded (by the
// caller's Jacobian or by finite differences) and factored by LU. The matrix
// is kept as long as cj stays close to the value it was formed with.
#include <algorithm>
#include <cmath>

#include "runtime/evaluation_memory.h"
#include "linalg/scalar_functions.h"
#include "solvers/bdf_history.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"
#include "solvers/daskr/daskr_newton.h"
#include "solvers/daskr/daskr_nonnegative.h"

namespace {

namespace d = qor::daskr;

constexpr double kXrate = 0.25;  // convergence rate the matrix is formed for
constexpr int kMuldel = 1;       // residuals are scaled by the convergence factor
constexpr int kMaxit = 4;        // Newton iterations per attempt

int *Pivots(int *iwm) { return iwm + iwm[d::iwork::LOCIWP] - 1; }

// Leading dimension of LINPACK band storage with room for the fill-in.
int BandRows(const int *iwm) { return 2 * iwm[d::iwork::ML] + iwm[d::iwork::MU] + 1; }

bool IsBanded(int mtype) {
  return mtype == d::iwork::kBandByJac || mtype == d::iwork::kBandByDifferences;
}

// The finite-difference increment of unknown i, rounded so that y + del is
// exactly y shifted by it. Its sign follows h y'(i), positive when that is 0.
double Increment(double y, double yprime, double h, double weight, double squr) {
  double del = std::max(squr * std::max(std::fabs(y), std::fabs(h * yprime)), weight);
  double direction = h * yprime;
  del = qor_d_sign(&del, &direction);
  return (y + del) - y;
}

void Evaluate(GlobalSystem *system, int *iwm, double *t, double *y, double *yprime, double *cj,
              double *delta, int *ires, double *rpar, int *ipar) {
  ++iwm[d::iwork::NRE];
  ipar[d::ipar::kDiscontinuityFlag] = 1;  // locked: no branch switches inside the corrector
  EvalRes(system, t, y, yprime, cj, delta, ires, rpar, ipar);
}

// Type 2: one locked residual per column.
void DenseDifferences(GlobalSystem *system, int n, double *t, double *y, double *yprime,
                      const double *delta, double *cj, double *h, const double *wt, double *e,
                      double *wm, int *iwm, int *ires, double squr, double *rpar, int *ipar) {
  // Each perturbed evaluation starts from the memories the base residual
  // left, and the differences leave none behind.
  qor::JacobianMemoryScope memories;
  for (int i = 0; i < n; ++i) {
    const double del = Increment(y[i], yprime[i], *h, 1.0 / wt[i], squr);
    const double ysave = y[i];
    const double ypsave = yprime[i];
    y[i] += del;
    yprime[i] += *cj * del;
    ++iwm[d::iwork::NRE];
    ipar[d::ipar::kDiscontinuityFlag] = 1;
    ipar[d::ipar::kPerturbedColumn] = i + 1;
    memories.BeforePerturbation();
    JEvalRes(system, t, y, yprime, cj, e, ires, rpar, ipar);
    if (*ires < 0) return;
    const double delinv = 1.0 / del;
    double *column = wm + static_cast<size_t>(i) * static_cast<size_t>(n);
    for (int row = 0; row < n; ++row) column[row] = (e[row] - delta[row]) * delinv;
    y[i] = ysave;
    yprime[i] = ypsave;
  }
}

// Type 5: columns ML + MU + 1 apart share no band row, so they are perturbed
// together and one residual serves the whole group. The unperturbed values
// are saved behind the matrix.
void BandDifferences(GlobalSystem *system, int n, double *t, double *y, double *yprime,
                     const double *delta, double *cj, double *h, const double *wt, double *e,
                     double *wm, int *iwm, int *ires, double squr, double *rpar, int *ipar) {
  const int ml = iwm[d::iwork::ML];
  const int mu = iwm[d::iwork::MU];
  const int mband = ml + mu + 1;
  const int mba = std::min(mband, n);
  const int meband = mband + ml;
  const int msave = n / mband + 1;
  double *ysaved = wm + iwm[d::iwork::LENPD];  // wm(LENPD + k), k from 1
  double *ypsaved = ysaved + msave;
  // Each perturbed evaluation starts from the memories the base residual
  // left, and the differences leave none behind.
  qor::JacobianMemoryScope memories;
  for (int j = 1; j <= mba; ++j) {
    for (int col = j; col <= n; col += mband) {
      const int k = (col - j) / mband + 1;
      ysaved[k - 1] = y[col - 1];
      ypsaved[k - 1] = yprime[col - 1];
      const double del = Increment(y[col - 1], yprime[col - 1], *h, 1.0 / wt[col - 1], squr);
      y[col - 1] += del;
      yprime[col - 1] += *cj * del;
    }
    ++iwm[d::iwork::NRE];
    memories.BeforePerturbation();
    EvalRes(system, t, y, yprime, cj, e, ires, rpar, ipar);
    if (*ires < 0) return;
    for (int col = j; col <= n; col += mband) {
      const int k = (col - j) / mband + 1;
      y[col - 1] = ysaved[k - 1];
      yprime[col - 1] = ypsaved[k - 1];
      const double del = Increment(y[col - 1], yprime[col - 1], *h, 1.0 / wt[col - 1], squr);
      const double delinv = 1.0 / del;
      double *column = wm + static_cast<size_t>(col - 1) * static_cast<size_t>(meband);
      for (int i = std::max(1, col - mu); i <= std::min(n, col + ml); ++i) {
        column[i - col + ml + mu] = (e[i - 1] - delta[i - 1]) * delinv;
      }
    }
  }
}

}  // namespace

extern "C" int dmatd_(GlobalSystem *system, int *neq, double *t, double *y, double *yprime,
                      double *delta, double *cj, double *h, int *ier, double *wt, double *e,
                      double *wm, int *iwm, int *ires, double *uround, void *jac, double *rpar,
                      int *ipar) {
  *ier = 0;
  const int n = *neq;
  const int mtype = iwm[d::iwork::MTYPE];
  int *pivots = Pivots(iwm);
  const double squr = std::sqrt(*uround);
  if (mtype == 3) return 0;
  if (mtype == d::iwork::kDenseByDifferences) {
    *ires = 0;
    DenseDifferences(system, n, t, y, yprime, delta, cj, h, wt, e, wm, iwm, ires, squr, rpar,
                     ipar);
    if (*ires < 0) return 0;
    dgefa1_(wm, neq, neq, pivots, ier);
    return 0;
  }
  if (mtype == d::iwork::kBandByDifferences) {
    *ires = 0;
    BandDifferences(system, n, t, y, yprime, delta, cj, h, wt, e, wm, iwm, ires, squr, rpar,
                    ipar);
    if (*ires < 0) return 0;
    int lda = BandRows(iwm);
    dgbfa_(wm, &lda, neq, &iwm[d::iwork::ML], &iwm[d::iwork::MU], pivots, ier);
    return 0;
  }
  // The caller's Jacobian adds into zeroed storage; an unknown type is formed
  // as a dense supplied matrix.
  std::fill(wm, wm + iwm[d::iwork::LENPD], 0.0);
  reinterpret_cast<DaskrJacobian>(jac)(t, y, yprime, wm, cj, rpar, ipar);
  if (mtype == d::iwork::kBandByJac) {
    int lda = BandRows(iwm);
    dgbfa_(wm, &lda, neq, &iwm[d::iwork::ML], &iwm[d::iwork::MU], pivots, ier);
  } else {
    dgefa1_(wm, neq, neq, pivots, ier);
  }
  return 0;
}

extern "C" int dslvd_(int *neq, double *delta, double *wm, int *iwm) {
  const int mtype = iwm[d::iwork::MTYPE];
  int job = 0;
  if (mtype == 3) return 0;
  if (IsBanded(mtype)) {
    int lda = BandRows(iwm);
    dgbsl_(wm, &lda, neq, &iwm[d::iwork::ML], &iwm[d::iwork::MU], Pivots(iwm), delta, &job);
  } else {
    dgesl1_(wm, neq, neq, Pivots(iwm), delta, &job);
  }
  return 0;
}

extern "C" int dnsd_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq,
                     void *, double *wt, double *rpar, int *ipar, double *, double *delta,
                     double *e, double *wm, int *iwm, double *cj, double *, double *, double *,
                     double *epcon, double *s, double *confac, double *tolnew, int *muldel,
                     int *maxit, int *ires, int *, int *iersl) {
  const bool converged = d::NewtonCorrector(
      neq, y, yprime, delta, e, wt, rpar, ipar, iwm, cj, s, *confac, *tolnew, *epcon, *muldel,
      *maxit, ires,
      [&](double *correction) {
        dslvd_(neq, correction, wm, iwm);  // a factored matrix always solves
        return true;
      },
      [&] { Evaluate(system, iwm, t, y, yprime, cj, delta, ires, rpar, ipar); });
  if (!converged) *iersl = *ires <= -2 ? -1 : 1;
  return 0;
}

extern "C" int dnedd_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq,
                      void *jac, void *psol, double *h, double *wt, int *jstart, int *idid,
                      double *rpar, int *ipar, double *phi, double *gamma, double *savr,
                      double *delta, double *e, double *wm, int *iwm, double *cj, double *cjold,
                      double *cjlast, double *s, double *uround, double *epli, double *sqrtn,
                      double *rsqrtn, double *epcon, int *jcalc, int *, int *kp1, int *nonneg,
                      int *ntype, int *iernls) {
  const int n = *neq;
  int ierj = 0;
  int ires = 0;
  bool typeError = false;
  bool failed = false;

  if (*ntype != 0) {
    typeError = true;
    failed = true;
  } else {
    if (*jstart == 0) {
      *cjold = *cj;
      *jcalc = -1;
    }
    *iernls = 0;
    const double temp1 = (1.0 - kXrate) / (1.0 + kXrate);
    const double temp2 = 1.0 / temp1;
    if (*cj / *cjold < temp1 || *cj / *cjold > temp2) *jcalc = -1;
    if (*cj != *cjlast) *s = 100.0;

    double tolnew = 0.0;
    failed = qor::daskr::CorrectWithFreshMatrixRetry(
        jcalc, iwm, cj, cjold, s,
        [&] {
          ierj = 0;
          ires = 0;
          qor::bdf::Predict(phi, n, *kp1, gamma, y, yprime);
          const double pnorm = ddwnrm_(neq, y, wt, rpar, ipar);
          tolnew = 100.0 * *uround * pnorm;
          Evaluate(system, iwm, t, y, yprime, cj, delta, &ires, rpar, ipar);
          return ires >= 0;
        },
        [&] {
          dmatd_(system, neq, t, y, yprime, delta, cj, h, &ierj, wt, e, wm, iwm, &ires, uround,
                 jac, rpar, ipar);
          return ires >= 0 && ierj == 0;
        },
        [&] {
          double confac = 2.0 / (1.0 + *cj / *cjold);
          int muldel = kMuldel;
          int maxit = kMaxit;
          int idum = 0;
          int iernew = 0;
          dnsd_(system, t, y, yprime, neq, psol, wt, rpar, ipar, savr, delta, e, wm, iwm, cj,
                sqrtn, rsqrtn, epli, epcon, s, &confac, &tolnew, &muldel, &maxit, &ires, &idum,
                &iernew);
          return iernew;
        });
    if (!failed && *nonneg == 1)
      failed = !qor::daskr::ProjectNonNegative(neq, y, delta, e, wt, rpar, ipar, *epcon);
  }

  if (failed) {
    if (ires <= -2 || typeError) {
      *iernls = -1;
      if (ires <= -2) *idid = -11;
      if (typeError) *idid = -15;
    } else {
      *iernls = 1;
      if (ires == -1) *idid = -10;
      if (ierj != 0) *idid = -8;
    }
  }
  *jcalc = 1;
  return 0;
}

extern "C" int dfnrmd_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime,
                       double *r, double *cj, double *tscale, double *wt, int *ires,
                       double *fnorm, double *wm, int *iwm, double *rpar, int *ipar) {
  *ires = 0;
  EvalRes(system, t, y, yprime, cj, r, ires, rpar, ipar);
  if (*ires < 0) return 0;
  dslvd_(neq, r, wm, iwm);
  *fnorm = ddwnrm_(neq, r, wt, rpar, ipar);
  if (*tscale > 0.0) *fnorm *= *tscale * std::fabs(*cj);
  return 0;
}
