// The liquid fluid registry: creation of records by number, the registrations
// (fluid characteristic, p,T callbacks, node hooks, stub hooks), the settings
// and queries on a record, and the release at the end of the run. The
// registry hangs in the global system's "THH_Fluid" property slot and lives
// for one run.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "runtime/qorutils.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

namespace qor::thh {

namespace {

void **RegistrySlot() {
  static const int index = QorGetPropertyIndex("THH_Fluid");
  return PropertySlot(index);
}

THH_Fluid *ExistingRegistry() {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) return nullptr;
  return static_cast<THH_Fluid *>(*RegistrySlot());
}

[[noreturn]] void ExitNotACharacteristic(int n) {
  qorfprintf(stderr, "\nThe file parameter in submodel TFFDx instance %d", n);
  qorfprintf(stderr, "\nis not a fluid characteristic file.\n");
  QorExit(1);
  qor::RaiseExit(1);
}

[[noreturn]] void ExitNoFluidAtAll() {
  qorfprintf(stderr, "\nThermoFluid Data not set, TH FLUID submodel");
  qorfprintf(stderr, "\nTFFDx should be included in your circuit.\n");
  QorExit(1);
  qor::RaiseExit(1);
}

[[noreturn]] void ExitUndefinedFluid(int n) {
  qorfprintf(stderr, "\nThermoFluid %d not set. You should define", n);
  qorfprintf(stderr, "\nthis fluid in a TH FLUID submodel TFFDx.\n");
  QorExit(1);
  qor::RaiseExit(1);
}

void CheckNumber(int n) {
  if (n >= 1) return;
  qorfprintf(stderr, "\nInvalid thermal-hydraulic fluid number %d: fluid numbers start at 1.\n", n);
  QorExit(1);
}

// Defaults shared by the registrations through callbacks or node hooks.
void SetCallbackFluidDefaults(ThFluidProp &f) {
  f.format = 2.0;
  f.tempMode = 1;
  f.initTempOption = 1;
  f.aeropt = 1;
  f.rhoRef = 1000.0;
  f.xgDefault = 0.00001;
  f.psat = 250000000.0;
  f.pvaph = 50000.0;
  f.pvapl = 40000.0;
  f.ambientTemperature = 20.0;
  f.Tmin = 0.0;
  f.Tmax = 100.0;
  f.pmax = 250000000.0;
  f.p0 = 101300.0;
}

// Elements 2 to 58 of a format-2 or format-20 characteristic. The relative
// coefficients are scaled by vref, cp0 or lambda0, stored first.
void CopyLiquidLaws(ThFluidProp &f, const double *c) {
  f.p0 = c[2];
  f.T0 = c[3];
  f.vref = c[4];
  f.mu0 = c[5];
  f.cp0 = c[6];
  f.lambda0 = c[7];
  f.pmin = c[8];
  f.pmax = c[9];
  f.Tmin = c[10];
  f.Tmax = c[11];
  double *a = f.vCoeff;
  double *m = f.muCoeff;
  double *cp = f.cpCoeff;
  double *k = f.lambdaCoeff;
  for (int i = 0; i < 5; ++i) a[i] = c[12 + i] * f.vref;         // a1..a5
  m[2] = c[17];                                                  // m3
  m[3] = c[18];                                                  // m4
  m[0] = c[19];                                                  // m1
  cp[0] = c[20] * f.cp0;                                         // c1
  cp[1] = c[21] * f.cp0;                                         // c2
  cp[3] = c[22] * f.cp0;                                         // c4 comes before c3
  cp[2] = c[23] * f.cp0;                                         // c3
  k[0] = c[24] * f.lambda0;                                      // k1
  k[1] = c[25] * f.lambda0;                                      // k2
  for (int i = 0; i < 6; ++i) a[5 + i] = c[26 + i] * f.vref;     // a6..a11
  m[1] = c[32];                                                  // m2
  for (int i = 0; i < 11; ++i) m[4 + i] = c[33 + i];             // m5..m15
  for (int i = 0; i < 9; ++i) k[2 + i] = c[44 + i] * f.lambda0;  // k3..k11
  for (int i = 0; i < 6; ++i) cp[4 + i] = c[53 + i] * f.cp0;     // c5..c10
}

// Gas and vapour data, elements 59 to 70, taken for every format.
void CopyGasAndVapour(ThFluidProp &f, const double *c) {
  f.gasContent = c[59] * 0.01;
  f.polytropicIndex = c[60];
  f.invPolytropicIndex = 1.0 / c[60];
  f.gasViscosity = c[61];
  f.pvaph = c[62];
  f.pvapl = c[63];
  f.vapourViscosity = c[64];
  f.vapourMolarMass = c[65];
  f.gasDensity = c[66];
  f.gasCp = c[67];
  f.vapourCp = c[68];
  f.gasLambda = c[69];
  f.vapourLambda = c[70];
}

// Coefficients of h = integral of cp(p0, T) dT + integral of (v - T dv/dT) dp,
// zero at (p0, T0).
void DeriveEnthalpyCoefficients(ThFluidProp &f) {
  const double u = f.T0 + 273.15;
  const double *a = f.vCoeff;
  const double *c = f.cpCoeff;
  double *h = f.hCoeff;
  h[0] = f.cp0;
  h[1] = c[0] / 2.0;
  h[2] = c[1] / 3.0;
  h[3] = f.vref - u * a[0];
  h[4] = -2.0 * u * a[1];
  h[8] = -a[1];
  h[5] = (a[2] - u * a[3]) / 2.0;
  h[6] = -2.0 * u * a[7] / 2.0;
  h[7] = a[7] / (-2.0);
  h[9] = (a[4] - u * a[5]) / 3.0;
  h[10] = -2.0 * u * a[6] / 3.0;
  h[11] = a[6] / (-3.0);
  h[12] = (a[8] - u * a[9]) / 4.0;
  h[13] = -2.0 * u * a[10] / 4.0;
  h[14] = a[10] / (-4.0);
}

}  // namespace

