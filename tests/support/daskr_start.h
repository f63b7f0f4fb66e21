// Drives the whole-run DAE integrator's step routine directly, on a test
// global system with a given residual: lays out RWORK and IWORK for the direct
// linear method as the entry does, makes the start of an integration (error
// weights, the first two history columns, the first step, psi), and then
// takes one step per call with the weights refreshed before each, as the
// entry's step loop does.
//
//   qortest::DaskrStart run(problem);          // dense difference matrix
//   run.SetTolerances({1e-6}, {1e-8});
//   run.Start(tout);                           // from run.t, run.y, run.yp
//   int idid = run.Step();                     // one ddstp_ call
//   run.Restart();                             // after idid 4: start at tdisc
//   run.Interpolate(x, y, yp);                 // inside the last step
#ifndef QOR_TEST_DASKR_START_H
#define QOR_TEST_DASKR_START_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "linearisation_circuits.h"
#include "problems/dae_problems.h"
#include "runtime/discontinuities/discontinuity.h"
#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_layout.h"

namespace qortest {

struct DaskrMatrix {
  bool banded = false;
  int ml = 0, mu = 0;
  DaskrJacobian jacobian = nullptr;  // none: finite differences
  int mxord = 5;
};

class DaskrStart {
  TestModel model_;  // first: the global system exists before anything else

 public:
  explicit DaskrStart(const problems::Problem &p, DaskrMatrix m = {})
      : model_(ModelSizes{p.n, 1, p.n, p.residual}),
        n(p.n),
        y(p.y0),
        yp(p.yp0),
        rtol(static_cast<size_t>(p.n), 1e-6),
        atol(static_cast<size_t>(p.n), 1e-6),
        info(qor::daskr::info::kLength, 0),
        ipar(30, 0),
        rpar(4, 0.0),
        yleft(static_cast<size_t>(p.n), 0.0),
        ypleft(static_cast<size_t>(p.n), 0.0),
        jacobian(m.jacobian) {
    namespace d = qor::daskr;
    options.neq = p.n;
    options.mxord = m.mxord;
    options.banded = m.banded;
    options.userJacobian = m.jacobian != nullptr;
    options.ml = m.ml;
    options.mu = m.mu;
    pointers = d::PlaceRealWork(options);
    rwork.assign(static_cast<size_t>(d::RealWorkLength(options)), 0.0);
    iwork.assign(static_cast<size_t>(d::IntegerWorkLengthWithFlag(options)), 0);
    iwork[d::iwork::ML] = m.ml;
    iwork[d::iwork::MU] = m.mu;
    iwork[d::iwork::MXORD] = m.mxord;
    iwork[d::iwork::MTYPE] = m.banded ? (options.userJacobian ? d::iwork::kBandByJac
                                                              : d::iwork::kBandByDifferences)
                                      : (options.userJacobian ? d::iwork::kDenseByJac
                                                              : d::iwork::kDenseByDifferences);
    iwork[d::iwork::LENPD] = d::MatrixWorkLength(options);
    iwork[d::iwork::LOCIWP] = d::PreconditionerIntegerPosition(options);
    info[d::info::kVectorTolerances] = 1;
    clear_is_sample_time();  // a fresh run has no sample pending
  }
  DaskrStart(const DaskrStart &) = delete;
  DaskrStart &operator=(const DaskrStart &) = delete;

  GlobalSystem *system() const { return model_.system(); }

  void SetTolerances(std::vector<double> r, std::vector<double> a) {
    if (r.size() == 1) r.assign(static_cast<size_t>(n), r[0]);
    if (a.size() == 1) a.assign(static_cast<size_t>(n), a[0]);
    rtol = std::move(r);
    atol = std::move(a);
  }

  // Named vectors inside RWORK (1-based pointers of the layout).
  double *R(int position) { return rwork.data() + position - 1; }
  double *wt() { return R(pointers.lwt); }
  double *phi() { return R(pointers.lphi); }
  double *phiColumn(int j) { return phi() + static_cast<size_t>(j - 1) * static_cast<size_t>(n); }
  double *psi() { return rwork.data() + qor::daskr::rwork::PSI; }
  double *wm() { return R(pointers.lwm); }
  double &cj() { return rwork[qor::daskr::rwork::CJ]; }
  int &iw(int index) { return iwork[static_cast<size_t>(index)]; }

