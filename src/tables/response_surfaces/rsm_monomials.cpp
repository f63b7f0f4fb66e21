// Monomials of a polynomial response surface: how many there are, the
// exponent of each factor in each, and their values at a point.
//
// A monomial of degree at most d over nf factors is a non-decreasing sequence
// of d entries from 0 .. nf (entry 0 the constant, entry k factor k). It is
// held here by its multiplicities c[0 .. nf] (c[k] = entries equal to k), so
// that neither the walk nor its memory depends on the degree. Lexicographic
// order of the sequences is the walk below: take the largest value v < nf
// present in the sequence, replace one v and every trailing nf by v + 1.
#include <cstddef>
#include <vector>

#include "tables/response_surfaces/rsm.h"
#include "tables/response_surfaces/rsm_shape.h"

namespace qor::tables {

long long RsmMonomialCount(int nf, int order) {
  if (nf < 0 || order < 0) return -1;
  // binomial(nf + order, k) with k the smaller of the two: every partial
  // product r * (n - k + i) / i is itself a binomial, so the division is exact.
  const long long k = nf < order ? nf : order;
  const long long n = static_cast<long long>(nf) + order;
  long long r = 1;
  for (long long i = 1; i <= k; ++i) {
    r = r * (n - k + i) / i;
    if (r > kRsmSizeLimit) return -1;
  }
  return r;
}

bool RsmBlockShape(int order, int nf, RsmShape &shape) {
  if (nf < 0) return false;
  long long rows = 0;
  long long columns = 0;
  long long walked = 0;
  if (order < kRsmPolynomialOrder) {
    rows = static_cast<long long>(nf) + 1;
    columns = rows;
  } else {
    rows = RsmMonomialCount(nf, order);
    if (rows < 0) return false;
    columns = 1;
    walked = rows * (static_cast<long long>(order) + nf);
  }
  if (rows > kRsmSizeLimit || rows * columns > kRsmSizeLimit || walked > kRsmSizeLimit) {
    return false;
  }
  shape.rows = static_cast<int>(rows);
  shape.columns = static_cast<int>(columns);
  return true;
}

namespace {

// Calls visit(c) for every monomial of degree at most `degree` over nf
// factors, in order; c[0] counts the constant entries.
template <class Visit>
void ForEachMonomial(int nf, int degree, Visit &&visit) {
  std::vector<int> c(static_cast<std::size_t>(nf) + 1, 0);
  c[0] = degree;
  for (;;) {
    visit(c);
    int v = nf - 1;
    while (v >= 0 && c[static_cast<std::size_t>(v)] == 0) --v;
    if (v < 0) return;  // every entry is nf: the last monomial
    const int trailing = c[static_cast<std::size_t>(nf)];
    c[static_cast<std::size_t>(nf)] = 0;
    --c[static_cast<std::size_t>(v)];
    c[static_cast<std::size_t>(v) + 1] += 1 + trailing;
  }
}

}  // namespace
}  // namespace qor::tables

extern "C" int rsmGetNewInputDim(int nf, int order) {
  const long long count = qor::tables::RsmMonomialCount(nf, order);
  return count < 0 ? -1 : static_cast<int>(count - 1);
}

extern "C" void GetFactorPower(RsmSpace *model) {
  if (model == nullptr || model->order < qor::tables::kRsmPolynomialOrder) return;
  const int nf = model->factorCount;
  model->exponents.assign(static_cast<std::size_t>(nf),
                          std::vector<int>(static_cast<std::size_t>(model->rows), 0));
  std::size_t m = 0;
  qor::tables::ForEachMonomial(nf, model->order, [&](const std::vector<int> &c) {
    for (int k = 0; k < nf; ++k) {
      model->exponents[static_cast<std::size_t>(k)][m] = c[static_cast<std::size_t>(k) + 1];
    }
    ++m;
  });
}

extern "C" void CreateRsmNewInputVector(const RsmSpace *model, int degree, const double *x,
                                        double *z) {
  if (model == nullptr || degree < 0) return;
  const int nf = model->factorCount;
  std::size_t m = 0;
  qor::tables::ForEachMonomial(nf, degree, [&](const std::vector<int> &c) {
    // The product in the sequence's own order: the factors by increasing
    // index, each as often as it appears.
    double product = 1.0;
    for (int k = 1; k <= nf; ++k) {
      for (int e = c[static_cast<std::size_t>(k)]; e > 0; --e) product *= x[k - 1];
    }
    z[m++] = product;
  });
}
