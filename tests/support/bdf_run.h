// Drives the BDF integrator entry ddassl the way the implicit driver does, on
// a test global system with a given residual: the work vectors sized as the
// driver sizes them, vector tolerances, an optional stop time and maximum
// step, and the statistics the integrator keeps.
//
//   qortest::BdfRun run(problem, kind);   // kind 0 dense, 1 column-compressed
//   run.SetTolerances(rtol, atol);
//   int idid = run.Call(tout);             // one ddassl call; info[0] as left
//   run.Restart();                         // info[0] = 0 for the next call
#ifndef QOR_TEST_BDF_RUN_H
#define QOR_TEST_BDF_RUN_H

#include <cstdint>
#include <vector>

#include "linearisation_circuits.h"
#include "problems/dae_problems.h"
#include "runtime/qorutils.h"
#include "solvers/dassl/ddassl.h"
#include "solvers/sparse/sparse_matrix.h"

namespace qortest {

class BdfRun {
  TestModel model_;  // first: the global system exists before anything else

 public:
  BdfRun(const problems::Problem &p, int matrixKind)
      : model_(ModelSizes{p.n, 1, p.n, p.residual}),
        n(p.n),
        y(p.y0),
        yp(p.yp0),
        rtol(static_cast<size_t>(p.n), 1e-6),
        atol(static_cast<size_t>(p.n), 1e-6),
        info(15, 0),
        rwork(40, 0.0),
        iwork(static_cast<size_t>(p.n) + 21, 0),
        isConstraint(p.algebraic),
        yleft(static_cast<size_t>(p.n), 0.0),
        ypleft(static_cast<size_t>(p.n), 0.0) {
    matrix = GetSparseMatrixPtr(p.n, p.n, matrixKind);
    lrw = 40 + 9 * p.n + p.n * p.n;
    liw = p.n + 21;
  }
  ~BdfRun() { FreeSparseMatrix(matrix); }
  BdfRun(const BdfRun &) = delete;
  BdfRun &operator=(const BdfRun &) = delete;

  GlobalSystem *system() const { return model_.system(); }

  void SetTolerances(double r, double a) {
    rtol.assign(static_cast<size_t>(n), r);
    atol.assign(static_cast<size_t>(n), a);
  }
  void SetStopTime(double tstop) {
    info[3] = 1;
    rwork[0] = tstop;
  }
  void SetMaxStep(double hmax) {
    info[6] = 1;
    rwork[1] = hmax;
  }
  void Restart() { info[0] = 0; }

  // One call of the integrator towards tout; info[0] is left as ddassl left it.
  int Call(double tout) {
    double to = tout;
    ddassl(system(), matrix, &n, &t, y.data(), yp.data(), &to, info.data(), rtol.data(),
           atol.data(), &idid, rwork.data(), &lrw, iwork.data(), &liw, &smallest, &largest, bdf,
           isConstraint.data(), &tleft, yleft.data(), ypleft.data());
    return idid;
  }
  // As the driver continues: info[0] = 1 after every call.
  int Next(double tout) {
    const int r = Call(tout);
    info[0] = 1;
    return r;
  }

  int64_t BdfSteps() const {
    int64_t s = 0;
    for (int64_t c : bdf) s += c;
    return s;
  }

  int n;
  double t = 0.0;
  std::vector<double> y, yp, rtol, atol;
  std::vector<int> info;
  std::vector<double> rwork;
  std::vector<int> iwork;
  std::vector<int> isConstraint;
  double tleft = 0.0;
  std::vector<double> yleft, ypleft;
  int idid = 0;
  int lrw = 0, liw = 0;
  double smallest = 1e30, largest = -1e30;
  int64_t bdf[5] = {0, 0, 0, 0, 0};
  SparseMatrix *matrix = nullptr;
};

}  // namespace qortest
#endif
