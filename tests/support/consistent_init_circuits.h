// Small DAEs for the consistent initialisation, with known consistent values,
// installed in a test global system with validated run flags.
//
//   qortest::InitModel model(qortest::IndexOneCircuit::Sizes(), QOR_RUN_DYNAMIC);
//   qortest::SearchResult r = model.Search(kind, y, {0, 1});
//
// IndexOneCircuit   x' = -x + z, 0 = z - 2x - cos t (x explicit, z algebraic):
//                   at t = 0 with x = 1: z = 3, x' = 2.
// RobertsonCircuit  y1' = -0.04 y1 + 1e4 y2 y3, y2' = 0.04 y1 - 1e4 y2 y3 - 3e7 y2^2,
//                   0 = y1 + y2 + y3 - 1: at y = (1, 0): y3 = 0, y' = (-0.04, 0.04).
// SettlingPair      y1' = -(y1 - 3), y2' = y1 - y2: steady state (3, 3).
// DependentPair     x' = -x, 0 = z1 + z2 - x, 0 = 2 z1 + 2 z2 - 2 x: the algebraic
//                   columns are equal, so the plain Newton matrix has rank 2 of 3.
// NoRootCircuit     0 = z^2 + 1: no real solution.
// Each circuit writes its derivatives into variables 0.. so that a free
// evaluation at unchanged unknowns leaves the variables unchanged.
#ifndef QOR_TEST_CONSISTENT_INIT_CIRCUITS_H
#define QOR_TEST_CONSISTENT_INIT_CIRCUITS_H

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/qorutils.h"
#include "solvers/consistent_init.h"
#include "solvers/init_state.h"
#include "solvers/linear_analysis/jacobian_structure.h"
#include "linalg/linpack.h"

namespace qortest {

struct InitCircuitSizes {
  int explicitStates;
  int unknowns;
  QorResidualFn residual;
  std::vector<int> isConstraint;
};

// Residual flags seen, in order.
inline std::vector<int> &SeenFlags() {
  static std::vector<int> flags;
  return flags;
}

inline void Record(int *ires) { SeenFlags().push_back(*ires); }

struct IndexOneCircuit {
  static InitCircuitSizes Sizes() { return {1, 2, &Residual, {0, 1}}; }
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    Record(ires);
    const double xDot = -y[0] + y[1];
    system->variables[0] = xDot;
    delta[0] = xDot - yp[0];
    delta[1] = y[1] - 2.0 * y[0] - std::cos(t);
  }
};

struct RobertsonCircuit {
  static InitCircuitSizes Sizes() { return {2, 3, &Residual, {0, 0, 1}}; }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    Record(ires);
    const double f1 = -0.04 * y[0] + 1e4 * y[1] * y[2];
    const double f2 = 0.04 * y[0] - 1e4 * y[1] * y[2] - 3e7 * y[1] * y[1];
    system->variables[0] = f1;
    system->variables[1] = f2;
    delta[0] = f1 - yp[0];
    delta[1] = f2 - yp[1];
    delta[2] = y[0] + y[1] + y[2] - 1.0;
  }
};

struct SettlingPair {
  static InitCircuitSizes Sizes() { return {2, 2, &Residual, {0, 0}}; }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    Record(ires);
    const double f1 = -(y[0] - 3.0);
    const double f2 = y[0] - y[1];
    system->variables[0] = f1;
    system->variables[1] = f2;
    delta[0] = f1 - yp[0];
    delta[1] = f2 - yp[1];
  }
};

struct DependentPair {
  static InitCircuitSizes Sizes() { return {1, 3, &Residual, {0, 1, 1}}; }
  static void Residual(GlobalSystem *system, double, double *y, double *yp, double *delta,
                       int *ires) {
    Record(ires);
    system->variables[0] = -y[0];
    delta[0] = -y[0] - yp[0];
    delta[1] = y[1] + y[2] - y[0];
    delta[2] = 2.0 * y[1] + 2.0 * y[2] - 2.0 * y[0];
  }
};

struct NoRootCircuit {
  static InitCircuitSizes Sizes() { return {0, 1, &Residual, {1}}; }
  static void Residual(GlobalSystem *, double, double *y, double *, double *delta, int *ires) {
    Record(ires);
    delta[0] = y[0] * y[0] + 1.0;
  }
};

struct SearchResult {
  int status = -1;
  std::vector<double> y, yp;
  int64_t bdfCount = 0;
  int newtonFailures = 0;
  int64_t discontinuities = 0;
};

// A global system in a temporary directory (for the state titles), current
// for the object's lifetime, with the run type validated and the consistent
// initialisation in its state at load.
class InitModel {
 public:
  InitModel(const InitCircuitSizes &sizes, int runType) : sizes_(sizes) {
    char pattern[] = "/tmp/qor_init_XXXXXX";
    dir_ = mkdtemp(pattern);
    system_ = SetGlobalSystem(InitGlobalSystem(sizes.explicitStates, 8, sizes.unknowns, 0));
    system_->slots.exit = &ModelQorExit;
    system_->slots.residual = sizes.residual;
    ConstructFileNames(system_, (dir_ + "/circ").c_str(), nullptr);
    ValidateRuntype(runType);
    qor::ResetConsistentInit();
    qor::ResetJacobianStructure();
    qor::ResetInitState();
    SeenFlags().clear();
  }
  ~InitModel() {
    FreeStateStatus();  // the enable flags a Jacobian column may have created
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  InitModel(const InitModel &) = delete;
  InitModel &operator=(const InitModel &) = delete;

  GlobalSystem *system() const { return system_; }
  void WriteTitles(const std::string &text) const {
    std::ofstream(dir_ + "/circ.state", std::ios::binary) << text;
  }

  // One myaini call on y (y' starts at yp, zero when empty) with the matrix
  // kind (0 dense, 1 column-compressed); rtol = atol = tol.
  SearchResult Search(int kind, std::vector<double> y, std::vector<double> yp = {},
                      int options = 0, int initial = 1, double t = 0.0, double tol = 1e-10) {
    const int n = sizes_.unknowns;
    if (yp.empty()) yp.assign(static_cast<size_t>(n), 0.0);
    SparseMatrix *matrix = GetSparseMatrixPtr(n, n, kind);
    std::vector<double> rwork(64, 0.0), rtol(static_cast<size_t>(n), tol),
        atol(static_cast<size_t>(n), tol);
    std::vector<int> iwork(static_cast<size_t>(n) + 40, 0);
    int nStates = sizes_.explicitStates;
    int neq = n;
    double uround = d1mach();
    double runLength = 10.0;
    SearchResult r;
    myaini(system_, matrix, &nStates, &t, y.data(), yp.data(), &neq, rwork.data(), iwork.data(),
           &uround, rtol.data(), atol.data(), &runLength, &r.bdfCount, sizes_.isConstraint.data(),
           &r.newtonFailures, &r.discontinuities, options, &r.status, 0, initial);
    FreeSparseMatrix(matrix);
    r.y = y;
    r.yp = yp;
    return r;
  }

 private:
  InitCircuitSizes sizes_;
  std::string dir_;
  GlobalSystem *system_;
};

}  // namespace qortest
#endif
