// Initialisation of a Peng-Robinson rank: every row of its compiled saturation
// table is refined by the equal-area rule against the slot's own equation,
// the critical row is added, and ten natural cubic splines are built over the
// rows; the run-time saturation functions read them through the record.
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "tpf/eos/tpf_pr.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

// Critical data by built-in rank {Tc K, pc kPa, rhoc mol/dm3}: the last knot
// of the splines. The run-time functions take their critical values from the
// property table instead. (Rank 0's pressure and density differ slightly from
// slot 32's catalogue row, 3970 kPa and 5 mol/dm3; only the last knot moves.)
struct CriticalRow {
  double Tc, pc, rhoc;
};
constexpr CriticalRow Pc2[2] = {
    {340.15, 3972.0, 4.9788302},
    {374.21, 4059.28, 5.017053},
};
constexpr int kBuiltInRanks = 2;

// The refinement's pass counter, tested before it is raised: at most 10001 passes.
constexpr int kLastRefinementPass = 9999;

// The six working arrays of one rank's initialisation, n + 1 points each.
struct SaturationPoints {
  std::vector<double> P, T, mean, sqhalf, liquid, vapour;
  explicit SaturationPoints(int count)
      : P(count), T(count), mean(count), sqhalf(count), liquid(count), vapour(count) {}
};

SaturationPoints Allocate(int count) {
  try {
    return SaturationPoints(count);
  } catch (const std::bad_alloc &) {
    MemoryError("peng_robinson_init");  // ends the run
    throw;
  }
}

// The curves whose failure is reported, in the order of the report.
struct TestedCurve {
  TpfPrSplineKind kind;
  const char *message;
};
constexpr TestedCurve kTestedCurves[] = {
    {TPF_PR_P_OF_T, "\nUnable to create P(T) saturation curve."},
    {TPF_PR_T_OF_P, "\nUnable to create T(P) saturation curve."},
    {TPF_PR_RHOM_OF_T, "\nUnable to create rhom(T) saturation curve."},
    {TPF_PR_DRHO_OF_T, "\nUnable to create drho(T) saturation curve."},
    {TPF_PR_RHOM_OF_P, "\nUnable to create rhom(P) saturation curve."},
    {TPF_PR_DRHO_OF_P, "\nUnable to create drho(P) saturation curve."},
};

// A natural cubic spline (zero curvature at both ends) continued linearly
// with its end slopes on both sides.
int NaturalSpline(int count, const double *x, const double *y) {
  const int natural = 1;
  const int linear = 1;
  const double unused = 0.0;
  return splinit_(&count, x, y, &natural, &unused, &natural, &unused, &linear, &linear);
}

}  // namespace

extern "C" {

void peng_robinson_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p,
                                    const int *slot) {
  // Index 1 the vapour, 2 the liquid.
  double V1 = 1 / *rho_v;
  double V2 = 1 / *rho_l;
  for (int pass = 0;; ++pass) {
    double r1 = 1 / V1;
    double r2 = 1 / V2;
    const double p1 = peng_robinson_pressure_(&r1, &T, slot);
    const double dp1 = peng_robinson_dpdv_(&r1, &T, slot);
    const double I1 = peng_robinson_intpdv_(&r1, &T, slot);
    const double p2 = peng_robinson_pressure_(&r2, &T, slot);
    const double dp2 = peng_robinson_dpdv_(&r2, &T, slot);
    const double I2 = peng_robinson_intpdv_(&r2, &T, slot);
    // Newton on p1 = p2 and (V1 - V2) p2 = integral of p dv from V2 to V1.
    const double d2 = ((I1 - I2) - (V1 - V2) * p2) / ((V1 - V2) * dp2 - (p1 - p2));
    const double d1 = ((p2 - p1) + dp2 * d2) / dp1;
    V1 += d1;
    V2 += d2;
    if (std::fabs(d1 / V1) < 1e-14 && std::fabs(d2 / V2) < 1e-14) break;
    if (pass > kLastRefinementPass) break;  // no message: the last iterate stands
  }
  *rho_v = 1 / V1;
  *rho_l = 1 / V2;
  *p = peng_robinson_pressure_(rho_l, &T, slot);
}

int peng_robinson_common_init_(int rank, int count, double *P, double *T, double *mean,
                               double *sqhalf, double *liquid, double *vapour) {
  TPF_pr &record = tpf::pr::Record();
  struct Curve {
    const double *x;
    const double *y;
  };
  const Curve curves[TPF_PR_SPLINE_KINDS] = {
      {T, P},      {P, T},    {T, mean},   {T, liquid}, {T, vapour},
      {T, sqhalf}, {P, mean}, {P, liquid}, {P, vapour}, {P, sqhalf},
  };
  for (int kind = 0; kind < TPF_PR_SPLINE_KINDS; ++kind)
    record.spline[kind][rank] = NaturalSpline(count, curves[kind].x, curves[kind].y);
  int result = 0;
  for (const TestedCurve &curve : kTestedCurves) {
    if (record.spline[curve.kind][rank] < 0) {
      qorfprintf(stderr, "%s", curve.message);
      result = -1;
    }
  }
  if (result == 0) tpf::pr::MarkSplinesBuilt(rank);
  return result;
}

void peng_robinson_init_(const int *rank_, const int *slot) {
  const int rank = *rank_;
  // Only the built-in ranks have tables; a negative rank has no flag either.
  if (rank < 0 || rank >= kBuiltInRanks) return;
  tpf::pr::SetValidityFlag(rank);

  int n = 0;
  double T0 = 0.0;
  double dT = 0.0;
  const double *table = nullptr;
  peng_robinson_sat_data_(&rank, &n, &T0, &dT, &table);
  if (n < 0) n = 0;

  int status = 0;
  {
    SaturationPoints s = Allocate(n + 1);
    for (int i = 0; i < n; ++i) {
      const double *row = table + 3 * i;  // {p, v_l, v_v}
      s.P[i] = row[0];
      s.T[i] = T0 + i * dT;
      s.liquid[i] = 1 / row[1];
      s.vapour[i] = 1 / row[2];
      peng_robinson_refine_sat_init_(s.T[i], &s.vapour[i], &s.liquid[i], &s.P[i], slot);
      const double half = (s.liquid[i] - s.vapour[i]) / 2;
      s.sqhalf[i] = half * half;
      s.mean[i] = (s.liquid[i] + s.vapour[i]) / 2;
    }
    const CriticalRow &c = Pc2[rank];
    const double rhoc = tpf::MolarMassEos(tpf::pr::TableFor(*slot), *slot) * c.rhoc;
    s.P[n] = c.pc * 1000;
    s.T[n] = c.Tc;
    s.liquid[n] = s.vapour[n] = s.mean[n] = rhoc;
    s.sqhalf[n] = 0.0;
    status = peng_robinson_common_init_(rank, n + 1, s.P.data(), s.T.data(), s.mean.data(),
                                        s.sqhalf.data(), s.liquid.data(), s.vapour.data());
  }  // the working arrays go here, on the failing path too
  if (status == -1) {
    qorfprintf(stderr, "\nFatal error in peng_robinson_init");
    qorfprintf(stderr, "\nTerminating program.\n");
    QorExit(1);
  }
}

}  // extern "C"
