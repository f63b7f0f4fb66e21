// A whole run of the DAE driver on a test residual: a global system in a
// fresh directory (circuit <dir>/c_) with validated dynamic run flags, the
// print interval recorded, the DAE integrator chosen, and every record the
// output slot receives kept in order.
//
//   qortest::WholeRun run(problem, {.daskr = true, .tinc = 0.01});
//   int ok = run.Run(0.0, 0.16);       // DIntegrate from 0 to 0.16
//   run.Records()[k].t, .y             // what the output slot received
#ifndef QOR_TEST_WHOLE_RUN_H
#define QOR_TEST_WHOLE_RUN_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "problems/dae_problems.h"
#include "runtime/exit.h"
#include "runtime/qorutils.h"
#include "linalg/linpack.h"
#include "solvers/whole_run_driver.h"

namespace qortest {

struct Record {
  double t;
  std::vector<double> y;
};

struct WholeRunOptions {
  bool daskr = true;          // the Krylov integrator (else the BDF integrator)
  double tinc = 0.1;          // print interval
  int nstates = 0;            // explicit states first among the unknowns
  int variables = 4;
  double rtol = 1e-6;
  double atol = 1e-6;
  double hmax = 1e30;
  int discprint = 0;
  int outputmode = 0;
};

class WholeRun {
 public:
  WholeRun(const problems::Problem &p, const WholeRunOptions &o) : problem_(p), options_(o) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor_dint_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
    system_ = SetGlobalSystem(InitGlobalSystem(o.nstates, o.variables, p.n, 0));
    system_->slots.exit = &ModelQorExit;
    system_->slots.residual = p.residual;
    system_->slots.output = &Keep;
    ConstructFileNames(system_, (directory_ / "c_").c_str(), nullptr);
    ValidateRuntype(QOR_RUN_DYNAMIC);
    recordtinc_(o.tinc);
    setDAEsolver_(o.daskr ? 1 : 0);
    Records().clear();
  }
  ~WholeRun() {
    (void)qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); });
    FreeStateStatus();
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  WholeRun(const WholeRun &) = delete;
  WholeRun &operator=(const WholeRun &) = delete;

  GlobalSystem *system() const { return system_; }
  std::string Path(const std::string &name) const { return (directory_ / name).string(); }

  // DIntegrate from t0 to tfinal; the BDF integrator's IWORK and lengths as
  // its driver gives them. 1000 + status when the run ended in QorExit.
  int Run(double t0, double tfinal) {
    const int n = problem_.n;
    y = problem_.y0;
    yp = problem_.yp0;
    rtol.assign(static_cast<size_t>(n), options_.rtol);
    atol.assign(static_cast<size_t>(n), options_.atol);
    iwork.assign(static_cast<size_t>(n) + 21, 0);
    const int liw = n + 21;
    const int lrw = 40 + 9 * n + n * n;
    int result = 0;
    const int status = qor::GuardStatus("DIntegrate", [&] {
      result = DIntegrate(system_, options_.nstates, t0, tfinal, options_.tinc, y.data(),
                          yp.data(), options_.hmax, n, iwork.data(), d1mach(), rtol.data(),
                          atol.data(), options_.discprint, liw, lrw, 0, 0, options_.outputmode,
                          0, problem_.algebraic.data());
      return 0;
    });
    return status != 0 ? 1000 + status : result;
  }

  static std::vector<Record> &Records() {
    static std::vector<Record> records;
    return records;
  }
  std::vector<double> Times() const {
    std::vector<double> times;
    for (const Record &r : Records()) times.push_back(r.t);
    return times;
  }

  std::vector<double> y, yp, rtol, atol;
  std::vector<int> iwork;

 private:
  static void Keep(GlobalSystem *system, double t, double *y, double *, int *) {
    Records().push_back({t, std::vector<double>(y, y + system->numUnknowns)});
  }

  problems::Problem problem_;
  WholeRunOptions options_;
  std::filesystem::path directory_;
  GlobalSystem *system_ = nullptr;
};

}  // namespace qortest
#endif