  // The start of an integration at t towards tout: h0 > 0 is the first step,
  // otherwise it is chosen from the distance to tout and the derivative.
  void Start(double toutValue, double h0 = 0.0) {
    namespace d = qor::daskr;
    tout = toutValue;
    tn = t;
    Weights(y.data());
    uround = d1mach1_();
    rwork[d::rwork::ROUND] = uround;
    hmin = 4.0 * uround * std::max(std::fabs(t), std::fabs(tout));
    rwork[d::rwork::EPCON] = 0.33;
    rwork[d::rwork::SQRTN] = std::sqrt(static_cast<double>(n));
    rwork[d::rwork::RSQRTN] = 1.0 / rwork[d::rwork::SQRTN];
    const double tdist = std::fabs(tout - t);
    if (h0 <= 0.0) {
      h0 = 0.001 * tdist;
      const double ypnorm = ddwnrm_(&n, yp.data(), wt(), rpar.data(), ipar.data());
      if (ypnorm > 0.5 / h0) h0 = 0.5 / ypnorm;
      h0 = tout >= t ? h0 : -h0;
    }
    h = h0;
    rwork[d::rwork::H] = h;
    std::copy(y.begin(), y.end(), phiColumn(1));
    for (int i = 0; i < n; ++i) phiColumn(2)[i] = h * yp[static_cast<size_t>(i)];
    psi()[0] = h;
    psi()[1] = 2.0 * h;
    iwork[d::iwork::KOLD] = 1;
    info[d::info::kFirstCall] = 0;
  }

  // One step as the entry's loop takes it.
  int Step() {
    namespace d = qor::daskr;
    Weights(phiColumn(1));
    hmin = 4.0 * uround * std::max(std::fabs(tn), std::fabs(tout));
    double *rw = rwork.data();
    int *iw = iwork.data();
    ddstp_(system(), &tn, y.data(), yp.data(), &n, reinterpret_cast<void *>(jacobian), nullptr,
           &h, wt(), wt(), &info[d::info::kFirstCall], &idid, rpar.data(), ipar.data(), phi(),
           R(pointers.lsavr), rw + d::rwork::DELTA, R(pointers.le), wm(), iw,
           rw + d::rwork::ALPHA, rw + d::rwork::BETA, rw + d::rwork::GAMMA, psi(),
           rw + d::rwork::SIGMA, rw + d::rwork::CJ, rw + d::rwork::CJOLD, rw + d::rwork::HOLD,
           rw + d::rwork::S, &hmin, rw + d::rwork::ROUND, rw + d::rwork::EPLI,
           rw + d::rwork::SQRTN, rw + d::rwork::RSQRTN, rw + d::rwork::EPCON,
           iw + d::iwork::PHASE, iw + d::iwork::JCALC, &info[d::info::kJacobianFlag],
           iw + d::iwork::K, iw + d::iwork::KOLD, iw + d::iwork::NS, &nonneg,
           &info[d::info::kKrylov], &dnedd_, &tdisc, &smallest, &largest, bdf, &tout, &tleft,
           yleft.data(), ypleft.data());
    rwork[d::rwork::H] = h;
    rwork[d::rwork::TN] = tn;
    t = tn;
    return idid;
  }

  // After idid 4 the driver restarts the integration at the restart time
  // from the state the step left there.
  void Restart(double toutValue) {
    t = tdisc;
    Start(toutValue);
  }

  // Steps until tn reaches tend or a step fails or locates a discontinuity.
  int StepTo(double tend, int maxSteps = 100000) {
    for (int i = 0; i < maxSteps; ++i) {
      const int r = Step();
      if (r != 1 || tn >= tend) return r;
    }
    return 0;
  }

  void Interpolate(double x, std::vector<double> &yo, std::vector<double> &ypo) {
    yo.resize(static_cast<size_t>(n));
    ypo.resize(static_cast<size_t>(n));
    ddatrp_(&tn, &x, yo.data(), ypo.data(), &n, &iwork[qor::daskr::iwork::KOLD], phi(), psi());
  }

  int64_t Steps() const {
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
  std::vector<int> ipar;
  std::vector<double> rpar;
  qor::daskr::LayoutOptions options;
  qor::daskr::RworkPointers pointers{};
  double tn = 0.0, h = 0.0, hmin = 0.0, uround = 0.0, tout = 0.0;
  double tdisc = 1e30, tleft = 0.0;
  std::vector<double> yleft, ypleft;
  int idid = 0;
  int nonneg = 0;
  double smallest = 1e30, largest = -1e30;
  int64_t bdf[5] = {0, 0, 0, 0, 0};
  DaskrJacobian jacobian;

 private:
  void Weights(double *from) {
    int iwt = 1;
    int ier = 0;
    ddawts_(&n, &iwt, rtol.data(), atol.data(), from, wt(), rpar.data(), ipar.data());
    dinvwt_(&n, wt(), &ier);
  }
};

}  // namespace qortest
#endif
