// The thermal-solid registry: creation in the global system's property slot,
// the four ways of registering a solid, the lookups by solid type index and
// the end-of-run release of the records.
#include <cstdlib>
#include <cstring>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "tables/string_objects.h"
#include "th/thsolid.h"

namespace {

// Property slot of "TH_Material"; below 1 until the registry is first made.
int THPropsIdx = -1;

// Returns nullptr before the registry was first made (slot index still below 1) or when the global
// system or its slot table is absent. Otherwise it returns what the slot holds, which is nullptr
// again once FreeRegistryOnUnload has cleared it.
TH_Material *CurrentRegistry() {
  GlobalSystem *system = GetGlobalSystem();
  if (THPropsIdx < 1 || system == nullptr || system->propertySlots == nullptr) return nullptr;
  return static_cast<TH_Material *>(system->propertySlots[THPropsIdx]);
}

// The records are kept from run to run; the registry goes with the model.
void FreeRegistryOnUnload() {
  // InitGlobalTHSystem installs this as the model-unload hook. It releases the records and then
  // the registry, and clears the slot so that the next registration builds a fresh registry. When
  // the end-of-run release has already run, FreeThSolidProps returns at once because nRecords is
  // 0.
  TH_Material *registry = CurrentRegistry();
  if (registry == nullptr) return;
  FreeThSolidProps(0, registry);
  std::free(registry);
  GetGlobalSystem()->propertySlots[THPropsIdx] = nullptr;
}

// After an end-of-run release, initialised is 0, so inisprop_ refills solidRecord with -1. This is
// what lets a new run register the same indices again.
TH_Material *FindOrCreateRegistry() {
  TH_Material *registry = CurrentRegistry();
  if (registry == nullptr) registry = InitGlobalTHSystem();
  if (registry->initialised == 0) inisprop_(registry);
  return registry;
}

// Steps common to the four registrations: the checks of the index and the
// new record, or nullptr after a message.
ThSolidProp *NewSolid(int index) {
  TH_Material *registry = FindOrCreateRegistry();
  // solidRecord has TH_MAX_SOLID_INDEX + 1 entries; entry 0 is never used.
  if (index < 1 || index > TH_MAX_SOLID_INDEX) {
    qorfprintf(stderr, "\nSolid type index (%d) must be in range [1..%d].\n", index,
               TH_MAX_SOLID_INDEX);
    return nullptr;
  }
  // Any value other than -1 is a record number. The check depends on inisprop_ having run, since
  // calloc leaves zeros.
  if (registry->solidRecord[index] != -1) {
    qorfprintf(stderr, "\nSolid type index %d is already defined.\n", index);
    return nullptr;
  }
  // Record numbers follow registration order, not the index. Registering index 7 and then index 3
  // gives solidRecord[7] = 1 and solidRecord[3] = 2. The index stays taken even if the caller's
  // later steps return -1.
  const int number = registry->nextRecord++;
  registry->solidRecord[index] = number;
  return thCreateSolidProp(registry, number);
}

void SetRange(ThSolidProp *solid, double tMin, double tMax) {
  solid->tMin = tMin;
  solid->tMax = tMax;
}

// Temporary arrays of a table reader, freed however the registration ends.
struct Curve {
  // -1 is the count that RegisterThSolidProp1_ treats as a file that could not be read.
  int count = -1;
  double *x = nullptr;
  double *y = nullptr;
  Curve() = default;
  // Copying is deleted so that each array is freed by exactly one destructor.
  Curve(const Curve &) = delete;
  Curve &operator=(const Curve &) = delete;
  ~Curve() {
    std::free(x);
    std::free(y);
  }
};

// One string object of "T" for a property of a model-3 solid.
struct StringObjectSettings {
  // interp is the interpolation code given to strinitu_; ends and ranges hold one setting for each
  // end of the curve.
  int interp;
  int ends[2];
  int ranges[2];
};

int PropertyStringObject(const char *text, const char *unit, const StringObjectSettings &s,
                         double startSlope, double endSlope) {
  // strinitu_ takes every argument by address and non-const, so each value is copied into a local.
  // The curve has one variable "T" in degC and the property's unit. The result is the
  // string-object id, or -1 on failure.
  char variable[] = "T";
  char *names[] = {variable};
  char valueUnit[16];
  char temperatureUnit[] = "degC";
  // A unit of 15 or more characters is cut to 15. The explicit terminator is needed because
  // strncpy writes none in that case.
  std::strncpy(valueUnit, unit, sizeof valueUnit - 1);
  valueUnit[sizeof valueUnit - 1] = '\0';
  char *units[] = {valueUnit, temperatureUnit};
  int dim = 1;
  int nvars = 1;
  int interp = s.interp;
  int ends[2] = {s.ends[0], s.ends[1]};
  int ranges[2] = {s.ranges[0], s.ranges[1]};
  double slopes[2] = {startSlope, endSlope};
  int disc = 0;
  return strinitu_(text != nullptr ? text : "", &dim, names, &nvars, &interp, ends, ranges,
                   slopes, &disc, units);
}

// RegisterThSolidProp3_ adds 1 to splineType, so splineType 1 selects kMultilinear and splineType
// 2 selects kCubicSpline.
constexpr int kMultilinear = 2;
constexpr int kCubicSpline = 3;

}  // namespace

