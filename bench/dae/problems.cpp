/*
 * Defines the benchmark's problems and the ways to run them: RunCore drives the integrator core
 * through qortest::BdfRun, continuing between output times. RunDriver wraps a problem as a circuit
 * (ProblemCircuit) and steps it through the host exports inside a DriverSession. RunBouncingBall
 * does the same for the ball and logs its impacts. Each run first restores the state at load
 * (FreshProcessState), zeroes the problem's evaluation counter and times only the integration with
 * CpuSeconds; Judge then turns the outputs and references into correct digits. The static
 * callbacks reach the current circuit and the impact log through function-local static pointers,
 * which are set before a session and cleared after it, so runs cannot overlap.
 */
#include "problems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "bdf_run.h"
#include "capture.h"
#include "model/circuit_descriptor.h"
#include "driver_circuits.h"
#include "problems/published_problems.h"
#include "quentorix_.h"
#include "runtime/qorutils.h"
#include "runtime/settings/registered_run_params.h"
#include "runtime/run_stats.h"
#include "solvers/bdf_integrator.h"
#include "solvers/consistent_init.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/dassl/ddassl.h"
#include "solvers/init_state.h"
#include "solvers/linear_analysis/jacobian_structure.h"
#include "solvers/sparse/sparse_matrix.h"

namespace qorbench {

namespace p = qortest::problems;

namespace {

// Output times first, 10·first, 100·first and so on up to last; the 1e-12 slack keeps the endpoint
// despite rounding in the repeated products, so 0.4 to 4e10 gives 12 times.
std::vector<double> Decades(double first, double last) {
  std::vector<double> t;
  for (double v = first; v <= last * (1 + 1e-12); v *= 10.0) t.push_back(v);
  return t;
}

// As Decades with a factor of two: 0.01 to 10.24 gives 11 times, since 0.01·2^10 = 10.24.
std::vector<double> Doublings(double first, double last) {
  std::vector<double> t;
  for (double v = first; v <= last * (1 + 1e-12); v *= 2.0) t.push_back(v);
  return t;
}

// The reference only where t equals end exactly; every other time gets an empty vector, which
// Judge skips.
std::vector<double> AtEnd(double t, double end, const std::vector<double> &reference) {
  return t == end ? reference : std::vector<double>{};
}

// The integrator keeps process-wide settings taken on its first use, as a
// model library serves one circuit per process; the benchmark runs several
// circuits in one process, so each run starts from the state at load.
void FreshProcessState() {
  qor::ResetBdfIntegrator();
  qor::ResetBdfStep();
  qor::ResetConsistentInit();
  qor::ResetInitState();
  qor::ResetDasslSupport();
  qor::ResetJacobianStructure();
}

// The driver-level circuit of one problem: the differential unknowns first,
// then the algebraic ones, as a generated circuit orders them; the residual
// maps back to the problem's own order.
struct ProblemCircuit {
  p::Problem problem;
  std::vector<int> order;  // circuit unknown k is problem unknown order[k]
  // Per circuit unknown, the problem's algebraic flag (0 for differential); the descriptor keeps a
  // pointer to this storage, so the object must stay in place and keep its size while the
  // descriptor is in use.
  std::vector<int> constraint;
  std::vector<double> y, yp, delta;
  QorCircuitDescriptor descriptor{};

