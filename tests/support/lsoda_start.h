// A fresh start of the explicit-model integrator's step routine, made the
// way its driver makes one, so that a test drives stoda step by step on the
// states of an explicit run (explicit_run.h) before the driver exists:
//
//   qortest::LsodaStart run(system, 1e-6, 1e-6, 0.05);   // fresh start at t0
//   while (run.tn() < 1.0) { run.Step(); ... run.st().kflag, run.History(0) ... }
//
// Each Step does what one pass of the driver's loop does around the step:
// error weights (tightened for the first six steps), the time of the last
// step for the discontinuity record, the step, the step count, and the
// method-switch bookkeeping. Header-only; it goes once the driver is in.
#ifndef QOR_TEST_LSODA_START_H
#define QOR_TEST_LSODA_START_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "runtime/discontinuity.h"
#include "runtime/global_system.h"
#include "runtime/run_params.h"
#include "solvers/linpack.h"
#include "solvers/lsoda.h"
#include "solvers/lsoda_state.h"
#include "solvers/sparse_matrix.h"

namespace qortest {

class LsodaStart {
 public:
  // Starts at the system's time and states toward tout with scalar
  // tolerances, the maximum step and the matrix kind (0 dense, 1 compressed).
  LsodaStart(GlobalSystem *system, double rtol, double atol, double maxStep, double tout = 1.0,
             int kind = 0, int minimumDiscontinuityHandling = 0)
      : system_(system), n_(system->numExplicit), maxStep_(maxStep),
        yh_(13 * static_cast<size_t>(n_)), ewt_(Size()), savf_(Size()), acor_(Size()),
        ywork_(Size()), rtol_(Size(), rtol), atol_(Size(), atol), frozen_(Size(), 1),
        wm_(GetSparseMatrixPtr(n_, n_, kind)) {
    qor::lsoda::State &s = qor::lsoda::Lsoda();
    STODA &st = s.stoda;
    lsa001_ &lsa = s.lsa;
    s.NEQ = n_;
    s.MINDISHAN = minimumDiscontinuityHandling;
    lsa.jtyp = 2;
    lsa.ixpr = 0;
    st.h0 = getQORInitStep();
    st.hmxi = 0.0;
    st.hmin = 0.0;
    lsa.mxordn = 12;
    lsa.mxords = 5;
    st.meth = 1;

    const double t = system->time;
    st.uround = d1mach();
    st.tn = t;
    lsa.tsw = t;
    st.maxord = lsa.mxordn;
    st.jstart = 0;
    st.hu = 0.0;
    st.nqu = 1;
    lsa.mused = 0;
    st.miter = 0;
    st.ccmax = 0.3;
    st.msbp = 20;
    st.mxncf = 20;

    double *y = system->y;
    system->slots.explicitDerivatives(system, History(1), y, t, &flag);
    std::copy(y, y + n_, History(0));
    st.nq = 1;
    st.h = 1.0;
    Weights(1);
    if (st.h0 == 0.0) st.h0 = InitialStep(t, tout);
    st.h = st.h0;
    for (int i = 0; i < n_; ++i) History(1)[i] *= st.h0;
  }

  // One pass of the driver's loop around the step routine.
  void Step() {
    Weights(stepsSinceStart_ < 6 ? 1 : 0);
    SetTimeAtLastStep(st().tn);
    stoda(system_, wm_.get(), &n_, system_->y, yh_.data(), ewt_.data(), savf_.data(),
          acor_.data(), ywork_.data(), &tl, &maxStep_, frozen_.data(), &flag, &steps);
    ++steps;
    ++stepsSinceStart_;
    lsa001_ &lsa = qor::lsoda::Lsoda().lsa;
    if (st().meth != lsa.mused) {
      lsa.tsw = st().tn;
      st().maxord = st().meth == 2 ? lsa.mxords : lsa.mxordn;
      st().jstart = -1;
    }
  }

  static STODA &st() { return qor::lsoda::Lsoda().stoda; }
  static lsa001_ &lsa() { return qor::lsoda::Lsoda().lsa; }
  double tn() const { return st().tn; }
  double *History(int j) { return yh_.data() + static_cast<size_t>(n_) * j; }
  std::vector<int> &frozen() { return frozen_; }
  std::vector<double> &ewt() { return ewt_; }
  SparseMatrix *matrix() { return wm_.get(); }

  int flag = 1;    // the discontinuity flag of the evaluations
  int steps = 0;   // the driver's step count
  double tl = 0.0; // the start of the last step

 private:
  struct MatrixDeleter {
    void operator()(SparseMatrix *m) const { FreeSparseMatrix(m); }
  };
  size_t Size() const { return static_cast<size_t>(n_); }

  void Weights(int tighten) {
    int itol = 2;
    ewset(&n_, &itol, rtol_.data(), atol_.data(), History(0), ewt_.data(), tighten);
  }

  // The driver's rule for the first step: from the tolerance, the size of
  // the derivative and the distance to tout, within tout and the maximum step.
  double InitialStep(double t, double tout) {
    const double tdist = std::fabs(tout - t);
    const double w0 = std::max(std::fabs(t), std::fabs(tout));
    double tol = rtol_[0];
    if (tol <= 0.0)
      for (int i = 0; i < n_; ++i)
        if (system_->y[i] != 0.0) tol = std::max(tol, atol_[0] / std::fabs(system_->y[i]));
    tol = std::min(std::max(tol, 100.0 * st().uround), 0.001);
    double sum = std::min(vmnorm(&n_, History(1), ewt_.data()), 1e18);
    sum = 1.0 / (tol * w0 * w0) + tol * sum * sum;
    double h0 = std::min(std::min(1.0 / std::sqrt(sum), tdist), maxStep_);
    return tout - t < 0.0 ? -h0 : h0;
  }

  GlobalSystem *system_;
  int n_;
  double maxStep_;
  std::vector<double> yh_, ewt_, savf_, acor_, ywork_, rtol_, atol_;
  std::vector<int> frozen_;
  std::unique_ptr<SparseMatrix, MatrixDeleter> wm_;
  int stepsSinceStart_ = 0;
};

}  // namespace qortest
#endif
