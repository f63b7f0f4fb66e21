// Calls the whole-run DAE integrator's entry the way a driver does, on a test
// global system with a given residual: INFO, the tolerances and the work
// arrays sized by the integrator's own layout (IWORK one word longer, for the
// pending-discontinuity flag), the statistics the step keeps, and the state
// just left of a discontinuity.
//
//   qortest::DaskrRun run(problem);        // direct method, dense differences
//   run.info[1] = 1; run.rtol = ...;       // options before the first call
//   run.Size();                            // LRW, LIW from the options
//   int idid = run.Call(tout);             // one ddaskr_ call (1000 + status
//                                          // when the run ended in QorExit)
#ifndef QOR_TEST_DASKR_RUN_H
#define QOR_TEST_DASKR_RUN_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "linearisation_circuits.h"
#include "problems/dae_problems.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace qortest {

class DaskrRun {
  TestModel model_;  // first: the global system exists before anything else

 public:
  explicit DaskrRun(const problems::Problem &p)
      : model_(ModelSizes{p.n, 1, p.n, p.residual}),
        n(p.n),
        y(p.y0),
        yp(p.yp0),
        info(qor::daskr::info::kLength, 0),
        rtol(static_cast<size_t>(p.n), 1e-6),
        atol(static_cast<size_t>(p.n), 1e-6),
        rpar(4, 0.0),
        ipar(30, 0),
        yleft(static_cast<size_t>(p.n), 0.0),
        ypleft(static_cast<size_t>(p.n), 0.0) {
    info[qor::daskr::info::kVectorTolerances] = 1;
    clear_is_sample_time();  // a fresh run has no sample pending
    Size();
  }
  // Krylov runs derive from it and may be held as a DaskrRun.
  virtual ~DaskrRun() = default;
  DaskrRun(const DaskrRun &) = delete;
  DaskrRun &operator=(const DaskrRun &) = delete;

  GlobalSystem *system() const { return model_.system(); }

  // The layout the entry derives from INFO and IWORK(1..3).
  qor::daskr::LayoutOptions Layout() const {
    namespace d = qor::daskr;
    d::LayoutOptions o;
    o.neq = n;
    o.mxord = info[d::info::kUseMxord] == 1 && !iwork.empty() ? iwork[d::iwork::MXORD] : 5;
    o.banded = info[d::info::kBanded] == 1;
    o.userJacobian = info[d::info::kUserJacobian] == 1;
    o.excludeAlgebraic = info[d::info::kExcludeAlgebraic] == 1;
    o.nrt = std::max(nrt, 0);
    o.constraints = info[d::info::kConstraints] == 1 || info[d::info::kConstraints] == 3;
    o.initialWithId = info[d::info::kInitialCondition] == 1;
    o.krylov = info[d::info::kKrylov] == 1;
    if (o.krylov && !iwork.empty()) {
      const bool given = info[d::info::kKrylovParameters] == 1;
      o.maxl = given ? iwork[d::iwork::MAXL] : std::min(5, n);
      o.kmp = given ? iwork[d::iwork::KMP] : o.maxl;
      o.lenwp = iwork[d::iwork::LENWP];
      o.leniwp = iwork[d::iwork::LENIWP];
      o.banded = false;
    }
    if (o.banded && !iwork.empty()) {
      o.ml = iwork[d::iwork::ML];
      o.mu = iwork[d::iwork::MU];
    }
    return o;
  }
  // Exactly the lengths demanded, IWORK with the flag word behind them.
  void Size() {
    namespace d = qor::daskr;
    const d::LayoutOptions o = Layout();
    lrw = d::RealWorkLength(o);
    liw = d::IntegerWorkLengthWithFlag(o);
    rwork.resize(static_cast<size_t>(lrw), 0.0);
    std::vector<int> keep = iwork;
    iwork.assign(static_cast<size_t>(liw), 0);
    // The options the caller set before sizing: ML, MU, MXORD and the Krylov
    // parameters with the preconditioner's work lengths.
    for (size_t i = 0; i < keep.size() && i < iwork.size(); ++i) {
      if (i < 3 || (i >= d::iwork::MAXL && i <= d::iwork::LENIWP)) iwork[i] = keep[i];
    }
  }

  // One call towards tout; the status of the exit path plus 1000 when the
  // run was ended through QorExit.
  int Call(double tout) {
    int code = 0;
    const int status = qor::GuardStatus("ddaskr_", [&] {
      ddaskr_(system(), nullptr, &n, &t, y.data(), yp.data(), &tout, info.data(), rtol.data(),
              atol.data(), &idid, rwork.data(), &lrw, iwork.data(), &liw, rpar.data(),
              ipar.data(), jac, psol, rt, &nrt, jroot.data(), &smallest, &largest, bdf,
              &tleft, yleft.data(), ypleft.data());
      code = idid;
      return 0;
    });
    return status == 0 ? code : 1000 + status;
  }

  int Nst() const { return iwork[qor::daskr::iwork::NST]; }

  int n;
  double t = 0.0;
  std::vector<double> y, yp;
  std::vector<int> info;
  std::vector<double> rtol, atol;
  std::vector<double> rwork;
  std::vector<int> iwork;
  std::vector<double> rpar;
  std::vector<int> ipar;
  int lrw = 0, liw = 0;
  // The callbacks handed to the entry; root functions with nrt > 0 need
  // jroot resized to nrt before the call.
  void *jac = nullptr;
  void *psol = nullptr;
  void *rt = nullptr;
  int nrt = 0;
  std::vector<int> jroot = std::vector<int>(1, 0);
  int idid = 0;
  double tleft = 0.0;
  std::vector<double> yleft, ypleft;
  double smallest = 1e30, largest = -1e30;
  int64_t bdf[5] = {0, 0, 0, 0, 0};
};

}  // namespace qortest
#endif
