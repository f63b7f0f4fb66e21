// Evaluation of response-surface models: values, first and second
// derivatives, for one response or all of them.
//
// Orders below 3 are quadratic forms z'Qz with z = (1, x1, ..., xnf). From
// order 3 on the value is sum c[m] z[m] over the monomials; the derivative by
// factor k takes the monomials holding x_k, in order: divided by x_k they are
// exactly the monomials of one degree less, in the same order, so the i-th of
// them pairs with entry i of that lower-degree vector (and likewise for x_k^2
// or x_k x_l and two degrees less).
#include <cstddef>
#include <cstdio>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/response_surfaces/rsm_shape.h"
#include "tables/response_surfaces/rsm_store.h"

namespace {

using qor::tables::kRsmPolynomialOrder;

bool IsPolynomial(const RsmSpace &model) { return model.order >= kRsmPolynomialOrder; }

// The model of *id, or nullptr after the caller's invalid-id or
// invalid-response message.
RsmSpace *CheckedModel(const char *caller, const int *id, const int *response) {
  RsmSpace *model = qor::tables::FindRsm(*id);
  if (model == nullptr) {
    qorfprintf(stderr, "\n\nCall to %s with invalid index %d\n", caller, *id);
    return nullptr;
  }
  if (*response < -1 || *response == 0 || *response > model->responseCount) {
    qorfprintf(stderr, "\n\nCall to %s with invalid response index %d\n", caller, *response);
    return nullptr;
  }
  return model;
}

bool ValidDirection(const RsmSpace &model, int direction) {
  return direction >= 1 && direction <= model.factorCount;
}

// Fills the model's work vector for a derivative of the given order: z = (1,
// x) for the quadratic forms, else the monomials of degree order - that.
const std::vector<double> &Prepare(RsmSpace &model, int derivativeOrder, const double *x) {
  if (IsPolynomial(model)) {
    CreateRsmNewInputVector(&model, model.order - derivativeOrder, x, model.work.data());
  } else {
    model.work[0] = 1.0;
    for (int k = 1; k <= model.factorCount; ++k) model.work[static_cast<std::size_t>(k)] = x[k - 1];
  }
  return model.work;
}

// Coefficient Q[i][j] of response r (0-based).
double Q(const RsmSpace &model, int r, int i, int j) {
  return model.blocks[static_cast<std::size_t>(r)]
                     [static_cast<std::size_t>(i) * static_cast<std::size_t>(model.columns) +
                      static_cast<std::size_t>(j)];
}

int Exponent(const RsmSpace &model, int factor, int m) {
  return model.exponents[static_cast<std::size_t>(factor - 1)][static_cast<std::size_t>(m)];
}

double Value(const RsmSpace &model, const std::vector<double> &z, int r) {
  double sum = 0.0;
  if (IsPolynomial(model)) {
    for (int m = 0; m < model.rows; ++m) sum += Q(model, r, m, 0) * z[static_cast<std::size_t>(m)];
    return sum;
  }
  for (int i = 0; i < model.rows; ++i) {
    double row = 0.0;
    for (int j = 0; j < model.columns; ++j)
      row += Q(model, r, i, j) * z[static_cast<std::size_t>(j)];
    sum += z[static_cast<std::size_t>(i)] * row;
  }
  return sum;
}

// First derivative by factor k (from 1); w from Prepare(model, 1, x).
double Slope(const RsmSpace &model, const std::vector<double> &w, int r, int k) {
  double sum = 0.0;
  if (IsPolynomial(model)) {
    std::size_t i = 0;
    for (int m = 0; m < model.rows; ++m) {
      const int e = Exponent(model, k, m);
      if (e >= 1) sum += Q(model, r, m, 0) * e * w[i++];
    }
    return sum;
  }
  for (int i = 0; i < model.rows; ++i) {
    sum += (Q(model, r, k, i) + Q(model, r, i, k)) * w[static_cast<std::size_t>(i)];
  }
  return sum;
}

// Second derivative by factors k and l (from 1); v from Prepare(model, 2, x).
double Curvature(const RsmSpace &model, const std::vector<double> &v, int r, int k, int l) {
  if (!IsPolynomial(model)) return Q(model, r, k, l) + Q(model, r, l, k);
  double sum = 0.0;
  std::size_t i = 0;
  for (int m = 0; m < model.rows; ++m) {
    const int ek = Exponent(model, k, m);
    if (k == l) {
      if (ek >= 2) sum += Q(model, r, m, 0) * ek * (ek - 1) * v[i++];
    } else {
      const int el = Exponent(model, l, m);
      if (ek >= 1 && el >= 1) sum += Q(model, r, m, 0) * ek * el * v[i++];
    }
  }
  return sum;
}

// The responses (0-based) a call asks for: one, or all for -1.
struct Responses {
  int first;
  int last;
};

Responses Asked(const RsmSpace &model, int response) {
  if (response == -1) return {0, model.responseCount - 1};
  return {response - 1, response - 1};
}

}  // namespace

