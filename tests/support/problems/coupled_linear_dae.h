// A 12-unknown linear DAE F = K y + M y' whose iteration matrix K + cj M
// the difference Jacobian reproduces exactly: at y = y' = 0 with unit (or
// power-of-two) error weights the increment is a power of two and every
// entry is a small dyadic number, so no difference quotient rounds.
// Rows 4 and 9 are algebraic (M row zero). K couples neighbours up to three
// apart and is diagonally dominant, so plain LU needs no pivoting.
#ifndef QOR_TEST_PROBLEMS_COUPLED_LINEAR_DAE_H
#define QOR_TEST_PROBLEMS_COUPLED_LINEAR_DAE_H

#include <cmath>
#include <vector>

#include "dae_problems.h"

namespace qortest::problems {

struct CoupledLinearDae {
  static constexpr int kN = 12;

  // Row-major K and M; tests may edit them and Reset() afterwards.
  static std::vector<double> &K() {
    static std::vector<double> k = Default();
    return k;
  }
  static std::vector<double> &M() {
    static std::vector<double> m = DefaultM();
    return m;
  }
  static std::vector<double> DefaultM() {
    std::vector<double> v(kN * kN, 0.0);
    for (int i = 0; i < kN; ++i) {
      if (i == 3 || i == 8) continue;
      v[i * kN + i] = 1.0;
      if (i + 1 < kN) v[i * kN + i + 1] = 0.25;
    }
    return v;
  }
  static std::vector<double> Default() {
    std::vector<double> k(kN * kN, 0.0);
    for (int i = 0; i < kN; ++i) {
      k[i * kN + i] = 8.0 + (i % 4);
      if (i >= 1) k[i * kN + i - 1] = -1.0;
      if (i + 1 < kN) k[i * kN + i + 1] = -1.5;
      if (i + 3 < kN) k[i * kN + i + 3] = 0.5;
      if (i >= 3) k[i * kN + i - 3] = -0.75;
    }
    return k;
  }
  static void Reset() {
    K() = Default();
    M() = DefaultM();
  }

  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    for (int i = 0; i < kN; ++i) {
      double f = 0.0;
      for (int j = 0; j < kN; ++j) f += K()[i * kN + j] * y[j] + M()[i * kN + j] * yp[j];
      delta[i] = f;
    }
  }

  // K + cj M, column-major, for the dense oracles.
  static std::vector<double> IterationMatrix(double cj) {
    std::vector<double> a(kN * kN);
    for (int i = 0; i < kN; ++i)
      for (int j = 0; j < kN; ++j) a[i + j * kN] = K()[i * kN + j] + cj * M()[i * kN + j];
    return a;
  }

  static Problem Make() {
    std::vector<int> algebraic(kN, 0);
    algebraic[3] = algebraic[8] = 1;
    return Problem{kN, &Residual, std::vector<double>(kN, 0.0), std::vector<double>(kN, 0.0),
                   algebraic};
  }
};

}  // namespace qortest::problems
#endif
