// Set-up of the moist-air library and the saturation of water: the record in
// its property slot, the once-per-run definition of the gases and the liquid
// with the constants derived from them, the saturation-pressure curve in
// closed form, its inverse by spline start and Newton passes, and the
// saturation humidity with its derivatives.
#include <cmath>
#include <cstdlib>

#include "runtime/memo/exact_memo.h"
#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "tables/string_objects.h"
#include "th/gas.h"
#include "th/moist_air/moist_internal.h"
#include "th/moistair.h"
#include "thh/thhprops.h"

using namespace qor::moist;

extern "C" {

const double MoistAirDryAirData[18] = {
    3, 100000, 300, 1004.9, 287.01, 1.846e-5, 0.02624, 100, 2000,
    0.989135, 0.000210493, -1.09872e-8,     // cp law
    0.0207392, 0.000711673, -3.24848e-7,    // viscosity law
    1.01735, 0.00269761, -6.58964e-7};      // conductivity law

const double MoistAirVapourData[18] = {
    3, 100000, 300, 1867.75, 451.543, 9.0416e-6, 0.0180575, 250, 1073,
    0.995665, 0.000241424, 1.28466e-7,
    0.0225137, 0.00139793, -7.85706e-7,
    1.0, 0.00425439, 2.74407e-6};

// Liquid water, format 2: reference 100000 Pa and 20 degC, limits 0 to 5e7 Pa
// and -1 to 100 degC, then the polynomial laws and the gas-phase data.
const double MoistAirWaterCharacteristic[71] = {
    20, 2, 100000, 20, 1.0 / 998, 0.001005, 4183, 0.598, 0, 5e7, -1, 100,
    0.0002115, 3.831e-6, -4.6e-10, 0, 1.058e-19,   // 12-16 volume, scaled by vref
    -0.01059, 4.522e-5, 4.6e-10,                    // 17-19 unscaled
    -0.0001922, 3.437e-6, -1.836e-12, -5.381e-10,   // 20-23 scaled by cp0
    0.002952, -1.448e-5,                            // 24-25 scaled by lambda0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0,                                        // 26-58
    0, 1.4, 2e-5, 50000, 40000, 2e-5, 200, 1.2,     // 59-66
    1004, 1850, 0.026, 0.017};                      // 67-70

}  // extern "C"

static_assert(sizeof(MoistAirWaterCharacteristic) / sizeof(double) == 71);

namespace {

// Property slot of "TH_Air", found when the record is first created.
int THPropsIdx = -1;

Derived derived{};

const char *const kSaturationCurve =
    "133.32*10^(29.8605-3.1522e3/T-7.3037*log10(T)+2.4247e-9*T+1.809e-6*T*T)";
constexpr int kInverseSaturationPoints = 100;

void *&AirSlot() { return GetGlobalSystem()->propertySlots[THPropsIdx]; }

// The record stays in its slot from run to run; it goes when the model
// unloads.
void FreeTHAirAtUnload() {
  GlobalSystem *system = GetGlobalSystem();
  if (system == nullptr || system->propertySlots == nullptr || THPropsIdx < 1) return;
  std::free(AirSlot());
  AirSlot() = nullptr;
}

TH_Air *CurrentAir() {
  if (THPropsIdx < 1 || AirSlot() == nullptr) return InitGlobalTHAir();
  return static_cast<TH_Air *>(AirSlot());
}

// The guard of every routine that uses a derived value: the flag is cleared
// before the set-up, so the set-up's own calls back into the library do not
// start it again.
TH_Air *Guard() {
  TH_Air *air = CurrentAir();
  if (air->initFlag) {
    air->initFlag = 0;
    moist_init_();
  }
  return air;
}

[[noreturn]] void SetUpFailed(const char *what) {
  qorfprintf(stderr, "%s", what);
  qorfprintf(stderr, "\nTerminating the program.");
  QorExit(1);
  qor::RaiseExit(1);
}

void CreateSaturationCurve(TH_Air *air) {
  char variable[] = "T";
  char *names[] = {variable};
  int dim = 1, nvars = 1, interp = 2, disc = 0;
  int pairA[2] = {1, 1}, pairB[2] = {1, 1};
  double bounds[2] = {0.0, 0.0};
  air->satCurveExpr = strinit_(kSaturationCurve, &dim, names, &nvars, &interp, pairA, pairB,
                               bounds, &disc);
  if (air->satCurveExpr < 0) SetUpFailed("\nUnable to initialize saturation curves.");
}

// T(psat) on 100 saturation points from tmin to tmax: only the start of the
// Newton passes of the saturation temperature.
void CreateInverseSaturationSpline(TH_Air *air) {
  double p[kInverseSaturationPoints], T[kInverseSaturationPoints];
  for (int i = 0; i < kInverseSaturationPoints; ++i) {
    T[i] = tmin + i * (tmax - tmin) / (kInverseSaturationPoints - 1);
    moist_pressWvSatA_(&T[i], &p[i]);
  }
  const int axes = 1, points = kInverseSaturationPoints, disc = 0;
  const double *abscissae[1] = {p};
  const int ends[2] = {1, 1}, extrapolate[2] = {1, 1};
  const double slopes[2] = {0.0, 0.0};
  air->invSatSpline = splinitnd_(&axes, &points, abscissae, T, ends, slopes, extrapolate, &disc);
  if (air->invSatSpline < 0) SetUpFailed("\nUnable to initialize inverse of saturation curves.");
}

double GasEnthalpy(int gas, double p, double T) { return sagh_(&p, &T, &gas); }

}  // namespace

