// Method coefficients, interpolation from the history array, error weights
// and weighted norms of the explicit-model integrator.
#include <cmath>
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "linalg/scalar_functions.h"
#include "solvers/lsoda/lsoda.h"
#include "solvers/lsoda/lsoda_state.h"

namespace {

// Rows of the tables: Adams orders 1 to 12 and BDF orders 1 to 5. Each elco row has 13 entries,
// enough for l0 .. l12 of the highest Adams order.
constexpr int kAdamsOrders = 12;
constexpr int kBdfOrders = 5;
// The cap that ewset puts on both tolerances while its tighten argument is set.
constexpr double kTightTolerance = 1e-10;

// One-based views of the tables: elco(i, q), tesco(k, q).
struct Tables {
  double *elco;
  double *tesco;
  // E(i, q) is 1-based coefficient i of order q in row q, which is 13 reals wide. T(k, q) is the
  // same for tesco, 3 reals wide.
  double &E(int i, int q) { return elco[(i - 1) + 13 * (q - 1)]; }
  double &T(int k, int q) { return tesco[(k - 1) + 3 * (q - 1)]; }
};

// The loop starts at order 2, so order 1, T(1, 2) and T(3, 12) are set here. No order 13 exists,
// so T(3, 12) is 0.
void AdamsTables(Tables tab) {
  double pc[kAdamsOrders + 1] = {};
  tab.E(1, 1) = 1.0;
  tab.E(2, 1) = 1.0;
  tab.T(1, 1) = 0.0;
  tab.T(2, 1) = 2.0;
  tab.T(1, 2) = 1.0;
  tab.T(3, kAdamsOrders) = 0.0;
  pc[0] = 1.0;
  double rqfac = 1.0;
  for (int nq = 2; nq <= kAdamsOrders; ++nq) {
    // rq1fac = 1 / (nq - 1)!, rqfac = 1 / nq!.
    const double rq1fac = rqfac;
    rqfac /= nq;
    const int nqm1 = nq - 1;
    const double fnqm1 = nqm1;
    // p(x) = (x + 1) ... (x + nq - 1): one more factor (x + nq - 1).
    pc[nq - 1] = 0.0;
    // Multiplies the polynomial by (x + nq - 1) in place, from the top down, so that pc[i - 2] is
    // still the old value when it is read. Example for nq = 2: [1, 0] becomes [1, 1], which is p =
    // 1 + x.
    for (int i = nq; i >= 2; --i) pc[i - 1] = pc[i - 2] + fnqm1 * pc[i - 1];
    pc[0] = fnqm1 * pc[0];
    // The integrals of p(x) and of -x p(x) over [-1, 0].
    double pint = pc[0];
    double xpin = pc[0] / 2.0;
    // The integral over [-1, 0] of x^k is (-1)^k / (k + 1), which gives the alternating signs. For
    // nq = 2 the integrals are pint = 1 - 1/2 = 0.5 and xpin = 1/2 - 1/3 = 1/6.
    double tsign = 1.0;
    for (int i = 2; i <= nq; ++i) {
      tsign = -tsign;
      pint += tsign * pc[i - 1] / i;
      xpin += tsign * pc[i - 1] / (i + 1);
    }
    tab.E(1, nq) = pint * rq1fac;
    tab.E(2, nq) = 1.0;
    for (int i = 2; i <= nq; ++i) tab.E(i + 1, nq) = rq1fac * pc[i - 1] / i;
    // For nq = 2 this traces as ragq = 1 / (0.5 * 1/6) = 12. That gives T(2, 2) = 12, T(1, 3) = 12
    // * 0.5 / 3 = 2 and T(3, 1) = 12.
    const double ragq = 1.0 / (rqfac * xpin);
    tab.T(2, nq) = ragq;
    if (nq < kAdamsOrders) tab.T(1, nq + 1) = ragq * rqfac / (nq + 1);
    tab.T(3, nqm1) = ragq;
  }
}

void BdfTables(Tables tab) {
  double pc[kBdfOrders + 2] = {};
  pc[0] = 1.0;
  double rq1fac = 1.0;
  for (int nq = 1; nq <= kBdfOrders; ++nq) {
    // p(x) = (x + 1) ... (x + nq): one more factor (x + nq).
    const double fnq = nq;
    pc[nq] = 0.0;
    for (int i = nq + 1; i >= 2; --i) pc[i - 1] = pc[i - 2] + fnq * pc[i - 1];
    pc[0] = fnq * pc[0];
    // Dividing by pc[1] makes l1 equal to 1. For nq = 2, p = 2 + 3x + x^2 gives l = (2/3, 1, 1/3),
    // T(2, 2) = 3 / (2/3) = 4.5 and T(3, 2) = 6.
    for (int i = 1; i <= nq + 1; ++i) tab.E(i, nq) = pc[i - 1] / pc[1];
    tab.E(2, nq) = 1.0;
    tab.T(1, nq) = rq1fac;
    tab.T(2, nq) = (nq + 1) / tab.E(1, nq);
    tab.T(3, nq) = (nq + 2) / tab.E(1, nq);
    rq1fac /= fnq;
  }
}

// (first)(first + 1) ... (last), 1 for an empty product.
double Product(int first, int last) {
  double c = 1.0;
  for (int m = first; m <= last; ++m) c *= m;
  return c;
}

}  // namespace

