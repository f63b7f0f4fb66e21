// Small test circuits for the linearisation and the linear-analysis request,
// installed in a test global system, with what each evaluation saw recorded.
//
//   qortest::TestModel model(qortest::ChainCircuit::Sizes());   // current system
//   qortest::ChainCircuit::State().fixedControl = true;         // variants
//   qortest::SetRequest({...});                                 // request without a file
//
// ChainCircuit: 2 explicit states x1, x2 and one algebraic unknown x3, 42
// variables, submodels in this order:
//   scatter         variables 0, 1, 2 := x1, x2, x3
//   1  row 1        var 10 := -x1                       (x1' = -x1)
//   2  control      var 12 := 2 x1                      (v, skipped when fixedControl)
//   3  row 2        var 11 := v - x2                    (x2' = v - x2)
//   4  algebraic    var 20 := x3 - x1 x2                (0 = x3 - x1 x2)
//   5  observers    var 40 := 3 x1 + 5 v + 7 x2', var 41 := x3
// residual (var 10 - x1', var 11 - x2', var 20). While its flag is 5 it calls
// DPerturbIfNecessary after the scatter and after every submodel, as a
// generated circuit does.
//
// PolynomialCircuit: F = f(y) - y' with f1 = y1^2 y2, f2 = y2^3 - y3,
// f3 = y1 y3^4.
#ifndef QOR_TEST_LINEARISATION_CIRCUITS_H
#define QOR_TEST_LINEARISATION_CIRCUITS_H

#include <vector>

#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_request.h"
#include "solvers/linear_analysis/la_linearise.h"

namespace qortest {

struct ModelSizes {
  int explicitStates;
  int variables;
  int unknowns;
  QorResidualFn residual;
};

// A global system of the given sizes, current for the object's lifetime, with
// the test residual in its slot.
class TestModel {
 public:
  explicit TestModel(const ModelSizes &sizes)
      : system_(SetGlobalSystem(
            InitGlobalSystem(sizes.explicitStates, sizes.variables, sizes.unknowns, 0))) {
    system_->slots.exit = &ModelQorExit;
    system_->slots.residual = sizes.residual;
  }
  ~TestModel() {
    FreeStateStatus();  // the enable flags a Jacobian column may have created
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
  }
  TestModel(const TestModel &) = delete;
  TestModel &operator=(const TestModel &) = delete;
  GlobalSystem *system() const { return system_; }

 private:
  GlobalSystem *system_;
};

// The parts of a request the linearisation reads, set without a file.
struct Request {
  int unknowns;
  std::vector<int> fixedUnknowns;
  std::vector<int> controls;
  std::vector<int> observers;
};

inline void SetRequest(const Request &r) {
  qor::LADetails &la = qor::LARequest();
  la.LA_states.assign(static_cast<size_t>(r.unknowns), 1);
  for (int i : r.fixedUnknowns) la.LA_states[static_cast<size_t>(i)] = 0;
  la.num_fixed = static_cast<int>(r.fixedUnknowns.size());
  la.LA_control = r.controls;
  la.num_control = static_cast<int>(r.controls.size());
  la.LA_observer = r.observers;
  la.num_observer = static_cast<int>(r.observers.size());
}

// What one residual evaluation saw.
struct Evaluation {
  int entryFlag;
  int flagAtEnd;
  int perturbationCall;
  std::vector<double> y;
  std::vector<double> yp;
  double controlAtRow1;  // v as the first submodel saw it
  double controlAtRow2;  // v as the third submodel saw it
  double perturb;        // PERTURB and PERTURB_SIGN during the evaluation
  double sign;
};

class ChainCircuit {
 public:
  static constexpr int kX1 = 0, kX2 = 1, kX3 = 2;
  static constexpr int kRow1 = 10, kRow2 = 11, kControl = 12, kAlgebraic = 20;
  static constexpr int kObserverW = 40, kObserverX3 = 41;

  struct Data {
    bool fixedControl = false;
    std::vector<Evaluation> evaluations;
  };
  static Data &State() {
    static Data data;
    return data;
  }
  static ModelSizes Sizes() { return {2, 42, 3, &Residual}; }

  static void Residual(GlobalSystem * /*system*/, double /*t*/, double *y, double *yp,
                       double *delta, int *ires) {
    Data &data = State();
    const int entry = *ires;
    int flag = entry;
    auto perturbIfNecessary = [&flag] {
      if (flag == 5) DPerturbIfNecessary(&flag);
    };
    Evaluation seen{entry, 0, PerturbationCall(), {y, y + 3}, {yp, yp + 3}, 0.0, 0.0,
                    qor::LinearisationPerturbation().PERTURB,
                    qor::LinearisationPerturbation().PERTURB_SIGN};

    for (int i = 0; i < 3; ++i) SetVar(i, y[i]);
    perturbIfNecessary();
    seen.controlAtRow1 = GetVar(kControl);
    SetVar(kRow1, -GetVar(kX1));
    perturbIfNecessary();
    if (!data.fixedControl) SetVar(kControl, 2.0 * GetVar(kX1));
    perturbIfNecessary();
    seen.controlAtRow2 = GetVar(kControl);
    SetVar(kRow2, GetVar(kControl) - GetVar(kX2));
    perturbIfNecessary();
    SetVar(kAlgebraic, GetVar(kX3) - GetVar(kX1) * GetVar(kX2));
    perturbIfNecessary();
    SetVar(kObserverW, 3.0 * GetVar(kX1) + 5.0 * GetVar(kControl) + 7.0 * yp[1]);
    SetVar(kObserverX3, GetVar(kX3));
    perturbIfNecessary();

    delta[0] = GetVar(kRow1) - yp[0];
    delta[1] = GetVar(kRow2) - yp[1];
    delta[2] = GetVar(kAlgebraic);
    seen.flagAtEnd = flag;
    data.evaluations.push_back(seen);
  }
};

class PolynomialCircuit {
 public:
  static int &Evaluations() {
    static int count = 0;
    return count;
  }
  static ModelSizes Sizes() { return {3, 3, 3, &Residual}; }
  static void Residual(GlobalSystem * /*system*/, double /*t*/, double *y, double *yp,
                       double *delta, int * /*ires*/) {
    ++Evaluations();
    delta[0] = y[0] * y[0] * y[1] - yp[0];
    delta[1] = y[1] * y[1] * y[1] - y[2] - yp[1];
    delta[2] = y[0] * y[2] * y[2] * y[2] * y[2] - yp[2];
  }
};

}  // namespace qortest
#endif