namespace qor::moist {

const Derived &Guarded() {
  Guard();
  return derived;
}

namespace {

double PsatOf(double T) {
  return 133.32 * std::pow(10.0, 29.8605 - 3152.2 / T - 7.3037 * std::log10(T) + 2.4247e-9 * T +
                                     1.809e-6 * T * T);
}

// One evaluation of a moist-air exchanger asks for psat at one temperature
// several times (humidity to absolute humidity, density, transport, their
// derivatives): the last value is kept, keyed by the temperature's bits, so a
// repeated request returns what the formula gives bit for bit.
qor::Remembered<&PsatOf, 0> gPsat;

}  // namespace

double Psat(double T) { return gPsat(T); }

double DPsat(double T) {
  return Psat(T) * ln10 * (3152.2 / (T * T) - 7.3037 / (ln10 * T) + 2.4247e-9 + 3.618e-6 * T);
}

double Xsat(double p, double T) {
  double xs = 0.0;
  moist_ahsat_(&p, &T, &xs);
  return xs;
}

Saturation SaturationAt(double p, double T) {
  Saturation s{};
  moist_ahsat_(&p, &T, &s.xs);
  moist_dahsatdt_(&p, &T, &s.dxsdT);
  moist_dahsatdp_(&p, &T, &s.dxsdp);
  return s;
}

double SaturationStart(double p) {
  const TH_Air *air = Guard();
  double T = 0.0;
  spleval_(&air->invSatSpline, &p, &T);
  return T;
}

}  // namespace qor::moist

extern "C" TH_Air *InitGlobalTHAir(void) {
  auto *air = static_cast<TH_Air *>(std::calloc(1, sizeof(TH_Air)));
  if (air == nullptr) MemoryError("InitGlobalTHAir");
  air->initFlag = 1;
  THPropsIdx = QorGetPropertyIndex("TH_Air");
  AirSlot() = air;
  QorInstallOnModelUnload(&FreeTHAirAtUnload);
  return air;
}

extern "C" void ResetMoistAirFlag(int /*status*/, int /*argument*/) {
  if (THPropsIdx < 1 || GetGlobalSystem() == nullptr || AirSlot() == nullptr) return;
  static_cast<TH_Air *>(AirSlot())->initFlag = 1;
}

