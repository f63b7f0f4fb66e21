#include "ida_runs.h"

#include <ida/ida.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "problems/dae_problems.h"
#include "linalg/linpack.h"

namespace qorbench {

namespace p = qortest::problems;

namespace {

// IDA's step limit per call, set to our integrator's.
constexpr long kStepLimit = 500000;

struct IdaUser {
  p::Problem problem;
  std::vector<double> rtol, atol;
  void *mem = nullptr;
  std::vector<double> perturbed;  // the residual at a perturbed point
};

int Residual(sunrealtype t, N_Vector yy, N_Vector yp, N_Vector rr, void *data) {
  auto *user = static_cast<IdaUser *>(data);
  int flag = 0;
  user->problem.residual(nullptr, t, N_VGetArrayPointer(yy), N_VGetArrayPointer(yp),
                         N_VGetArrayPointer(rr), &flag);
  return 0;
}

// Our tolerances are vectors per unknown: the weights 1 / (rtol |y| + atol).
int Weights(N_Vector y, N_Vector ewt, void *data) {
  auto *user = static_cast<IdaUser *>(data);
  const double *v = N_VGetArrayPointer(y);
  double *w = N_VGetArrayPointer(ewt);
  for (size_t i = 0; i < user->rtol.size(); ++i) {
    const double d = user->rtol[i] * std::fabs(v[i]) + user->atol[i];
    if (d <= 0.0) return -1;
    w[i] = 1.0 / d;
  }
  return 0;
}

// Column j of dF/dy + cj dF/dy' by a forward difference with increment del
// (rounded to what y_j + del represents); false when the column came out zero.
bool FormColumn(IdaUser *user, double t, double cj, int j, double del, double *y, double *yp,
                const double *r, double *column) {
  const int n = user->problem.n;
  del = (y[j] + del) - y[j];
  const double ysave = y[j], ypsave = yp[j];
  y[j] += del;
  yp[j] += cj * del;
  int flag = 0;
  double *e = user->perturbed.data();
  user->problem.residual(nullptr, t, y, yp, e, &flag);
  bool nonzero = false;
  for (int k = 0; k < n; ++k) {
    column[k] = (e[k] - r[k]) / del;
    nonzero = nonzero || column[k] != 0.0;
  }
  y[j] = ysave;
  yp[j] = ypsave;
  return nonzero;
}

// The iteration matrix dF/dy + cj dF/dy' by our integrator's difference
// quotient: increment sqrt(u) max(|y_j|, |h y'_j|, rtol |y_j| + atol) with
// the sign of h y'_j, from the residual IDA already holds. IDA's own rule
// takes max(sqrt(u) max(|y_j|, |h y'_j|), rtol |y_j| + atol), an increment
// up to 1/sqrt(u) times larger, and has no setting that changes it.
// For an unknown at zero with a small atol our increment can vanish in the
// rounding of the residual (Robertson's y3 at the start): the column comes
// out zero, the matrix singular, and our integrator rebuilds its matrix by
// separate y and y' perturbations. Here such a column is formed again with
// IDA's increment, which gives IDA a usable matrix in the same situation.
int OurDifferenceQuotient(sunrealtype t, sunrealtype cj, N_Vector yy, N_Vector yp, N_Vector rr,
                          SUNMatrix jac, void *data, N_Vector ewt, N_Vector, N_Vector) {
  auto *user = static_cast<IdaUser *>(data);
  double h = 0.0;
  IDAGetCurrentStep(user->mem, &h);
  IDAGetErrWeights(user->mem, ewt);
  const int n = user->problem.n;
  double *y = N_VGetArrayPointer(yy);
  double *ypd = N_VGetArrayPointer(yp);
  const double *r = N_VGetArrayPointer(rr);
  const double *w = N_VGetArrayPointer(ewt);
  const double squr = std::sqrt(d1mach());
  for (int j = 0; j < n; ++j) {
    const double scale = squr * std::max(std::fabs(y[j]), std::fabs(h * ypd[j]));
    const double sign = h * ypd[j] < 0.0 ? -1.0 : 1.0;
    double *column = SM_COLUMN_D(jac, j);
    if (!FormColumn(user, t, cj, j, sign * std::max(scale, squr / w[j]), y, ypd, r, column))
      FormColumn(user, t, cj, j, sign * std::max(scale, 1.0 / w[j]), y, ypd, r, column);
  }
  return 0;
}

// One IDA integrator with dense LU and our difference quotient, owning
// everything it allocates.
class IdaSession {
 public:
  IdaSession(p::Problem problem, double rtol, double atol) {
    user_.problem = std::move(problem);
    const int n = user_.problem.n;
    user_.rtol.assign(static_cast<size_t>(n), rtol);
    user_.atol.assign(static_cast<size_t>(n), atol);
    user_.perturbed.resize(static_cast<size_t>(n));
    SUNContext_Create(nullptr, &ctx_);
    yy_ = N_VNew_Serial(n, ctx_);
    yp_ = N_VNew_Serial(n, ctx_);
    id_ = N_VNew_Serial(n, ctx_);
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<size_t>(i);
      NV_Ith_S(yy_, i) = user_.problem.y0[k];
      NV_Ith_S(yp_, i) = user_.problem.yp0[k];
      NV_Ith_S(id_, i) = user_.problem.algebraic[k] ? 0.0 : 1.0;
    }
    mem_ = IDACreate(ctx_);
    user_.mem = mem_;
    IDAInit(mem_, &Residual, 0.0, yy_, yp_);
    IDASetUserData(mem_, &user_);
    IDAWFtolerances(mem_, &Weights);
    matrix_ = SUNDenseMatrix(n, n, ctx_);
    solver_ = SUNLinSol_Dense(yy_, matrix_, ctx_);
    IDASetLinearSolver(mem_, solver_, matrix_);
    // Consistent y0 and y'0 are given; algebraic unknowns stay out of the
    // error test, as ours leave them out.
    IDASetId(mem_, id_);
    IDASetSuppressAlg(mem_, SUNTRUE);
    IDASetMaxNumSteps(mem_, kStepLimit);
    IDASetJacFn(mem_, &OurDifferenceQuotient);
  }
  ~IdaSession() {
    IDAFree(&mem_);
    SUNLinSolFree(solver_);
    SUNMatDestroy(matrix_);
    N_VDestroy(yy_);
    N_VDestroy(yp_);
    N_VDestroy(id_);
    SUNContext_Free(&ctx_);
  }
  IdaSession(const IdaSession &) = delete;
  IdaSession &operator=(const IdaSession &) = delete;

