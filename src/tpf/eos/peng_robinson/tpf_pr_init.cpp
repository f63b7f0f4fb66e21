// Initialisation of a Peng-Robinson rank: every row of its compiled saturation
// table is refined by the equal-area rule against the slot's own equation,
// the critical row is added, and ten natural cubic splines are built over the
// rows; the run-time saturation functions read them through the record.
#include "tpf/eos/saturation_curves.h"
#include "tpf/eos/saturation_iterations.h"
#include "tpf/eos/peng_robinson/tpf_pr.h"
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

}  // namespace

extern "C" {

void peng_robinson_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p,
                                    const int *slot) {
  double vapour = 1 / *rho_v;
  double liquid = 1 / *rho_l;
  tpf::eos::RefineTableRow(vapour, liquid, [&](double v) {
    double rho = 1 / v;
    return tpf::eos::PhaseArea{peng_robinson_pressure_(&rho, &T, slot),
                               peng_robinson_dpdv_(&rho, &T, slot),
                               peng_robinson_intpdv_(&rho, &T, slot)};
  });
  *rho_v = 1 / vapour;
  *rho_l = 1 / liquid;
  *p = peng_robinson_pressure_(rho_l, &T, slot);
}

int peng_robinson_common_init_(int rank, int count, double *P, double *T, double *mean,
                               double *sqhalf, double *liquid, double *vapour) {
  TPF_pr &record = tpf::pr::Record();
  int *handles[TPF_PR_SPLINE_KINDS];
  for (int kind = 0; kind < TPF_PR_SPLINE_KINDS; ++kind) handles[kind] = &record.spline[kind][rank];
  const int result =
      tpf::eos::BuildSaturationCurves(count, P, T, mean, sqhalf, liquid, vapour, handles);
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
    tpf::eos::SaturationPoints s(n + 1, "peng_robinson_init");
    for (int i = 0; i < n; ++i) {
      const double *row = table + 3 * i;  // {p, v_l, v_v}
      double p = row[0];
      double rhoL = 1 / row[1];
      double rhoV = 1 / row[2];
      const double T = T0 + i * dT;
      peng_robinson_refine_sat_init_(T, &rhoV, &rhoL, &p, slot);
      s.Set(i, p, T, rhoL, rhoV);
    }
    const CriticalRow &c = Pc2[rank];
    const double rhoc = tpf::MolarMassEos(tpf::pr::TableFor(*slot), *slot) * c.rhoc;
    s.Set(n, c.pc * 1000, c.Tc, rhoc, rhoc);
    status = peng_robinson_common_init_(rank, n + 1, s.P.data(), s.T.data(), s.mean.data(),
                                        s.sqhalf.data(), s.liquid.data(), s.vapour.data());
  }  // the working arrays go here, on the failing path too
  if (status == -1) tpf::eos::SaturationCurvesFatal("peng_robinson_init");
}

}  // extern "C"