extern "C" void moist_init_(void) {
  // Armed before anything can fail, so that a run ended by a definition
  // below still leaves the next run to set up again.
  QorInstallAtEnd(&ResetMoistAirFlag, 0);

  sagrgp_(MoistAirDryAirData, "air", da_index);
  sagrgp_(MoistAirVapourData, "watervapour", wv_index);
  RegisterThFluidProp_(MoistAirWaterCharacteristic, "water", lw_index, 0);

  int da = da_index, wv = wv_index, lw = lw_index;
  derived.r_da = sagr_(&da);
  derived.r_wv = sagr_(&wv);
  derived.mmol_da = 8.3145 / derived.r_da;
  derived.mmol_wv = 8.3145 / derived.r_wv;
  derived.h0_da = GasEnthalpy(da_index, pRefA, tRefK);
  derived.h0_wv = GasEnthalpy(wv_index, pRefA, tRefK);
  double p = pRefA, tc = tRefC;
  derived.h0_lw = tfhpti_(&p, &tc, &lw);
  derived.cst_a = derived.mmol_wv / derived.mmol_da;
  derived.cst_b = std::sqrt(derived.cst_a);
  derived.cst_c = std::sqrt(derived.cst_b);
  derived.cst_d = std::sqrt(8.0 * (derived.cst_a + 1.0)) / derived.cst_c;

  TH_Air *air = CurrentAir();
  CreateSaturationCurve(air);
  CreateInverseSaturationSpline(air);
}

extern "C" void retrieve_data2_(double *h0_da, double *h0_wv, double *h0_lw, double *cst_a,
                                double *pRef, double *tRef, double *lvRef, int *exprId,
                                int *daIndex, int *wvIndex, int *lwIndex) {
  const TH_Air *air = Guard();
  *h0_da = derived.h0_da;
  *h0_wv = derived.h0_wv;
  *h0_lw = derived.h0_lw;
  *cst_a = derived.cst_a;
  *pRef = pRefA;
  *tRef = tRefK;
  *lvRef = LvRef;
  *exprId = air->satCurveExpr;
  *daIndex = da_index;
  *wvIndex = wv_index;
  *lwIndex = lw_index;
}

extern "C" int moist_pressWvSatA_(const double *T, double *psat) {
  *psat = Psat(*T);
  return 1;
}

extern "C" int moist_dpressWvSatA_(const double *T, double *dpsat) {
  *dpsat = DPsat(*T);
  return 1;
}

// Newton passes from the spline's start until |p - psat| < 1e-10 Pa, which
// at ordinary pressures lies below the resolution of psat: as a rule all 12
// passes run, and the last iterate is the answer.
extern "C" int moist_tempSatK_(const double *p, double *Tsat) {
  double T = SaturationStart(*p);
  for (int k = 0;; ++k) {
    const double ps = Psat(T);
    T += (*p - ps) / DPsat(T);
    if (std::fabs(*p - ps) < 0.1 * EPS_PRESS || k > 10) break;
  }
  *Tsat = T;
  return 1;
}

namespace {

// p - psat at (p, T); where it does not exceed 1e-9 Pa, 1e-9 Pa takes its
// place in the saturation humidity and its derivatives, and the status is 0.
struct Margin {
  double ps;
  double dp;
  bool floored;
  int status() const { return floored ? 0 : 1; }
};

Margin MarginAt(double p, double T) {
  const double ps = Psat(T);
  const double dp = p - ps;
  return {ps, dp, !(dp > EPS_PRESS)};
}

}  // namespace

extern "C" int moist_ahsat_(const double *p, const double *T, double *xsat) {
  const Derived &d = Guarded();
  const Margin m = MarginAt(*p, *T);
  *xsat = m.floored ? d.cst_a * m.ps * INV_EPS_PRESS : d.cst_a * m.ps / m.dp;
  return m.status();
}

extern "C" int moist_dahsatdt_(const double *p, const double *T, double *dxsat) {
  const Derived &d = Guarded();
  const Margin m = MarginAt(*p, *T);
  const double dps = DPsat(*T);
  *dxsat = m.floored ? d.cst_a * *p * dps * INV_EPS_PRESS * INV_EPS_PRESS
                     : d.cst_a * *p * dps / (m.dp * m.dp);
  return m.status();
}

extern "C" int moist_dahsatdp_(const double *p, const double *T, double *dxsat) {
  const Derived &d = Guarded();
  const Margin m = MarginAt(*p, *T);
  *dxsat = m.floored ? -d.cst_a * m.ps * INV_EPS_PRESS * INV_EPS_PRESS
                     : -d.cst_a * m.ps / (m.dp * m.dp);
  return m.status();
}