extern "C" {

TH_Material *InitGlobalTHSystem(void) {
  // calloc leaves solidRecord at zeros and initialised at 0, so inisprop_ must run before any
  // index check. nextRecord starts at 1 because record numbers count from 1.
  auto *registry = static_cast<TH_Material *>(std::calloc(1, sizeof(TH_Material)));
  if (registry == nullptr) MemoryError("InitGlobalTHSystem");
  registry->nextRecord = 1;
  THPropsIdx = QorGetPropertyIndex("TH_Material");
  GetGlobalSystem()->propertySlots[THPropsIdx] = registry;
  QorInstallOnModelUnload(&FreeRegistryOnUnload);
  return registry;
}

// Marks every index from 0 to TH_MAX_SOLID_INDEX as having no record.
void inisprop_(TH_Material *registry) {
  for (int &number : registry->solidRecord) number = -1;
  registry->initialised = 1;
}

ThSolidProp *thCreateSolidProp(TH_Material *registry, int number) {
  // The array grows to exactly `number` entries when it is empty or too short, and only the new
  // entries are zeroed. For example, with nRecords 2 and number 3 it reallocates to 3 entries and
  // zeroes entry 2. NewSolid always asks for a number above nRecords, so each record starts
  // zeroed.
  if (registry->nRecords == 0 || number > registry->nRecords) {
    const bool first = registry->nRecords == 0;
    if (first) {
      std::free(registry->records);  // none after a release; kept for safety
      registry->records = nullptr;
    }
    auto *records = static_cast<ThSolidProp *>(
        std::realloc(registry->records, sizeof(ThSolidProp) * static_cast<size_t>(number)));
    // The end-of-run hook is installed only when a run's first record is created, so it is
    // installed once per run.
    if (first) QorInstallAtEndPtr(&FreeThSolidProps, registry);
    if (records == nullptr) MemoryError("thCreateSolidProp");
    const int from = first ? 0 : registry->nRecords;
    std::memset(records + from, 0, sizeof(ThSolidProp) * static_cast<size_t>(number - from));
    registry->records = records;
    registry->nRecords = number;
  }
  // Record numbers are 1-based, so the record sits at entry number - 1.
  ThSolidProp *solid = &registry->records[number - 1];
  solid->active = 1;
  // 0 means no active record yet; otherwise firstActive keeps the smallest record number seen.
  if (registry->firstActive == 0 || registry->firstActive > number) registry->firstActive = number;
  solid->mass = 0.0;
  // On a freshly zeroed record energyVars is null, so this free does nothing. The one-slot array
  // starts with nEnergyVars at 0.
  std::free(solid->energyVars);
  solid->energyVars = static_cast<double **>(std::malloc(sizeof(double *)));
  if (solid->energyVars == nullptr) MemoryError("thCreateSolidProp");
  solid->nEnergyVars = 0;
  solid->tMinNotified = solid->tMaxNotified = 0;
  solid->rhoLimitState = solid->cpLimitState = 0;
  return solid;
}

void FreeThSolidProps(int /*status*/, void *argument) {
  auto *registry = static_cast<TH_Material *>(argument);
  // Returns at once when nothing is held, so a second call, such as the one at model unload after
  // the end of a run, is harmless.
  if (registry == nullptr || registry->nRecords <= 0 || registry->records == nullptr) return;
  for (int i = 0; i < registry->nRecords; ++i) std::free(registry->records[i].energyVars);
  std::free(registry->records);
  registry->records = nullptr;
  registry->nRecords = 0;
  // Numbering restarts at 1. Setting initialised to 0 makes lookups stop the run until the next
  // registration refills solidRecord; the registry block itself stays.
  registry->nextRecord = 1;
  registry->initialised = 0;
  registry->firstActive = 0;
}

int RegisterThSolidProp_(const double *T0, const double *rho0, const double *cp0,
                         const double *lambda0, const double *tMin, const double *tMax,
                         const double *rhoA1, const double *rhoA2, const double *cpA1,
                         const double *cpA2, const double *lambdaA1, const double *lambdaA2,
                         const char * /*text*/, int index) {
  // The twelve values are copied in material-file order; the text argument is not read.
  ThSolidProp *solid = NewSolid(index);
  if (solid == nullptr) return -1;
  solid->T0 = *T0;
  solid->rho0 = *rho0;
  solid->cp0 = *cp0;
  solid->lambda0 = *lambda0;
  SetRange(solid, *tMin, *tMax);
  solid->rhoA1 = *rhoA1;
  solid->rhoA2 = *rhoA2;
  solid->cpA1 = *cpA1;
  solid->cpA2 = *cpA2;
  solid->lambdaA1 = *lambdaA1;
  solid->lambdaA2 = *lambdaA2;
  solid->modelType = TH_SOLID_QUADRATIC;
  return 0;
}

int RegisterThSolidProp1_(int splineKind, int linearEndMode, int intervalReport, int cubicEnd,
                          int cubicRange, double startSlope, double endSlope, int /*unused*/,
                          const char *rhoFile, const char *cpFile, const char *lambdaFile,
                          int index) {
  ThSolidProp *solid = NewSolid(index);
  if (solid == nullptr) return -1;
  solid->modelType = TH_SOLID_SPLINES;

  struct Property {
    const char *file;
    const char *what;
    Curve curve;
    int *id;
  } properties[3] = {{rhoFile, "density", {}, &solid->rhoId},
                     {cpFile, "specific heat", {}, &solid->cpId},
                     {lambdaFile, "thermal conductivity", {}, &solid->lambdaId}};
  // All three files are read before any check. Each Curve destructor frees its arrays on every
  // return path below.
  for (Property &p : properties)
    rtable1d_(p.file != nullptr ? p.file : "", &p.curve.count, &p.curve.x, &p.curve.y);
  for (const Property &p : properties) {
    if (p.curve.count == -1) {
      qorfprintf(stderr, "\nThe %s data file '%s' is not correctly defined.\n", p.what,
                 p.file != nullptr ? p.file : "");
      return -1;
    }
  }
  // The kind is checked only after the record exists, so a bad kind still leaves the index
  // defined.
  if (splineKind != 0 && splineKind != 1) {
    qorfprintf(stderr, "\n Choice of linear and cubic splines must be either 0 or 1.");
    return -1;
  }
  // Linear splines get linearEndMode at both ends. Cubic splines get cubicEnd with startSlope at
  // the start and with endSlope at the end, and cubicRange at both ends. Negative ids are checked
  // only after all three are built.
  for (Property &p : properties) {
    *p.id = splineKind == 0 ? lsplinit_(&p.curve.count, p.curve.x, p.curve.y, &linearEndMode,
                                        &linearEndMode)
                            : splinit_(&p.curve.count, p.curve.x, p.curve.y, &cubicEnd,
                                       &startSlope, &cubicEnd, &endSlope, &cubicRange,
                                       &cubicRange);
  }
  solid->splineKind = splineKind;
  if (solid->rhoId < 0) {
    qorfprintf(stderr, "\nCheck density data.\n");
    return -1;
  }
  if (solid->cpId < 0) {
    qorfprintf(stderr, "\nCheck specific heat data.\n");
    return -1;
  }
  if (solid->lambdaId < 0) {
    qorfprintf(stderr, "\nCheck thermal conductivity data.\n");
    return -1;
  }
  // intervalReport is stored only when all three splines were built.
  solid->intervalReport = intervalReport;
  return 0;
}

int RegisterThSolidProp2_(double rho, double cp, double lambda, const char * /*text*/,
                          const double *tMin, const double *tMax, int index) {
  ThSolidProp *solid = NewSolid(index);
  if (solid == nullptr) return -1;
  solid->rho0 = rho;
  solid->cp0 = cp;
  solid->lambda0 = lambda;
  SetRange(solid, *tMin, *tMax);
  // Only the three constants and the range are set; the other law fields keep the zeros of a fresh
  // record.
  solid->modelType = TH_SOLID_CONSTANTS;
  return 0;
}

int RegisterThSolidProp3_(const char *rhoText, const char *cpText, const char *lambdaText,
                          const char * /*text*/, const int *splineType, const int *linearEndMode,
                          const int *cubicEnd, const int *cubicRange, const double *startSlopes,
                          const double *endSlopes, const double *tMin, const double *tMax,
                          int index) {
  ThSolidProp *solid = NewSolid(index);
  if (solid == nullptr) return -1;
  SetRange(solid, *tMin, *tMax);
  solid->modelType = TH_SOLID_STRINGS;

  StringObjectSettings settings{};
  // Any splineType other than 1 takes the cubic branch below. The multilinear range setting is
  // fixed at 1.
  settings.interp = *splineType + 1;
  if (settings.interp == kMultilinear) {
    settings.ends[0] = settings.ends[1] = *linearEndMode;
    settings.ranges[0] = settings.ranges[1] = 1;
  } else {
    settings.ends[0] = settings.ends[1] = *cubicEnd;
    settings.ranges[0] = settings.ranges[1] = *cubicRange;
  }
  // The slope arrays are read only for cubic curves; otherwise both slopes are 0.0.
  const bool ownSlopes = settings.interp == kCubicSpline;

  struct Property {
    const char *text;
    const char *unit;
    const char *what;
    int *id;
  } const properties[3] = {{rhoText, "kg/m**3", "density", &solid->rhoId},
                           {cpText, "J/kg/K", "specific heat", &solid->cpId},
                           {lambdaText, "W/m/K", "thermal conductivity", &solid->lambdaId}};
  // Unlike the other registrations, this loop goes on after a failure so that every bad property
  // is reported. It returns -1 if any failed, and the id of a failed property is left unset.
  int result = 0;
  for (int k = 0; k < 3; ++k) {
    const Property &p = properties[k];
    const int id = PropertyStringObject(p.text, p.unit, settings,
                                        ownSlopes ? startSlopes[k] : 0.0,
                                        ownSlopes ? endSlopes[k] : 0.0);
    if (id == -1) {
      qorfprintf(stderr, "invalid file or expression \"%s\" for %s of thermal solid %d\n",
                 p.text != nullptr ? p.text : "", p.what, index);
      result = -1;
    } else {
      *p.id = id;
    }
  }
  return result;
}

TH_Material *GetAndCheckTHSystem(int *index) {
  // Each failure below ends the run through QorExit instead of returning.
  TH_Material *registry = CurrentRegistry();
  // A registry released at the end of a run holds no solid until the next
  // registration: its index table still names the old records.
  if (registry == nullptr || registry->initialised == 0) {
    qorfprintf(stderr, "\nSolid Data not set.");
    qorfprintf(stderr, "\nA THSDx submodel (th_solid_data icon) should be included in your circuit.");
    QorExit(1);
  }
  if (*index == -1) {
    int first = 0;
    // Finds the index whose record number equals firstActive. For example, with index 7 registered
    // first and index 3 second, an index of -1 resolves to 7.
    for (int i = 1; i <= TH_MAX_SOLID_INDEX && registry->firstActive > 0; ++i) {
      if (registry->solidRecord[i] == registry->firstActive) {
        first = i;
        break;
      }
    }
    if (first == 0) {
      qorfprintf(stderr, "\n%d Solid are defined", registry->nRecords);
      qorfprintf(stderr, " but none of them is active. \nTHIS SHOULD NOT");
      qorfprintf(stderr, " HAPPEN, please contact support.");
      QorExit(1);
    }
    *index = first;
  }
  const int i = *index;
  // An unregistered index holds -1, which fails the lower bound. Record numbers above nRecords are
  // also refused.
  if (i < 1 || i > TH_MAX_SOLID_INDEX || registry->solidRecord[i] < 1 ||
      registry->solidRecord[i] > registry->nRecords) {
    qorfprintf(stderr, "\nSolid %d not set. You should define", i);
    qorfprintf(stderr, "\nthis solid in a TH SOLID submodel THSDx.");
    QorExit(1);
  }
  return registry;
}

TH_Material *thchecksolid_(int *index) { return GetAndCheckTHSystem(index); }

ThSolidProp *GetAndCheckTHSolid(int *index) {
  TH_Material *registry = GetAndCheckTHSystem(index);
  // GetAndCheckTHSystem has already checked the index, so the record number is in range here.
  return &registry->records[registry->solidRecord[*index] - 1];
}

}  // extern "C"
