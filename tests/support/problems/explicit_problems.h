// Explicit test models y' = f(t, y) with analytic solutions, as circuits for
// the explicit and fixed-step integrators (register one, or build its run
// with explicit_run.h):
//
//   Exponential   y' = lambda y, y(0) = 1: y = e^(lambda t)    (lambda settable)
//   Riccati       y' = -2 t y^2, y(0) = 1: y = 1 / (1 + t^2)   (f depends on t)
//   Square        y' = t^2, y(0) = 0: y = t^3 / 3              (f independent of y)
//   Oscillator    x1' = x2, x2' = -w^2 x1 - 2 zeta w x2 from x = (1, 0):
//                 x1 = e^(-a t) (cos wd t + (a / wd) sin wd t),
//                 x2 = -e^(-a t) (w^2 / wd) sin wd t, a = zeta w,
//                 wd = w sqrt(1 - zeta^2); harmonic (w = 1, zeta = 0) unless set.
//   LinearisedPair, ComputedControl, LinearPair: for the linearisation (below).
//   LinearFour, LinearThree  y' = A y with a column routine (iteration matrix)
//   StiffCosine  y' = -1000 (y - cos t) - sin t, y(0) = 1: y = cos t (stiff)
//   DecayAndHold y1' = -y1 beside y2' = 0 exactly (held states)
//   Robertson    the LSODA demonstration problem (stiff kinetics)
//   VanDerPolMu3 the LSODE demonstration problem 1: x'' = 3 (1 - x^2) x' - x
//   VanDerPolScaled the test set's scaled Van der Pol, eps = 1e-6
//                (published_problems.h: problem and reference)
//   Hires        the published stiff test set's HIRES, 8 equations
//   TimeEventLag y' = (u - y) / 0.5, u steps from 0 to 1 at t = 1 (distim_)
//   Sampler      y' = 1, asking for a sample every 0.1 s (qorsample_)
//   AlwaysCrossing y' = -y reporting a crossing (disloc_) in every checking
//                evaluation; resets its state negligibly when free
//   PanicAsker   y' = -y asking for a panic step reduction (stepdn_) in
//                every second checking evaluation
//
// The last four run the discontinuity protocol of a generated circuit around
// one submodel (the record's flags, then resdis with its ring messages).
//
// Every circuit has as many variables as states and copies its states into
// them at each evaluation (so the results file holds them), and calls the
// evaluation hook, through which a test watches or steers the evaluations.
#ifndef QOR_TEST_PROBLEMS_EXPLICIT_PROBLEMS_H
#define QOR_TEST_PROBLEMS_EXPLICIT_PROBLEMS_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "model/circuit_descriptor.h"
#include "published_problems.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_linearise_explicit.h"