  // The single circuit that the static Initialize and Residual serve; RunDriver sets it before the
  // session starts and resets it to null afterwards.
  static ProblemCircuit *&Current() {
    static ProblemCircuit *current = nullptr;
    return current;
  }
  // Pass 0 collects the unknowns whose algebraic flag is 0, pass 1 those whose flag is 1, each in
  // problem order; algebraic {1,0,0} gives order {1,2,0}.
  explicit ProblemCircuit(p::Problem pr) : problem(std::move(pr)) {
    const int n = problem.n;
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < n; ++i)
        if (problem.algebraic[static_cast<size_t>(i)] == pass) order.push_back(i);
    // The count of differential unknowns goes into the descriptor alongside n.
    int differential = 0;
    for (int i = 0; i < n; ++i) {
      constraint.push_back(problem.algebraic[static_cast<size_t>(order[static_cast<size_t>(i)])]);
      differential += constraint.back() == 0;
    }
    y.resize(static_cast<size_t>(n));
    yp.resize(static_cast<size_t>(n));
    delta.resize(static_cast<size_t>(n));
    descriptor = {"bench_", differential, n, n, 0, 0, 0, nullptr, 0, nullptr,
                  constraint.data(), nullptr, nullptr, &Initialize, nullptr, &Residual,
                  nullptr, nullptr, nullptr, nullptr};
  }
  // Writes the problem's initial values in circuit order; yp is not set here.
  static void Initialize(GlobalSystem *system, double *) {
    const ProblemCircuit &c = *Current();
    for (size_t k = 0; k < c.order.size(); ++k)
      system->y[k] = c.problem.y0[static_cast<size_t>(c.order[k])];
  }
  // Scatters y and yp from circuit order into problem order in the scratch vectors and mirrors y
  // into system->variables. It then calls the problem's residual with a local flag and gathers
  // delta back into circuit order; *ires is only handed to EnterEvaluation.
  static void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int *ires) {
    ProblemCircuit &c = *Current();
    qortest::driver_detail::EnterEvaluation(t, *ires);
    for (size_t k = 0; k < c.order.size(); ++k) {
      c.y[static_cast<size_t>(c.order[k])] = y[k];
      c.yp[static_cast<size_t>(c.order[k])] = yp[k];
      system->variables[k] = y[k];
    }
    int flag = 0;
    c.problem.residual(system, t, c.y.data(), c.yp.data(), c.delta.data(), &flag);
    for (size_t k = 0; k < c.order.size(); ++k) delta[k] = c.delta[static_cast<size_t>(c.order[k])];
    qortest::driver_detail::LeaveEvaluation(system);
  }
  // The inverse of the permutation, so outputs can be compared with references in problem order.
  std::vector<double> ProblemOrder(const double *circuitY) const {
    std::vector<double> out(order.size());
    for (size_t k = 0; k < order.size(); ++k) out[static_cast<size_t>(order[k])] = circuitY[k];
    return out;
  }
};