// The reference density and default gas fraction, evaluated at (pref, trefC)
// with the range checks off.
void SetReferenceDensity(THH_Fluid &registry, int n) {
  // Sets the three flags to 1 before the evaluation so its range checks stay quiet; the callers
  // reset all three to 0 afterwards, and skipping that would leave checks off for the rest of the
  // run.
  registry.checksOff = 1;
  registry.registering = 1;
  registry.items[n - 1].rhoRefPending = 1;
  double p = kPref;
  double T = kTrefC;
  const int model = registry.items[n - 1].cavModel;
  // For models 0, 2 and 3, the gas content read as a volume fraction becomes a mass fraction: x =
  // 0.02, gas density 1.2 and rhoRef 850 give 0.024 / (0.024 + 833) ≈ 2.88e-5.
  if (model == 0 || model == 2 || model == 3) {
    const double rho = tfrholiqonlypti_(&p, &T, &n);
    // The record is fetched after the evaluation, so no reference into items is held across it.
    ThFluidProp &f = registry.items[n - 1];
    f.rhoRef = rho;
    const double x = f.gasContent;
    f.xgDefault = x * f.gasDensity / (x * f.gasDensity + (1.0 - x) * f.rhoRef);
  } else {
    (void)tfrhopti_(&p, &T, &n);  // the diesel density law fixes rhoRef itself
  }
}

// Only PropertySlot exits when there is no model system; ExistingRegistry makes the same test but
// returns null instead.
void **PropertySlot(int index) {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr) {
    qorfprintf(stderr,
               "\nThe thermal-hydraulic fluid library was called without a model system.\n");
    QorExit(1);
  }
  return &system->propertySlots[index];
}

// Creates the registry on first use, so this never gives a null registry to its callers.
THH_Fluid &Registry() { return *InitGlobalThhPropsIfNecessary(); }

void PrintNoRecord(const char *caller, int n) {
  qorfprintf(stderr, "Error in %s.\n", caller);
  qorfprintf(stderr, "Impossible to retrieve thermal-hydraulic fluid # %d\n", n);
  qorfprintf(stderr, "Please check your input value.\n");
}

// A pure query: it never creates the registry and never exits. It gives null for no registry, a
// number outside 1..count, or a record that was grown but never defined.
ThFluidProp *FindFluid(int n) {
  THH_Fluid *registry = ExistingRegistry();
  if (registry == nullptr || n < 1 || n > registry->count) return nullptr;
  ThFluidProp &f = registry->items[n - 1];
  return f.defined ? &f : nullptr;
}

// An empty registry and an undefined number get different messages. Registry() here creates the
// registry if it is absent, so count reads 0 in that case.
ThFluidProp &FluidOrExit(int n) {
  if (ThFluidProp *f = FindFluid(n)) return *f;
  if (Registry().count == 0) ExitNoFluidAtAll();
  ExitUndefinedFluid(n);
}

}  // namespace qor::thh

