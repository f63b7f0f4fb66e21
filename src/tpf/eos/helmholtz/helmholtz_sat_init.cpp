// Saturation splines of a Helmholtz rank. The rank's compiled table is made
// consistent with the engine's own equation (pure fluids: every row refined by
// the equal-area rule; blends: both pressures recomputed at the tabulated
// densities), the critical row is appended, and ten cubic splines are built:
// pressures, temperatures and densities against each other, and the two-phase
// law p = a(T) rho + b(T) of a blend's glide.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "helmholtz_engine.h"
#include "runtime/exit.h"
#include "runtime/memo/memo_generation.h"
#include "runtime/messages.h"
#include "tables/spline_services.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace {

struct CriticalRow {
  double T, p, rho;  // K, kPa, mol/dm3
};

// Critical row appended to each built-in rank's table; user ranks have none.
constexpr CriticalRow kPc2[TPF_HELMZ_RANKS] = {
    {647.14, 22064.0, 17.8737},           // water
    {374.21, 4059.28, 5.017053},          // R134a
    {367.85, 3382.41371, 4.191438242},    // R1234yf
    {374.18, 4056.3, 4.9788302},          // R134a
    {412.44, 3501.98, 3.702988},          // R236ea
    {339.165, 3629.0, 4.7324657},         // R125
    {427.16, 3651.0, 3.85},               // R245fa
    {344.494, 4901.2, 6.324},             // R410A
    {369.28, 4988.5, 6.013716},           // R22
    {369.825, 4247.09, 4.9551406693},     // propane
    {513.9, 6154.4, 5.991},               // ethanol
    {351.255, 5782.0, 8.1500846},         // R32
    {126.192, 3395.8, 11.1839},           // nitrogen
    {405.4, 11333.0, 13.2117771543124},   // ammonia
    {282.35, 5042.0, 7.6367006},          // ethylene
    {345.857, 3761.0, 5.12845},           // R143a
    {345.27, 3734.8, 4.94},               // R404A
    {343.765, 3704.9, 4.964},             // R507A
    {304.1282, 7377.3, 10.624858},        // CO2
    {359.345, 4631.7, 5.26},              // R407C
};

constexpr int kBuiltInRanks = 20;

struct FreeDeleter {
  void operator()(double *p) const { std::free(p); }
};
using Doubles = std::unique_ptr<double[], FreeDeleter>;

Doubles Allocate(int n, const char *routine) {
  auto *p = static_cast<double *>(std::calloc(static_cast<size_t>(n), sizeof(double)));
  if (p == nullptr) MemoryError(routine);
  return Doubles(p);
}

// Natural ends, straight-line continuation with the end slope on both sides.
int Spline(int n, const double *x, const double *y) {
  const int natural = 1, linear = 1;
  const double unusedSlope = 0.0;
  return splinit_(&n, x, y, &natural, &unusedSlope, &natural, &unusedSlope, &linear, &linear);
}

}  // namespace

extern "C" {

void helmholtz_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p, int rank,
                                int slot) {
  double v_v = 1.0 / *rho_v, v_l = 1.0 / *rho_l;
  // Converged at 1e-14 in both volumes, or 10001 passes (near the critical
  // point the iterate stalls at about 1e-12 and keeps it).
  int pass = 0;
  bool converged = false;
  do {
    const double p_v = helmholtz_pressure_(rho_v, &T, &rank, &slot);
    const double p_l = helmholtz_pressure_(rho_l, &T, &rank, &slot);
    const double dp_v = helmholtz_dpdv_(rho_v, &T, &rank, &slot);
    const double dp_l = helmholtz_dpdv_(rho_l, &T, &rank, &slot);
    const double I = helmholtz_intpdv_(rho_v, rho_l, &T, &rank, &slot);
    // The liquid step first, then the vapour step that keeps the pressures equal.
    const double dv_l = (-I - (v_v - v_l) * p_l) / ((v_v - v_l) * dp_l - (p_v - p_l));
    const double dv_v = ((p_l - p_v) + dp_l * dv_l) / dp_v;
    v_v += dv_v;
    v_l += dv_l;
    *rho_v = 1.0 / v_v;
    *rho_l = 1.0 / v_l;
    converged = std::fabs(dv_v / v_v) < 1e-14 && std::fabs(dv_l / v_l) < 1e-14;
  } while (!converged && pass++ <= 9999);
  *p = helmholtz_pressure_(rho_l, &T, &rank, &slot);
}

