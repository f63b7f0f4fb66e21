// The divided-difference history of the fixed-leading-coefficient BDF
// method, shared by both BDF integrators' steps and correctors: the step
// coefficients, the rescaling of the history to a new step size and back,
// its update after an accepted step, the prediction from it, and the
// order and step after a failed error test.
//
// phi holds n x (order + 2) doubles, column-major, columns counted from 1 in
// the arguments below; psi, alpha, beta, gamma and sigma hold six doubles.
#ifndef QOR_SOLVERS_BDF_HISTORY_H
#define QOR_SOLVERS_BDF_HISTORY_H

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qor::bdf {

inline double *Column(double *phi, int n, int j) {
  return phi + static_cast<size_t>(j - 1) * static_cast<size_t>(n);
}

// Counts the steps taken at the present step size and order (ns, at most
// kold + 2) and recomputes the coefficients while that count is not above
// k + 1; beyond it they are those of a constant step. Returns ns + 1, the
// first history column that the new step size rescales.
inline int StepCoefficients(int k, double h, double hold, int kold, int *ns, double *psi,
                            double *alpha, double *beta, double *gamma, double *sigma) {
  const int kp1 = k + 1;
  if (h != hold || k != kold) *ns = 0;
  *ns = std::min(*ns + 1, kold + 2);
  if (kp1 >= *ns) {
    beta[0] = 1.0;
    alpha[0] = 1.0;
    sigma[0] = 1.0;
    gamma[0] = 0.0;
    double temp1 = h;
    for (int i = 2; i <= kp1; ++i) {
      const double temp2 = psi[i - 2];
      psi[i - 2] = temp1;
      beta[i - 1] = beta[i - 2] * psi[i - 2] / temp2;
      temp1 = temp2 + h;
      alpha[i - 1] = h / temp1;
      sigma[i - 1] = (i - 1) * sigma[i - 2] * alpha[i - 1];
      gamma[i - 1] = gamma[i - 2] + alpha[i - 2] / h;
    }
    psi[kp1 - 1] = temp1;
  }
  return *ns + 1;
}

// Columns first .. last of the history rescaled to the new step size.
inline void ScaleHistory(double *phi, int n, int first, int last, const double *beta) {
  for (int j = first; j <= last; ++j) {
    double *column = Column(phi, n, j);
    for (int i = 0; i < n; ++i) column[i] *= beta[j - 1];
  }
}

// Undoes ScaleHistory and the step's update of psi after a failed attempt
// with step h at order kp1 - 1.
inline void RestoreHistory(double *phi, int n, int first, int kp1, const double *beta,
                           double *psi, double h) {
  for (int j = first; j <= kp1; ++j) {
    double *column = Column(phi, n, j);
    const double inverse = 1.0 / beta[j - 1];
    for (int i = 0; i < n; ++i) column[i] *= inverse;
  }
  for (int i = 2; i <= kp1; ++i) psi[i - 2] = psi[i - 1] - h;
}

// The history after a step accepted at order k with the accumulated
// correction e: column k + 2 keeps e unless k is the maximum order, and
// column 1 becomes the solution at the step end.
inline void UpdateHistory(double *phi, int n, const double *e, int k, int maxord) {
  if (k != maxord) std::copy(e, e + n, Column(phi, n, k + 2));
  double *top = Column(phi, n, k + 1);
  for (int i = 0; i < n; ++i) top[i] += e[i];
  for (int j = k; j >= 1; --j) {
    double *column = Column(phi, n, j);
    const double *above = Column(phi, n, j + 1);
    for (int i = 0; i < n; ++i) column[i] += above[i];
  }
}

// The predicted solution and derivative at the new time from columns
// 1 .. kp1 of the history.
inline void Predict(double *phi, int n, int kp1, const double *gamma, double *y,
                    double *yprime) {
  for (int i = 0; i < n; ++i) {
    y[i] = phi[i];
    yprime[i] = 0.0;
  }
  for (int j = 2; j <= kp1; ++j) {
    const double *column = Column(phi, n, j);
    for (int i = 0; i < n; ++i) {
      y[i] += column[i];
      yprime[i] += gamma[j - 1] * column[i];
    }
  }
}

// The order and step after the nef-th consecutive error-test failure: the
// first scales h by the estimated error (to between 0.25 and 0.9 of itself)
// at the order the test chose, the second quarters it at that order, later
// ones quarter it at order 1. Returns the factor applied to h.
inline double ShrinkAfterErrorTestFailure(int nef, int knew, double est, int *k, double *h) {
  double r = 0.25;
  if (nef == 1) {
    *k = knew;
    r = 0.9 * std::pow(2.0 * est + 0.0001, -1.0 / (*k + 1));
    r = std::max(0.25, std::min(0.9, r));
  } else {
    *k = nef == 2 ? knew : 1;
  }
  *h *= r;
  return r;
}

// The constants of the corrector formula at order k with the coefficients
// alpha of StepCoefficients: the leading coefficient cj = -alphas / h of the
// iteration matrix and the error constant ck of the local error test.
struct FormulaConstants {
  double cj;
  double ck;
};
inline FormulaConstants CorrectorConstants(int k, double h, const double *alpha) {
  double alphas = 0.0;
  double alpha0 = 0.0;
  for (int i = 1; i <= k; ++i) {
    alphas -= 1.0 / i;
    alpha0 -= alpha[i - 1];
  }
  const double ck = std::max(std::fabs(alpha[k] + alphas - alpha0), alpha[k]);
  return {-alphas / h, ck};
}

// The local error estimates of a converged step at order k from the
// correction e: at order k (erk, terk = (k + 1) erk) and, above order 1, at
// k - 1 and k - 2, which decide whether the order should drop. norm(v) is
// the integrator's weighted norm; delta is left holding the last difference
// estimated (e + phi(k + 1), plus phi(k) above order 2).
struct ErrorEstimates {
  double enorm = 0.0;   // norm of e
  double est = 0.0;     // estimate at the order the test picks
  double erkm1 = 0.0;   // estimate at order k - 1 (0 at order 1)
  double terk = 0.0;
  double terkm1 = 0.0;
  bool lower = false;   // order k - 1 is estimated to do better
};
template <class Norm>
ErrorEstimates EstimateErrors(int k, int n, double *phi, double *e, double *delta,
                              const double *sigma, Norm norm) {
  ErrorEstimates r;
  r.enorm = norm(e);
  const double erk = sigma[k] * r.enorm;
  r.terk = (k + 1) * erk;
  r.est = erk;
  if (k > 1) {
    const double *top = Column(phi, n, k + 1);
    for (int i = 0; i < n; ++i) delta[i] = top[i] + e[i];
    r.erkm1 = sigma[k - 1] * norm(delta);
    r.terkm1 = k * r.erkm1;
    if (k == 2) {
      r.lower = r.terkm1 <= 0.5 * r.terk;
    } else {
      const double *below = Column(phi, n, k);
      for (int i = 0; i < n; ++i) delta[i] += below[i];
      const double erkm2 = sigma[k - 2] * norm(delta);
      const double terkm2 = (k - 1) * erkm2;
      r.lower = std::max(r.terkm1, terkm2) <= r.terk;
    }
    if (r.lower) r.est = r.erkm1;
  }
  return r;
}

// The order of the next step after one accepted at order k past the start-up
// phase: k - 1 when the estimates chose it, otherwise k + 1 when the step
// size and order have been steady long enough (ns above k + 1, order not just
// raised) and the estimate at k + 1, erkp1() (evaluated only then), promises
// better, or k - 1 when it beats both. est becomes the estimate at the
// order returned.
template <class RaiseEstimate>
int OrderAfterAcceptedStep(int k, bool lower, int maxord, int ns, int kdiff,
                           const ErrorEstimates &estimates, double *est,
                           RaiseEstimate erkp1) {
  const int kp1 = k + 1;
  const int km1 = k - 1;
  if (lower) {
    *est = estimates.erkm1;
    return km1;
  }
  if (k != maxord && kp1 < ns && kdiff != 1) {
    const double raised = erkp1();
    const double terkp1 = (k + 2) * raised;
    if (k == 1) {
      if (terkp1 < 0.5 * estimates.terk) {
        *est = raised;
        return kp1;
      }
    } else if (estimates.terkm1 <= std::min(estimates.terk, terkp1)) {
      *est = estimates.erkm1;
      return km1;
    } else if (terkp1 < estimates.terk) {
      *est = raised;
      return kp1;
    }
  }
  return k;
}

// The step after one accepted at order k (the next order) with error
// estimate est: doubled when the error allows at least that, kept when it
// allows a little more, otherwise cut to between 0.5 and 0.9 of itself.
inline double StepAfterAcceptedStep(double h, int k, double est) {
  const double r = std::pow(2.0 * est + 0.0001, -1.0 / (k + 1));
  if (r >= 2.0) return 2.0 * h;
  if (r <= 1.0) return h * std::max(0.5, std::min(0.9, r));
  return h;
}

}  // namespace qor::bdf
#endif