  void *mem() const { return mem_; }
  void UseIdaDifferenceQuotient() { IDASetJacFn(mem_, nullptr); }

  // Integrates to tout; a call that ends at the step limit is continued, as
  // our runs continue theirs. Returns IDA's flag.
  int Solve(double tout, bool stopThere, double *tret) {
    if (stopThere) IDASetStopTime(mem_, tout);
    int flag = IDA_TOO_MUCH_WORK;
    for (int calls = 0; calls < 20 && flag == IDA_TOO_MUCH_WORK; ++calls)
      flag = IDASolve(mem_, tout, tret, yy_, yp_, IDA_NORMAL);
    return flag;
  }
  std::vector<double> Solution() const {
    const double *v = N_VGetArrayPointer(yy_);
    return {v, v + user_.problem.n};
  }
  void Restart(double t) { IDAReInit(mem_, t, yy_, yp_); }
  void Restart(double t, const std::vector<double> &y, const std::vector<double> &yp) {
    std::copy(y.begin(), y.end(), N_VGetArrayPointer(yy_));
    std::copy(yp.begin(), yp.end(), N_VGetArrayPointer(yp_));
    Restart(t);
  }

  // The counters since the last (re)start, added to f: residual calls outside
  // Jacobians as IDA counts them (its own difference quotients are in the
  // total, which the problem counts).
  void AddCounts(Figures *f) const {
    long v = 0;
    IDAGetNumSteps(mem_, &v), f->steps += v;
    IDAGetNumResEvals(mem_, &v), f->residualsIntegrator += v;
    IDAGetNumJacEvals(mem_, &v), f->jacobians += v;
    IDAGetNumErrTestFails(mem_, &v), f->errorTestFailures += v;
    IDAGetNumNonlinSolvConvFails(mem_, &v), f->convergenceFailures += v;
  }

 private:
  IdaUser user_;
  SUNContext ctx_ = nullptr;
  N_Vector yy_ = nullptr, yp_ = nullptr, id_ = nullptr;
  void *mem_ = nullptr;
  SUNMatrix matrix_ = nullptr;
  SUNLinearSolver solver_ = nullptr;
};

}  // namespace