// One run through the exports in a scratch directory.
class DriverSession {
 public:
  // Makes a scratch directory from the mkdtemp template, falling back to the system temp path, and
  // registers the circuit. It builds file names under dir/name, sets the final time and
  // initialises the model; the initialisation is skipped if building the file names failed, and
  // ok_ holds whether both succeeded.
  DriverSession(const QorCircuitDescriptor *circuit, double printInterval, double maxStep,
                double tolerance, double finalTime) {
    char pattern[] = "/tmp/qor_bench_XXXXXX";
    const char *made = mkdtemp(pattern);
    dir_ = made != nullptr ? made : std::filesystem::temp_directory_path().string();
    QorRegisterCircuit(circuit);
    const std::string path = (std::filesystem::path(dir_) / circuit->name).string();
    ok_ = _constructFileNames(path.c_str(), nullptr) == 0;
    setfinaltime_(finalTime);
    ok_ = ok_ && STDSIMInitModel(0.0, printInterval, maxStep, tolerance, 0, 0, 0, 0, 8, 0, 0, 0,
                                 nullptr, nullptr) == 0;
  }
  // Unloads only if a global system exists, unregisters the circuit and removes the directory,
  // ignoring any error.
  ~DriverSession() {
    if (GetGlobalSystem() != nullptr) QORSignalModelUnload();
    QorRegisterCircuit(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool ok() const { return ok_; }
  // One host step; the failures of its last integration segment are added
  // (the counters start again at every restart).
  bool Step(double t, Figures *f) {
    // Once ok_ is false, no further host step is attempted.
    ok_ = ok_ && STDSIMdoAStep2(t, 0, 0, nullptr, nullptr) == 0;
    GlobalSystem *system = GetGlobalSystem();
    if (system != nullptr && system->implicitIntWork != nullptr) {
      f->errorTestFailures += system->implicitIntWork[13];
      f->convergenceFailures += system->implicitIntWork[14];
    }
    return ok_;
  }
  // Takes the totals kept by the global system; the storage kind is the one actually in use.
  void Collect(Figures *f) const {
    GlobalSystem *system = GetGlobalSystem();
    if (system == nullptr) return;
    f->steps = static_cast<long>(GetNumSteps(system));
    f->residualsIntegrator = static_cast<long>(GetNumFE(system));
    f->jacobians = static_cast<long>(GetNumJacs(system));
    f->storageKind = getusesparse_();
  }
  void Terminate() {
    if (ok_) ok_ = STDSIMTerminate() == 0;
  }

 private:
  std::string dir_;
  bool ok_ = false;
};

}  // namespace

// Process CPU time, so waiting and other processes are not counted.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

namespace {

// Accumulates the worst errors of outputs against their references.
struct Accuracy {
  double ratio;  // atol / rtol of the mixed measure
  double worstMixed = 0.0;
  double worstRelative = 0.0;
  double worstAbsolute = 0.0;
  // y must have at least ref.size() entries. With ratio 1e-2, a reference of 0 and an error of
  // 1e-6, the mixed measure is 1e-4. Zero references are left out of the relative measure only.
  void Add(const std::vector<double> &y, const std::vector<double> &ref) {
    for (size_t i = 0; i < ref.size(); ++i) {
      const double err = std::fabs(y[i] - ref[i]);
      worstMixed = std::max(worstMixed, err / (ratio + std::fabs(ref[i])));
      if (ref[i] != 0.0) worstRelative = std::max(worstRelative, err / std::fabs(ref[i]));
      worstAbsolute = std::max(worstAbsolute, err);
    }
  }
};

}  // namespace

void Judge(const std::vector<std::vector<double>> &outputs, const References &references,
           double ratio, double atol, Figures *f) {
  // A failed run gets NaN digits, which the CSV writes as empty fields.
  if (!f->completed) {
    f->scdMixed = f->scdRelative = f->maxErrorOverAtol = NAN;
    return;
  }
  Accuracy accuracy{ratio};
  // outputs[k] belongs to the k-th output time, the same index as references.
  for (size_t k = 0; k < outputs.size(); ++k)
    if (!references[k].empty()) accuracy.Add(outputs[k], references[k]);
  // An exact match gives a cap of 16 digits; a worst error of 3e-7 gives about 6.5.
  f->scdMixed = accuracy.worstMixed > 0 ? -std::log10(accuracy.worstMixed) : 16.0;
  f->scdRelative = accuracy.worstRelative > 0 ? -std::log10(accuracy.worstRelative) : 16.0;
  f->maxErrorOverAtol = accuracy.worstAbsolute / atol;
}

References ReferencesOf(const DaeProblem &problem) {
  References refs;
  for (double t : problem.outputTimes) refs.push_back(problem.reference(t));
  return refs;
}

// Computes a weighted RMS norm of yp0 over the differential unknowns only. The start is 1e-3 times
// the first output time, so a first time of 1 gives 1e-3; a norm of 1000 makes h·norm = 1 > 0.5,
// so h becomes 5e-4. Without differential unknowns the norm is 0 and h stays as it is.
double CommonInitialStep(const DaeProblem &problem, double rtol, double atol) {
  const p::Problem pr = problem.make();
  const double first = problem.outputTimes.front();
  double h = 1e-3 * first;
  double sum = 0.0;
  int counted = 0;
  for (int i = 0; i < pr.n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (pr.algebraic[k]) continue;
    const double r = pr.yp0[k] / (rtol * std::fabs(pr.y0[k]) + atol);
    sum += r * r;
    ++counted;
  }
  const double ypNorm = counted > 0 ? std::sqrt(sum / counted) : 0.0;
  if (ypNorm * h > 0.5) h = 0.5 / ypNorm;
  return h;
}

// The result has the first run's counts and the smallest CPU time of all repetitions; a repeats
// value of 1 or less means a single run.
Figures FastestOf(int repeats, const std::function<Figures()> &run) {
  Figures best = run();
  for (int k = 1; k < repeats; ++k) {
    const Figures f = run();
    if (f.cpuSeconds < best.cpuSeconds) best.cpuSeconds = f.cpuSeconds;
    // A run that depends on what the one before left behind is no benchmark.
    if (f.steps != best.steps || f.residualsCounted != best.residualsCounted ||
        f.jacobians != best.jacobians)
      std::fprintf(stderr, "warning: the counts of a %s run changed between repetitions\n",
                   best.level.c_str());
  }
  return best;
}

const std::vector<DaeProblem> &AllProblems() {
  // Built once, on the first call. Fields are positional: name, make, output times, reference,
  // then the driverLevel and eventDriven flags.
  static const std::vector<DaeProblem> problems = [] {
    std::vector<DaeProblem> list;
    std::vector<double> ten;
    for (int k = 1; k <= 10; ++k) ten.push_back(k);
    list.push_back({"quick_check_1", [] { return p::QuickCheck1::Make(true); }, ten,
                    [](double t) { return p::QuickCheck1::Exact(t); }});
    list.push_back({"quick_check_2", [] { return p::QuickCheck2::Make(); },
                    {0.01, 0.1, 1.0, 10.0, 100.0},
                    [](double t) { return p::QuickCheck2::Exact(t); }});
    list.push_back({"robertson_4e10", [] { return p::Robertson::Make(); }, Decades(0.4, 4e10),
                    [](double t) { return AtEnd(t, 4e10, p::Robertson::ReferenceAt4e10()); },
                    true});
    list.push_back({"robertson_1e11", [] { return p::Robertson::Make(); }, Decades(1.0, 1e11),
                    [](double t) { return AtEnd(t, 1e11, p::RobertsonReferenceAt1e11()); }});
    list.push_back({"akzo_nobel", [] { return p::AkzoNobel::Make(); }, {p::AkzoNobel::kEnd},
                    [](double t) {
                      return AtEnd(t, p::AkzoNobel::kEnd, p::AkzoNobel::ReferenceAtEnd());
                    }});
    list.push_back({"van_der_pol", [] { return p::VanDerPol::Make(); }, {p::VanDerPol::kEnd},
                    [](double t) {
                      return AtEnd(t, p::VanDerPol::kEnd, p::VanDerPol::ReferenceAtEnd());
                    }});
    list.push_back({"heat_2d", [] { return p::Heat2D::Make(); }, Doublings(0.01, 10.24),
                    [](double t) { return p::Heat2D::Exact(t); }, true});
    // The ball has no make, output times or reference; RunBouncingBall handles it.
    list.push_back({"bouncing_ball", nullptr, {}, nullptr, true, true});
    return list;
  }();
  return problems;
}

Figures RunCore(const DaeProblem &problem, double rtol, double atol, const CoreOptions &options,
                const References &references) {
  Figures f;
  f.level = "core";
  const p::Problem pr = problem.make();
  // A storageKind of -1 picks column-compressed storage (1) above 50 unknowns and dense (0)
  // otherwise.
  const int kind = options.storageKind >= 0 ? options.storageKind : pr.n > 50 ? 1 : 0;
  qortest::CaptureMessages quiet;
  FreshProcessState();
  qortest::BdfRun run(pr, kind);
  run.SetTolerances(rtol, atol);
  // Each option is switched on by a flag in info, with its value placed in the work arrays.
  if (options.initialStep > 0.0) {
    run.info[7] = 1;
    run.rwork[2] = options.initialStep;
  }
  run.info[8] = 1;
  run.iwork[2] = options.maxOrder;
  f.storageKind = run.matrix->kind;
  std::vector<std::vector<double>> outputs;
  outputs.reserve(problem.outputTimes.size());
  // Zeroed before the clock starts; this counter also includes residual calls made for Jacobians,
  // unlike iwork[11].
  p::Evaluations() = 0;
  const double start = CpuSeconds();
  f.completed = true;
  for (double tout : problem.outputTimes) {
    if (options.rule == OutputRule::StopTimes) run.SetStopTime(tout);
    int idid = 0;
    // A call ends after its step limit; the run goes on, as IDA's does.
    for (int calls = 0; calls < 20; ++calls) {
      idid = run.Next(tout);
      if (idid != -1) break;
    }
    // Only returns 2 and 3 count as having reached tout; any other return ends the run with its
    // flag, and Judge then reports no accuracy.
    if (idid != 3 && idid != 2) {
      f.completed = false;
      f.flag = idid;
      break;
    }
    outputs.push_back(run.y);
  }
  f.cpuSeconds = CpuSeconds() - start;
  f.steps = run.iwork[10];
  f.residualsIntegrator = run.iwork[11];
  f.jacobians = run.iwork[12];
  f.errorTestFailures = run.iwork[13];
  f.convergenceFailures = run.iwork[14];
  f.residualsCounted = p::Evaluations();
  // With rtol 0 (pure absolute control) the mixed measure uses a ratio of 1.
  Judge(outputs, references, rtol > 0 ? atol / rtol : 1.0, atol, &f);
  return f;
}

Figures RunDriver(const DaeProblem &problem, double tolerance, const References &references) {
  Figures f;
  f.level = "driver";
  FreshProcessState();
  ProblemCircuit circuit(problem.make());
  ProblemCircuit::Current() = &circuit;
  // The storage choice is made once per process (one circuit per library);
  // the benchmark runs several circuits, so it sets it for each.
  int kind = circuit.problem.n > 50 ? 1 : 0;
  setusesparse_(&kind);
  const double end = problem.outputTimes.back();
  std::vector<std::vector<double>> outputs;
  qortest::CaptureMessages quiet;
  p::Evaluations() = 0;
  const double start = CpuSeconds();
  {
    // The print interval and the maximum step are both the end time. The session lives in this
    // block, so its unload and directory removal fall inside the timed interval.
    DriverSession session(&circuit.descriptor, end, end, tolerance, end);
    f.completed = session.ok();
    for (double tout : problem.outputTimes) {
      if (!session.Step(tout, &f)) {
        f.completed = false;
        break;
      }
      // Read from the global system in circuit order and mapped back to problem order.
      outputs.push_back(circuit.ProblemOrder(GetGlobalSystem()->y));
    }
    session.Collect(&f);
    session.Terminate();
  }
  f.cpuSeconds = CpuSeconds() - start;
  f.residualsCounted = p::Evaluations();
  ProblemCircuit::Current() = nullptr;
  // rtol = atol = tolerance, so the mixed measure's ratio is 1.
  Judge(outputs, references, 1.0, tolerance, &f);
  return f;
}

namespace {

// The log that BallResidual appends to; it is null outside RunBouncingBall, and appends happen
// only while it is set.
std::vector<double> *&ImpactLog() {
  static std::vector<double> *log = nullptr;
  return log;
}

// The test ball, noting the time of every bounce (the free evaluation that
// reverses the falling speed).
void BallResidual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                  int *ires) {
  ++p::Evaluations();
  const double before = y[1];
  qortest::BouncingBall::Residual(system, t, y, yp, delta, ires);
  // An impact is a call during which the ball's residual turned y[1] from negative to positive.
  if (before < 0.0 && y[1] > 0.0 && ImpactLog() != nullptr) ImpactLog()->push_back(t);
}

}  // namespace

