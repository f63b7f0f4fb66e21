// Small residuals for the iteration matrix, the corrector helpers, the initial
// derivatives and the discontinuity locator, installed in a test global system
// (qortest::TestModel of linearisation_circuits.h).
//
// LinearCircuit: F = y' - A y over 5 unknowns with a fixed non-symmetric A
// (zeros included), with a per-column routine that recomputes only the rows
// its unknown reaches. DecayCircuit: F = y' + y over n unknowns.
// SingularCircuit: a first row (y1 + y2)' + (y1 + y2) and a second row that is
// identically zero, so every iteration matrix is exactly singular. ResettingCircuit: its free
// evaluations (flag 0) reset state 0 to 0 through ChangeState and may raise
// their own flag. CrossingCircuit: checking evaluations report a crossing
// (flag 3) while y1 > 0.3.
#ifndef QOR_TEST_DASSL_CIRCUITS_H
#define QOR_TEST_DASSL_CIRCUITS_H

#include <vector>

#include "runtime/qorutils.h"

namespace qortest {

struct CallLog {
  int residualCalls = 0;
  int columnCalls = 0;
  std::vector<int> entryFlags;
  void Clear() { *this = CallLog{}; }
};

inline CallLog &Calls() {
  static CallLog log;
  return log;
}

class LinearCircuit {
 public:
  static constexpr int kN = 5;
  static double A(int r, int c) {
    static const double a[kN][kN] = {{-2.0, 1.0, 0.0, 0.0, 0.5},
                                     {0.0, -3.0, 2.0, 0.0, 0.0},
                                     {1.0, 0.0, -1.0, 0.3, 0.0},
                                     {0.0, 0.7, 0.0, -4.0, 1.0},
                                     {0.2, 0.0, 0.0, 1.5, -2.5}};
    return a[r][c];
  }
  static double Row(int r, const double *y, const double *yp) {
    double s = yp[r];
    for (int j = 0; j < kN; ++j) s -= A(r, j) * y[j];
    return s;
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
    ++Calls().residualCalls;
    Calls().entryFlags.push_back(*ires);
    for (int r = 0; r < kN; ++r) delta[r] = Row(r, y, yp);
  }
  static void Column(GlobalSystem *, double, double *y, double *yp, double *delta, int column) {
    ++Calls().columnCalls;
    for (int r = 0; r < kN; ++r) {
      if (r == column || A(r, column) != 0.0) delta[r] = Row(r, y, yp);
    }
  }
};

class DecayCircuit {
 public:
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta, int *) {
    ++Calls().residualCalls;
    for (int i = 0; i < system->numUnknowns; ++i) delta[i] = yp[i] + y[i];
  }
};

class SingularCircuit {
 public:
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
    ++Calls().residualCalls;
    delta[0] = (yp[0] + yp[1]) + (y[0] + y[1]);
    delta[1] = 0.0;
  }
};

class ResettingCircuit {
 public:
  static bool &RaisesOwnFlag() {
    static bool raises = false;
    return raises;
  }
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
    Calls().entryFlags.push_back(*ires);
    if (*ires == 0) {
      ChangeState(&y[0], 0.0);
      if (RaisesOwnFlag()) *ires = 2;
    }
    for (int i = 0; i < 3; ++i) delta[i] = yp[i] - y[i];
  }
};

class CrossingCircuit {
 public:
  static constexpr double kThreshold = 0.3;
  static void Residual(GlobalSystem *, double, double *y, double *yp, double *delta, int *ires) {
    Calls().entryFlags.push_back(*ires);
    for (int i = 0; i < 3; ++i) delta[i] = yp[i] - y[i];
    if (*ires == 2 && y[0] > kThreshold) *ires = 3;
  }
};

}  // namespace qortest
#endif
