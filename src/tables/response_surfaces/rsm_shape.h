// The shape of a response-surface model's coefficient blocks, shared by the
// file reader and the store: rows and columns per block for an order and a
// factor count, and the size limit that keeps a malformed file from asking
// for more memory or work than any real model needs.
#ifndef QOR_TABLES_RSM_SHAPE_H
#define QOR_TABLES_RSM_SHAPE_H

namespace qor::tables {

// Orders from this one on are general polynomials over monomials; the lower
// ones are quadratic forms.
constexpr int kRsmPolynomialOrder = 3;

// Upper bound on any count (factors, responses, unused inputs) and on the
// numbers a model stores or walks per evaluation: a block's rows x columns,
// and for polynomial orders rows x (order + factors), which bounds both the
// exponent table and the multiplications of one monomial vector.
constexpr long long kRsmSizeLimit = 50'000'000;

struct RsmShape {
  int rows = 0;
  int columns = 0;
};

// binomial(nf + order, order), or -1 when nf or order is negative or the
// number exceeds kRsmSizeLimit.
long long RsmMonomialCount(int nf, int order);

// The block shape of a model: nf + 1 square for orders below 3 (an unknown
// order, -1, included), binomial(nf + order, order) rows of one column from 3
// on. False when nf is negative or the model exceeds the size limit.
bool RsmBlockShape(int order, int nf, RsmShape &shape);

}  // namespace qor::tables
#endif