// Uses a copy of the ball's descriptor with only the residual replaced, and dense storage. It
// takes kBallHostSteps host steps of kBallHostStep and stops at the first failed step. The impact
// digits fill both scd fields; maxErrorOverAtol is left at 0.
Figures RunBouncingBall(double tolerance, std::vector<double> *impacts) {
  Figures f;
  f.level = "driver";
  FreshProcessState();
  int dense = 0;
  setusesparse_(&dense);
  QorCircuitDescriptor ball = *qortest::BouncingBall::Descriptor();
  ball.res = &BallResidual;
  impacts->clear();
  ImpactLog() = impacts;
  qortest::CaptureMessages quiet;
  p::Evaluations() = 0;
  const double start = CpuSeconds();
  {
    DriverSession session(&ball, kBallHostStep, kBallHostStep, tolerance, kBallEnd);
    f.completed = session.ok();
    for (int k = 1; k <= kBallHostSteps && f.completed; ++k)
      f.completed = session.Step(k * kBallHostStep, &f);
    session.Collect(&f);
    session.Terminate();
  }
  f.cpuSeconds = CpuSeconds() - start;
  f.residualsCounted = p::Evaluations();
  ImpactLog() = nullptr;
  f.scdRelative = f.scdMixed = ImpactDigits(*impacts);
  return f;
}

double ImpactDigits(const std::vector<double> &impacts) {
  double worst = 0.0;
  // Only the first five impacts are checked, each against ImpactTime(k); a worst relative error of
  // 2e-5 gives about 4.7 digits.
  for (size_t k = 0; k < impacts.size() && k < 5; ++k) {
    const double exact = qortest::BouncingBall::ImpactTime(static_cast<int>(k));
    worst = std::max(worst, std::fabs(impacts[k] - exact) / exact);
  }
  // Fewer than five impacts sets the worst error to 1, which gives 0 digits.
  if (impacts.size() < 5) worst = 1.0;
  return worst > 0 ? -std::log10(worst) : 16.0;
}

}  // namespace qorbench