using namespace qor::thh;

extern "C" {

// calloc leaves count, items, firstActive and all flags at zero. The end hook gets the slot so
// that it can free the registry and null the slot, and the next run then starts from an empty
// registry.
THH_Fluid *InitGlobalThhPropsIfNecessary(void) {
  void **slot = RegistrySlot();
  if (*slot == nullptr) {
    auto *registry = static_cast<THH_Fluid *>(std::calloc(1, sizeof(THH_Fluid)));
    if (registry == nullptr) MemoryError("InitGlobalThhPropsIfNecessary");
    *slot = registry;
    QorInstallAtEndPtr(&ReInitThhFluidProps, slot);
  }
  return static_cast<THH_Fluid *>(*slot);
}

// Grows the array to exactly n records and zeroes only the new tail. For example, count 2 and n =
// 5 zero records 3 to 5, so their defined flag reads 0. realloc may move the array, which is why
// the base pointer is published again and returned, not the record itself.
ThFluidProp *thCreateFluidProp(int n) {
  THH_Fluid &registry = Registry();
  CheckNumber(n);
  if (registry.count < n) {
    const size_t bytes = static_cast<size_t>(n) * sizeof(ThFluidProp);
    void *grown =
        registry.items == nullptr ? std::malloc(bytes) : std::realloc(registry.items, bytes);
    if (grown == nullptr) MemoryError("CreateThFluidProp");
    registry.items = static_cast<ThFluidProp *>(grown);
    std::memset(registry.items + registry.count, 0,
                static_cast<size_t>(n - registry.count) * sizeof(ThFluidProp));
    registry.count = n;
  } else if (registry.items[n - 1].defined) {
    qorfprintf(stderr, "\nThe same index of fluid (%d) is defined in several TFFDx submodels", n);
    qorfprintf(stderr, "\nThis should not happen.\n");
    QorExit(1);
  }
  ThFluidProp &f = registry.items[n - 1];
  f.defined = 1;
  f.psat = 250000000.0;
  f.tempMode = 1;
  f.aeropt = 1;
  f.gammaSplineId = -1;
  f.muLawId = -1;
  f.lambdaLawId = -1;
  f.isentropicSplineId = -1;
  // No vapour-pressure laws until they are installed; 0 would name another
  // string object.
  f.pvaphLawId = -1;
  f.pvaplLawId = -1;
  // firstActive keeps the lowest number ever created; thcheckfluid_ uses it to resolve -1.
  if (n < registry.firstActive || registry.firstActive == 0) registry.firstActive = n;
  setThFluidPtr(registry.items);
  return registry.items;
}

void RegisterThFluidProp_(const double *c, const char *name, int n, int cavModel) {
  // The record is created and marked defined before the null check.
  ThFluidProp *items = thCreateFluidProp(n);
  ThFluidProp &f = items[n - 1];
  if (c == nullptr) ExitNotACharacteristic(n);
  const char *text = name != nullptr ? name : "";
  const size_t length = std::min(std::strlen(text), sizeof f.name - 1);  // longer names are cut
  std::memcpy(f.name, text, length);
  f.name[length] = '\0';
  f.cavModel = cavModel;
  f.ambientTemperature = c[0];
  f.format = c[1];
  // Format 200 (Tait) carries no liquid laws, enthalpy coefficients or reference density here;
  // RegisterThFluidBdProp_ fills those in later.
  const bool tait = f.format == 200.0;
  if (!tait) {
    if (f.format != 2.0 && f.format != 20.0) ExitNotACharacteristic(n);
    CopyLiquidLaws(f, c);
  }
  CopyGasAndVapour(f, c);
  // An ideal-gas density at pvaph: the molar mass is converted from g/mol to kg/mol by the factor
  // 0.001.
  f.vapourDensity = f.pvaph * (f.vapourMolarMass * 0.001) / (kRgaz * kTrefK);
  if (!tait) DeriveEnthalpyCoefficients(f);

  THH_Fluid &registry = Registry();
  if (!tait) SetReferenceDensity(registry, n);
  // The reference evaluation may not move the array, but fetch afresh anyway.
  registry.checksOff = 0;
  registry.registering = 0;
  registry.items[n - 1].rhoRefPending = 0;
}

// Only marks the record as user mode 1; no laws or defaults are set, and the result is always 0.0.
double tfsetuserd_(int n) {
  ThFluidProp *items = thCreateFluidProp(n);
  items[n - 1].userMode = 1;
  return 0.0;
}

ThFluidProp *thhpuserd_(int n, ThPtCavCallback rho, ThPtCavCallback extra1, ThPtCavCallback extra2,
                        ThPtCavCallback mu, ThPtCallback cp, ThPtCallback lambda,
                        ThPtCavCallback bm, ThPtCallback alpha, ThPtCallback h) {
  ThFluidProp &f = thCreateFluidProp(n)[n - 1];
  f.rhoCallback = rho;
  f.extraCallback1 = extra1;
  f.extraCallback2 = extra2;
  f.muCallback = mu;
  f.cpCallback = cp;
  f.lambdaCallback = lambda;
  f.bmCallback = bm;
  f.alphaCallback = alpha;
  f.hCallback = h;
  // The defaults run after the callbacks are stored. rhoRef stays at the default 1000 because no
  // reference density is evaluated for these records.
  SetCallbackFluidDefaults(f);
  f.cavModel = 2;
  f.userMode = 2;
  return &f;
}

ThFluidProp *thhpuserd2_(int n, ThPtCavCallback rho, ThPtCavCallback mu, ThPtCallback cp,
                         ThPtCallback lambda, ThPtCavCallback bm, ThPtCallback alpha,
                         ThPtCallback h) {
  return thhpuserd_(n, rho, nullptr, nullptr, mu, cp, lambda, bm, alpha, h);
}

// The eleven hooks are copied into consecutive slots from THH_HOOK_RHO onward, so the parameter
// order must match the slot order.
ThFluidProp *thhpuserdnode_(int n, ThNodeHook rho, ThNodeHook mu, ThNodeHook cp, ThNodeHook lambda,
                            ThNodeHook bm, ThNodeHook alpha, ThNodeHook h, ThNodeHook s,
                            ThNodeHook bms, ThNodeHook gamma, ThNodeHook voidContent) {
  ThFluidProp &f = thCreateFluidProp(n)[n - 1];
  const ThNodeHook hooks[] = {rho, mu, cp, lambda, bm, alpha, h, s, bms, gamma, voidContent};
  std::copy(std::begin(hooks), std::end(hooks), f.nodeHooks + THH_HOOK_RHO);
  SetCallbackFluidDefaults(f);
  f.cavModel = 0;
  f.userMode = 3;
  return &f;
}

// Returns 0 on success and 2 on any error. aeropt is stored before either check, so it stays
// changed even when 2 is returned.
int tfsetaerdyn_(int *aeropt, double *aerationTime, double *cavitationTime, int *n) {
  ThFluidProp *f = tfgetfluid_(n);
  if (f == nullptr) {
    PrintNoRecord("tfsetaerdyn", *n);
    return 2;
  }
  f->aeropt = *aeropt;
  if (*aeropt == 3 && f->cavModel == 1) {
    qorfprintf(stderr, "Error in tfsetaerdyn.\n");
    qorfprintf(stderr,
               "It is not possible to select gas transport and dynamics with diesel "
               "cavitation\nThere is no dissolved air with diesel cavitation option, thus no "
               "dynamics could be considered.\nPlease check your input values for "
               "thermal-hydraulic fluid # %d.\n",
               *n);
    return 2;
  }
  // Both time constants must be positive; otherwise the old constants are kept.
  if (*aerationTime > 0.0 && *cavitationTime > 0.0) {
    f->aerationTimeConstant = *aerationTime;
    f->cavitationTimeConstant = *cavitationTime;
    return 0;
  }
  qorfprintf(stderr, "Error in tfsetaerdyn.\n");
  qorfprintf(stderr,
             "The aeration and cavitation time constants must be positivePlease check your "
             "input values for thermal-hydraulic fluid # %d.\n",
             *n);
  return 2;
}

// Gives -1 for a number without a defined record, after printing the message.
int tfgetaeropt_(int *n) {
  if (const ThFluidProp *f = FindFluid(*n)) return f->aeropt;
  PrintNoRecord("tfgetaeropt", *n);
  return -1;
}

ThFluidProp *tfgetfluid_(int *n) { return FindFluid(*n); }

// With -1, n is written back as firstActive, or as the first defined record if firstActive is 0.
// Any other number must name a defined record, or the run ends.
void thcheckfluid_(int *n) {
  const THH_Fluid &registry = Registry();
  if (registry.count == 0) ExitNoFluidAtAll();
  if (*n == -1) {
    int first = registry.firstActive;
    for (int k = 1; first == 0 && k <= registry.count; ++k)
      if (registry.items[k - 1].defined) first = k;
    if (first == 0) {
      qorfprintf(stderr, "\n%d ThermoFluid are defined", registry.count);
      qorfprintf(stderr, " but none of them is active. \nTHIS SHOULD NOT");
      qorfprintf(stderr, " HAPPEN!, please contact support.\n");
      QorExit(1);
    }
    *n = first;
    return;
  }
  if (FindFluid(*n) == nullptr) ExitUndefinedFluid(*n);
}

int thcheckind_(int *n) { return FindFluid(*n) != nullptr ? 1 : 0; }

// Swaps the checksOff flag and hands back the old value so the caller can restore it.
void displayTHHwarnings_(int *newFlag, int *oldFlag) {
  THH_Fluid &registry = Registry();
  *oldFlag = registry.checksOff;
  registry.checksOff = *newFlag;
}

double thambt_(void) {
  // Remembered across runs; checked again because the registry of a later
  // run may hold other fluids.
  static int ambientFluid = -1;
  if (thcheckind_(&ambientFluid) == 0) {
    ambientFluid = -1;
    thcheckfluid_(&ambientFluid);
  }
  // Gives the ambient temperature of the fluid resolved from -1, that is the first active one.
  return FindFluid(ambientFluid)->ambientTemperature;
}

// A null value copies an empty string. The buffer is reused when it is long enough and reallocated
// otherwise; on failure the function returns -1 and leaves *text untouched. For example, "abc"
// goes into an existing five-character buffer without reallocating.
int SetCStr(char **text, const char *value) {
  const char *source = value != nullptr ? value : "";
  const size_t length = std::strlen(source);
  if (*text == nullptr || std::strlen(*text) < length) {
    char *grown = static_cast<char *>(std::realloc(*text, length + 1));
    if (grown == nullptr) return -1;
    *text = grown;
  }
  std::memcpy(*text, source, length + 1);
  return 0;
}

// Each pointer is nulled after its free, so a second call on the same record does nothing.
void clearThFluid(ThFluidProp *fluid) {
  for (char **text :
       {&fluid->muLawText, &fluid->lambdaLawText, &fluid->pvaphLawText, &fluid->pvaplLawText}) {
    std::free(*text);
    *text = nullptr;
  }
}

// Free hooks run only for defined records that have both the guard and the free hook set, each one
// given its own 1-based number. The first exception is kept and later ones are dropped; texts,
// items and the registry are freed and the slot nulled before it is rethrown.
void ReInitThhFluidProps(int /*status*/, void *slot) {
  void **registrySlot = static_cast<void **>(slot);
  auto *registry = static_cast<THH_Fluid *>(*registrySlot);
  if (registry == nullptr) return;
  // A user free hook that ends the run must not keep the registry alive:
  // the release completes first, then the fatal error goes on.
  std::exception_ptr failure;
  for (int k = 1; k <= registry->count; ++k) {
    const ThFluidProp &f = registry->items[k - 1];
    if (!f.defined || f.nodeHooks[THH_HOOK_FREE_GUARD] == nullptr ||
        f.nodeHooks[THH_HOOK_FLUID_FREE] == nullptr)
      continue;
    int number = k;
    try {
      HookAs<ThFluidFreeHook>(f.nodeHooks[THH_HOOK_FLUID_FREE])(&number);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  for (int k = 0; k < registry->count; ++k) clearThFluid(&registry->items[k]);
  std::free(registry->items);
  std::free(registry);
  *registrySlot = nullptr;
  if (failure) std::rethrow_exception(failure);
}

// These stubs return 1.0 whatever their arguments.
double tfuserdrho_(double *, double *, int *) { return 1.0; }
double tfuserdbm_(double *, double *, int *) { return 1.0; }
double tfuserdalpha_(double *, double *, int *) { return 1.0; }
double tfuserdmu_(double *, double *, int *) { return 1.0; }
double tfuserdlam_(double *, double *, int *) { return 1.0; }
double tfuserdcp_(double *, double *, int *) { return 1.0; }
double tfuserdh_(double *, double *, int *) { return 1.0; }
double tfuserds_(double *, double *, int *) { return 1.0; }

}  // extern "C"