Figures RunIdaCore(const DaeProblem &problem, double rtol, double atol, const IdaOptions &options,
                   const References &references) {
  Figures f;
  f.level = "core";
  IdaSession ida(problem.make(), rtol, atol);
  if (options.initialStep > 0.0) IDASetInitStep(ida.mem(), options.initialStep);
  IDASetMaxOrd(ida.mem(), options.maxOrder);
  if (!options.ourDifferenceQuotient) ida.UseIdaDifferenceQuotient();
  std::vector<std::vector<double>> outputs;
  outputs.reserve(problem.outputTimes.size());
  p::Evaluations() = 0;
  const double start = CpuSeconds();
  f.completed = true;
  for (double tout : problem.outputTimes) {
    double tret = 0.0;
    const int flag = ida.Solve(tout, options.rule == OutputRule::StopTimes, &tret);
    if (flag < 0) {
      f.completed = false;
      f.flag = flag;
      break;
    }
    outputs.push_back(ida.Solution());
  }
  f.cpuSeconds = CpuSeconds() - start;
  f.residualsCounted = p::Evaluations();
  ida.AddCounts(&f);
  Judge(outputs, references, rtol > 0 ? atol / rtol : 1.0, atol, &f);
  return f;
}

Figures RunIdaDriverLevel(const DaeProblem &problem, double tolerance,
                          const References &references) {
  Figures f;
  f.level = "driver";
  IdaSession ida(problem.make(), tolerance, tolerance);
  IDASetMaxOrd(ida.mem(), 5);
  std::vector<std::vector<double>> outputs;
  p::Evaluations() = 0;
  const double start = CpuSeconds();
  f.completed = true;
  for (double tout : problem.outputTimes) {
    double tret = 0.0;
    const int flag = ida.Solve(tout, true, &tret);
    // The counters start again at every restart: collect them first, also
    // from a failed segment.
    ida.AddCounts(&f);
    if (flag < 0) {
      f.completed = false;
      f.flag = flag;
      break;
    }
    outputs.push_back(ida.Solution());
    ida.Restart(tret);
  }
  f.cpuSeconds = CpuSeconds() - start;
  f.residualsCounted = p::Evaluations();
  Judge(outputs, references, 1.0, tolerance, &f);
  return f;
}

namespace {

// The test ball of our driver's benchmark as IDA sees it: h' = v, v' = -g,
// z = h (the algebraic unknown), the impact a root of h.
constexpr double kG = 9.81, kE = 0.8, kH0 = 1.0;

void BallResidual(GlobalSystem *, double, double *y, double *yp, double *delta, int *) {
  ++p::Evaluations();
  delta[0] = y[1] - yp[0];
  delta[1] = -kG - yp[1];
  delta[2] = y[2] - y[0];
}

int Height(sunrealtype, N_Vector yy, N_Vector, sunrealtype *g, void *) {
  g[0] = NV_Ith_S(yy, 0);
  return 0;
}

}  // namespace

Figures RunIdaBall(double tolerance, std::vector<double> *impacts) {
  Figures f;
  f.level = "rootfinding";
  impacts->clear();
  IdaSession ida(p::Problem{3, &BallResidual, {kH0, 0.0, kH0}, {0.0, -kG, 0.0}, {0, 0, 1}},
                 tolerance, tolerance);
  IDASetMaxOrd(ida.mem(), 5);
  IDARootInit(ida.mem(), 1, &Height);
  int falling = -1;
  IDASetRootDirection(ida.mem(), &falling);
  IDASetNoInactiveRootWarn(ida.mem());
  p::Evaluations() = 0;
  const double start = CpuSeconds();
  f.completed = true;
  for (int k = 1; k <= kBallHostSteps && f.completed; ++k) {
    const double tout = k * kBallHostStep;
    double tret = 0.0;
    for (;;) {
      const int flag = ida.Solve(tout, false, &tret);
      if (flag < 0) {
        f.completed = false;
        f.flag = flag;
        break;
      }
      if (flag != IDA_ROOT_RETURN) break;
      // The impact: the speed reverses with the restitution, and the
      // integration starts afresh there, as our driver restarts.
      impacts->push_back(tret);
      ida.AddCounts(&f);
      std::vector<double> y = ida.Solution();
      y[1] = -kE * y[1];
      ida.Restart(tret, y, {y[1], -kG, y[1]});
    }
  }
  ida.AddCounts(&f);
  f.cpuSeconds = CpuSeconds() - start;
  f.residualsCounted = p::Evaluations();
  f.scdRelative = f.scdMixed = f.completed ? ImpactDigits(*impacts) : NAN;
  return f;
}

}  // namespace qorbench
