// The same published problems through SUNDIALS IDA with matched settings,
// side by side with our integrator: one row per problem, tolerance and level
// with both solvers' figures and the ratios ours / IDA. Built only with
// -DQOR_BENCH_IDA=ON (libsundials-dev installed by hand).
#include <ida/ida.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "problems.h"

namespace {

struct IdaUser {
  qortest::problems::Problem problem;
  std::vector<double> rtol, atol;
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

// driverLevel: a fresh start (IDAReInit) at every host time, as our driver
// restarts at order 1 at every host step.
qorbench::Figures RunIda(const qorbench::DaeProblem &problem, double rtol, double atol,
                         bool driverLevel) {
  qorbench::Figures f;
  f.level = driverLevel ? "driver" : "core";
  IdaUser user{problem.make(), {}, {}};
  const int n = user.problem.n;
  user.rtol.assign(static_cast<size_t>(n), rtol);
  user.atol.assign(static_cast<size_t>(n), atol);
  SUNContext ctx = nullptr;
  SUNContext_Create(nullptr, &ctx);
  N_Vector yy = N_VNew_Serial(n, ctx), yp = N_VNew_Serial(n, ctx), id = N_VNew_Serial(n, ctx);
  for (int i = 0; i < n; ++i) {
    NV_Ith_S(yy, i) = user.problem.y0[static_cast<size_t>(i)];
    NV_Ith_S(yp, i) = user.problem.yp0[static_cast<size_t>(i)];
    NV_Ith_S(id, i) = user.problem.algebraic[static_cast<size_t>(i)] ? 0.0 : 1.0;
  }
  void *mem = IDACreate(ctx);
  IDAInit(mem, &Residual, 0.0, yy, yp);
  IDASetUserData(mem, &user);
  IDAWFtolerances(mem, &Weights);
  SUNMatrix a = SUNDenseMatrix(n, n, ctx);
  SUNLinearSolver ls = SUNLinSol_Dense(yy, a, ctx);
  IDASetLinearSolver(mem, ls, a);
  IDASetId(mem, id);
  IDASetSuppressAlg(mem, SUNTRUE);
  IDASetMaxOrd(mem, 5);
  IDASetMaxStep(mem, problem.outputTimes.back());
  IDASetMaxNumSteps(mem, 1000000);

  double worstMixed = 0.0, worstRelative = 0.0, worstAbsolute = 0.0;
  const double ratio = rtol > 0 ? atol / rtol : 1.0;
  long steps = 0, res = 0, jac = 0, etf = 0, cvf = 0;
  auto collect = [&] {
    long v = 0;
    IDAGetNumSteps(mem, &v), steps += v;
    IDAGetNumResEvals(mem, &v), res += v;
    IDAGetNumLinResEvals(mem, &v), res += v;
    IDAGetNumJacEvals(mem, &v), jac += v;
    IDAGetNumErrTestFails(mem, &v), etf += v;
    IDAGetNumNonlinSolvConvFails(mem, &v), cvf += v;
  };
  const std::clock_t start = std::clock();
  f.completed = true;
  for (double tout : problem.outputTimes) {
    IDASetStopTime(mem, tout);
    double tret = 0.0;
    if (IDASolve(mem, tout, &tret, yy, yp, IDA_NORMAL) < 0) {
      f.completed = false;
      break;
    }
    const std::vector<double> ref = problem.reference(tout);
    for (size_t i = 0; i < ref.size(); ++i) {
      const double err = std::fabs(NV_Ith_S(yy, i) - ref[i]);
      worstMixed = std::max(worstMixed, err / (ratio + std::fabs(ref[i])));
      if (ref[i] != 0.0) worstRelative = std::max(worstRelative, err / std::fabs(ref[i]));
      worstAbsolute = std::max(worstAbsolute, err);
    }
    if (driverLevel) {
      collect();
      IDAReInit(mem, tret, yy, yp);
    }
  }
  if (!driverLevel) collect();
  f.cpuSeconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  f.steps = steps;
  f.residualsIntegrator = res;
  f.residualsCounted = res;
  f.jacobians = jac;
  f.errorTestFailures = etf;
  f.convergenceFailures = cvf;
  // A run that stopped early has no accuracy to report.
  f.scdMixed = !f.completed ? NAN : worstMixed > 0 ? -std::log10(worstMixed) : 16.0;
  f.scdRelative = !f.completed ? NAN : worstRelative > 0 ? -std::log10(worstRelative) : 16.0;
  f.maxErrorOverAtol = worstAbsolute / atol;
  IDAFree(&mem);
  SUNLinSolFree(ls);
  SUNMatDestroy(a);
  N_VDestroy(yy);
  N_VDestroy(yp);
  N_VDestroy(id);
  SUNContext_Free(&ctx);
  return f;
}

double Ratio(double ours, double theirs) { return theirs != 0 ? ours / theirs : 0.0; }

void Row(const std::string &name, const std::string &tol, const qorbench::Figures &o,
         const qorbench::Figures &i) {
  std::printf("%-16s %-7s %-6s | steps %6ld %6ld (%.2f) | res %7ld %7ld (%.2f) | jac %5ld %5ld "
              "(%.2f) | etf %4ld %4ld | cvf %4ld %4ld | scd %6.2f %6.2f | cpu %.4f %.4f (%.2f)%s\n",
              name.c_str(), tol.c_str(), o.level.c_str(), o.steps, i.steps,
              Ratio(o.steps, i.steps), o.residualsCounted, i.residualsCounted,
              Ratio(o.residualsCounted, i.residualsCounted), o.jacobians, i.jacobians,
              Ratio(o.jacobians, i.jacobians), o.errorTestFailures, i.errorTestFailures,
              o.convergenceFailures, i.convergenceFailures, o.scdMixed, i.scdMixed, o.cpuSeconds,
              i.cpuSeconds, Ratio(o.cpuSeconds, i.cpuSeconds),
              o.completed && i.completed ? "" : "  (a run did not complete)");
}

}  // namespace

int main() {
  std::printf("Each pair of figures is ours, then IDA's; ratios in brackets are ours / IDA.\n\n");
  for (const qorbench::DaeProblem &problem : qorbench::AllProblems()) {
    if (problem.eventDriven) continue;  // the ball's restarts need our driver
    struct Setting {
      std::string label;
      double rtol, atol;
    };
    std::vector<Setting> settings = {{"1e-4", 1e-4, 1e-4}, {"1e-6", 1e-6, 1e-6},
                                     {"1e-8", 1e-8, 1e-8}};
    if (problem.name.rfind("quick_check", 0) == 0) settings.insert(settings.begin(), {"a1e-3", 0.0, 1e-3});
    for (const Setting &s : settings) {
      Row(problem.name, s.label, qorbench::RunCore(problem, s.rtol, s.atol),
          RunIda(problem, s.rtol, s.atol, false));
      if (problem.driverLevel && s.rtol > 0)
        Row(problem.name, s.label, qorbench::RunDriver(problem, s.rtol),
            RunIda(problem, s.rtol, s.atol, true));
    }
  }
  std::printf(
      "\nKnown structural differences (not faults):\n"
      "- one extra residual evaluation per accepted step (our checking evaluation);\n"
      "- a cold start with a consistent-start search at every host step at the driver level;\n"
      "- our corrector's convergence weights (tighter than IDA under mixed control, looser for\n"
      "  small components under relative control when a tolerance exceeds 1e-5);\n"
      "- after a corrector failure we take h/10 and return, where IDA retries with h/4;\n"
      "- our error norm divides by the number of differential unknowns, IDA's by n;\n"
      "- IDA's residual count includes its difference-quotient Jacobian evaluations.\n");
  return 0;
}