extern "C" int rsmeval_(const int *id, const int *response, const double *x, double *out) {
  RsmSpace *model = CheckedModel("rsmeval", id, response);
  if (model == nullptr) return 0;
  const std::vector<double> &z = Prepare(*model, 0, x);
  const Responses asked = Asked(*model, *response);
  for (int r = asked.first; r <= asked.last; ++r) *out++ = Value(*model, z, r);
  return 1;
}

extern "C" int rsmevald_(const int *id, const int *response, const int *direction, const double *x,
                         double *out) {
  RsmSpace *model = CheckedModel("rsmevald", id, response);
  if (model == nullptr) return 0;
  if (!ValidDirection(*model, *direction)) {
    qorfprintf(stderr, "\n\nCall to rsmevald with invalid axis direction %d\n", *direction);
    return 0;
  }
  const std::vector<double> &w = Prepare(*model, 1, x);
  const Responses asked = Asked(*model, *response);
  for (int r = asked.first; r <= asked.last; ++r) *out++ = Slope(*model, w, r, *direction);
  return 1;
}

extern "C" int rsmevald2_(const int *id, const int *response, const int *directions,
                          const double *x, double *out) {
  RsmSpace *model = CheckedModel("rsmevald2", id, response);
  if (model == nullptr) return 0;
  if (!ValidDirection(*model, directions[0])) {
    qorfprintf(stderr, "\n\nCall to rsmevald2 with invalid first axis direction %d\n",
               directions[0]);
    return 0;
  }
  if (!ValidDirection(*model, directions[1])) {
    qorfprintf(stderr, "\n\nCall to rsmevald2 with invalid second axis direction %d\n",
               directions[1]);
    return 0;
  }
  const std::vector<double> &v = Prepare(*model, 2, x);
  const Responses asked = Asked(*model, *response);
  for (int r = asked.first; r <= asked.last; ++r) {
    *out++ = Curvature(*model, v, r, directions[0], directions[1]);
  }
  return 1;
}

extern "C" int rsmevalalld_(const int *id, const int *response, const double *x, double *out) {
  RsmSpace *model = CheckedModel("rsmevalalld", id, response);
  if (model == nullptr) return 0;
  const std::vector<double> &w = Prepare(*model, 1, x);
  const Responses asked = Asked(*model, *response);
  for (int r = asked.first; r <= asked.last; ++r) {
    for (int k = 1; k <= model->factorCount; ++k) *out++ = Slope(*model, w, r, k);
  }
  return 1;
}

extern "C" int rsmevalalld2_(const int *id, const int *response, const double *x, double *out) {
  RsmSpace *model = CheckedModel("rsmevalalld2", id, response);
  if (model == nullptr) return 0;
  const std::vector<double> &v = Prepare(*model, 2, x);
  const Responses asked = Asked(*model, *response);
  for (int r = asked.first; r <= asked.last; ++r) {
    for (int k = 1; k <= model->factorCount; ++k) {
      for (int l = k; l <= model->factorCount; ++l) *out++ = Curvature(*model, v, r, k, l);
    }
  }
  return 1;
}