namespace qortest::explicit_problems {

// Called at the start of every evaluation of any circuit here with the
// evaluation's system, time and states; empty unless a test sets it.
using EvaluationHookFn = std::function<void(GlobalSystem *, double, const double *)>;
inline EvaluationHookFn &EvaluationHook() {
  static EvaluationHookFn hook;
  return hook;
}

// Evaluations of the explicit-derivatives slot since last cleared.
inline long &Evaluations() {
  static long count = 0;
  return count;
}

namespace detail {

// The protocol a generated circuit runs around one submodel call: the record
// opened at t with both its flags set to the evaluation's flag, the submodel
// (body, which may call the discontinuity services), then the flag the
// submodel left merged into the evaluation's flag by resdis, which also
// writes the discontinuity ring message "<name> instance 1 ...".
template <class Body>
inline void AsSubmodel(const char *name, double t, int *ires, Body &&body) {
  SetTimeAtThisStep(t);
  int *oldFlag = nullptr, *newFlag = nullptr;
  GetFlagAddresses(&oldFlag, &newFlag);
  const int entry = *ires;
  int flag = entry;
  int panicLogged = 0;
  *oldFlag = flag;
  *newFlag = flag;
  body();
  if (flag <= QOR_DISCON_CHECKING) flag = getnfg_();
  resdis(ires, &flag, &entry, name, 1, &panicLogged);
}

inline void EnterEvaluation(GlobalSystem *system, double t, const double *y, int n) {
  ++Evaluations();
  if (EvaluationHook()) EvaluationHook()(system, t, y);
  for (int i = 0; i < n && i < system->numVariables; ++i) system->variables[i] = y[i];
}

// The descriptor of an explicit circuit: Circuit::kName, Circuit::kStates
// states, no algebraic unknown, Circuit::Start for the initial states and
// Circuit::Derivatives in the explicit-derivatives slot (Circuit::Column in
// the column slot when it has one). A circuit with variables of its own
// beyond the states gives Circuit::kVariables and may name fixed ones in
// Circuit::kFixed; its Start and Derivatives then take the system (and the
// evaluation flag) too.
template <class Circuit>
struct ExplicitCircuit {
  static constexpr int Variables() {
    if constexpr (requires { Circuit::kVariables; }) return Circuit::kVariables;
    return Circuit::kStates;
  }
  static void Initialize(GlobalSystem *system, double *y) {
    if constexpr (requires { Circuit::Start(system, y); }) Circuit::Start(system, y);
    else Circuit::Start(y);
    for (int i = 0; i < Circuit::kStates && i < system->numVariables; ++i)
      system->variables[i] = y[i];
  }
  static void Slot(GlobalSystem *system, double *dy, const double *y, double t, int *flag) {
    EnterEvaluation(system, t, y, Circuit::kStates);
    if constexpr (requires { Circuit::Derivatives(system, t, y, dy, flag); })
      Circuit::Derivatives(system, t, y, dy, flag);
    else Circuit::Derivatives(t, y, dy);
  }
  static const QorCircuitDescriptor *Descriptor() {
    static const std::vector<int> noneAlgebraic(Circuit::kStates, 0);
    int numFixed = 0;
    const int *fixed = nullptr;
    if constexpr (requires { Circuit::kFixed; }) {
      numFixed = static_cast<int>(std::size(Circuit::kFixed));
      fixed = Circuit::kFixed;
    }
    QorExplicitColumnFn column = nullptr;
    if constexpr (requires { &Circuit::Column; }) column = &Circuit::Column;
    static const QorCircuitDescriptor d = {
        Circuit::kName, Circuit::kStates, Circuit::kStates, Variables(), 0, 0, 0, nullptr,
        numFixed, fixed, noneAlgebraic.data(), nullptr, nullptr, &Initialize, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, &Slot, column, nullptr};
    return &d;
  }
};

}  // namespace detail

struct Exponential : detail::ExplicitCircuit<Exponential> {
  static constexpr char kName[] = "expo_";
  static constexpr int kStates = 1;
  static double &Lambda() {
    static double lambda = -1.0;
    return lambda;
  }
  static void Start(double *y) { y[0] = 1.0; }
  static void Derivatives(double, const double *y, double *dy) { dy[0] = Lambda() * y[0]; }
  static double Exact(double t, int) { return std::exp(Lambda() * t); }
};

struct Riccati : detail::ExplicitCircuit<Riccati> {
  static constexpr char kName[] = "riccati_";
  static constexpr int kStates = 1;
  static void Start(double *y) { y[0] = 1.0; }
  static void Derivatives(double t, const double *y, double *dy) { dy[0] = -2.0 * t * y[0] * y[0]; }
  static double Exact(double t, int) { return 1.0 / (1.0 + t * t); }
};

struct Square : detail::ExplicitCircuit<Square> {
  static constexpr char kName[] = "square_";
  static constexpr int kStates = 1;
  static void Start(double *y) { y[0] = 0.0; }
  static void Derivatives(double t, const double *, double *dy) { dy[0] = t * t; }
  static double Exact(double t, int) { return t * t * t / 3.0; }
};

struct Oscillator : detail::ExplicitCircuit<Oscillator> {
  static constexpr char kName[] = "osc_";
  static constexpr int kStates = 2;
  struct Parameters {
    double omega = 1.0;
    double zeta = 0.0;
  };
  static Parameters &Set() {
    static Parameters p;
    return p;
  }
  static void Start(double *y) {
    y[0] = 1.0;
    y[1] = 0.0;
  }
  static void Derivatives(double, const double *y, double *dy) {
    const Parameters &p = Set();
    dy[0] = y[1];
    dy[1] = -p.omega * p.omega * y[0] - 2.0 * p.zeta * p.omega * y[1];
  }
  static double Exact(double t, int i) {
    const Parameters &p = Set();
    const double a = p.zeta * p.omega;
    const double wd = p.omega * std::sqrt(1.0 - p.zeta * p.zeta);
    const double decay = std::exp(-a * t);
    if (i == 0) return decay * (std::cos(wd * t) + a / wd * std::sin(wd * t));
    return -decay * p.omega * p.omega / wd * std::sin(wd * t);
  }
};

// Two states, a fixed control u and an observer w, for the linearisation:
//   f1 = -2 x1 + x2 + 3 u,  f2 = x1 x2 - 5 x2 + u^2,  w = x1 + 2 u,
// started at x = (1, 2) with u = 0.5. At that point
//   A = ((-2, 1), (x2, x1 - 5)) = ((-2, 1), (2, -4)),  B = (3, 2u) = (3, 1),
//   C = (1, 0),  D = (2).
// Variables: 0, 1 the states, 2 u (fixed), 3 w.
struct LinearisedPair : detail::ExplicitCircuit<LinearisedPair> {
  static constexpr char kName[] = "linpair_";
  static constexpr int kStates = 2;
  static constexpr int kVariables = 4;
  static constexpr int kControl = 2;
  static constexpr int kObserver = 3;
  static constexpr int kFixed[] = {kControl};
  static void Start(GlobalSystem *system, double *y) {
    y[0] = 1.0;
    y[1] = 2.0;
    system->variables[kControl] = 0.5;
  }
  static void Derivatives(GlobalSystem *, double, const double *y, double *dy, int *) {
    const double u = GetVar(kControl);
    dy[0] = -2.0 * y[0] + y[1] + 3.0 * u;
    dy[1] = y[0] * y[1] - 5.0 * y[1] + u * u;
    SetVar(kObserver, y[0] + 2.0 * u);
  }
};

// A control v computed inside the model, between two equations:
//   f1 = -x1;  v = 2 x1;  f2 = v - x2,
// calling LPerturbIfNecessary after its state copy and after producing v
// while its flag is 5, as a generated model does. B over v is (0, 1).
// Every evaluation logs what f1 saw of v and what f2 used of it.
// Variables: 0, 1 the states, 2 v. Started at x = (1.5, -1).
struct ComputedControl : detail::ExplicitCircuit<ComputedControl> {
  static constexpr char kName[] = "computed_";
  static constexpr int kStates = 2;
  static constexpr int kVariables = 3;
  static constexpr int kControl = 2;
  struct Seen {
    int flag;         // the flag the evaluation started with
    double vAtF1;     // v when f1 was formed
    double vUsedByF2; // v when f2 was formed
  };
  static std::vector<Seen> &Log() {
    static std::vector<Seen> log;
    return log;
  }
  static void Start(double *y) {
    y[0] = 1.5;
    y[1] = -1.0;
  }
  static void Derivatives(GlobalSystem *, double, const double *y, double *dy, int *flag) {
    Seen seen{*flag, 0.0, 0.0};
    if (*flag == 5) LPerturbIfNecessary(flag);
    seen.vAtF1 = GetVar(kControl);
    dy[0] = -y[0];
    SetVar(kControl, 2.0 * y[0]);
    if (*flag == 5) LPerturbIfNecessary(flag);
    seen.vUsedByF2 = GetVar(kControl);
    dy[1] = seen.vUsedByF2 - y[1];
    Log().push_back(seen);
  }
};

// y' = M y for a settable 2 x 2 matrix M (row by row), from y = (1, 1).
struct LinearPair : detail::ExplicitCircuit<LinearPair> {
  static constexpr char kName[] = "linear2_";
  static constexpr int kStates = 2;
  static double (&M())[2][2] {
    static double m[2][2] = {{-1.0, 0.0}, {0.0, -1.0}};
    return m;
  }
  static void Start(double *y) {
    y[0] = 1.0;
    y[1] = 1.0;
  }
  static void Derivatives(double, const double *y, double *dy) {
    dy[0] = M()[0][0] * y[0] + M()[0][1] * y[1];
    dy[1] = M()[1][0] * y[0] + M()[1][1] * y[1];
  }
};

namespace detail {

// y' = A y for Circuit::kA (Circuit::kStates square), with a column routine
// that recomputes the rows depending on the perturbed state. ColumnCalls
// counts its calls.
template <class Circuit>
struct LinearCircuit : ExplicitCircuit<Circuit> {
  static long &ColumnCalls() {
    static long calls = 0;
    return calls;
  }
  static double Row(int i, const double *y) {
    double sum = 0.0;
    for (int k = 0; k < Circuit::kStates; ++k) sum += Circuit::kA[i][k] * y[k];
    return sum;
  }
  static void Derivatives(double, const double *y, double *dy) {
    for (int i = 0; i < Circuit::kStates; ++i) dy[i] = Row(i, y);
  }
  static void Column(GlobalSystem *, double *dy, double *y, double, int j) {
    ++ColumnCalls();
    for (int i = 0; i < Circuit::kStates; ++i)
      if (Circuit::kA[i][j] != 0.0) dy[i] = Row(i, y);
  }
};

}  // namespace detail

// y' = A y with the fixed 4 x 4 matrix
//   A = ((-1, 2, 0, 0), (0, -3, 1, 0), (0, 0, -2, 5), (1, 0, 0, -4)),
// from y = (1, -2, 0.5, 3).
struct LinearFour : detail::LinearCircuit<LinearFour> {
  static constexpr char kName[] = "linear4_";
  static constexpr int kStates = 4;
  static constexpr double kA[4][4] = {
      {-1, 2, 0, 0}, {0, -3, 1, 0}, {0, 0, -2, 5}, {1, 0, 0, -4}};
  static void Start(double *y) {
    y[0] = 1.0;
    y[1] = -2.0;
    y[2] = 0.5;
    y[3] = 3.0;
  }
};

// Three states, y' = A y with A = ((-1, 1, 0), (0, -2, 1), (0, 0, -3)), from
// y = (1, 1, 1): below four equations the iteration matrix is formed from
// whole evaluations although a column routine exists.
struct LinearThree : detail::LinearCircuit<LinearThree> {
  static constexpr char kName[] = "linear3_";
  static constexpr int kStates = 3;
  static constexpr double kA[3][3] = {{-1, 1, 0}, {0, -2, 1}, {0, 0, -3}};
  static void Start(double *y) { std::fill(y, y + kStates, 1.0); }
};

// A stiff scalar problem, y' = -1000 (y - cos t) - sin t, y(0) = 1, whose
// solution y = cos t is smooth while the Jacobian is -1000.
struct StiffCosine : detail::ExplicitCircuit<StiffCosine> {
  static constexpr char kName[] = "stiffcos_";
  static constexpr int kStates = 1;
  static void Start(double *y) { y[0] = 1.0; }
  static void Derivatives(double t, const double *y, double *dy) {
    dy[0] = -1000.0 * (y[0] - std::cos(t)) - std::sin(t);
  }
  static double Exact(double t, int) { return std::cos(t); }
};

// y1' = -y1 from 1 beside a state y2 = 0.1 whose derivative is exactly 0.
struct DecayAndHold : detail::ExplicitCircuit<DecayAndHold> {
  static constexpr char kName[] = "hold_";
  static constexpr int kStates = 2;
  static constexpr double kHeld = 0.1;
  static void Start(double *y) {
    y[0] = 1.0;
    y[1] = kHeld;
  }
  static void Derivatives(double, const double *y, double *dy) {
    dy[0] = -y[0];
    dy[1] = 0.0;
  }
};

// The Robertson kinetics, the LSODA demonstration problem:
//   y1' = -0.04 y1 + 1e4 y2 y3,  y2' = 0.04 y1 - 1e4 y2 y3 - 3e7 y2^2,
//   y3' = 3e7 y2^2, from y = (1, 0, 0); stiff after a short transient.
struct Robertson : detail::ExplicitCircuit<Robertson> {
  static constexpr char kName[] = "robertson_";
  static constexpr int kStates = 3;
  static void Start(double *y) {
    y[0] = 1.0;
    y[1] = 0.0;
    y[2] = 0.0;
  }
  static void Derivatives(double, const double *y, double *dy) {
    dy[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
    dy[2] = 3e7 * y[1] * y[1];
    dy[1] = -dy[0] - dy[2];
  }
};

// The Van der Pol oscillator with mu = 3 of the LSODE demonstration (its
// problem 1): y1' = y2, y2' = 3 (1 - y1^2) y2 - y1 from (2, 0). Its zeros
// of y1 lie at 1.39283880203 + k 2.214773875 ... k odd; at k even the
// demonstration prints y1 = +-1.6801024 (k = 0: y2 = -0.2910561).
struct VanDerPolMu3 : detail::ExplicitCircuit<VanDerPolMu3> {
  static constexpr char kName[] = "vdp3_";
  static constexpr int kStates = 2;
  static void Start(double *y) {
    y[0] = 2.0;
    y[1] = 0.0;
  }
  static void Derivatives(double, const double *y, double *dy) {
    dy[0] = y[1];
    dy[1] = 3.0 * (1.0 - y[0] * y[0]) * y[1] - y[0];
  }
};

// The test set's scaled Van der Pol oscillator, y1' = y2,
// y2' = ((1 - y1^2) y2 - y1) / eps, eps = 1e-6, from (2, 0); the reference
// at t = 2 is problems::VanDerPol::ReferenceAtEnd().
struct VanDerPolScaled : detail::ExplicitCircuit<VanDerPolScaled> {
  static constexpr char kName[] = "vdpeps_";
  static constexpr int kStates = 2;
  static constexpr double kEps = problems::VanDerPol::kEps;
  static void Start(double *y) {
    y[0] = 2.0;
    y[1] = 0.0;
  }
  static void Derivatives(double, const double *y, double *dy) {
    dy[0] = y[1];
    dy[1] = ((1.0 - y[0] * y[0]) * y[1] - y[0]) / kEps;
  }
};

// HIRES of the published stiff test set (plant physiology, 8 equations),
// from y = (1, 0, 0, 0, 0, 0, 0, 0.0057) to t = 321.8122.
struct Hires : detail::ExplicitCircuit<Hires> {
  static constexpr char kName[] = "hires_";
  static constexpr int kStates = 8;
  static constexpr double kEnd = 321.8122;
  static void Start(double *y) {
    std::fill(y, y + kStates, 0.0);
    y[0] = 1.0;
    y[7] = 0.0057;
  }
  static void Derivatives(double, const double *y, double *dy) {
    dy[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
    dy[1] = 1.71 * y[0] - 8.75 * y[1];
    dy[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
    dy[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
    dy[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
    dy[5] = -280.0 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
    dy[6] = 280.0 * y[5] * y[7] - 1.81 * y[6];
    dy[7] = -dy[6];
  }
  // The test set's reference solution at kEnd.
  static std::vector<double> ReferenceAtEnd() {
    return {7.371312573325668e-4, 1.442485726316185e-4, 5.888729740967575e-5,
            1.175651343283149e-3, 2.386356198831331e-3, 6.238968252742796e-3,
            2.849998395185769e-3, 2.850001604814231e-3};
  }
};

// A first-order lag behind an input step: y' = (u - y) / kTau, y(0) = 0,
// where u steps from 0 to 1 at kEventTime. The input keeps its branch in
// locked and checking evaluations and declares the step as a time event
// (distim_) when a checking evaluation finds it passed; a free evaluation
// takes the branch of its time. y = 1 - e^(-(t - 1) / kTau) after the step.
struct TimeEventLag : detail::ExplicitCircuit<TimeEventLag> {
  static constexpr char kName[] = "lag_";
  static constexpr int kStates = 1;
  static constexpr double kTau = 0.5;
  static constexpr double kEventTime = 1.0;
  static int &Branch() {
    static int branch = 0;
    return branch;
  }
  static double Exact(double t, int) {
    return t <= kEventTime ? 0.0 : 1.0 - std::exp(-(t - kEventTime) / kTau);
  }
  static void Start(double *y) {
    y[0] = 0.0;
    Branch() = 0;
  }
  static void Derivatives(GlobalSystem *, double t, const double *y, double *dy, int *flag) {
    detail::AsSubmodel(kName, t, flag, [&] {
      const int wanted = t > kEventTime ? 1 : 0;
      if (*flag == QOR_DISCON_FREE) Branch() = wanted;
      if (*flag == QOR_DISCON_CHECKING && wanted != Branch()) {
        double event = kEventTime;
        distim_(&event);
      }
    });
    dy[0] = (Branch() - y[0]) / kTau;
  }
};

// y' = 1 from 0 (y = t, exact for every method and step) with a submodel
// that asks for a sample at kPeriod k,
// k = 1, 2 ...: it computes each next sample time as kPeriod k and moves on
// to k + 1 once evaluated at that time with the sample mark set. Every
// evaluation made with the mark set is logged with its time.
struct Sampler : detail::ExplicitCircuit<Sampler> {
  static constexpr char kName[] = "sampler_";
  static constexpr int kStates = 1;
  static constexpr double kPeriod = 0.1;
  static int &K() {
    static int k = 1;
    return k;
  }
  static std::vector<double> &AtSampleMark() {
    static std::vector<double> times;
    return times;
  }
  static double NextSample() { return kPeriod * K(); }
  static void Start(double *y) {
    y[0] = 0.0;
    K() = 1;
    AtSampleMark().clear();
  }
  static void Derivatives(GlobalSystem *system, double t, const double *, double *dy,
                          int *flag) {
    if (is_sample_time() == 1) AtSampleMark().push_back(t);
    detail::AsSubmodel(kName, t, flag, [&] {
      double next = NextSample();
      if (qorsample_(&next) == 1 && is_sample_time() == 1) ++K();
    });
    dy[0] = 1.0;
    // The first call of the run is over, as a generated circuit marks it:
    // until then every submodel samples.
    system->firstCall = 0;
  }
};

// y' = -y from 1 with a submodel that reports a crossing (disloc_) in every
// checking evaluation, so every step after a restart asks for another one.
// In every free evaluation it resets its state by a negligible amount (one
// double up) through ChangeState and logs whether the reset was stored.
struct AlwaysCrossing : detail::ExplicitCircuit<AlwaysCrossing> {
  static constexpr char kName[] = "crossing_";
  static constexpr int kStates = 1;
  static std::vector<bool> &ResetsStored() {
    static std::vector<bool> stored;
    return stored;
  }
  static void Start(double *y) {
    y[0] = 1.0;
    ResetsStored().clear();
  }
  static void Derivatives(GlobalSystem *, double t, const double *y, double *dy, int *flag) {
    detail::AsSubmodel(kName, t, flag, [&] {
      const int always = 1;
      disloc_(&always);
      if (*flag == QOR_DISCON_FREE) {
        double *state = const_cast<double *>(&y[0]);
        const double before = *state;
        ChangeState(state, nextnum(before, 2.0 * before + 1.0));
        ResetsStored().push_back(*state != before);
      }
    });
    dy[0] = -y[0];
  }
};

// y' = -y from 1 with a submodel that asks for a panic step reduction
// (stepdn_) in every second checking evaluation.
struct PanicAsker : detail::ExplicitCircuit<PanicAsker> {
  static constexpr char kName[] = "panicker_";
  static constexpr int kStates = 1;
  static int &Checkings() {
    static int count = 0;
    return count;
  }
  static void Start(double *y) {
    y[0] = 1.0;
    Checkings() = 0;
  }
  static void Derivatives(GlobalSystem *, double t, const double *y, double *dy, int *flag) {
    detail::AsSubmodel(kName, t, flag, [&] {
      if (*flag == QOR_DISCON_CHECKING && ++Checkings() % 2 == 0) stepdn_();
    });
    dy[0] = -y[0];
  }
};

}  // namespace qortest::explicit_problems
#endif
