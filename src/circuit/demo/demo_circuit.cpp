// The demonstration circuit: three submodel instances (a rate source, a
// decay, a limiter) and one inlined algebraic equation, wired as a generated
// circuit is: parameter table, input step, initialisation, residual with the
// full discontinuity protocol, and Jacobian columns that re-evaluate only
// what depends on the perturbed unknown.
#include "demo_circuit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/parameter_load.h"
#include "runtime/qorutils.h"
#include "solvers/integrator_driver.h"
#include "solvers/linear_analysis/la_automatic.h"
#include "solvers/linear_analysis/la_linearise.h"

namespace {

constexpr int kExplicit = 2;
constexpr int kUnknowns = 3;

// Parameter arrays of the instances.
int IntegerParamArray[1];
double RealParamArray[3];
char *TextParamArray[1];

ModelParamInfo ParamInfo[QORDEMO_ENTRIES] = {
    {QOR_PARAM_FIXED_VARIABLE, QOR_PARAM_FROM_FILE, QORDEMO_RATE, QORDEMO_RATE, 2},
    {QOR_PARAM_STATE, QOR_PARAM_FROM_FILE, 0, QORDEMO_Y0, 1},
    {QOR_PARAM_REAL, QOR_PARAM_FROM_FILE, 0, -1, 0},
    {QOR_PARAM_STATE, QOR_PARAM_FROM_FILE, 1, QORDEMO_Y1, 1},
    {QOR_PARAM_INTEGER, QOR_PARAM_FROM_FILE, 0, -1, 0},
    {QOR_PARAM_REAL, QOR_PARAM_FROM_FILE, 1, -1, 0},
    {QOR_PARAM_REAL, QOR_PARAM_FROM_FILE, 2, -1, 0},
    {QOR_PARAM_TEXT, QOR_PARAM_FROM_FILE, 0, -1, 0},
};

// The texts are heap strings the parameter loader (re)allocates; they go when
// the library is unloaded, not with the process.
struct TextParamsOwner {
  ~TextParamsOwner() {
    for (char *&text : TextParamArray) {
      std::free(text);
      text = nullptr;
    }
  }
} textParamsOwner;

ModelData DemoModelData = {ParamInfo,     QORDEMO_ENTRIES, IntegerParamArray, 1,
                           RealParamArray, 3,              TextParamArray,    1,
                           nullptr,       QORDEMO_VARIABLES, nullptr,         kExplicit,
                           nullptr,       0};

const int FIXED[1] = {QORDEMO_RATE};
const int is_constraint[kUnknowns] = {0, 0, 1};
// Variable slot of each unknown.
const int StateVariable[kUnknowns] = {QORDEMO_Y0, QORDEMO_Y1, QORDEMO_Z};

// Integer store of the limiter instance: its held branch.
int IS_limiter[1];

// Addresses of the discontinuity record's flags, taken on the first call.
int *oldFlag = nullptr;
int *newFlag = nullptr;

double &Var(int i) { return GetGlobalSystem()->variables[i]; }
double DecayRate() { return RealParamArray[0]; }
double LowLimit() { return RealParamArray[1]; }
double HighLimit() { return RealParamArray[2]; }

// The submodels' run functions, as generated code would call them.
void RateSourceRun() { Var(QORDEMO_DY0) = Var(QORDEMO_RATE); }
void DecayRun() { Var(QORDEMO_DY1) = -DecayRate() * Var(QORDEMO_Y1); }
void LimiterRun() {
  double lo = LowLimit(), hi = HighLimit();
  if (IntegerParamArray[0] != 0)
    Var(QORDEMO_LIMITED) = dlimit_(&Var(QORDEMO_Y1), &lo, &hi, &IS_limiter[0]);
  else
    Var(QORDEMO_LIMITED) = Var(QORDEMO_Y1);
}

struct Submodel {
  const char *name;
  int instance;
  void (*run)();
};
const Submodel Submodels[] = {
    {"RateSource", 1, &RateSourceRun},
    {"Decay", 1, &DecayRun},
    {"Limiter", 1, &LimiterRun},
};

// The time the submodels see.
double EvaluationTime(GlobalSystem *system, double t, int flag) {
  double seen = t;
  if (isstabrun_())
    seen = system->options->stabilizingStartTime;
  else if (flag == QOR_DISCON_CHECKING)
    SetSimTime(t);
  SetTimeAtThisStep(t);
  if (holdinputs_()) seen = getstarttime_();
  return seen;
}

void Input(GlobalSystem *system, double * /*y*/) {
  const qor::ParameterLoad load = qor::LoadParameterFile(GetDataFileName(), &DemoModelData);
  if (load.code != QOR_PARAM_OK) DisplayMessage(qor::ParameterLoadMessage(load).c_str());
  SimOptions scratch{};
  char message[QOR_SIM_MESSAGE_SIZE];
  if (readsimfile(&scratch, GetSimFileName(), message) == 0) return;
  system->options->printBits = scratch.printBits;
  ALA_Setparam(scratch.laMode, 0, scratch.laPeriod);
}

void PreInitialize(GlobalSystem *, double *) {}

// The instances' initialisation: the limiter checks its limits and starts
// with no branch chosen.
void Initialize(GlobalSystem *, double *) {
  if (LowLimit() > HighLimit()) {
    qorfprintf(stderr, "Limiter instance 1: the lower limit %g is above the upper limit %g\n",
               LowLimit(), HighLimit());
    QorExit(1);
  }
  IS_limiter[0] = 0;
}

void SetInitValues(GlobalSystem *system) {
  if (!isconrun_() && !isusefinval_()) return;
  for (int i = 0; i < kExplicit; ++i)
    ChangeState(&system->y[i], system->variables[StateVariable[i]]);
}

void res(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *ires) {
  (void)getredstep();
  if (system->firstCall) GetFlagAddresses(&oldFlag, &newFlag);
  const int entry = *ires;
  Var(QORDEMO_TIME) = EvaluationTime(system, t, entry);

  for (int i = 0; i < kUnknowns; ++i) Var(StateVariable[i]) = y[i];
  int panicLogged = 0;
  int flag = entry;
  if (flag == QOR_DISCON_PERTURB) DPerturbIfNecessary(&flag);

  for (const Submodel &submodel : Submodels) {
    *oldFlag = flag;
    *newFlag = flag;
    submodel.run();
    if (flag <= QOR_DISCON_CHECKING) flag = getnfg_();
    if (flag == QOR_DISCON_PERTURB)
      DPerturbIfNecessary(&flag);
    else if (entry != QOR_DISCON_PERTURB)
      resdis(ires, &flag, &entry, submodel.name, submodel.instance, &panicLogged);
  }
  // The inlined algebraic equation closes the unknown z.
  delta[2] = Var(QORDEMO_Z) - 2.0 * Var(QORDEMO_Y0);
  if (flag == QOR_DISCON_PERTURB) DPerturbIfNecessary(&flag);

  if (*ires == QOR_DISCON_FREE)
    for (int i = 0; i < kUnknowns; ++i) ChangeState(&y[i], Var(StateVariable[i]));

  const double derivatives[kExplicit] = {Var(QORDEMO_DY0), Var(QORDEMO_DY1)};
  for (int i = 0; i < kExplicit; ++i) delta[i] = (derivatives[i] - yp[i]) * getStateStatus_(&i);

  UpFECount(system);
  system->firstCall = 0;
}

// Column `column` of the iteration matrix: only the rows that depend on that
// unknown are evaluated again, with every branch held and the record's flags
// at 1 for the pass.
void Jres(GlobalSystem *system, double t, double *y, double *yp, double *delta, int column) {
  if (column < 0 || column >= kUnknowns) return;
  CopyVars(system);
  Var(QORDEMO_TIME) = EvaluationTime(system, t, QOR_DISCON_LOCKED);
  Var(StateVariable[column]) = y[column];

  int *old = oldFlag, *fresh = newFlag;
  if (old == nullptr || fresh == nullptr) GetFlagAddresses(&old, &fresh);
  const int savedOld = *old, savedNew = *fresh;
  *old = QOR_DISCON_LOCKED;
  *fresh = QOR_DISCON_LOCKED;
  switch (column) {
    case 0:  // y0 feeds z's equation; y0' its own row
      RateSourceRun();
      delta[0] = Var(QORDEMO_DY0) - yp[0];
      delta[2] = Var(QORDEMO_Z) - 2.0 * Var(QORDEMO_Y0);
      break;
    case 1:  // y1 feeds the decay and the limiter
      DecayRun();
      LimiterRun();
      delta[1] = Var(QORDEMO_DY1) - yp[1];
      break;
    default:  // z only closes its own equation
      delta[2] = Var(QORDEMO_Z) - 2.0 * Var(QORDEMO_Y0);
      break;
  }
  *old = savedOld;
  *fresh = savedNew;
  std::memcpy(system->variables, system->variableCopy,
              static_cast<size_t>(system->numVariables) * sizeof(double));
  UpFECount(system);
}

void EndOfSimulation(GlobalSystem *) {}

void getPortNames(int *inputCount, int *outputCount, char ***inputNames, char ***outputNames) {
  // Empty lists, but heap lists all the same: the caller frees them.
  if (inputCount != nullptr) {
    *inputCount = 0;
    if (inputNames != nullptr) *inputNames = static_cast<char **>(std::calloc(1, sizeof(char *)));
  }
  if (outputCount != nullptr) {
    *outputCount = 0;
    if (outputNames != nullptr) *outputNames = static_cast<char **>(std::calloc(1, sizeof(char *)));
  }
}

void reset_real_integer_stores() { IS_limiter[0] = 0; }

const QorCircuitDescriptor Descriptor = {
    "qordemo_",     kExplicit,  kUnknowns,     QORDEMO_VARIABLES,
    0,              0,          0,             &DemoModelData,
    1,              FIXED,      is_constraint, &Input,
    &PreInitialize, &Initialize, &SetInitValues, &res,
    &Jres,          &EndOfSimulation, &getPortNames, &reset_real_integer_stores,
    nullptr,        nullptr,          nullptr,
};

}  // namespace

extern "C" const QorCircuitDescriptor *qordemo_circuit(void) { return &Descriptor; }