extern "C" void cfode(int *meth, double *elco, double *tesco) {
  // Only the rows of the chosen method are written.
  if (*meth == 2) BdfTables({elco, tesco});
  else AdamsTables({elco, tesco});
}

extern "C" void intdy(int *neq, double *t, int *k, double *yh, double *dky, int *iflag) {
  const STODA &st = qor::lsoda::Lsoda().stoda;
  const int n = *neq;
  const int nq = st.nq;
  *iflag = 0;
  if (*k < 0 || *k > nq) {
    qorfprintf(stderr, "\n\nIllegal value of k (%d) in function intdy\n\n", *k);
    *iflag = -1;
    return;
  }
  const int kk = *k;
  // Horner in s, the distance from tn counted in steps, runs from column nq down to column k.
  // Column j is weighted by j! / (j - k)!. Example for k = 1, nq = 2: the result is (yh1 + 2 s
  // yh2) / h.
  const double s = (*t - st.tn) / st.h;
  double c = kk == 0 ? 1.0 : Product(nq + 1 - kk, nq);
  for (int i = 0; i < n; ++i) dky[i] = c * yh[i + n * nq];
  for (int j = nq - 1; j >= kk; --j) {
    c = kk == 0 ? 1.0 : Product(j + 1 - kk, j);
    for (int i = 0; i < n; ++i) dky[i] = c * yh[i + n * j] + s * dky[i];
  }
  if (kk == 0) return;
  double h = st.h;
  int minusK = -kk;
  // h^-k undoes the scaling by h^j that is stored in the columns. The copies exist because the
  // power routine takes addresses.
  const double r = qor_pow_ddi(&h, &minusK);
  for (int i = 0; i < n; ++i) dky[i] *= r;
}

extern "C" void ewset(int *n, int * /*itol*/, double *rtol, double *atol, double *ycur,
                      double *ewt, int tighten) {
  for (int i = 0; i < *n; ++i) {
    double a = atol[i];
    double r = rtol[i];
    if (tighten != 0) {
      if (a > kTightTolerance) a = kTightTolerance;
      if (r > kTightTolerance) r = kTightTolerance;
    }
    ewt[i] = a + r * std::fabs(ycur[i]);
  }
  // The first weight that is not positive, such as zero atol with zero y, stops the run. The
  // printed index counts from 0.
  for (int i = 0; i < *n; ++i) {
    if (ewt[i] <= 0.0) {
      qorfprintf(stderr, "\n\nError detected in ewset at time %g.\n",
                 qor::lsoda::Lsoda().stoda.tn);
      qorfprintf(stderr, "Illegal value of ewt(%d)=%25.14e\n\n", i, ewt[i]);
      QorExit(1);
      return;
    }
    ewt[i] = 1.0 / ewt[i];
  }
}

extern "C" double vmnorm(int *n, double *v, double *w) {
  double vm = 0.0;
  for (int i = 0; i < *n; ++i) {
    const double x = std::fabs(v[i]) * w[i];
    if (x > vm) vm = x;
  }
  return vm;
}

extern "C" double myvmnorm(int *n, double *v, double *w, int *biggest) {
  double vm = 0.0;
  *biggest = 1;
  for (int i = 0; i < *n; ++i) {
    const double x = std::fabs(v[i] * w[i]);
    if (x > vm) {
      vm = x;
      *biggest = i + 1;
    }
  }
  return vm;
}

extern "C" double fnorm(int *n, double *a, double *w) {
  const int m = *n;
  double an = 0.0;
  for (int i = 0; i < m; ++i) {
    double sum = 0.0;
    // a is column-major, so a(i, j) is at i + m j.
    for (int j = 0; j < m; ++j) sum += std::fabs(a[i + m * j]) / w[j];
    const double row = sum * w[i];
    if (row > an) an = row;
  }
  return an;
}