int helmholtz_common_init_(int rank, int n, const double *T, const double *p_bub,
                           const double *p_dew, const double *rho_l, const double *rho_v) {
  TPF_helmz &r = *tpf::HelmholtzRecord();
  qor::ForgetMemos();  // new curves: nothing remembered from the old ones
  struct Curve {
    int *handle;
    const double *x, *y;
    const char *failure;
  };
  const Curve curves[] = {
      {&r.P_T_liq[rank], T, p_bub, "\nUnable to create P(T) liquid saturation curve."},
      {&r.P_T_vap[rank], T, p_dew, "\nUnable to create P(T) vapor saturation curve."},
      {&r.T_P_liq[rank], p_bub, T, "\nUnable to create T(P) liquid saturation curve."},
      {&r.T_P_vap[rank], p_dew, T, "\nUnable to create T(P) vapor saturation curve."},
      {&r.rho_T_liq[rank], T, rho_l, "\nUnable to create rho(T) liquid saturation curve."},
      {&r.rho_T_vap[rank], T, rho_v, "\nUnable to create rho(T) vapor saturation curve."},
      {&r.rho_P_liq[rank], p_bub, rho_l, "\nUnable to create rho(P) liquid saturation curve."},
      {&r.rho_P_vap[rank], p_dew, rho_v, "\nUnable to create rho(P) vapor saturation curve."},
  };
  for (const Curve &c : curves) *c.handle = Spline(n, c.x, c.y);
  bool failed = false;
  for (const Curve &c : curves) {
    if (*c.handle < 0) {
      qorfprintf(stderr, "%s", c.failure);
      failed = true;
    }
  }
  if (failed) return -1;

  // The straight line through the bubble and dew states of each row; the
  // critical row keeps the previous slope and meets the bubble curve.
  Doubles a = Allocate(n, "helmholtz_common_init");
  Doubles b = Allocate(n, "helmholtz_common_init");
  for (int i = 0; i + 1 < n; ++i) {
    a[i] = (p_bub[i] - p_dew[i]) / (rho_l[i] - rho_v[i]);
    b[i] = p_dew[i] - a[i] * rho_v[i];
  }
  a[n - 1] = a[n - 2];
  b[n - 1] = getspl_(&r.P_T_liq[rank], &T[n - 1]);
  r.a_T_Pv_Sat[rank] = Spline(n, T, a.get());
  r.b_T_Pv_Sat[rank] = Spline(n, T, b.get());
  a.reset();
  b.reset();
  if (r.a_T_Pv_Sat[rank] < 0) {
    qorfprintf(stderr, "\nUnable to create a_T_Pv_Sat(T) mean saturation curve.");
    failed = true;
  }
  if (r.b_T_Pv_Sat[rank] < 0) {
    qorfprintf(stderr, "\nUnable to create b_T_Pv_Sat(T) mean saturation curve.");
    failed = true;
  }
  return failed ? -1 : 0;
}

void helmholtz_init_(const int *rank, const int *slot) {
  if (*rank >= kBuiltInRanks) return;
  tpf::gHelmholtzValError[*rank] = 1;
  int rows = 0;
  const HelmholtzSatData *table = nullptr;
  helmholtz_sat_data_(rank, &rows, &table);
  const int n = rows + 1;  // the table and its critical row

  Doubles T = Allocate(n, "helmholtz_init");
  Doubles p_bub = Allocate(n, "helmholtz_init");
  Doubles p_dew = Allocate(n, "helmholtz_init");
  Doubles rho_l = Allocate(n, "helmholtz_init");
  Doubles rho_v = Allocate(n, "helmholtz_init");

  const TpfPropertyTable &props = *tpf::PropertyTable();
  const bool blend = tpf::ComponentCount(props, *slot) > 1;
  for (int i = 0; i < rows; ++i) {
    T[i] = table[i][0];
    p_bub[i] = table[i][1];
    p_dew[i] = table[i][2];
    rho_l[i] = 1.0 / table[i][3];
    rho_v[i] = 1.0 / table[i][4];
    if (blend) {
      p_bub[i] = helmholtz_pressure_(&rho_l[i], &T[i], rank, slot);
      p_dew[i] = helmholtz_pressure_(&rho_v[i], &T[i], rank, slot);
    } else {
      helmholtz_refine_sat_init_(T[i], &rho_v[i], &rho_l[i], &p_bub[i], *rank, *slot);
      p_dew[i] = p_bub[i];
    }
  }
  const CriticalRow &c = kPc2[*rank];
  T[rows] = c.T;
  p_bub[rows] = p_dew[rows] = c.p * 1000.0;
  rho_l[rows] = rho_v[rows] = tpf::MolarMassEos(props, *slot) * c.rho;

  const int status = helmholtz_common_init_(*rank, n, T.get(), p_bub.get(), p_dew.get(),
                                            rho_l.get(), rho_v.get());
  T.reset();
  p_bub.reset();
  p_dew.reset();
  rho_l.reset();
  rho_v.reset();
  if (status == -1) {
    qorfprintf(stderr, "\nFatal error in helmholtz_init");
    qorfprintf(stderr, "\nTerminating program.\n");
    QorExit(1);
  }
}

}  // extern "C"
